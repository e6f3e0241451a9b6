/*
 * Collects a new bank account and gives it to its owner through signals; it loads and saves
 * nothing itself. Choosing a country emits countryChosen, the owner answers with setBanks, and
 * picking one of those banks fills in its institution id, its SWIFT code and any branch it names.
 * Save goes through submit, which stops while busy or when check refuses, and otherwise emits
 * saveRequested with what account() gathers. The currency field exists only when the constructor
 * got no currency, and its null pointer is what check and account go by.
 */
#include "screens/accounting/AddBankAccountDialog.h"

#include "screens/partials/FieldIcons.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QCompleter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// How a country shows in the search: its name and its code, so typing either finds it.
QString countryEntry(const Json &country) { return json::str(country, "name") + QStringLiteral(" (") + json::str(country, "iso2") + u')'; }

// Matches anywhere in an entry and ignores case, so "ran" offers "France (FR)". The field owns the
// completer.
QCompleter *containsCompleter(QAbstractItemModel *model, QLineEdit *field)
{
    auto *completer = new QCompleter(model, field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    field->setCompleter(completer);
    return completer;
}

QHBoxLayout *dialogPair(QWidget *a, QWidget *b)
{
    auto *row = new QHBoxLayout;
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}
} // namespace

AddBankAccountDialog::AddBankAccountDialog(banking::Translate translate, std::vector<Json> countries, QString countryCode,
                                           QList<Json> bankJournals, QString currency, QWidget *parent)
    : QDialog(parent), m_t(std::move(translate)), m_countries(std::move(countries)), m_countryCode(std::move(countryCode)),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("addBankAccountDialog"));
    const QString title = m_t(QStringLiteral("banking.add_account"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *heading = plainLabel(title, this);
    QFont big = heading->font();
    big.setPixelSize(18);
    big.setBold(true);
    heading->setFont(big);
    header->addWidget(heading, 1);
    auto *close = new QToolButton(this);
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    // The country: searched by name or code; the chosen one's name shows at the end.
    auto *countryRow = new QHBoxLayout;
    m_countrySearch = field(QStringLiteral("banking.search_country"), QStringLiteral("countrySearch"));
    decorateField(m_countrySearch, Icons::icon(Icons::MagnifyingGlass));
    QStringList entries;
    for (const Json &country : m_countries)
        entries << countryEntry(country);
    // The entries are built once, since the country list does not change after construction.
    m_countryCompleter = containsCompleter(new QStringListModel(entries, this), m_countrySearch);
    // The completer reports only the entry's text, so the country is found by building each entry
    // again; the first match wins. Both sides must therefore use countryEntry.
    connect(m_countryCompleter, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &entry) {
        for (const Json &country : m_countries)
            if (countryEntry(country) == entry) {
                chooseCountry(json::str(country, "iso2"));
                return;
            }
    });
    countryRow->addWidget(m_countrySearch, 1);
    m_countryName = plainLabel(QString(), this);
    m_countryName->setObjectName(QStringLiteral("countryName"));
    countryRow->addWidget(m_countryName);
    layout->addLayout(countryRow);

    // The bank: completed from the host's banks of the country; a progress bar while they load.
    m_bankStack = new QStackedWidget(this);
    m_bank = field(QStringLiteral("banking.bank_name"), QStringLiteral("bankName"));
    // Replaces the placeholder that field set from the label; the accessible name and the tooltip
    // keep the label.
    m_bank->setPlaceholderText(QStringLiteral("Start typing bank name..."));
    decorateField(m_bank, Icons::icon(Icons::MagnifyingGlass), QLineEdit::TrailingPosition);
    m_bankNames = new QStringListModel(this);
    m_bankCompleter = containsCompleter(m_bankNames, m_bank);
    connect(m_bankCompleter, qOverload<const QString &>(&QCompleter::activated), this, &AddBankAccountDialog::chooseBank);
    m_progress = new QProgressBar(this);
    // Equal limits of 0 make Qt show a busy bar, since the length of the load is not known.
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(4);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Loading banks"));
    m_bankStack->addWidget(m_bank);
    m_bankStack->addWidget(m_progress);
    // The stack keeps the bank field's height, so the rows below do not move when the thin bar
    // takes its place.
    m_bankStack->setFixedHeight(m_bank->sizeHint().height());
    layout->addWidget(m_bankStack);

    m_branchName = field(QStringLiteral("banking.branch_name"), QStringLiteral("branchName"));
    m_branchCode = field(QStringLiteral("banking.branch_code"), QStringLiteral("branchCode"));
    layout->addLayout(dialogPair(m_branchName, m_branchCode));
    m_accountNumber = field(QStringLiteral("banking.account_number"), QStringLiteral("accountNumber"));
    m_accountNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(m_accountNumber);
    m_accountType = field(QStringLiteral("banking.account_type"), QStringLiteral("accountType"));
    m_swift = field(QStringLiteral("banking.swift_code"), QStringLiteral("swiftCode"));
    layout->addLayout(dialogPair(m_accountType, m_swift));

    const QString journalLabel = m_t(QStringLiteral("banking.journal_account"));
    layout->addWidget(plainLabel(journalLabel, this));
    m_journal = new ChoiceBox(this);
    m_journal->setObjectName(QStringLiteral("bankJournal"));
    m_journal->setAccessibleName(journalLabel);
    // The id travels as the item's data, as a number; account() reads it back with toLongLong.
    for (const Json &journal : bankJournals)
        m_journal->addItem(json::str(journal, "name"), QVariant::fromValue(json::toInt(json::at(journal, "id"))));
    layout->addWidget(m_journal);

    m_accountName = field(QStringLiteral("banking.account_name"), QStringLiteral("accountName"));
    layout->addWidget(m_accountName);
    if (m_currency.isEmpty()) {
        // The organisation names no currency: the account's is asked for, never assumed.
        m_currencyField = field(QStringLiteral("banking.currency"), QStringLiteral("currency"));
        // At most three characters can be entered; check asks for exactly three after trimming.
        m_currencyField->setMaxLength(3);
        layout->addWidget(m_currencyField);
        m_currencyError = errorLabel(this);
        layout->addWidget(m_currencyError);
    }

    const QString saveText = m_t(QStringLiteral("common.save"));
    m_save = new QPushButton(saveText, this);
    m_save->setObjectName(QStringLiteral("saveAccount"));
    m_save->setAccessibleName(saveText);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &AddBankAccountDialog::submit);
    layout->addWidget(m_save);
    outlineFields(this);

    // Shows a country passed to the constructor. No countryChosen is emitted for it, so the owner
    // has to fetch its banks unprompted.
    showCountryName();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Takes nine tenths of the available width, up to 560: a width of 500 gives 450, a width of
    // 1920 gives 560. With no screen, 600 is assumed and gives 540.
    setMinimumWidth(std::min(560, int((screen ? screen->availableSize().width() : 600) * 0.9)));
}

