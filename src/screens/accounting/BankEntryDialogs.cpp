/*
 * Builds the forms for entering a statement or a transaction by hand, and the date field both use.
 * The create button runs the dialog's check(), which writes a message under each field it tests
 * and accepts the dialog only when none is in error. The caller then reads the entry through
 * statement() or transaction(), which build it from the widgets each time they are called. Dates
 * live in DateField as a QDate, and the text in its line edit is just their display.
 */
#include "screens/accounting/BankEntryDialogs.h"

#include "core/accounting/StatementAmounts.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// The earliest day the date pickers of both dialogs are given.
const QDate kFirstDay(2000, 1, 1);

QLineEdit *textField(const QString &label, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    return edit;
}

// A balance as it is typed: a sign, digits and at most two decimals.
void balanceRule(QLineEdit *field)
{
    // "-12.50" can be typed, "12.505" cannot. Empty text, "-" and "." match too, because they
    // occur on the way to a number, so check() still has to test the finished text.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*\\.?\\d{0,2}$")), field));
    decorateField(field, Icons::icon(0xF0D6));  // money-bill
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// Returns true when there is no error, so that check() can combine the results of several fields.
// Empty text hides the label.
bool showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
    return text.isEmpty();
}

QStringList shownErrors(std::initializer_list<QLabel *> labels)
{
    QStringList shown;
    // isHidden() reads the label's own flag. isVisible() would be false for every label while the
    // dialog itself is not on screen.
    for (QLabel *label : labels)
        if (!label->isHidden())
            shown << label->text();
    return shown;
}

QPushButton *addButtons(QDialog *dialog, QVBoxLayout *layout, const banking::Translate &t, const std::function<void()> &create)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    // With ActionRole the button box does not emit accepted(), so a click does nothing but run
    // `create`, which decides whether the dialog closes.
    QPushButton *confirm = buttons->addButton(t(QStringLiteral("common.create")), QDialogButtonBox::ActionRole);
    confirm->setObjectName(QStringLiteral("create"));
    confirm->setAccessibleName(confirm->text());
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, create);
    layout->addWidget(buttons);
    return confirm;
}
} // namespace

// `first` and `last` are handed to the picker as its range. The field starts without a date unless
// setDate() is called.
DateField::DateField(const QString &label, QDate first, QDate last, QWidget *parent)
    : QWidget(parent), m_first(first), m_last(last)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = textField(label, QString(), this);
    // Typing is off, so the text cannot drift from m_date; both change together in setDate().
    m_edit->setReadOnly(true);
    QAction *calendar = fieldButton(m_edit, Icons::icon(Icons::CalendarDays), QLineEdit::LeadingPosition, tr("Pick a date"));
    connect(calendar, &QAction::triggered, this, &DateField::pick);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    // Focus given to the DateField goes to its line edit, where the event filter listens for keys.
    setFocusProxy(m_edit);
}

