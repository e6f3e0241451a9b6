/*
 * Runs the cash-up of one POS session from loading to the printed summary. load() fetches the
 * data, loaded() stores it, showSession() turns the session record into figures, and showStage()
 * picks the view for the session's stage. The user's actions go out as checked writes, and their
 * success handlers move the stage on and call showStage() or reload the session. The counting view
 * edits the same m_cashUp that verify(), complete() and printSummary() read. While a write runs or
 * its outcome is unknown, showProcessing() disables the actions.
 */
#include "screens/pos/cashup/PosCashupScreen.h"

#include "api/WriteCatalog.h"
#include "api/ApiError.h"
#include "api/pos/CashUp.h"
#include "api/pos/Sessions.h"
#include "app/Navigator.h"
#include "core/pos/SaleTabs.h"
#include "core/PreferenceKeys.h"
#include "core/AppError.h"
#include "platform/DocumentPrinter.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/cashup/CashUpCounting.h"
#include "screens/pos/cashup/CashUpDialogs.h"
#include "screens/pos/cashup/CashUpSummaryPdf.h"
#include "screens/pos/cashup/DenominationCalculatorDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kHomeIcon = 0xF015;

// The host's refusal says why in its own words; anything else is named by what was being done.
QString cashUpFailureText(const std::exception &e, const QString &doing)
{
    // Both tests are needed: the host's message exists only on an ApiError, so a refusal of
    // another type falls through to the general text with its prefix.
    if (api::isRefusal(e))
        if (const auto *refusal = dynamic_cast<const api::ApiError *>(&e))
            return refusal->message();
    return doing + errorText(e);
}

QLabel *cashUpText(const QString &text, QWidget *parent, double scale = 1.0, bool bold = false)
{
    // Plain text keeps names or messages containing markup from being rendered as such. The scale
    // multiplies the label's current size, so 1.6 turns a 10 pt font into 16 pt and follows the
    // user's font setting.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QLabel *cashUpIcon(char32_t glyph, Theme::Role role, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 120, Theme::color(role)));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QPushButton *cashUpButton(char32_t glyph, const QString &text, const QString &name, Theme::Role fill, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)), text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    // The fill applies to the enabled state only, so a button that showProcessing() disables also
    // looks disabled.
    b->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; padding: 10px; } QPushButton:focus { border: 2px solid palette(text); }")
                         .arg(Theme::css(fill), Theme::css(Theme::Role::OnPrimary)));
    return b;
}

// A column at most 500 px wide in the middle of a scrolling page.
QVBoxLayout *cashUpColumn(QWidget *page, QWidget **scrollOut)
{
    // Two objects come back: the returned layout takes the content, and the scroll area in
    // scrollOut is what the caller places on its page. On a page 800 px wide the column takes 500
    // and leaves 300 beside it.
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *outer = new QHBoxLayout(content);
    auto *column = new QWidget(content);
    column->setMaximumWidth(500);
    outer->addWidget(column);
    auto *layout = new QVBoxLayout(column);
    scroll->setWidget(content);
    *scrollOut = scroll;
    return layout;
}
} // namespace