// The translated text serves as placeholder, accessible name and tooltip; name is the object name
// and is not translated.
QLineEdit *AddBankAccountDialog::field(const QString &key, const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    const QString label = m_t(key);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    edit->setToolTip(label);
    return edit;
}

// An empty or unknown code blanks the label, so no former country's name lingers.
void AddBankAccountDialog::showCountryName()
{
    QString name;
    for (const Json &country : m_countries)
        if (!m_countryCode.isEmpty() && json::str(country, "iso2") == m_countryCode)
            name = json::str(country, "name");
    m_countryName->setText(name);
}

// Takes the ISO code, not the entry's text. The search field then holds the bare name, so "France
// (FR)" becomes "France".
void AddBankAccountDialog::chooseCountry(const QString &iso2)
{
    for (const Json &country : m_countries)
        if (json::str(country, "iso2") == iso2)
            m_countrySearch->setText(json::str(country, "name"));
    m_countryCode = iso2;
    // A bank of another country is no longer the chosen one, nor is its SWIFT code.
    m_assetId.reset();
    m_swift->clear();
    showCountryName();
    // Emitted last, so a slot that answers at once finds the new code in place and the old bank's
    // id and SWIFT code gone.
    emit countryChosen(iso2);
}

// Keeps the full records beside the names, because the completer returns just a name and
// chooseBank needs the rest.
void AddBankAccountDialog::setBanks(const QList<Json> &banks)
{
    m_banks = banks;
    QStringList names;
    for (const Json &bank : banks)
        names << json::str(bank, "name");
    m_bankNames->setStringList(names);
}

// m_busy also guards submit, which can be called without the button.
void AddBankAccountDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_bankStack->setCurrentWidget(busy ? static_cast<QWidget *>(m_progress) : m_bank);
    m_save->setEnabled(!busy);
}

// Takes the first bank of that name; a name that is not in the list changes nothing.
void AddBankAccountDialog::chooseBank(const QString &name)
{
    for (const Json &bank : m_banks) {
        if (json::str(bank, "name") != name)
            continue;
        m_bank->setText(name);
        m_assetId = json::str(bank, "institution_id");
        m_swift->setText(json::str(bank, "swift"));
        // Branch fields are overwritten only when the bank's record has the key; otherwise what
        // was typed there stays.
        if (bank.contains("branch_name"))
            m_branchName->setText(json::str(bank, "branch_name"));
        if (bank.contains("branch_code"))
            m_branchCode->setText(json::str(bank, "branch_code"));
        return;
    }
}

// With no journal selected the index is -1 and bankJournal keeps its default.
api::accounting::NewBankAccount AddBankAccountDialog::account() const
{
    api::accounting::NewBankAccount a;
    a.name = m_accountName->text();
    if (m_journal->currentIndex() >= 0)
        a.bankJournal = Id::fromJson(Json(m_journal->currentData().toLongLong()));
    a.assetId = m_assetId;
    a.accountNumber = m_accountNumber->text();
    a.bankName = m_bank->text();
    a.swift = m_swift->text();
    a.branchName = m_branchName->text();
    a.branchCode = m_branchCode->text();
    // A typed "eur" is sent as "EUR"; a currency given to the constructor is used as it is.
    a.currency = m_currencyField ? m_currencyField->text().trimmed().toUpper() : m_currency;
    a.countryCode = m_countryCode;
    a.type = m_accountType->text();
    return a;
}

// Passes at once when the organisation's currency is known. Otherwise "EUR" passes, while "eu "
// trims to two characters, shows the error and takes the focus. A later pass hides the error
// again.
bool AddBankAccountDialog::check()
{
    if (!m_currencyField)
        return true;
    const bool given = m_currencyField->text().trimmed().size() == 3;
    m_currencyError->setText(m_t(QStringLiteral("banking.error.currency_required")));
    m_currencyError->setVisible(!given);
    if (!given)
        m_currencyField->setFocus();
    return given;
}

void AddBankAccountDialog::submit()
{
    if (m_busy || !check())
        return;
    emit saveRequested(account());
}
