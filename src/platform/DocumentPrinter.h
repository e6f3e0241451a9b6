#pragma once
// Prints a PDF document through the system's print dialog.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>
#include "platform/Platform.h"

class QWidget;

class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;
    // True when a print job was sent; false when the user cancelled the dialog. Fails with
    // PlatformError when the bytes are not a PDF that can be read.
    virtual QCoro::Task<bool> printPdf(QWidget *parent, QByteArray pdf, QString jobName) = 0;
};

// Renders each page with Qt PDF into the printer the user chose, fitted to the printable area.
class DesktopDocumentPrinter : public DocumentPrinter {
public:
    QCoro::Task<bool> printPdf(QWidget *parent, QByteArray pdf, QString jobName) override;
};

using DocumentPrinters = PlatformService<DocumentPrinter, DesktopDocumentPrinter>;