PosCashupScreen::PosCashupScreen(qint64 sessionId, Json session, QWidget *parent)
    : QWidget(parent), m_sessionId(sessionId), m_record(std::move(session))
{
    setObjectName(QStringLiteral("PosCashupScreen"));
    m_tasks = new PageTasks(this);
    // Built on the same PageTasks as the loads and dialogs, so m_tasks->isBusy() also answers for
    // the writes, which showProcessing() relies on.
    m_writes = new CheckedWrites(m_tasks);
    // A cash-up write of this session whose outcome is not known keeps its action withheld.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &PosCashupScreen::showProcessing);
    // Gives the screen a session before the load answers. The record passed in also stays in
    // m_record, which loaded() falls back on when the load brings no session of its own.
    m_session = pos::CashUpSession::fromJson(sessionId, m_record);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages are chosen by index, so the order of the addWidget() calls matters: 0 busy, 1 the
    // cash-up itself, 2 completed, 3 load failed. load(), showStage() and showLoadFailure() use
    // these numbers.
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views);

    auto *busy = loadingView(m_views);
    m_views->addWidget(busy);

    auto *main = new QWidget(m_views);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    TitleBar bar = makeTitleBar(main, QStringLiteral("Cash Up"));
    m_restartAction = new QToolButton(bar.bar);
    m_restartAction->setObjectName(QStringLiteral("restartCashUp"));
    m_restartAction->setText(QStringLiteral("Restart Cash Up"));
    m_restartAction->setAccessibleName(m_restartAction->text());
    // Drawn on the card's own colour, so that its red reads at 4.5:1 in both themes.
    m_restartAction->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; padding: 4px 8px; }"
                                                  " QToolButton:focus { border: 2px solid palette(highlight); }")
                                       .arg(Theme::css(Theme::Role::Error), Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Outline)));
    connect(m_restartAction, &QToolButton::clicked, this, &PosCashupScreen::restart);
    bar.row->addWidget(m_restartAction);
    m_startAction = new QToolButton(bar.bar);
    m_startAction->setObjectName(QStringLiteral("startCashUpAction"));
    m_startAction->setText(QStringLiteral("Start Cash Up"));
    m_startAction->setAccessibleName(m_startAction->text());
    connect(m_startAction, &QToolButton::clicked, this, &PosCashupScreen::start);
    bar.row->addWidget(m_startAction);
    mainLayout->addWidget(bar.bar);
    // The till's sales whose order is unresolved: the cashier counts the drawer knowing of them.
    m_unresolved = new QLabel(main);
    m_unresolved->setObjectName(QStringLiteral("unresolvedSales"));
    m_unresolved->setTextFormat(Qt::PlainText);
    m_unresolved->setWordWrap(true);
    m_unresolved->setMargin(8);
    m_unresolved->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                                    .arg(Theme::css(Theme::Role::OnWarningSurface), Theme::css(Theme::Role::WarningSurface)));
    m_unresolved->hide();
    mainLayout->addWidget(m_unresolved);
    // A second stack inside page 1: 0 is the page before the cash-up starts, 1 the counting view.
    // showStage() selects between them by these indexes.
    m_body = new QStackedWidget(main);
    m_body->addWidget(buildPreCashUp());
    auto *countingScroll = new QScrollArea(m_body);
    countingScroll->setWidgetResizable(true);
    countingScroll->setFrameShape(QFrame::NoFrame);
    // The view works on m_cashUp through this pointer, so what is counted there is already in
    // place when verify() and complete() read it. A change made from this side has to be followed
    // by refresh() or setSession() for the view to show it.
    m_counting = new CashUpCounting(&m_cashUp, countingScroll);
    countingScroll->setWidget(m_counting);
    m_body->addWidget(countingScroll);
    connect(m_counting, &CashUpCounting::completeRequested, this, &PosCashupScreen::verify);
    connect(m_counting, &CashUpCounting::adjustmentRequested, this, &PosCashupScreen::addAdjustment);
    connect(m_counting, &CashUpCounting::calculatorRequested, this, &PosCashupScreen::openCalculator);
    mainLayout->addWidget(m_body, 1);
    m_views->addWidget(main);
    m_views->addWidget(buildCompleted());
    m_views->addWidget(buildLoadFailed());
    // Connected after the pages are built, because showProcessing() uses their buttons, spinner
    // and counting view without null tests.
    connect(m_tasks, &PageTasks::busyChanged, this, &PosCashupScreen::showProcessing);
    // Last, since the answer fills widgets that all have to exist by then.
    load();
}

// Serves the first load and the retry button. It uses the Load slot, which reloadSession() shares,
// and needs no failure handler of its own for the session: that failure arrives as text in the
// load's sessionFailure.
void PosCashupScreen::load()
{
    m_views->setCurrentIndex(0);
    m_tasks->latest<api::pos::CashUpLoad>(Load, api::pos::loadCashUp(m_sessionId),
                                          [this](api::pos::CashUpLoad load) { loaded(load); });
}

QWidget *PosCashupScreen::buildLoadFailed()
{
    auto *page = new QWidget(m_views);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(page, QStringLiteral("Cash Up")).bar);
    m_loadError = new LoadFailedView(page);
    connect(m_loadError, &LoadFailedView::retryRequested, this, &PosCashupScreen::load);
    layout->addWidget(m_loadError, 1);
    return page;
}

