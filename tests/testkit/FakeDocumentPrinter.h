#pragma once
// Records what the program asked to print; answers as the test says the user chose.
#include <QList>
#include "core/AppError.h"
#include "platform/DocumentPrinter.h"

namespace testkit {
class FakeDocumentPrinter : public DocumentPrinter {
public:
    QCoro::Task<bool> printPdf(QWidget *, QByteArray pdf, QString jobName) override
    {
        printed << qMakePair(jobName, pdf);
        if (!failure.isEmpty())
            throw PlatformError(failure);
        co_return accept;
    }
    QList<QPair<QString, QByteArray>> printed;  // job name and bytes, in order
    bool accept = true;                         // false: the user cancels the dialog
    QString failure;
};

inline FakeDocumentPrinter &installFakeDocumentPrinter()
{
    auto fake = std::make_unique<FakeDocumentPrinter>();
    FakeDocumentPrinter &ref = *fake;
    DocumentPrinters::install(std::move(fake));
    return ref;
}
}
