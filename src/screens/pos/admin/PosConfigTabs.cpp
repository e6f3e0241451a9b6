/*
 * Lets a manager edit three parts of the point of sale's configuration: payment methods with cash
 * denominations, the warehouse and location, and the sales journal with the revenue account. Edits
 * go from a widget's signal into the draft, and refresh() runs the other way, redrawing the
 * widgets from the draft. Rows in the lists and drop-downs carry no ids: a row's position is
 * looked up in the draft's list, or in the offered locations, so a list that changes must be
 * redrawn before the next choice. Each constructor ends with refresh(), which needs the widgets
 * built before it.
 */
#include "screens/pos/admin/PosConfigTabs.h"

#include "screens/partials/ChoiceBox.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/pos/admin/PosAdminParts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace configTabs {

// An empty text counts as missing, so through nameAndCode a record named Main whose code is ""
// reads "Main (?)".
QString orUnknown(const Json &record, const char *key, const QString &fallback)
{
    const QString text = json::str(record, key);
    return text.isEmpty() ? fallback : text;
}

// "name (code)", with "Unknown" and "?" for what is missing.
QString nameAndCode(const Json &record)
{
    return orUnknown(record, "name", QStringLiteral("Unknown")) + QStringLiteral(" (") + orUnknown(record, "code", QStringLiteral("?"))
           + QLatin1Char(')');
}

// Gives both the chip's label and the accessible name of its remove button, so the two show the
// same amount.
QString chipText(Money value) { return QStringLiteral("R") + money::fixed2(value); }

QLabel *muted(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    return label;
}

// A drop-down of records shown by `show`, with the record whose id is `selected` chosen (none
// chosen when no listed record has it).
void fill(ChoiceBox *box, const QList<Json> &records, const Json &selected, QString (*show)(const Json &))
{
    // Clearing and refilling would otherwise emit index changes, and a redraw from the draft could
    // pass for a choice to whoever listens to the box.
    const QSignalBlocker quiet(box);
    box->clear();
    int current = -1;
    // Both sides are compared as Id, not as raw JSON. An empty id means nothing is chosen, and is
    // checked for below so that it can't match a record that has no id itself.
    const Id wanted = Id::fromJson(selected);
    for (const Json &record : records) {
        // The count before the item is added is the index it is about to get: the third record is
        // met with a count of 2 and lands at index 2. Should two records share the id, the later
        // one is chosen.
        if (!wanted.isEmpty() && Id::fromJson(json::at(record, "id")) == wanted)
            current = box->count();
        box->addItem(show(record));
    }
    // An index of -1 leaves the box on its placeholder, so a stored id that is no longer listed
    // isn't shown as some other record.
    box->setCurrentIndex(current);
    box->setEnabled(!records.isEmpty());
}

QString nameOnly(const Json &record) { return orUnknown(record, "name", QStringLiteral("Unknown")); }

// A titled section with a drop-down, and the warning shown in its place when there is nothing to
// choose from.
struct Choice {
    // Plain pointers for the tab to keep. Both widgets belong to the section's frame through Qt's
    // parenting, so nobody deletes them by hand.
    ChoiceBox *box;
    QLabel *none;
};
// Appends the section to the parent's layout, which must therefore be set already; sections stand
// in the order of the calls. Box and warning are both created here, and showChoice later decides
// which of them is visible.
Choice choiceSection(const QString &title, const QString &placeholder, const char *name, const QString &none, QWidget *parent)
{
    posadmin::Section section = posadmin::section(title, parent);
    auto *box = new ChoiceBox(section.frame);
    box->setObjectName(QLatin1String(name));
    box->setPlaceholderText(placeholder);
    box->setAccessibleName(placeholder);
    section.body->addWidget(box);
    QLabel *warning = posadmin::warning(none, section.frame);
    section.body->addWidget(warning);
    parent->layout()->addWidget(section.frame);
    return {box, warning};
}

