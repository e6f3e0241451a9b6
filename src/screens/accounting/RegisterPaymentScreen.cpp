/*
 * Registers a payment for an invoice or a partner, and allocates or unreconciles payments already
 * made. _initializeData runs startLoad, which refreshes the session and then reads journals and
 * history; the results fill the form and the history panel. The three writes go through _writes,
 * each with a builder, a success handler and a failure handler, so that a fresh send and a resumed
 * check of an unresolved write share them. After a write the screen mostly reloads, while a
 * registered payment closes it. showHistory derives what may be done from the writes still
 * unresolved.
 */
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/accounting/PaymentDetailsSheet.h"
#include "screens/accounting/PaymentHistoryPanel.h"

#include "api/accounting/ChartOfAccounts.h"
#include "api/accounting/Payments.h"
#include "api/invoicing/Invoices.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/accounting/PaymentRules.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/HeldDrafts.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/form/FieldLayout.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace acc = api::accounting;

// Named rather than anonymous: the folder is compiled as one unit.
namespace registerscreen {
enum PaymentRequest { PaymentStart, PaymentSubmit, PaymentAllocate, PaymentUnreconcile };
// Used as page indexes of _body, so the order must match the order in which the constructor adds
// the pages.
enum BodyView { LoadingView, ContentView, SessionFailedView };
// _date is both written and parsed with this format, and its text is sent as the payment's time.
// The hint under the field spells the same pattern out for the user.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// What the start-up gathers: the session refresh, then the journals and the history, each with
// the text of its own failure.
struct StartLoad {
    // When this is set neither list was asked for, so both optionals are empty and so are their
    // failure texts.
    QString sessionFailure;
    std::optional<QList<Json>> journals;
    QString journalsFailure;
    QString journalsUnreadable;  // journals left out of the choices
    std::optional<acc::PaymentHistory> history;
    QString historyFailure;  // a refusal too: an empty history never stands for one not read
};

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle after the first co_await. Journals and history each have their own try
// block, so one failing does not keep the other from loading.
QCoro::Task<StartLoad> startLoad(QPointer<QObject> origin, Id partnerId, Id invoiceId)
{
    StartLoad load;
    try {
        if (!co_await StandardOrg(origin).loadUserData())
            load.sessionFailure = AppError(QStringLiteral("No reply from the session refresh")).displayText();
    } catch (const std::exception &e) {
        load.sessionFailure = errorText(e);
    }
    // The screen may have been destroyed during the await, which turns `origin` null. Then, or
    // without a session, the two further requests are pointless.
    if (!origin || !load.sessionFailure.isEmpty())
        co_return load;
    try {
        const acc::ChartOfAccounts chart = co_await acc::loadChart();
        // An empty list is treated as a failure, so `journals` stays unset and the screen keeps
        // the choices it had instead of emptying them.
        if (chart.journals.empty())
            throw AppError(QStringLiteral("The chart of accounts lists no journals"));
        load.journals = chart.journalEntries();
        load.journalsUnreadable = chart.unreadableText({acc::ChartList::Journals});
    } catch (const std::exception &e) {
        load.journalsFailure = errorText(e);
    }
    try {
        load.history = co_await acc::loadHistory(partnerId, invoiceId);
    } catch (const std::exception &e) {
        load.historyFailure = errorText(e);
    }
    co_return load;
}

QLabel *errorLine(QWidget *parent)
{
    auto *label = plainLabel(QString(), parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    label->hide();
    return label;
}

// The line's hidden state doubles as the verdict on its field: an empty text hides it, and
// validate reads that back.
void showFieldError(QLabel *line, const QString &text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

} // namespace registerscreen
using namespace registerscreen;

// The invoice decides the form of the screen: with one, the invoice card is built and the partner
// card is not, even if a partner is given too. The widgets must all exist before _initializeData
// at the end, which fills them at once.
RegisterPaymentScreen::RegisterPaymentScreen(std::optional<Json> invoice, std::optional<Json> partner,
                                             std::optional<QString> paymentState, QWidget *parent)
    : QWidget(parent), invoice_(std::move(invoice)), partner_(std::move(partner)), paymentState_(std::move(paymentState)),
      _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks))
{
    setObjectName(QStringLiteral("RegisterPaymentScreen"));
    partnerType_ = partner_ ? accounting::partnerTypeOf(*partner_) : QStringLiteral("customer");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Manage Payment")).bar);

    _body = new QStackedWidget(this);
    auto *loading = new QWidget(_body);
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);

    auto *scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(invoice_ ? buildInvoiceCard() : buildPartnerCard());
    column->addWidget(buildForm());
    _history = new PaymentHistoryPanel(content);
    connect(_history, &PaymentHistoryPanel::allocateRequested, this, &RegisterPaymentScreen::_allocatePayment);
    connect(_history, &PaymentHistoryPanel::unreconcileRequested, this, &RegisterPaymentScreen::_unreconcilePayment);
    // A payment action whose outcome is not known is looked for, never sent again: it is withheld
    // here, and on any screen for the same partner or payment, until the look decides it.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // Sending a write puts up the loading page, and this takes it down once nothing is running
        // any more. A start-up that has not yet succeeded is left alone, as its own callback
        // chooses the page.
        if (_isLoading && _started && !_tasks->isBusy())
            setLoading(false);
        showHistory();
    });
    // Whatever a look found, the lists are read again: a payment it shows not allocated, or not
    // known, is offered (or withheld) from what the host lists now, never from the lists before.
    _writes->setAfterLook([this](api::Told told) {
        if (told != api::Told::Found && told != api::Told::Done && told != api::Told::Saved)
            _initializeData();
    });
    column->addWidget(_history);
    column->addStretch(1);
    scroll->setWidget(content);
    _body->addWidget(scroll);

    _sessionFailed = failedView(QString(), _body);
    _sessionFailed->setObjectName(QStringLiteral("sessionFailed"));
    connect(_sessionFailed, &LoadFailedView::retryRequested, this, &RegisterPaymentScreen::_initializeData);
    _body->addWidget(_sessionFailed);
    layout->addWidget(_body, 1);

    // The button sits below the stacked pages, not inside one, so it stays on screen during
    // loading and after a failed session. _submitPayment has to check the page for that reason.
    _register = new QPushButton(QStringLiteral("Register Payment"), this);
    _register->setObjectName(QStringLiteral("registerPaymentButton"));
    _register->setAccessibleName(QStringLiteral("Register Payment"));
    _register->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 10px; font-weight: bold; }")
                                 .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary)));
    connect(_register, &QPushButton::clicked, this, &RegisterPaymentScreen::_submitPayment);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(_register);
    layout->addLayout(bottom);
    MessageBar::keepClear(_register);

    // A new payment is this form's own. One left unresolved for the same invoice (or the same
    // partner's unattached payments) that no open form holds is taken up here, shown and decided.
    _writes->adoptDraft(helddrafts::takeUp(
        api::declared::registerPayment,
        [this](const api::Pending &pending) { return acc::registrationFor(pending.sent, invoiceId(), paymentPartner()); }, this,
        _writes->draft()));
    // While its payment is unresolved the form takes nothing: what it shows stays what was sent.
    _writes->lockWhileUnresolved(_form);
    _date->setText(QDateTime::currentDateTime().toString(kDateFormat));
    // The key is made from the draft, so this lookup has to follow adoptDraft, which may have put
    // an earlier payment's draft in place of the new one.
    if (const std::optional<api::Pending> left = api::PendingWrites::instance().pending(api::declared::registerPayment, registrationKey())) {
        _date->setText(json::str(left->sent, "paymentdatetime"));
        _amount->setText(json::textOrEmpty(json::at(left->sent, "paymentamount")));
        _memo->setText(json::str(left->sent, "paymentmemo"));
    }
    _initializeData();
}

