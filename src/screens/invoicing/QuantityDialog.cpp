/*
 * Asks for the description, quantity, unit, price and tax of one product and turns them into a
 * line. The constructor takes its starting values from the product and the side, buying or
 * selling, then loads the units and works out the first totals. Changes of quantity, price or tax
 * lead to recompute, which reads the fields afresh and writes the three amounts. The chosen unit
 * and tax live in _selectedUom and _selectedTax, not in the boxes, and submit builds the line from
 * those two and the field texts.
 */
#include "screens/invoicing/QuantityDialog.h"

#include "core/AppConfig.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/invoicing/ProductPicking.h"
#include "screens/partials/Icons.h"
#include "screens/partials/AccessibleCaption.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Ties a caption to its field: the buddy link lets the label pass focus on, and the accessible
// name gives a screen reader the same words.
QLabel *fieldTitle(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

// Starts empty; recompute fills in the amount. The object name is passed as plain Latin-1 text.
QLabel *amountLabel(const char *name, QWidget *parent)
{
    auto *label = plainLabel(QString(), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// The order counts at both ends: the starting price, tax and unit are read first because the
// widgets are filled from them, and _loadUOM and recompute run last because they write to those
// widgets.
QuantityDialog::QuantityDialog(const Json &product, const QString &currency, const Json &taxes,
                               std::optional<QString> invoiceType, QWidget *parent)
    : QDialog(parent), m_buys(invoicing::pickerBuys(invoiceType)), m_currency(currency), m_taxes(taxes)
{
    setObjectName(QStringLiteral("QuantityDialog"));
    const QString name = json::str(product, "productname");
    setWindowTitle(name.isEmpty() ? tr("Add Item") : name);
    _originalPrice = invoicing::sidePrice(product, m_buys);
    _selectedTax = invoicing::defaultTax(m_taxes, product, m_buys);
    // The product's own unit is kept apart from the selected one, since _loadUOM must still know
    // whether the product had any. Without one the selection starts as "unit".
    m_productUom = json::str(product, "uom");
    _selectedUom = m_productUom.isEmpty() ? QStringLiteral("unit") : m_productUom;

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // A null SKU is shown as "N/A"; any other value is turned into text.
    const Json &sku = json::at(product, "sku");
    auto *skuLine = plainLabel(tr("SKU: ") + (sku.is_null() ? QStringLiteral("N/A") : json::text(sku)), content);
    skuLine->setObjectName(QStringLiteral("skuLine"));
    skuLine->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(skuLine);

    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(tr("Add item details..."));
    m_description->setPlainText(name);
    // Tab moves on to the next field instead of putting a tab character into the description.
    m_description->setTabChangesFocus(true);
    // Room for two lines and 16 pixels more: a line spacing of 17 gives 50.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 16);
    layout->addWidget(fieldTitle(tr("Description"), m_description, content));
    layout->addWidget(m_description);

    auto *quantityRow = new QHBoxLayout;
    auto *quantityColumn = new QVBoxLayout;
    m_quantity = new QLineEdit(QStringLiteral("1"), content);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // Only digits can be typed, so no sign and no decimal point. The pattern also accepts an empty
    // field, so the code that reads the quantity has to cope with an empty text.
    m_quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_quantity));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    quantityColumn->addWidget(fieldTitle(tr("Quantity"), m_quantity, content));
    quantityColumn->addWidget(m_quantity);
    auto *unitColumn = new QVBoxLayout;
    m_unit = new QComboBox(content);
    m_unit->setObjectName(QStringLiteral("unitChoice"));
    unitColumn->addWidget(fieldTitle(tr("Unit"), m_unit, content));
    unitColumn->addWidget(m_unit);
    quantityRow->addLayout(quantityColumn, 2);
    quantityRow->addLayout(unitColumn, 1);
    layout->addLayout(quantityRow);

    m_price = new QLineEdit(::inventory::decimalText(_originalPrice), content);
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_restore = new QToolButton(content);
    m_restore->setObjectName(QStringLiteral("restorePriceButton"));
    m_restore->setIcon(Icons::icon(Icons::RotateRight));
    m_restore->setToolTip(tr("Restore original price"));
    m_restore->setAccessibleName(m_restore->toolTip());
    m_restore->setAutoRaise(true);
    auto *priceRow = new QHBoxLayout;
    if (!m_currency.isEmpty())
        priceRow->addWidget(plainLabel(m_currency, content));
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(m_restore);
    layout->addWidget(fieldTitle(tr("Unit Price"), m_price, content));
    layout->addLayout(priceRow);

    m_tax = new QComboBox(content);
    m_tax->setObjectName(QStringLiteral("taxChoice"));
    for (const Json &tax : invoicing::sideTaxes(m_taxes, m_buys))
        m_tax->addItem(invoicing::taxEntryText(tax), json::str(tax, "id"));
    // Without a default tax nothing is selected. findData also gives -1 for an id that is not in
    // the box, so a tax the list lacks leaves it blank while _selectedTax keeps it.
    m_tax->setCurrentIndex(_selectedTax ? m_tax->findData(json::str(*_selectedTax, "id")) : -1);
    layout->addWidget(fieldTitle(tr("Tax Rate"), m_tax, content));
    layout->addWidget(m_tax);

    auto *totals = new QFrame(content);
    totals->setObjectName(QStringLiteral("dialogTotals"));
    totals->setStyleSheet(QStringLiteral("QFrame#dialogTotals { background: %1; border-radius: 8px; }")
                              .arg(Theme::css(Theme::Role::Card)));
    auto *rows = new QFormLayout(totals);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_subtotalAmount = amountLabel("dialogSubtotal", totals);
    m_taxAmount = amountLabel("dialogTax", totals);
    m_totalAmount = amountLabel("dialogTotal", totals);
    QFont bold = m_totalAmount->font();
    bold.setBold(true);
    m_totalAmount->setFont(bold);
    // Left empty here because the caption contains the rate, which recompute writes.
    m_taxTitle = plainLabel(QString(), totals);
    auto *subtotalTitle = plainLabel(tr("Subtotal:"), totals);
    rows->addRow(subtotalTitle, m_subtotalAmount);
    rows->addRow(m_taxTitle, m_taxAmount);
    rows->addRow(divider(totals));
    auto *totalTitle = plainLabel(tr("Total:"), totals);
    totalTitle->setFont(bold);
    rows->addRow(totalTitle, m_totalAmount);
    // Each amount is read with its caption, the tax's as its rate changes.
    readWithCaption(m_subtotalAmount, subtotalTitle);
    readWithCaption(m_taxAmount, m_taxTitle);
    readWithCaption(m_totalAmount, totalTitle);
    layout->addWidget(totals);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    m_add = new QPushButton(tr("Add"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    // As the default button it is also pressed by Enter in the line fields.
    m_add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    outer->addLayout(buttons);

    connect(m_quantity, &QLineEdit::textChanged, this, &QuantityDialog::recompute);
    // textEdited comes only from the user's typing, so the setText inside does not call this
    // handler again. That setText does emit textChanged, which brings the totals up to date with
    // the shortened text.
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Only the part that reads as a price stays: digits, one point, two decimals.
        const QString kept = invoicing::cutToPricePattern(typed);
        if (kept != typed) {
            // The cursor is read before setText, which moves it to the end. Typing "12.345" keeps
            // "12.34": the cursor stood at 6 and is limited to the new length of 5.
            const int cursor = std::min(m_price->cursorPosition(), int(kept.size()));
            m_price->setText(kept);
            m_price->setCursorPosition(cursor);
        }
    });
    connect(m_price, &QLineEdit::textChanged, this, &QuantityDialog::recompute);
    // Putting the text back emits textChanged, so the totals follow without a separate call.
    connect(m_restore, &QToolButton::clicked, this, [this] { m_price->setText(::inventory::decimalText(_originalPrice)); });
    // activated is sent only for a choice by the user, so filling the box in _loadUOM does not
    // overwrite _selectedUom. The code is stored, not the symbol on show.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { _selectedUom = m_unit->itemData(index).toString(); });
    // Finds the whole tax record for the chosen id, because the box stores only the id while the
    // totals and the line need the record.
    connect(m_tax, &QComboBox::activated, this, [this](int index) {
        const QString id = m_tax->itemData(index).toString();
        const Json tree = invoicing::taxTree(m_taxes);
        _selectedTax.reset();
        for (const Json &tax : tree)
            if (tax.is_object() && json::str(tax, "id") == id) {
                _selectedTax = tax;
                break;
            }
        // An id that is not found falls back to the first entry of the tree; with an empty tree no
        // tax stays selected.
        if (!_selectedTax && !tree.empty())
            _selectedTax = tree.front();
        recompute();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &QuantityDialog::submit);
    _loadUOM();
    // The starting texts were set before the signals were connected, so the first totals have to
    // be asked for here.
    recompute();
    m_quantity->setFocus();
    // With the "1" selected, the first digit typed replaces it.
    m_quantity->selectAll();
}

// Fills the unit box with the group that the product's unit belongs to. A file that cannot be
// opened is passed on as empty text, which leaves the choice of a substitute to unitGroupFor.
void QuantityDialog::_loadUOM()
{
    QFile file(Assets::path(QStringLiteral("shared/uom.json")));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A product without a unit is shown the group that holds "kg" while "unit" stays selected.
    const invoicing::UnitChoice choice =
        invoicing::unitGroupFor(text, m_productUom.isEmpty() ? QStringLiteral("kg") : m_productUom);
    if (choice.fellBack) {
        qDebug().noquote() << "Error loading UOM: the units file could not be used";
        // The selection is reset as well, since the product's unit came from a list that could not
        // be used.
        _selectedUom = QStringLiteral("unit");
    }
    m_unit->clear();
    for (const ::inventory::Unit &unit : choice.units)
        m_unit->addItem(unit.symbol, unit.code);
    // If the selected code is not in the group, findData gives -1 and the box shows no choice.
    // _selectedUom is unchanged by this, and it is what submit puts into the line.
    m_unit->setCurrentIndex(m_unit->findData(_selectedUom));
}

// Works out all the amounts anew from the current texts and tax, so it can be called in any order
// and any number of times.
void QuantityDialog::recompute()
{
    const invoicing::DialogFigures f = invoicing::dialogFigures(m_quantity->text(), m_price->text(), _selectedTax);
    m_subtotalAmount->setText(invoicing::moneyText(f.subtotal, m_currency));
    const QString rate = invoicing::taxRateText(_selectedTax);
    // The rate is part of the caption, so it has to be rewritten whenever another tax is chosen.
    m_taxTitle->setText(tr("Tax (") + rate + tr("%):"));
    m_taxAmount->setText(invoicing::moneyText(f.taxAmount, m_currency));
    m_totalAmount->setText(invoicing::moneyText(f.total, m_currency));
}

// Builds the line from the fields and closes the dialog only if that succeeds; otherwise the
// dialog stays open with everything typed still in place.
void QuantityDialog::submit()
{
    std::optional<Json> line = invoicing::dialogLine(m_quantity->text(), m_price->text(), _selectedTax, _selectedUom,
                                                     m_description->toPlainText());
    // A quantity or price that is not positive is simply not taken.
    if (!line)
        return;
    // The line must be stored before accept, which emits accepted: the picker copies line() in
    // answer to that signal.
    m_line = std::move(line);
    accept();
}