// Fills the drop-down (see fill); it stands only while `any` holds, the warning otherwise.
void showChoice(ChoiceBox *box, QLabel *none, const QList<Json> &records, const Json &selected, QString (*show)(const Json &), bool any)
{
    // The box is filled even when it is about to be hidden, so that no rows of an earlier list
    // stay behind. `any` is passed separately because the records on offer may be fewer than those
    // that exist.
    fill(box, records, selected, show);
    box->setVisible(any);
    none->setVisible(!any);
}

} // namespace configTabs

DenominationDialog::DenominationDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("denominationDialog"));
    setWindowTitle(QStringLiteral("Add Denomination"));
    auto *layout = new QVBoxLayout(this);
    QLabel *label = plainLabel(QStringLiteral("Amount"), this);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    row->addWidget(plainLabel(QStringLiteral("R "), this));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("denominationAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    // The hint only steers an on-screen keyboard and doesn't restrict what can be typed; value()
    // does the checking.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    label->setBuddy(m_amount);
    row->addWidget(m_amount, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    cancel->setAccessibleName(cancel->text());
    add->setAccessibleName(add->text());
    // Enter in the amount field presses Add, and so passes through the same check as a click.
    add->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only an amount above 0 closes the dialog; anything else leaves it open as it is.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (value())
            accept();
    });
    layout->addWidget(buttons);
    m_amount->setFocus();
}

// Reads the field afresh on each call: once to decide whether the dialog may close, and again by
// the tab after it was accepted. "20" gives an amount, while an empty field, "abc", "0" and "-5"
// give nothing.
std::optional<Money> DenominationDialog::value() const
{
    const std::optional<Money> amount = Money::parse(m_amount->text());
    if (!amount || !amount->isPositive())
        return std::nullopt;
    return amount;
}

ConfigMethodsTab::ConfigMethodsTab(pos::ConfigDraft &draft, QWidget *parent) : QWidget(parent), m_draft(draft)
{
    using namespace configTabs;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(posadmin::note(Icons::CircleInfo,
                                     QStringLiteral("Select payment methods to enable in POS. Only Bank and Cash type journals are shown."),
                                     Theme::Role::MutedText, Theme::Role::NeutralSurface, this));
    layout->addWidget(posadmin::heading(QStringLiteral("Available Payment Methods"), this));
    m_methods = new QListWidget(this);
    m_methods->setObjectName(QStringLiteral("paymentMethods"));
    m_methods->setAccessibleName(QStringLiteral("Available Payment Methods"));
    m_methods->setWordWrap(true);
    m_methods->setSpacing(4);
    layout->addWidget(m_methods);
    m_noMethods = plainLabel(QStringLiteral("No payment methods found. Please configure journals in Chart of Accounts."), this);
    m_noMethods->setObjectName(QStringLiteral("noPaymentMethods"));
    m_noMethods->setAlignment(Qt::AlignCenter);
    m_noMethods->setWordWrap(true);
    layout->addWidget(m_noMethods);
    // Rows are added in the order of the draft's methods, so the row number is also the index
    // there.
    connect(m_methods, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = m_methods->row(item);
        if (row < 0 || row >= m_draft.methods.size())
            return;
        const bool on = item->checkState() == Qt::Checked;
        // This signal comes for a change to a row's text or icon too, so the draft is written only
        // when the check differs from what it holds.
        if (on != m_draft.isEnabled(m_draft.methods[row])) {
            // The icon's colour and the "Denominations enabled" line depend on the check, so the
            // list is redrawn after the draft has changed.
            m_draft.setEnabled(m_draft.methods[row], on);
            showMethods();
        }
    });

    posadmin::Section cash = posadmin::section(QStringLiteral("Cash Denominations"), this);
    m_enable = new QCheckBox(QStringLiteral("Enable Cash Denominations"), cash.frame);
    m_enable->setObjectName(QStringLiteral("enableDenominations"));
    m_enable->setAccessibleName(m_enable->text());
    cash.body->addWidget(m_enable);
    cash.body->addWidget(muted(QStringLiteral("Use denominations for cashups and float"), cash.frame));
    // Holds the caption and the chips together, so that one call hides both when denominations are
    // off.
    m_chipsBox = new QWidget(cash.frame);
    auto *chipsColumn = new QVBoxLayout(m_chipsBox);
    chipsColumn->setContentsMargins(0, 0, 0, 0);
    chipsColumn->addWidget(plainLabel(QStringLiteral("Denominations (tap to edit):"), m_chipsBox));
    m_chips = new QWidget(m_chipsBox);
    m_chipsLayout = new FlowLayout(6, 6, m_chips);
    chipsColumn->addWidget(m_chips);
    cash.body->addWidget(m_chipsBox);
    layout->addWidget(cash.frame);
    // Only the flag changes here, so switching denominations off and on again brings back the same
    // chips. The methods are redrawn as well because enabled cash methods mention the setting.
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.config.enableDenominations = on;
        showMethods();
        showDenominations();
    });
    refresh();
}

