/*
 * Shows one bank account's stored record and reports what the user changes; it sends nothing
 * itself. Changes leave by two paths: the texts are gathered by edit() and go out together through
 * saveRequested, while the status, the journal and the two switches each emit settingChosen as
 * soon as the user picks them. m_editing joins the parts: it decides what the edit button does,
 * which controls are enabled, and whether showAccount may overwrite the typed texts. Pressing Save
 * does not end editing; the owner calls setEditing(false) once the save is accepted.
 */
#include "screens/accounting/BankAccountForm.h"

#include "core/accounting/ChartTrees.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QHBoxLayout *formPair(QWidget *a, QWidget *b)
{
    auto *row = new QHBoxLayout;
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

QWidget *labelled(const QString &label, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::css(Theme::Role::MutedText)));
    // The buddy ties the caption to its input for assistive technology.
    caption->setBuddy(input);
    column->addWidget(caption);
    column->addWidget(input);
    return box;
}
} // namespace

BankAccountForm::BankAccountForm(banking::Translate translate, QWidget *parent) : QWidget(parent), m_t(std::move(translate))
{
    auto *layout = new QVBoxLayout(this);

    // The banner that offers to link a bank feed.
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("feedBanner"));
    // The object-name selector keeps the background to the banner itself instead of spreading it
    // to the child labels.
    m_banner->setStyleSheet(QStringLiteral("#feedBanner { background: %1; border-radius: 8px; }").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *bannerRow = new QHBoxLayout(m_banner);
    auto *linkIcon = new QLabel(m_banner);
    linkIcon->setPixmap(Icons::pixmap(Icons::Link, Icons::Style::Solid, 20, Theme::color(Theme::Role::StatusBlue)));
    bannerRow->addWidget(linkIcon);
    auto *bannerText = new QVBoxLayout;
    auto *heading = plainLabel(m_t(QStringLiteral("banking.feed_not_connected")), m_banner);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    bannerText->addWidget(heading);
    auto *explanation = plainLabel(m_t(QStringLiteral("banking.feed_connect_message")), m_banner);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("font-size: 12px;"));
    bannerText->addWidget(explanation);
    bannerRow->addLayout(bannerText, 1);
    const QString connectText = m_t(QStringLiteral("banking.connect"));
    m_connect = new QPushButton(connectText, m_banner);
    m_connect->setObjectName(QStringLiteral("connectFeed"));
    m_connect->setAccessibleName(connectText);
    m_connect->setFlat(true);
    connect(m_connect, &QPushButton::clicked, this, &BankAccountForm::linkRequested);
    bannerRow->addWidget(m_connect);
    layout->addWidget(m_banner);

    QFrame *panel = card(this);
    auto *column = new QVBoxLayout(panel);
    auto *header = new QHBoxLayout;
    auto *title = plainLabel(m_t(QStringLiteral("banking.bank_details")), panel);
    title->setFont(bold);
    header->addWidget(title, 1);
    m_editButton = new QToolButton(panel);
    m_editButton->setObjectName(QStringLiteral("editAccount"));
    m_editButton->setAutoRaise(true);
    // One button serves both steps: the first press opens the fields, the next sends their
    // content. Editing stays on after that press, so a failed save loses nothing typed.
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        if (!m_editing)
            setEditing(true);
        else
            emit saveRequested(edit());
    });
    header->addWidget(m_editButton);
    column->addLayout(header);

    m_status = new ChoiceBox(panel);
    m_status->setObjectName(QStringLiteral("accountStatus"));
    m_status->setAccessibleName(m_t(QStringLiteral("banking.account_status")));
    // The second argument is the stored value, which showAccount looks up and settingChosen sends;
    // the first is only shown.
    m_status->addItem(QStringLiteral("Active"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Deactivate"), QStringLiteral("deactivate"));
    m_status->addItem(QStringLiteral("Paused"), QStringLiteral("paused"));
    // activated fires for the user's choice and not for setCurrentIndex, so showAccount can set
    // the box without sending the value back.
    connect(m_status, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { emit settingChosen(QStringLiteral("account_status"), json::from(m_status->itemData(index).toString())); });
    column->addWidget(labelled(m_status->accessibleName(), m_status, panel));

    m_bankName = field(QStringLiteral("banking.bank_name"), QStringLiteral("bankName"));
    column->addWidget(labelled(m_bankName->accessibleName(), m_bankName, panel));
    m_branchName = field(QStringLiteral("banking.branch_name"), QStringLiteral("branchName"));
    m_branchCode = field(QStringLiteral("banking.branch_code"), QStringLiteral("branchCode"));
    column->addLayout(formPair(labelled(m_branchName->accessibleName(), m_branchName, panel),
                           labelled(m_branchCode->accessibleName(), m_branchCode, panel)));
    m_accountNumber = field(QStringLiteral("banking.account_number"), QStringLiteral("accountNumber"));
    m_accountNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(labelled(m_accountNumber->accessibleName(), m_accountNumber, panel));
    m_accountType = field(QStringLiteral("banking.account_type"), QStringLiteral("accountType"));
    m_swift = field(QStringLiteral("banking.swift_code"), QStringLiteral("swiftCode"));
    column->addLayout(formPair(labelled(m_accountType->accessibleName(), m_accountType, panel),
                           labelled(m_swift->accessibleName(), m_swift, panel)));

    m_journal = new ChoiceBox(panel);
    m_journal->setObjectName(QStringLiteral("bankJournal"));
    m_journal->setAccessibleName(m_t(QStringLiteral("banking.journal_account")));
    // The id goes out as text, the form in which showAccount stores it with each item.
    connect(m_journal, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { emit settingChosen(QStringLiteral("bank_journal"), json::from(m_journal->itemData(index).toString())); });
    column->addWidget(labelled(m_journal->accessibleName(), m_journal, panel));
    m_accountName = field(QStringLiteral("banking.account_name"), QStringLiteral("accountName"));
    column->addWidget(labelled(m_accountName->accessibleName(), m_accountName, panel));
    column->addWidget(divider(panel));

    // The key does double duty: it completes the translation key, as in banking.show_on_sales, and
    // names the setting in settingChosen.
    const auto toggle = [this, panel, column](const QString &key, const QString &name) {
        auto *box = new QCheckBox(m_t(QStringLiteral("banking.") + key), panel);
        box->setObjectName(name);
        box->setAccessibleName(box->text());
        onToggled(box, this, [this, key](bool on) { emit settingChosen(key, Json(on)); });
        column->addWidget(box);
        return box;
    };
    m_invoices = toggle(QStringLiteral("show_on_invoices"), QStringLiteral("showOnInvoices"));
    m_sales = toggle(QStringLiteral("show_on_sales"), QStringLiteral("showOnSales"));
    outlineFields(panel);
    layout->addWidget(panel);
    layout->addStretch(1);
    // m_editing starts false, so the card opens read-only with the Edit button.
    applyEnabled();
}

// The accessible name doubles as the visible caption, since the constructor passes it to labelled.
QLineEdit *BankAccountForm::field(const QString &key, const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAccessibleName(m_t(key));
    return edit;
}

// Can run at any time, also during editing. The controls that save on their own are refreshed in
// either case, which is how a refused setting falls back; the typed texts are refreshed only
// outside editing.
void BankAccountForm::showAccount(const Json &account, const QList<Json> &journals)
{
    const api::accounting::BankAccount a = api::accounting::BankAccount::fromJson(account);
    // An unknown status gives -1 from findData and leaves the box with nothing selected.
    m_status->setCurrentIndex(m_status->findData(a.status));
    m_bankName->setText(a.bankName);
    // Cleared first, as showAccount runs again after each load and would otherwise list the
    // journals twice.
    m_journal->clear();
    const QList<Json> banks = accounting::bankJournals(journals);
    for (const Json &journal : banks)
        m_journal->addItem(json::str(journal, "name"), json::text(json::at(journal, "id")));
    // With no journal stored, the first bank journal is shown: given ids 7 and 9 and a null
    // bankJournal, chosen is "7". This is display only; nothing is emitted.
    const QString chosen = a.bankJournal.isNull() ? (banks.isEmpty() ? QString() : json::text(json::at(banks.first(), "id")))
                                                  : a.bankJournal.text();
    // An index of -1 selects nothing: when there is no journal to choose, and when the stored id
    // is not in the list.
    m_journal->setCurrentIndex(chosen.isEmpty() ? -1 : m_journal->findData(chosen));
    setCheckedQuietly(m_invoices, a.showOnInvoices);
    setCheckedQuietly(m_sales, a.showOnSales);
    if (m_editing)
        return;  // what is being typed stays
    m_branchName->setText(a.branchName);
    m_branchCode->setText(a.branchCode);
    m_accountNumber->setText(a.number);
    m_accountType->setText(a.accountType);
    m_swift->setText(a.swift);
    m_accountName->setText(a.name);
}

void BankAccountForm::setFeedLinked(bool linked) { m_banner->setVisible(!linked); }

// Ending the editing does not restore the texts; a showAccount afterwards does.
void BankAccountForm::setEditing(bool editing)
{
    m_editing = editing;
    applyEnabled();
    if (editing)
        m_accountName->setFocus();
}

// Sets the button and the controls from m_editing alone, so it must run after each change of it.
void BankAccountForm::applyEnabled()
{
    const QString label = m_editing ? QStringLiteral("Save") : QStringLiteral("Edit");
    m_editButton->setIcon(Icons::icon(m_editing ? Icons::FloppyDisk : Icons::Pen));
    m_editButton->setAccessibleName(label);
    m_editButton->setToolTip(label);
    for (QWidget *w : std::initializer_list<QWidget *>{m_status, m_branchName, m_branchCode, m_accountNumber, m_accountType, m_swift,
                                                       m_journal, m_accountName, m_invoices, m_sales})
        w->setEnabled(m_editing);
    // The bank's name cannot be edited here, and edit() leaves it out.
    m_bankName->setEnabled(false);
}

// Status and journal are left out, since they are saved on their own through settingChosen. The
// two switches go both ways, so here they carry their current state.
api::accounting::BankAccountEdit BankAccountForm::edit() const
{
    api::accounting::BankAccountEdit e;
    e.name = m_accountName->text();
    e.accountNumber = m_accountNumber->text();
    e.branchName = m_branchName->text();
    e.branchCode = m_branchCode->text();
    e.swift = m_swift->text();
    e.type = m_accountType->text();
    e.showOnInvoices = m_invoices->isChecked();
    e.showOnSales = m_sales->isChecked();
    return e;
}
