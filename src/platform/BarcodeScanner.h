#pragma once
// Reads one barcode. This desktop has no camera: a USB scanner types the code followed by
// Enter, like a keyboard, so the desktop form is a small dialog whose field takes that typing.
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>
#include "platform/Platform.h"

class QLineEdit;
class QPushButton;

class BarcodeScanner {
public:
    virtual ~BarcodeScanner() = default;
    // The code read; "-1" when the user cancelled; "" when the scanner answered nothing.
    virtual QCoro::Task<QString> scanOnce(QString cancelText) = 0;
};

class DesktopBarcodeScanner : public BarcodeScanner {
public:
    QCoro::Task<QString> scanOnce(QString cancelText) override;
};

using BarcodeScanners = PlatformService<BarcodeScanner, DesktopBarcodeScanner>;

// The answer of a cancelled scan.
inline const QString ScanCancelled = QStringLiteral("-1");

// One scan with the current scanner; see BarcodeScanner::scanOnce.
QCoro::Task<QString> scanBarcode(QString cancelText = QCoreApplication::translate("BarcodeScanner", "Cancel"));

// The desktop scanner's dialog: the scanner's typing (or the user's) lands in the field, and
// its Enter, or OK, answers it.
class BarcodeScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarcodeScanDialog(const QString &cancelText, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