// Takes the date as given, without comparing it with the range. An invalid date clears the text.
void DateField::setDate(QDate date)
{
    m_date = date;
    m_edit->setText(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void DateField::pick()
{
    const QDate today = QDate::currentDate();
    // Without a date the picker opens on today, or on m_last if that is earlier. With m_last in
    // 2100 that is today. Cancelling yields no value and keeps the current date. Passing `this` as
    // context drops the callback if the field is destroyed while the picker is open.
    QCoro::connect(pickDate(this, m_date.isValid() ? m_date : std::min(today, m_last), m_first, m_last), this,
                   [this](std::optional<QDate> chosen) {
                       if (chosen)
                           setDate(*chosen);
                   });
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        if (click || (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space))) {
            pick();
            // The event ends here. Otherwise Enter would travel on to the dialog and press its
            // default button, create.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

NewStatementDialog::NewStatementDialog(banking::Translate translate, QWidget *parent) : QDialog(parent), m_t(std::move(translate))
{
    setObjectName(QStringLiteral("newStatementDialog"));
    setWindowTitle(m_t(QStringLiteral("banking.new_statement")));
    auto *layout = new QVBoxLayout(this);
    const QDate today = QDate::currentDate();
    // Both pickers end at today, so a statement period cannot be picked in the future. Neither
    // date is filled in beforehand, and check() asks for both.
    m_start = new DateField(m_t(QStringLiteral("banking.start_date")), kFirstDay, today, this);
    m_start->edit()->setObjectName(QStringLiteral("startDate"));
    layout->addWidget(m_start);
    layout->addWidget(m_startError = errorLabel(this));
    m_end = new DateField(m_t(QStringLiteral("banking.end_date")), kFirstDay, today, this);
    m_end->edit()->setObjectName(QStringLiteral("endDate"));
    layout->addWidget(m_end);
    layout->addWidget(m_endError = errorLabel(this));
    m_opening = textField(m_t(QStringLiteral("banking.opening_balance")), QStringLiteral("openingBalance"), this);
    balanceRule(m_opening);
    layout->addWidget(m_opening);
    layout->addWidget(m_openingError = errorLabel(this));
    m_closing = textField(m_t(QStringLiteral("banking.closing_balance")), QStringLiteral("closingBalance"), this);
    balanceRule(m_closing);
    layout->addWidget(m_closing);
    layout->addWidget(m_closingError = errorLabel(this));
    outlineFields(this);
    // The dialog closes only when check() passes; otherwise it stays open with its fields
    // untouched.
    m_create = addButtons(this, layout, m_t, [this] {
        if (check())
            accept();
    });
    setMinimumWidth(360);
}

QLineEdit *NewStatementDialog::startField() const { return m_start->edit(); }
QLineEdit *NewStatementDialog::endField() const { return m_end->edit(); }

// Tests all four fields on each call, so every message is brought up to date at once and those of
// corrected fields disappear.
bool NewStatementDialog::check()
{
    const auto balanceError = [this](QLineEdit *field, const char *required) {
        if (field->text().isEmpty())
            return m_t(QString::fromLatin1(required));
        // Catches text the validator lets through but that is no amount, such as a lone "-".
        return accounting::readAmount(field->text()) ? QString() : m_t(QStringLiteral("banking.error.invalid_amount"));
    };
    bool ok = showError(m_startError, m_start->date().isValid() ? QString() : m_t(QStringLiteral("banking.error.start_date_required")));
    QString endProblem;
    // The order of the dates is compared only when both are there, so a missing start is reported
    // once, under its own field. Equal dates pass as a one-day period; 1 March to 28 February of
    // the same year does not.
    if (!m_end->date().isValid())
        endProblem = m_t(QStringLiteral("banking.error.end_date_required"));
    else if (m_start->date().isValid() && m_end->date() < m_start->date())
        endProblem = m_t(QStringLiteral("banking.error.end_before_start"));
    // showError() stands left of && so that it runs even when an earlier field failed. Swapped,
    // the first error would leave the later labels stale.
    ok = showError(m_endError, endProblem) && ok;
    ok = showError(m_openingError, balanceError(m_opening, "banking.error.opening_balance_required")) && ok;
    ok = showError(m_closingError, balanceError(m_closing, "banking.error.closing_balance_required")) && ok;
    return ok;
}

QStringList NewStatementDialog::errors() const { return shownErrors({m_startError, m_endError, m_openingError, m_closingError}); }

api::accounting::NewStatement NewStatementDialog::statement() const
{
    api::accounting::NewStatement s;
    s.start = m_start->date();
    s.end = m_end->date();
    // The balances go out as the text typed, not as parsed amounts.
    s.openingBalance = m_opening->text();
    s.closingBalance = m_closing->text();
    return s;
}

NewTransactionDialog::NewTransactionDialog(banking::Translate translate, const QList<Json> &statements, QWidget *parent)
    : QDialog(parent), m_t(std::move(translate))
{
    setObjectName(QStringLiteral("newTransactionDialog"));
    setWindowTitle(m_t(QStringLiteral("banking.new_transaction")));
    auto *layout = new QVBoxLayout(this);
    m_description = textField(m_t(QStringLiteral("banking.description")), QStringLiteral("description"), this);
    layout->addWidget(m_description);
    layout->addWidget(m_descriptionError = errorLabel(this));
    m_amount = textField(m_t(QStringLiteral("banking.amount")), QStringLiteral("amount"), this);
    // This is only a keyboard hint. The amount has no validator, unlike the balances, so check()
    // alone decides whether it can be read.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_amount);
    layout->addWidget(m_amountError = errorLabel(this));
    m_date = new DateField(m_t(QStringLiteral("banking.date")), kFirstDay, QDate(2100, 1, 1), this);
    m_date->edit()->setObjectName(QStringLiteral("date"));
    // Starting on today means the date is filled from the outset, which is why check() does not
    // test it.
    m_date->setDate(QDate::currentDate());
    layout->addWidget(m_date);
    m_type = new ChoiceBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    m_type->setAccessibleName(m_t(QStringLiteral("banking.type")));
    // The untranslated word is stored as the item's data. transaction() compares that, so the
    // translation of the label has no effect on the sign.
    for (const QString type : {QStringLiteral("debit"), QStringLiteral("credit")})
        m_type->addItem(m_t(QStringLiteral("banking.") + type), type);
    layout->addWidget(plainLabel(m_type->accessibleName(), this));
    layout->addWidget(m_type);

    // When all statements are reconciled, or there are none, the box is not created and
    // m_statement stays null. Code using statementBox() has to allow for that.
    QList<Json> open;
    for (const Json &statement : statements)
        if (!api::accounting::BankStatement::fromJson(statement).isReconciled())
            open << statement;
    if (!open.isEmpty()) {
        // Only open statements take new transactions; the choice lasts for this transaction.
        m_statement = new ChoiceBox(this);
        m_statement->setObjectName(QStringLiteral("statement"));
        m_statement->setAccessibleName(m_t(QStringLiteral("banking.statement")));
        // An entry without text comes ahead of the statements, and check() does not look at this
        // box, so choosing a statement is optional.
        m_statement->addItem(QString(), QString());
        for (const Json &statement : open) {
            const api::accounting::BankStatement s = api::accounting::BankStatement::fromJson(statement);
            m_statement->addItem(s.name + QStringLiteral(" (") + banking::period(s.startDate, s.endDate) + u')', s.id.text());
        }
        layout->addWidget(plainLabel(m_statement->accessibleName(), this));
        layout->addWidget(m_statement);
    }
    outlineFields(this);
    m_create = addButtons(this, layout, m_t, [this] {
        if (check())
            accept();
    });
    setMinimumWidth(360);
}

bool NewTransactionDialog::check()
{
    const QString required = m_t(QStringLiteral("banking.required_field"));
    bool ok = showError(m_descriptionError, m_description->text().isEmpty() ? required : QString());
    QString amountProblem;
    if (m_amount->text().isEmpty())
        amountProblem = required;
    else if (!accounting::readAmount(m_amount->text()))
        amountProblem = m_t(QStringLiteral("banking.error.invalid_amount"));
    // As in the statement dialog, showError() comes first so that the amount's message is
    // refreshed even when the description failed.
    return showError(m_amountError, amountProblem) && ok;
}

QStringList NewTransactionDialog::errors() const { return shownErrors({m_descriptionError, m_amountError}); }

// Meant to be read after check() has passed: an amount that cannot be read becomes a default Money
// here instead of an error.
api::accounting::NewTransaction NewTransactionDialog::transaction() const
{
    api::accounting::NewTransaction t;
    t.description = m_description->text();
    t.type = m_type->currentData().toString();
    // The type gives the direction, whatever sign was typed: a credit leaves the account.
    const Money typed = accounting::readAmount(m_amount->text()).value_or(Money());
    // The typed sign is dropped before the type sets it again. "-50" and "50" both become 50 here,
    // then -50 for a credit and 50 for a debit.
    const Money size = typed.isNegative() ? -typed : typed;
    t.amount = t.type == QLatin1String("credit") ? -size : size;
    t.date = m_date->date();
    // Without a statement box, statementId keeps its default.
    if (m_statement)
        t.statementId = Id::fromText(m_statement->currentData().toString());
    return t;
}