void ConfigMethodsTab::refresh()
{
    // Without this, setting the check box would run its toggled handler, which writes to the draft
    // and redraws. As the handler stays silent, both parts are redrawn explicitly below.
    const QSignalBlocker quiet(m_enable);
    m_enable->setChecked(m_draft.config.enableDenominations);
    showMethods();
    showDenominations();
}

void ConfigMethodsTab::showMethods()
{
    // Setting a row's check state and icon emits itemChanged, whose handler would start another
    // rebuild in the middle of this one. Only the list widget's own signals are held back; the
    // view still follows its model.
    const QSignalBlocker quiet(m_methods);
    // Clearing the list loses the current row, so its position is kept and restored, and someone
    // toggling rows by keyboard stays where they were.
    const int current = m_methods->currentRow();
    m_methods->clear();
    for (const pos::PaymentMethod &method : m_draft.methods) {
        const bool on = m_draft.isEnabled(method);
        // A method with type "Bank" but neither name nor code reads "Unnamed", then "Type: Bank |
        // Code: N/A" on the second line.
        QString text = (method.name.isEmpty() ? QStringLiteral("Unnamed") : method.name) + QStringLiteral("\nType: ")
                       + (method.type.isEmpty() ? QStringLiteral("N/A") : method.type) + QStringLiteral(" | Code: ")
                       + (method.code.isEmpty() ? QStringLiteral("N/A") : method.code);
        const bool cash = method.isCash();
        if (cash && on && m_draft.config.enableDenominations)
            text += QStringLiteral("\nDenominations enabled");
        // Passing the list as parent both appends the row and hands its ownership to the list,
        // whose clear() deletes it.
        auto *item = new QListWidgetItem(text, m_methods);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        item->setIcon(Icons::icon(cash ? Icons::MoneyBill : Icons::CreditCard, Icons::Style::Solid,
                                  Theme::color(on ? Theme::Role::Success : Theme::Role::Neutral)));
    }
    // The list may have become shorter: with row 5 remembered and three rows now, no row is
    // restored.
    if (current >= 0 && current < m_methods->count())
        m_methods->setCurrentRow(current);
    const bool any = !m_draft.methods.isEmpty();
    m_methods->setVisible(any);
    m_noMethods->setVisible(!any);
    // The page scrolls as a whole: the list is as tall as its rows.
    int height = 2 * m_methods->frameWidth();
    // Spacing lies on both sides of a row, hence twice. With a spacing of 4, a frame of 1 and
    // three rows of 40 the height is 2 + 3 * 48 = 146.
    for (int row = 0; row < m_methods->count(); ++row)
        height += m_methods->sizeHintForRow(row) + 2 * m_methods->spacing();
    m_methods->setFixedHeight(std::max(height, 40));
}