PosCashupScreen::~PosCashupScreen() = default;

// Builds the page shown until the cash-up starts. The manager's buttons and the notice for
// everyone else are both created here, and showStage() shows one or the other once the load has
// told who the user is.
QWidget *PosCashupScreen::buildPreCashUp()
{
    QWidget *scroll = nullptr;
    QVBoxLayout *column = cashUpColumn(this, &scroll);
    column->addStretch(1);
    column->addWidget(cashUpIcon(Icons::CashRegister, Theme::Role::StatusBlue, scroll));
    column->addWidget(cashUpText(QStringLiteral("Ready for Cash Up"), scroll, 1.6, true));
    QVBoxLayout *card = nullptr;
    column->addWidget(cashUpCard(QString(), scroll, &card));
    // The order must match the pre array in showSession(), which fills these rows by index.
    const QString labels[] = {QStringLiteral("Session ID"), QStringLiteral("POS ID"), QStringLiteral("Total Sales"),
                              QStringLiteral("Order Count"), QStringLiteral("Expected Cash")};
    for (int i = 0; i < 5; ++i)
        m_preRows[i] = cashUpRow(card, labels[i]);

    m_managerActions = new QWidget(scroll);
    auto *actions = new QVBoxLayout(m_managerActions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_recalculate = new QPushButton(Icons::icon(Icons::RotateRight, Icons::Style::Solid, Theme::color(Theme::Role::Warning)),
                                    QStringLiteral("Recalculate Session Totals"), m_managerActions);
    m_recalculate->setObjectName(QStringLiteral("recalculateTotals"));
    m_recalculate->setAccessibleName(m_recalculate->text());
    m_recalculate->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 4px; padding: 8px; }")
                                     .arg(Theme::css(Theme::Role::Warning)));
    connect(m_recalculate, &QPushButton::clicked, this, &PosCashupScreen::recalculate);
    // Sits inside the button; showProcessing() swaps it with the icon, so the two are not shown
    // together.
    m_recalculateSpinner = addButtonSpinner(m_recalculate);
    m_start = cashUpButton(Icons::Play, QStringLiteral("Start Cash Up"), QStringLiteral("startCashUp"), Theme::Role::SuccessFill,
                           m_managerActions);
    connect(m_start, &QPushButton::clicked, this, &PosCashupScreen::start);
    actions->addWidget(m_recalculate);
    actions->addWidget(m_start);
    column->addWidget(m_managerActions);

    auto *notice = new QLabel(QStringLiteral("Only managers can initiate cash up. Please contact a manager."), scroll);
    notice->setObjectName(QStringLiteral("managerNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold; border-radius: 8px; padding: 12px;")
                              .arg(Theme::css(Theme::Role::WarningFill), Theme::css(Theme::Role::OnWarningFill)));
    m_managerNotice = notice;
    column->addWidget(notice);
    column->addStretch(1);
    return scroll;
}

QWidget *PosCashupScreen::buildCompleted()
{
    auto *page = new QWidget(m_views);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // No way back once the drawer is closed: the bar has no back arrow.
    auto *bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *barRow = new QHBoxLayout(bar);
    QLabel *title = cashUpText(QStringLiteral("Cash Up Complete"), bar);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTitleFont(title);
    barRow->addWidget(title);
    layout->addWidget(bar);
    QWidget *scroll = nullptr;
    QVBoxLayout *column = cashUpColumn(page, &scroll);
    layout->addWidget(scroll, 1);
    column->addStretch(1);
    column->addWidget(cashUpIcon(Icons::CircleCheck, Theme::Role::Success, scroll));
    column->addWidget(cashUpText(QStringLiteral("Cash Up Complete!"), scroll, 1.6, true));
    QVBoxLayout *card = nullptr;
    column->addWidget(cashUpCard(QString(), scroll, &card));
    // The order must match the done array in showStage(). Row 4, the variance, is also the one
    // coloured there.
    const QString labels[] = {QStringLiteral("Session"), QStringLiteral("Total Sales"), QStringLiteral("Expected Cash"),
                              QStringLiteral("Counted Cash"), QStringLiteral("Variance")};
    for (int i = 0; i < 5; ++i)
        m_doneRows[i] = cashUpRow(card, labels[i]);
    QPushButton *print = cashUpButton(Icons::Print, QStringLiteral("Print Summary"), QStringLiteral("printSummary"),
                                      Theme::Role::InfoFill, scroll);
    connect(print, &QPushButton::clicked, this, &PosCashupScreen::printSummary);
    column->addWidget(print, 0, Qt::AlignCenter);
    QPushButton *home = cashUpButton(kHomeIcon, QStringLiteral("Return to Main Menu"), QStringLiteral("returnToMainMenu"),
                                     Theme::Role::SuccessFill, scroll);
    connect(home, &QPushButton::clicked, this, [this] {
        // Pops until the navigator has nothing more to pop, which leaves its first page showing.
        // The loop uses only the local pointer, not this screen, which is itself among the pages
        // being popped.
        if (Navigator *navigator = Navigator::of(this))
            while (navigator->pop()) {
            }
    });
    column->addWidget(home);
    column->addStretch(1);
    return page;
}

