/*
 * Asks for one barcode through a small dialog and hands back the text. scanBarcode forwards to the
 * current scanner; the desktop one opens the dialog, suspends until it is answered, then reads the
 * field.
 */
#include "platform/BarcodeScanner.h"
#include "screens/partials/DialogResult.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

BarcodeScanDialog::BarcodeScanDialog(const QString &cancelText, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Scan barcode"));
    setAccessibleName(tr("Scan barcode"));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(tr("Scan the code, or type it and press Enter."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(tr("Barcode"));
    hint->setBuddy(m_field);
    layout->addWidget(m_field);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);  // the scanner's Enter answers the code
    m_cancel = buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    m_cancel->setAccessibleName(cancelText);
    // Otherwise Cancel would become the default button while it has focus, and the scanner's Enter
    // would cancel instead of accept.
    m_cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_field->setFocus();
}

QCoro::Task<QString> DesktopBarcodeScanner::scanOnce(QString cancelText)
{
    // The active window owns the dialog and may be destroyed during the wait, taking the dialog
    // with it; the QPointer then turns null, which counts as a cancelled scan.
    QPointer<BarcodeScanDialog> dialog = new BarcodeScanDialog(cancelText, QApplication::activeWindow());
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog)
        co_return ScanCancelled;
    const QString code = dialog->field()->text().trimmed();
    dialog->deleteLater();
    // OK on an empty field gives "", which differs from the "-1" of a cancel.
    co_return result == QDialog::Accepted ? code : ScanCancelled;
}

QCoro::Task<QString> scanBarcode(QString cancelText)
{
    co_return co_await BarcodeScanners::instance().scanOnce(std::move(cancelText));
}