void ConfigMethodsTab::showDenominations()
{
    using namespace configTabs;
    m_chipsBox->setVisible(m_draft.config.enableDenominations);
    // takeAt only detaches the layout's item, so the widget and the item are each deleted here.
    // The widgets go at once, the add button included, which is why the handlers of chips and
    // dialog queue this method instead of calling it directly.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Money value : m_draft.config.cashDenominations) {
        auto *chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("denominationChip"));
        // Selecting by object name keeps the border on the chip's frame and off the label and
        // button inside it.
        chip->setStyleSheet(QStringLiteral("QFrame#denominationChip { border: 1px solid %1; border-radius: 12px; }")
                                .arg(Theme::css(Theme::Role::Outline)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->addWidget(plainLabel(chipText(value), chip));
        auto *remove = new QToolButton(chip);
        remove->setIcon(Icons::icon(Icons::Xmark));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Remove ") + chipText(value));
        remove->setToolTip(remove->accessibleName());
        // The amount is captured by copy and the removal goes by amount, not position, so it
        // doesn't depend on where the chip stands.
        connect(remove, &QToolButton::clicked, this, [this, value] {
            m_draft.removeDenomination(value);
            // The chip goes with the button that was pressed: rebuild once the click is over.
            QMetaObject::invokeMethod(this, &ConfigMethodsTab::showDenominations, Qt::QueuedConnection);
        });
        row->addWidget(remove);
        m_chipsLayout->addWidget(chip);
    }
    // Rebuilt after the chips on each pass, so the button stays last, and is there even when the
    // list is empty.
    auto *add = new QToolButton(m_chips);
    add->setObjectName(QStringLiteral("addDenomination"));
    add->setIcon(Icons::icon(Icons::Plus));
    add->setAccessibleName(QStringLiteral("Add Denomination"));
    add->setToolTip(add->accessibleName());
    connect(add, &QToolButton::clicked, this, &ConfigMethodsTab::addDenomination);
    m_chipsLayout->addWidget(add);
}

void ConfigMethodsTab::addDenomination()
{
    // The dialog is opened without blocking, so its result arrives through the accepted signal and
    // not as a return value. Delete-on-close defers the deletion to the event loop, so the amount
    // can still be read in that handler.
    auto *dialog = new DenominationDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The chips are redrawn only when the draft reports that it took the amount.
        if (const std::optional<Money> value = dialog->value(); value && m_draft.addDenomination(*value))
            QMetaObject::invokeMethod(this, &ConfigMethodsTab::showDenominations, Qt::QueuedConnection);
    });
    dialog->open();
}

ConfigWarehouseTab::ConfigWarehouseTab(pos::ConfigDraft &draft, QWidget *parent) : QWidget(parent), m_draft(draft)
{
    using namespace configTabs;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(posadmin::note(Icons::CircleInfo,
                                     QStringLiteral("Select default warehouse and location for POS stock movements. These will be "
                                                    "used for all sales transactions."),
                                     Theme::Role::MutedText, Theme::Role::NeutralSurface, this));
    const Choice warehouse = choiceSection(QStringLiteral("Default Warehouse"), QStringLiteral("Select Warehouse"), "warehouse",
                                           QStringLiteral("No warehouses configured. Please create warehouses in Warehouse Management."), this);
    m_warehouse = warehouse.box;
    m_noWarehouses = warehouse.none;
    const Choice location = choiceSection(QStringLiteral("Default Location"), QStringLiteral("Select Location"), "location",
                                          QStringLiteral("No locations found. Please select a warehouse first."), this);
    m_location = location.box;
    m_noLocations = location.none;

    m_issuedFrom = posadmin::note(Icons::CircleCheck, QString(), Theme::Role::Success, Theme::Role::NeutralSurface, this);
    m_issuedFrom->setObjectName(QStringLiteral("issuedFrom"));
    // The note is built with an empty text because the sentence needs both names. Its last label
    // is kept so that showLocations can set the text later; this relies on the note having its
    // text in the last QLabel.
    m_issuedFromText = m_issuedFrom->findChildren<QLabel *>().last();
    layout->addWidget(m_issuedFrom);

    // activated comes only from the user's choice, not from setCurrentIndex, so refilling the box
    // can't lead back here. The locations are redrawn after the draft has the new warehouse, since
    // what is on offer is read from it again.
    connect(m_warehouse, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_draft.warehouses.size())
            m_draft.chooseWarehouse(m_draft.warehouses[index]);
        showLocations();
    });
    // The index refers to the rows on show, so it is looked up in m_offered and not in the draft's
    // full list of locations, where the same index could mean another record.
    connect(m_location, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_offered.size())
            m_draft.chooseLocation(m_offered[index]);
        showLocations();
    });
    refresh();
}