// Stores the user's level, denominations and orders before showSession(), because that hands
// m_manager to the counting view and lets showStage() choose the controls by it. The notice of
// unresolved sales is set first, ahead of the early return for a failed session.
void PosCashupScreen::loaded(const api::pos::CashUpLoad &load)
{
    const QString unresolved = pos::unresolvedOrdersText(pos::unresolvedOrders(prefs::orgId.get(), m_sessionId));
    m_unresolved->setText(unresolved);
    m_unresolved->setAccessibleName(unresolved);
    m_unresolved->setVisible(!unresolved.isEmpty());
    m_manager = load.manager;
    m_cashUp.denominations = load.denominations;
    m_orders = load.orders;
    // The drawer is never counted, nor the cash-up completed, against figures that were not read.
    if (!load.sessionFailure.isEmpty()) {
        showLoadFailure(QStringLiteral("Error loading session data: ") + load.sessionFailure);
        return;
    }
    showSession(load.session.value_or(m_record));
    showUnresolved();
}

void PosCashupScreen::showLoadFailure(const QString &text)
{
    m_loadError->setError(text);
    m_views->setCurrentIndex(3);
}

// Takes a record from the first load or a reload and derives everything shown from it. Expected
// cash is copied into m_cashUp, where the variance is worked out, while the counts and adjustments
// already entered are left alone. A record whose figures could not be read ends on the load-failed
// page and never reaches the counting view.
void PosCashupScreen::showSession(const Json &record)
{
    m_record = record;
    m_session = pos::CashUpSession::fromJson(m_sessionId, record);
    m_cashUp.expectedCash = m_session.expectedCash;
    const QString pre[] = {QString::number(m_sessionId), m_session.posId, cashUpMoney(m_session.totalSales), m_session.orderCount,
                           cashUpMoney(m_cashUp.expectedCash)};
    for (int i = 0; i < 5; ++i)
        m_preRows[i]->setText(pre[i]);
    if (!m_session.figuresRead) {
        showLoadFailure(QStringLiteral("The session's figures could not be read: the cash cannot be counted against them"));
        return;
    }
    m_counting->setSession(m_session, m_manager);
    showStage();
    // A completion not known yet of a session the host now shows complete is settled by its look,
    // never shown complete beside "could not be read".
    if (m_session.stage == pos::CashUpStage::Completed && !m_tasks->isBusy(Complete)
        && CheckedWrites::isUnresolved(api::declared::completeCashUp, QStringLiteral("session:%1").arg(m_sessionId)))
        m_writes->check<api::Nothing>(Complete, api::pos::cashUpCompleteWrite(m_sessionId, m_cashUp, false), completed());
}