// Gives true when the dialog ends accepted, which closeRegistered does after a registered payment.
// Allocating or unreconciling reloads the screen inside the open dialog and does not by itself
// make the result true.
QCoro::Task<bool> RegisterPaymentScreen::openForInvoice(QWidget *owner, Json invoice)
{
    auto *dialog = new QDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Manage Payment"));
    dialog->resize(560, 640);
    // Read before the next line moves the invoice away. The screen receives it as paymentState_,
    // which _initializeData copies into the payment's direction and allocation sends.
    const QString direction = accounting::paymentDirectionFor(json::str(invoice, "invoicetype"));
    auto *screen = new RegisterPaymentScreen(std::move(invoice), std::nullopt, direction, dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    dialog->open();
    co_return co_await dialogResult(dialog) == QDialog::Accepted;
}

// Without an invoice there is nothing to settle, so a partner's payment form is never hidden by
// this.
bool RegisterPaymentScreen::isSettled() const { return invoice_ && accounting::isSettled(*invoice_); }

QFrame *RegisterPaymentScreen::cardFrame(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    // The rule is bound to the object name because QLabel is itself a QFrame: a bare QFrame
    // selector would draw the border and background around each label in the card too.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                             .arg(name, Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    return frame;
}

// Dereferences invoice_ without a check, so it may be called only when there is one, as the
// constructor does.
QWidget *RegisterPaymentScreen::buildInvoiceCard()
{
    QFrame *frame = cardFrame(this, QStringLiteral("invoiceCard"));
    auto *row = new QHBoxLayout(frame);
    auto *left = new QVBoxLayout;
    auto *number = plainLabel(QStringLiteral("Invoice #") + json::str(*invoice_, "invoicenumber"), frame);
    number->setObjectName(QStringLiteral("invoiceNumber"));
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    left->addWidget(number);
    const QString partnerName = json::str(json::at(*invoice_, "partner"), "display_name");
    left->addWidget(plainLabel(partnerName.isEmpty() ? QStringLiteral("No Partner") : partnerName, frame));
    row->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *caption = plainLabel(QStringLiteral("Balance Due"), frame);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    right->addWidget(caption, 0, Qt::AlignRight);
    auto *due = plainLabel(accounting::dueAmountText(*invoice_), frame);
    due->setObjectName(QStringLiteral("balanceDue"));
    due->setFont(bold);
    right->addWidget(due, 0, Qt::AlignRight);
    row->addLayout(right);
    return frame;
}

QWidget *RegisterPaymentScreen::buildForm()
{
    // The fields share one parent so that they can be treated as a whole: showHistory hides it for
    // a settled invoice and the constructor hands it to lockWhileUnresolved.
    _form = new QWidget(this);
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(0, 0, 0, 0);
    _date = new QLineEdit(_form);
    _date->setObjectName(QStringLiteral("paymentDate"));
    // Typing is blocked, so the text comes from code alone: the current time, the pickers or an
    // unresolved payment.
    _date->setReadOnly(true);
    auto *pick = new QToolButton(_form);
    pick->setIcon(Icons::icon(Icons::CalendarDays));
    pick->setAccessibleName(QStringLiteral("Pick date and time"));
    pick->setToolTip(QStringLiteral("Pick date and time"));
    connect(pick, &QToolButton::clicked, this, &RegisterPaymentScreen::_selectDate);
    auto *dateRow = new QWidget(_form);
    auto *dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(_date, 1);
    dateLayout->addWidget(pick);
    auto *hint = plainLabel(QStringLiteral("YYYY-MM-DD HH:mm"), _form);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    column->addWidget(forms::labelledField(QStringLiteral("Date & Time"), dateRow, hint, _form, _date));

    // Each entry's position is also its position in _journalIds. An index of -1 means that nothing
    // is chosen and shows the placeholder.
    _journal = new QComboBox(_form);
    _journal->setObjectName(QStringLiteral("paymentJournal"));
    _journal->setPlaceholderText(QStringLiteral("Select a journal"));
    _journalError = errorLine(_form);
    column->addWidget(forms::labelledField(QStringLiteral("Payment Journal"), _journal, _journalError, _form));
    _amount = new QLineEdit(_form);
    _amount->setObjectName(QStringLiteral("paymentAmount"));
    // This is a hint to on-screen keyboards and does not check input. Other text can still be
    // entered and is left for validate to judge.
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _amountError = errorLine(_form);
    column->addWidget(forms::labelledField(QStringLiteral("Amount"), _amount, _amountError, _form));
    _memo = new QLineEdit(_form);
    _memo->setObjectName(QStringLiteral("paymentMemo"));
    _memoError = errorLine(_form);
    column->addWidget(forms::labelledField(QStringLiteral("Payment Memo"), _memo, _memoError, _form));
    return _form;
}

// Sets the flag and the page together. The flag is what the submit, allocate and unreconcile
// methods test before starting, so showing a page without it would let a second action begin.
void RegisterPaymentScreen::setLoading(bool loading)
{
    _isLoading = loading;
    _body->setCurrentIndex(loading ? LoadingView : ContentView);
}

// Loading has ended here although the content is not shown, so a cleared _isLoading does not mean
// that the form is usable.
void RegisterPaymentScreen::showSessionFailure(const QString &text)
{
    _isLoading = false;
    _sessionFailed->setError(QStringLiteral("Error initializing: ") + text);
    _body->setCurrentIndex(SessionFailedView);
}

// Serves the first load, the retry after a failed session and every reload after a write. The
// block for a screen not yet started fills the fields from the invoice or partner, and is repeated
// until one session refresh succeeds. From then on a reload leaves the form's texts alone.
void RegisterPaymentScreen::_initializeData()
{
    setLoading(true);
    if (!_started) {
        if (paymentState_)
            paymentDirection_ = *paymentState_;
        if (partner_) {
            Json chosen = Json::object();
            for (const char *key : {"id", "partnername", "display_name", "partner_type", "email", "phone", "mobile", "tax_id",
                                    "billing_address", "shipping_address"})
                chosen[key] = json::at(*partner_, key);
            // Replaces the partnername copied in the loop. showPartner looks at that key first, so
            // a partner with partnername "A" and display_name "B" is shown as "B".
            chosen["partnername"] = json::at(*partner_, "display_name");
            _selectedPartner = chosen;
            partnerType_ = accounting::partnerTypeOf(*partner_);
            // The partner's kind outranks the paymentState_ applied above: a supplier is paid
            // outbound even if the screen was opened with "inbound".
            paymentDirection_ = partnerType_ == u"supplier" ? QStringLiteral("outbound") : QStringLiteral("inbound");
        }
        // The typed amount and memo survive every later reload (a failed submission included).
        if (invoice_) {
            // An invoice suggests its own number as the memo and the whole balance due as the
            // amount. A partner's payment starts at 0.00, with a memo made from the kind and id,
            // or a fixed text when no partner is given either.
            _memo->setText(json::str(*invoice_, "invoicenumber"));
            _amount->setText(accounting::dueAmountText(*invoice_));
        } else {
            _amount->setText(QStringLiteral("0.00"));
            _memo->setText(partner_ ? accounting::partnerMemo(partnerType_, json::at(*partner_, "id")) : QStringLiteral("CUST.PAY."));
        }
        showPartner();
    }
    // The history is read for the partner or invoice the screen was opened with. A partner picked
    // later in the card plays no part in this request.
    const Id partnerId = Id::fromJson(partner_ ? json::at(*partner_, "id") : invoice_ ? json::at(json::at(*invoice_, "partner"), "id") : Json());
    const Id invoiceId = invoice_ ? Id::fromJson(json::at(*invoice_, "id")) : Id();
    _tasks->latest<StartLoad>(PaymentStart, startLoad(QPointer<QObject>(this), partnerId, invoiceId), [this](StartLoad load) {
        // Returns before _started is set, so a retry runs the first-time setup again.
        if (!load.sessionFailure.isEmpty()) {
            showSessionFailure(load.sessionFailure);
            return;
        }
        // The session alone decides this. Journals or history may still have failed, in which case
        // the content is shown with a message for each.
        _started = true;
        if (load.journals) {
            _journals = *load.journals;
            showJournals();
            if (!load.journalsUnreadable.isEmpty())
                MessageBar::showError(this, load.journalsUnreadable);
        } else {
            MessageBar::showError(this, QStringLiteral("Error loading organisations: ") + load.journalsFailure);
        }
        // A failed read leaves both lists as they were, so payments already on screen do not
        // vanish because of one lost reply.
        if (load.history) {
            _unattachedPayments = load.history->unattached;
            _attachedPayments = load.history->attached;
        } else if (!load.historyFailure.isEmpty()) {
            MessageBar::showError(this, QStringLiteral("Error loading payments: ") + load.historyFailure);
        }
        setLoading(false);
        showHistory();
    });
}

// Returns the first id that is not null: the invoice's partner, then the one picked in the card,
// then the one the screen was opened with. With no invoice, 7 picked and 3 given at the start, the
// result is 7. An empty Id means that none of them has one.
Id RegisterPaymentScreen::paymentPartner() const
{
    for (const Json &partnerId : {invoice_ ? json::at(json::at(*invoice_, "partner"), "id") : Json(),
                                  _selectedPartner ? json::at(*_selectedPartner, "id") : Json(),
                                  partner_ ? json::at(*partner_, "id") : Json()})
        if (!partnerId.is_null())
            return Id::fromJson(partnerId);
    return Id();
}

Id RegisterPaymentScreen::invoiceId() const { return invoice_ ? Id::fromJson(json::at(*invoice_, "id")) : Id(); }

// Depends on the draft and not on the fields, so picking another partner or editing the amount
// leaves the key unchanged.
QString RegisterPaymentScreen::registrationKey() const { return api::draftKey(_writes->draft()); }

// Finds the payment whose allocation to this invoice is still unresolved, first among the listed
// payments and then among the kept writes. The second search matches the end of the record's name:
// for invoice 12 it must end in "|invoice:12", which "|invoice:112" does not because of the bar.
// The invoice id in the sent data has to agree as well.
std::optional<Json> RegisterPaymentScreen::unresolvedAllocation() const
{
    if (invoiceId().isEmpty())
        return std::nullopt;
    // Both lists are searched, since the payment may already be listed as attached although its
    // outcome never arrived.
    for (const QList<Json> *list : {&_unattachedPayments, &_attachedPayments})
        for (const Json &entry : *list)
            if (const Id payment = Id::fromJson(json::at(entry, "id"));
                !payment.isEmpty() && CheckedWrites::isUnresolved(api::declared::allocatePayment, acc::allocationKey(payment, invoiceId())))
                return entry;
    // One this invoice's history no longer lists by its id (its entries listed without "id"): the
    // payment as the write kept it, its id and journal entry. Another invoice's is never this one's.
    for (const QString &record : api::PendingWrites::instance().records(api::declared::allocatePayment))
        if (const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::allocatePayment, record);
            pending && record.endsWith(QStringLiteral("|invoice:") + invoiceId().text())
            && json::textOrEmpty(json::at(pending->sent, "invoiceid")) == invoiceId().text()) {
            // The rebuilt entry carries just the two values that allocation reads from an entry,
            // the payment's id and its journal entry. Amount and date are not in it, so it is no
            // substitute for a listed payment.
            Json entry = Json::object();
            entry["id"] = json::at(pending->sent, "paymentjournalid");
            if (json::at(pending->also, "journalentry").is_number_integer())
                entry["journalentry"] = json::at(pending->also, "journalentry");
            return entry;
        }
    return std::nullopt;
}