void ConfigWarehouseTab::refresh()
{
    using namespace configTabs;
    showChoice(m_warehouse, m_noWarehouses, m_draft.warehouses, m_draft.config.defaultWarehouse, nameOnly, !m_draft.warehouses.isEmpty());
    showLocations();
}

void ConfigWarehouseTab::showLocations()
{
    using namespace configTabs;
    // Kept as a member so that the handler of the location box reads the very list the box was
    // filled from. Both must change together.
    m_offered = m_draft.offeredLocations();
    // The warning depends on whether there are locations at all. With six in the draft but none on
    // offer, the box stays visible, empty and disabled, and no warning shows.
    showChoice(m_location, m_noLocations, m_offered, m_draft.config.defaultLocation, nameAndCode, !m_draft.locations.isEmpty());
    const std::optional<Json> warehouse = m_draft.warehouse();
    const std::optional<Json> location = m_draft.location();
    // The sentence needs both records, so the note stays hidden while either is not found. With
    // location Shelf A and warehouse Main it reads "Stock will be issued from: Shelf A in Main".
    m_issuedFrom->setVisible(warehouse && location);
    if (warehouse && location)
        m_issuedFromText->setText(QStringLiteral("Stock will be issued from: ") + json::str(*location, "name") + QStringLiteral(" in ")
                                  + json::str(*warehouse, "name"));
}

ConfigAccountingTab::ConfigAccountingTab(pos::ConfigDraft &draft, QWidget *parent) : QWidget(parent), m_draft(draft)
{
    using namespace configTabs;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(posadmin::note(Icons::CircleInfo,
                                     QStringLiteral("Select default journals and chart of accounts for POS transactions. These will "
                                                    "be used for all accounting entries."),
                                     Theme::Role::MutedText, Theme::Role::NeutralSurface, this));
    const Choice journal = choiceSection(QStringLiteral("Default Sales Journal"), QStringLiteral("Select Sales Journal"), "salesJournal",
                                         QStringLiteral("No journals configured. Please configure journals in Chart of Accounts."), this);
    m_journal = journal.box;
    m_noJournals = journal.none;
    const Choice account = choiceSection(QStringLiteral("Default Revenue Account (COA)"), QStringLiteral("Select Revenue Account"),
                                         "revenueAccount", QStringLiteral("No chart of accounts found. Please configure accounts first."), this);
    m_account = account.box;
    m_noAccounts = account.none;
    layout->addWidget(posadmin::note(Icons::NoteSticky,
                                     QStringLiteral("Sales transactions will be posted to the journal and revenue account specified above."),
                                     Theme::Role::Info, Theme::Role::InfoSurface, this));
    // Journal and account don't depend on each other here and the box already shows the row just
    // picked, so nothing is redrawn after a choice.
    connect(m_journal, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_draft.salesJournals.size())
            m_draft.chooseSalesJournal(m_draft.salesJournals[index]);
    });
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_draft.coaFields.size())
            m_draft.chooseCoaAccount(m_draft.coaFields[index]);
    });
    refresh();
}

void ConfigAccountingTab::refresh()
{
    using namespace configTabs;
    // Only reads the draft: a journal or account that isn't in its list leaves the box on the
    // placeholder, while the stored choice stays as it was until the user picks another.
    showChoice(m_journal, m_noJournals, m_draft.salesJournals, m_draft.config.defaultSalesJournal, nameAndCode,
               !m_draft.salesJournals.isEmpty());
    showChoice(m_account, m_noAccounts, m_draft.coaFields, m_draft.config.defaultCoaAccount, nameAndCode, !m_draft.coaFields.isEmpty());
}