// Shows the view that belongs to m_session.stage, and is called after every change of it. A
// completed session goes to its own page and returns early; the other stages set the visible
// controls and finish with showProcessing(), so that the buttons also match any write still under
// way.
void PosCashupScreen::showStage()
{
    if (m_session.stage == pos::CashUpStage::Completed) {
        // Calls closedFigures() with the same arguments as printSummary(), so the page and the
        // printout agree. m_completedHere tells it whether the completion happened on this screen.
        const pos::ClosedFigures figures = pos::closedFigures(m_cashUp, m_completedHere);
        const QString done[] = {QString::number(m_sessionId), cashUpMoney(m_session.totalSales), cashUpMoney(m_cashUp.expectedCash),
                                cashUpMoney(figures.counted), cashUpMoney(figures.variance)};
        for (int i = 0; i < 5; ++i)
            m_doneRows[i]->setText(done[i]);
        m_doneRows[4]->setStyleSheet(
            QStringLiteral("color: %1;").arg(Theme::css(figures.significant ? Theme::Role::Error : Theme::Role::Success)));
        m_views->setCurrentIndex(2);
        return;
    }
    const bool inProgress = m_session.stage == pos::CashUpStage::InProgress;
    m_body->setCurrentIndex(inProgress ? 1 : 0);
    // Start and restart in the title bar exclude each other by stage, and neither is shown to
    // someone who is not a manager.
    m_startAction->setVisible(!inProgress && m_manager);
    m_restartAction->setVisible(inProgress && m_manager);
    m_managerActions->setVisible(m_manager);
    m_managerNotice->setVisible(!m_manager);
    m_views->setCurrentIndex(1);
    showProcessing();
}

void PosCashupScreen::showProcessing()
{
    // A cash-up write of this session whose outcome is not known withholds them all: its check
    // is shown instead.
    const QString record = QStringLiteral("session:%1").arg(m_sessionId);
    const bool unresolved = CheckedWrites::isUnresolved(api::declared::initiateCashUp, record)
                         || CheckedWrites::isUnresolved(api::declared::completeCashUp, record)
                         || CheckedWrites::isUnresolved(api::declared::restartCashUp, record)
                         || CheckedWrites::isUnresolved(api::declared::recalculateSession, record);
    // One flag covers all four writes, so a running recalculation also blocks start, restart and
    // completion in the views. Open dialogs, which use the Confirm and Ask slots, do not count as
    // processing.
    const bool processing = m_tasks->isBusy(Recalculate) || m_tasks->isBusy(Start) || m_tasks->isBusy(Complete)
                            || m_tasks->isBusy(Restart) || unresolved;
    m_recalculate->setEnabled(!processing);
    // The spinner stands where the icon was while the totals are worked out.
    m_recalculateSpinner->setVisible(m_tasks->isBusy(Recalculate));
    m_recalculate->setIcon(m_tasks->isBusy(Recalculate)
                               ? QIcon()
                               : Icons::icon(Icons::RotateRight, Icons::Style::Solid, Theme::color(Theme::Role::Warning)));
    m_start->setEnabled(!processing);
    m_start->setText(processing ? QStringLiteral("Processing...") : QStringLiteral("Start Cash Up"));
    m_start->setAccessibleName(m_start->text());
    m_counting->setProcessing(processing);
}

// Changes no figure itself: the host works the totals out again, and recalculated() then fetches
// the session to show them.
void PosCashupScreen::recalculate()
{
    askManager(QStringLiteral("Only managers can recalculate session totals"), QStringLiteral("Recalculate Totals"),
               QStringLiteral("This will recalculate session totals from actual orders. This may fix discrepancies. Continue?"),
               [this] {
                   m_writes->send<api::Nothing>(
                       Recalculate, api::pos::recalculateWrite(m_sessionId), recalculated(),
                       [this](const std::exception &e) {
                           MessageBar::showError(this, cashUpFailureText(e, QStringLiteral("Error recalculating totals: ")));
                       });
               });
}

// The common gate for recalculating, starting and restarting. Someone who is not a manager gets
// the refusal text and no dialog; a manager gets the confirmation, and the action runs only on a
// yes. The action is moved into the handler because it is needed after this function has returned.
void PosCashupScreen::askManager(const QString &refusal, const QString &title, const QString &message,
                                 std::function<void()> confirmed)
{
    if (!m_manager) {
        MessageBar::showError(this, refusal);
        return;
    }
    m_tasks->exclusive<bool>(
        Confirm, [&] { return confirmCashUp(this, title, message); },
        [confirmed = std::move(confirmed)](bool yes) {
            if (yes)
                confirmed();
        });
}