// Looks through the listed payments that have a journal entry. The key is spelled out here, so
// entry 45 is looked up as "journalentry:45", with neither partner nor invoice in it. It has to
// stay the same text the write is recorded under.
std::optional<qint64> RegisterPaymentScreen::unresolvedUnreconcile() const
{
    for (const QList<Json> *list : {&_attachedPayments, &_unattachedPayments})
        for (const Json &entry : *list)
            if (const std::optional<qint64> journalEntry = accounting::journalEntryOf(entry))
                if (CheckedWrites::isUnresolved(api::declared::unreconcilePayment, QStringLiteral("journalentry:%1").arg(*journalEntry)))
                    return journalEntry;
    return std::nullopt;
}

// Tests whether the optionals hold something, not what they hold, so a journal entry numbered 0
// would count too.
bool RegisterPaymentScreen::actionUnresolved() const { return unresolvedAllocation() || unresolvedUnreconcile(); }

// Rebuilds the choices and _journalIds side by side, one id for each entry, which is what lets an
// index in the box be turned into an id elsewhere. An unnamed journal still takes its place under
// a substitute name; skipping it in one list would shift every later id.
void RegisterPaymentScreen::showJournals()
{
    // The id is remembered instead of the index, and before the lists are cleared, because a
    // reload can move journals. With 3, 5, 8 listed and 5 chosen, a new list 2, 3, 5 moves the
    // choice from index 1 to 2.
    const QVariant chosen = _journal->currentIndex() >= 0 ? QVariant(_journalIds.value(_journal->currentIndex()).text()) : QVariant();
    _journal->clear();
    _journalIds.clear();
    for (const Json &journal : accounting::paymentJournals(_journals)) {
        const QString name = json::str(journal, "name");
        _journal->addItem(name.isEmpty() ? QStringLiteral("Unnamed Journal") : name);
        _journalIds << Id::fromJson(json::at(journal, "id"));
    }
    // A reload keeps the journal the user chose.
    int index = -1;
    for (int i = 0; chosen.isValid() && i < _journalIds.size(); ++i)
        if (_journalIds[i].text() == chosen.toString())
            index = i;
    // If nothing was chosen or the journal is gone, the index is -1, so the user has to choose
    // again and is not given another journal unasked.
    _journal->setCurrentIndex(index);
}

