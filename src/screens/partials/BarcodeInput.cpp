/*
 * Merges two sources of codes into the one scanned signal: text confirmed with Enter in the field,
 * and the result of an awaited scan started by the button. Typed text is trimmed and blank entries
 * are dropped; a cancelled or empty scan emits nothing.
 */
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BarcodeInput.h"
#include "platform/BarcodeScanner.h"
#include "screens/partials/Icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

BarcodeInput::BarcodeInput(const QString &hint, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(hint);
    m_field->setAccessibleName(hint);
    decorateField(m_field, Icons::icon(Icons::Barcode));
    layout->addWidget(m_field, 1);
    m_scan = new QToolButton(this);
    m_scan->setIcon(Icons::icon(Icons::Barcode));
    m_scan->setText(tr("Scan"));
    m_scan->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);  // the icon alone does not say what it does
    m_scan->setToolTip(tr("Scan"));
    m_scan->setAccessibleName(tr("Scan"));
    m_scan->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_scan);
    // Focus given to the whole widget lands in the field, where a scanner's keystrokes must
    // arrive.
    setFocusProxy(m_field);

    connect(m_field, &QLineEdit::returnPressed, this, &BarcodeInput::takeTyped);
    connect(m_scan, &QToolButton::clicked, this, [this] { QCoro::connect(scanOnce(), this, [] {}); });
}

void BarcodeInput::takeTyped()
{
    const QString code = m_field->text().trimmed();
    if (code.isEmpty())
        return;
    // Emptied before the signal, so handlers already find the field ready for the next code.
    m_field->clear();
    emit scanned(code);
}

QCoro::Task<void> BarcodeInput::scanOnce()
{
    // The widget can be destroyed while the scan is awaited, so the guard is tested before any
    // member is used.
    QPointer<BarcodeInput> self(this);
    const QString code = co_await scanBarcode();
    if (!self || code == ScanCancelled || code.isEmpty())
        co_return;
    emit scanned(code);
    m_field->setFocus();
}