// Fetches only the session record, without the denominations, orders or user level that load()
// brings. On a failure, or when no session comes back, the figures on screen stay as they are.
void PosCashupScreen::reloadSession()
{
    m_tasks->latest<std::optional<Json>>(Load, api::pos::getSession(m_sessionId), [this](std::optional<Json> session) {
        if (session)
            showSession(*session);
    }, [this](const std::exception &e) {
        MessageBar::showError(this, QStringLiteral("Error loading session data: ") + errorText(e));
    });
}

// Reached from both the title bar and the button on the page, so the manager check sits in
// askManager() and not only in the visibility of the controls.
void PosCashupScreen::start()
{
    askManager(QStringLiteral("Only managers can initiate cash up"), QStringLiteral("Start Cash Up"),
               QStringLiteral("This will partially close the session and start the cash up process. Continue?"), [this] {
                   m_writes->send<QString>(Start, api::pos::cashUpStartWrite(m_sessionId), started(),
                                           [this](const std::exception &e) {
                                               MessageBar::showError(this, cashUpFailureText(e, QStringLiteral("Error initiating cash up: ")));
                                           });
               });
}

// Returned as a function because two paths need it: the write sent by start(), and
// showUnresolved(), when an earlier start is settled later. The stage is set locally without a
// reload. A host message containing "already in progress" counts as success too and only changes
// the wording shown.
std::function<void(QString)> PosCashupScreen::started()
{
    return [this](QString message) {
        m_session.stage = pos::CashUpStage::InProgress;
        MessageBar::showSuccess(this, message.contains(QLatin1String("already in progress")) ? QStringLiteral("Continuing existing cash up")
                                                                                             : QStringLiteral("Cash up initiated successfully"));
        showStage();
    };
}

// Decides how the cash-up may be completed, in three steps. A session not in progress is refused;
// a variance this user may not complete is refused with a request for a manager; and what is left
// completes at once unless the variance is significant, in which case the user has to choose Force
// Close first. Cancelling that dialog sends nothing and keeps the count.
void PosCashupScreen::verify()
{
    if (m_session.stage != pos::CashUpStage::InProgress) {
        MessageBar::showError(this, QStringLiteral("Cash up not initiated"));
        return;
    }
    if (!m_cashUp.canComplete(m_manager)) {
        MessageBar::showError(this, QStringLiteral("Cash variance detected. Manager approval required to complete cash up."));
        return;
    }
    if (!m_cashUp.isSignificant()) {
        complete(false);
        return;
    }
    // Worked out before the dialog opens, so the question states the amount as it was when
    // completion was requested.
    const Money variance = m_cashUp.variance();
    m_tasks->exclusive<bool>(
        Ask, [&] { return askForceClose(this, variance); },
        [this](bool force) {
            if (force)
                complete(true);
        });
}

// Sends the whole cash-up with the count and adjustments. forceClose is true only after the dialog
// in verify() was accepted.
void PosCashupScreen::complete(bool forceClose)
{
    m_writes->send<api::Nothing>(Complete, api::pos::cashUpCompleteWrite(m_sessionId, m_cashUp, forceClose), completed(),
                                 [this](const std::exception &e) {
                                     // Every counted figure stays for another try.
                                     MessageBar::showError(this, cashUpFailureText(e, QStringLiteral("Error completing cash up: ")));
                                 });
}

// The reload comes after the success message because the write returns no figures: the new totals
// are known only once the session is read again.
std::function<void(api::Nothing)> PosCashupScreen::recalculated()
{
    return [this](api::Nothing) {
        MessageBar::showSuccess(this, QStringLiteral("Session totals recalculated successfully"));
        reloadSession();
    };
}

// The count is cleared here and not when restart() is confirmed, so a restart that fails leaves
// the entered figures in place. Clearing comes before setSession(), which then shows the emptied
// cash-up.
std::function<void(api::Nothing)> PosCashupScreen::restarted()
{
    return [this](api::Nothing) {
        m_cashUp.restart();
        MessageBar::showSuccess(this, QStringLiteral("Cash up restarted successfully"));
        m_counting->setSession(m_session, m_manager);
        showStage();
    };
}