// Works out afresh what may be done, from the invoice and the unresolved writes. It runs after
// each successful start-up load and whenever the unresolved writes change, so it must not rely on
// what an earlier call showed.
void RegisterPaymentScreen::showHistory()
{
    _form->setVisible(!isSettled());
    const bool registration = CheckedWrites::isUnresolved(api::declared::registerPayment, registrationKey());
    const bool action = actionUnresolved();
    _register->setEnabled(!registration);
    // The third argument covers both actions and all payments: one unresolved allocation or
    // unreconcile turns it false for the whole list, not just for the payment concerned.
    _history->setPayments(_unattachedPayments, _attachedPayments, invoice_.has_value() && !action, !isSettled());
    // The screen opened again shows the payment whose outcome is not known, as it was left.
    if (!_started || _tasks->isBusy() || _writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    // One write is taken up at a time, a registration before an allocation before an unreconcile,
    // as they share one view. The handlers are the same ones a fresh send uses, so a resumed check
    // ends in the same way.
    if (registration)
        _writes->showIfUnresolved<QString>(PaymentSubmit, acc::registrationWrite(acc::NewPayment{.invoiceId = invoiceId(), .partnerId = paymentPartner()}), registered(),
                                           registrationFailed());
    else if (const std::optional<Json> payment = unresolvedAllocation())
        _writes->showIfUnresolved<api::Nothing>(PaymentAllocate, allocation(*payment), allocated(), allocationFailed());
    else if (const std::optional<qint64> journalEntry = unresolvedUnreconcile())
        _writes->showIfUnresolved<QString>(PaymentUnreconcile, unreconcile(*journalEntry), unreconciled(), unreconcileFailed());
}

void RegisterPaymentScreen::_selectDate()
{
    // Starts from the shown date so that a small correction needs few steps. A text that does not
    // parse in this format falls back to the current time.
    QDateTime start = QDateTime::fromString(_date->text(), kDateFormat);
    if (!start.isValid())
        start = QDateTime::currentDateTime();
    QCoro::connect(pickDate(this, start.date(), QDate(2000, 1, 1), QDate(2100, 1, 1)), this, [this, start](std::optional<QDate> day) {
        if (!day)
            return;
        // The time is asked for once a day has been picked, and _date is written after both
        // answers. Cancelling either picker leaves the old value whole, never a new day with the
        // old time.
        QCoro::connect(pickTime(this, start.time()), this, [this, day](std::optional<QTime> time) {
            if (time)
                _date->setText(QDateTime(*day, QTime(time->hour(), time->minute())).toString(kDateFormat));
        });
    });
}

// Runs all three checks before answering, so the user sees every faulty field at once and messages
// from an earlier try are cleared.
bool RegisterPaymentScreen::validate()
{
    const Id journal = _journal->currentIndex() >= 0 ? _journalIds.value(_journal->currentIndex()) : Id();
    showFieldError(_journalError, accounting::journalError(journal));
    showFieldError(_amountError, accounting::amountError(_amount->text()));
    showFieldError(_memoError, accounting::memoError(_memo->text()));
    // isHidden looks at the label's own state. isVisible would also be false when a parent is
    // hidden, and a faulty field would then pass as correct.
    return _journalError->isHidden() && _amountError->isHidden() && _memoError->isHidden();
}

void RegisterPaymentScreen::_submitPayment()
{
    // The page is checked besides the flag because showSessionFailure clears _isLoading while the
    // button can still be pressed.
    if (_isLoading || isSettled() || _body->currentIndex() != ContentView)
        return;
    // This form's payment whose outcome is not known is looked for, never sent again.
    if (!CheckedWrites::isUnresolved(api::declared::registerPayment, registrationKey()) && !validate())
        return;
    acc::NewPayment payment;
    payment.invoiceId = invoiceId();
    // An unresolved payment skips validate, so there may be no journal chosen. QList::value then
    // answers index -1 with an empty Id, where operator[] would be out of range; the amount below
    // has a fallback for the same reason.
    payment.journalId = _journalIds.value(_journal->currentIndex());
    payment.amount = accounting::paymentAmount(_amount->text()).value_or(Money());
    payment.direction = paymentDirection_;
    payment.partnerId = paymentPartner();
    payment.memo = _memo->text();
    payment.dateTime = _date->text();
    // The loading page goes up only if send returns true. Otherwise no handler may come to take it
    // down again.
    if (_writes->send<QString>(PaymentSubmit, acc::registrationWrite(payment, _journal->currentText()), registered(), registrationFailed()))
        setLoading(true);
}

// Returned as a function so that showHistory can attach the same ending to a payment found
// unresolved when the screen opens.
std::function<void(QString)> RegisterPaymentScreen::registered()
{
    return [this](QString message) { closeRegistered(message); };
}

PageTasks::ErrorHandler RegisterPaymentScreen::registrationFailed()
{
    return [this](const std::exception &e) {
        // Refused, or not sent: the screen reloads, and everything typed stays.
        MessageBar::showError(this, QStringLiteral("Error registering payment: ") + errorText(e));
        setLoading(false);
        // A submission needs the content page, which appears after _started is set. This reload
        // therefore skips the first-time setup, and the typed amount and memo remain.
        _initializeData();
    };
}

// Ends the screen in one of two ways, by accepting the dialog that holds it or by popping it from
// the navigator. The signal goes out first, while the screen is still in place.
void RegisterPaymentScreen::closeRegistered(const QString &message)
{
    emit paymentRegistered();
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && dialog != static_cast<QWidget *>(this)) {
        // The message is shown on the dialog's parent because accept closes the dialog, and a
        // message inside it would disappear at once.
        MessageBar::show(dialog->parentWidget() ? dialog->parentWidget() : dialog, message, MessageBar::Kind::Plain, 5000);
        dialog->accept();
        return;
    }
    // Outside a dialog the screen has to sit in a Navigator, as the result is used without a
    // check. The message goes on the navigator since this page is about to leave.
    Navigator *navigator = Navigator::of(this);
    MessageBar::show(navigator, message, MessageBar::Kind::Plain, 5000);
    navigator->popPage(this, true);
}

