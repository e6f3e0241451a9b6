#pragma once
// A barcode scanner answering the codes a test scripts, in order, and recording each request.
#include <QStringList>
#include "core/AppError.h"
#include "platform/BarcodeScanner.h"

namespace testkit {
class FakeBarcodeScanner : public BarcodeScanner {
public:
    QCoro::Task<QString> scanOnce(QString cancelText) override
    {
        asked << cancelText;
        if (!failure.isEmpty())
            throw PlatformError(failure);
        co_return answers.isEmpty() ? ScanCancelled : answers.takeFirst();
    }
    QStringList answers;  // "-1" stands for a cancelled scan; once used up, every scan is cancelled
    QStringList asked;    // the cancel text of each request
    QString failure;      // set: the platform's scanner fails with this text
};

inline FakeBarcodeScanner &installFakeBarcodeScanner()
{
    auto fake = std::make_unique<FakeBarcodeScanner>();
    FakeBarcodeScanner &ref = *fake;
    BarcodeScanners::install(std::move(fake));
    return ref;
}
} // namespace testkit