// Picks up writes of this session whose outcome was still unknown when the screen loaded. Only the
// first match is shown, in the order complete, start, restart, recalculate. Each gets the same
// success handler as a write sent normally, so settling it moves the screen on in the same way.
void PosCashupScreen::showUnresolved()
{
    const QString record = QStringLiteral("session:%1").arg(m_sessionId);
    if (CheckedWrites::isUnresolved(api::declared::completeCashUp, record))
        m_writes->showIfUnresolved<api::Nothing>(Complete, api::pos::cashUpCompleteWrite(m_sessionId, m_cashUp, false), completed());
    else if (CheckedWrites::isUnresolved(api::declared::initiateCashUp, record))
        m_writes->showIfUnresolved<QString>(Start, api::pos::cashUpStartWrite(m_sessionId), started());
    else if (CheckedWrites::isUnresolved(api::declared::restartCashUp, record))
        m_writes->showIfUnresolved<api::Nothing>(Restart, api::pos::cashUpRestartWrite(m_sessionId), restarted());
    else if (CheckedWrites::isUnresolved(api::declared::recalculateSession, record))
        m_writes->showIfUnresolved<api::Nothing>(Recalculate, api::pos::recalculateWrite(m_sessionId), recalculated());
}

// Both the flag and the stage are set before showStage(), which reads the stage to pick the page
// and passes the flag to closedFigures(). Called in another order, the page would be drawn from
// the old state.
std::function<void(api::Nothing)> PosCashupScreen::completed()
{
    return [this](api::Nothing) {
        m_completedHere = true;
        m_session.stage = pos::CashUpStage::Completed;
        MessageBar::showSuccess(this, QStringLiteral("Cash up completed successfully"));
        showStage();
    };
}

// The confirmation warns that progress is discarded; the local count is dropped in restarted(),
// once the host has accepted the restart.
void PosCashupScreen::restart()
{
    askManager(QStringLiteral("Only managers can restart cash up"), QStringLiteral("Force Restart Cash Up"),
               QStringLiteral("This will restart the cash up process from the beginning, discarding any previous progress. "
                              "Continue?"),
               [this] {
                   m_writes->send<api::Nothing>(
                       Restart, api::pos::cashUpRestartWrite(m_sessionId), restarted(),
                       [this](const std::exception &e) {
                           MessageBar::showError(this, cashUpFailureText(e, QStringLiteral("Error restarting cash up: ")));
                       });
               });
}

// The manager check comes before the dialog, so nobody fills in an amount that would be refused.
// The result is added to m_cashUp, not to the session, and travels to the host with complete(). A
// cancelled dialog changes nothing.
void PosCashupScreen::addAdjustment(bool moneyIn)
{
    if (!m_manager) {
        MessageBar::showError(this, QStringLiteral("Only managers can add money adjustments"));
        return;
    }
    m_tasks->exclusive<std::optional<MoneyAdjustment>>(
        Ask, [&] { return askMoneyAdjustment(this, moneyIn); },
        [this, moneyIn](std::optional<MoneyAdjustment> adjustment) {
            if (!adjustment)
                return;
            if (moneyIn)
                m_cashUp.addMoneyIn(adjustment->amount, adjustment->memo);
            else
                m_cashUp.addMoneyOut(adjustment->amount, adjustment->memo);
            // The cash-up was changed from outside the view, which has to be told to show the new
            // amounts and variance.
            m_counting->refresh();
        });
}

// Uses the calculator's own list of face values, not the ones loaded into m_cashUp. The total
// replaces the typed amount; a cancel leaves that amount as it was.
void PosCashupScreen::openCalculator()
{
    m_tasks->exclusive<std::optional<Money>>(
        Ask, [&] { return countDenominations(this, pos::calculatorDenominations()); },
        [this](std::optional<Money> total) {
            if (total)
                m_counting->setManualAmount(*total);
        });
}

// The orders listed are those of the last full load, since loaded() is the one place that sets
// m_orders. A successful print needs no follow-up, hence the empty handler; only a failure is
// reported.
void PosCashupScreen::printSummary()
{
    // The same figures the completed view shows.
    const QByteArray pdf = cashUpSummaryPdf(m_session, m_cashUp, pos::closedFigures(m_cashUp, m_completedHere), m_orders);
    m_tasks->exclusive<bool>(
        Print, [&] { return DocumentPrinters::instance().printPdf(this, pdf, QStringLiteral("Cash Up Summary")); }, [](bool) {},
        [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error printing cashup summary: ") + errorText(e)); });
}