// Built from the entry and the screen's current state, for a fresh allocation and a resumed one
// alike. The direction is the paymentState_ the screen was opened with, or inbound without one;
// the direction buttons do not affect it. The journal may be empty, as validate is not run for an
// allocation.
api::Write<api::Nothing> RegisterPaymentScreen::allocation(const Json &entry) const
{
    const Id journal = _journal->currentIndex() >= 0 ? _journalIds.value(_journal->currentIndex()) : Id();
    const QString direction = paymentState_.value_or(QStringLiteral("inbound"));
    return acc::allocationWrite(invoiceId(), journal, accounting::paymentIdOf(entry).value_or(Id()), direction, paymentPartner(),
                                accounting::journalEntryOf(entry));
}

std::function<void(api::Nothing)> RegisterPaymentScreen::allocated()
{
    // The lists are read again instead of moving the entry by hand, so the panel shows what the
    // host now holds.
    return [this](api::Nothing) { _initializeData(); };
}

// Returns to the content without a reload, so the lists stay as they were and the user can try
// again from the same entry.
PageTasks::ErrorHandler RegisterPaymentScreen::allocationFailed()
{
    return [this](const std::exception &e) {
        MessageBar::showError(this, QStringLiteral("Error registering payment: ") + errorText(e));
        setLoading(false);
    };
}

void RegisterPaymentScreen::_allocatePayment(const Json &entry)
{
    // A second click while a write or load is running is dropped here, before another allocation
    // is built.
    if (_isLoading)
        return;
    // An allocation names the payment by its id: one listed without it is never sent as null.
    if (!accounting::paymentIdOf(entry)) {
        MessageBar::show(this, QStringLiteral("This payment is listed without its id, so it cannot be allocated here."));
        return;
    }
    if (_writes->send<api::Nothing>(PaymentAllocate, allocation(entry), allocated(), allocationFailed()))
        setLoading(true);
}

// The invoice id is empty when the screen was opened for a partner, so an unreconcile can be made
// without an invoice.
api::Write<QString> RegisterPaymentScreen::unreconcile(qint64 journalEntry) const
{
    const Id invoiceId = invoice_ ? Id::fromJson(json::at(*invoice_, "id")) : Id();
    return acc::unreconcileWrite(journalEntry, paymentPartner(), invoiceId);
}

// The message is shown before the reload, which covers the content with the loading page until the
// new lists arrive.
std::function<void(QString)> RegisterPaymentScreen::unreconciled()
{
    return [this](QString message) {
        MessageBar::showSuccess(this, message, 5000);
        _initializeData();
    };
}

PageTasks::ErrorHandler RegisterPaymentScreen::unreconcileFailed()
{
    return [this](const std::exception &e) {
        MessageBar::showError(this, QStringLiteral("Error unreconciling payment: ") + errorText(e));
        // Unlike a failed allocation, this reads the lists again. The reload also replaces a call
        // to setLoading(false), since its callback takes the loading page down or shows the
        // session failure.
        _initializeData();
    };
}

void RegisterPaymentScreen::_unreconcilePayment(qint64 journalEntry)
{
    if (_isLoading)
        return;
    // The write is sent from the callback, so nothing is sent and no loading page appears until
    // askUnreconcile calls it. The journal entry is captured by value because the callback may run
    // after this method has returned.
    askUnreconcile(this, [this, journalEntry] {
        if (_writes->send<QString>(PaymentUnreconcile, unreconcile(journalEntry), unreconciled(), unreconcileFailed()))
            setLoading(true);
    });
}
