/*
 * Runs the till session page: a form that opens a session, above the list of sessions with its
 * actions. Reading goes through m_tasks, opening and closing through m_writes, each under a
 * Request kind whose busy state drives the spinner and the form. loadSessions() brings the page
 * together: it fills the list and shows again the openings and closes whose outcome is still
 * unknown. Such writes are found by record keys, "till:" with the till name and "session:" with
 * the id, which must be spelt alike wherever they are built. A successful opening goes on to
 * selling, a successful close reloads the list.
 */
#include "screens/pos/till/PosSessionScreen.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/pos/Sessions.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/pos/CashUp.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/till/PosSessionList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kMoney = 0xF3D1;

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    label->setFont(f);
    return label;
}

QLineEdit *field(const QString &label, const QString &hint, char32_t glyph, QWidget *parent)
{
    // The visible label is a separate widget, so its text is also set as the accessible name; the
    // placeholder cannot serve for that, as it goes once something is typed.
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    decorateField(edit, Icons::icon(glyph));
    return edit;
}
} // namespace

PosSessionScreen::PosSessionScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PosSessionScreen"));
    // Created before m_writes, which is built on it and runs its requests under the same kinds.
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // Whatever a look found, the sessions are read again: the cashier sees the till's sessions as
    // the host lists them now, and an open one of the till since Start went out is offered.
    m_writes->setAfterLook([this](api::Told told) {
        // No reload after Found, nor when no opening is on record, so a look that concerned only a
        // close does not read the list again from here.
        if (told != api::Told::Found && !api::PendingWrites::instance().records(api::declared::startSession).isEmpty())
            loadSessions();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    TitleBar bar = makeTitleBar(this, QStringLiteral("POS Sessions"));
    QToolButton *refresh = posadmin::barButton(Icons::RotateRight, QStringLiteral("Refresh"), "refreshSessions", bar.bar);
    connect(refresh, &QToolButton::clicked, this, &PosSessionScreen::loadSessions);
    bar.row->addWidget(refresh);
    layout->addWidget(bar.bar);

    // The order of the pages matters: showList() picks them by number, 0 for the spinner and 1 for
    // the form with the list.
    m_states = new QStackedWidget(this);
    auto *busy = loadingView(m_states);
    m_states->addWidget(busy);

    auto *body = new QWidget(m_states);
    auto *column = new QVBoxLayout(body);
    // The form is built while m_list is still null, so nothing called on the way, showCreateBusy()
    // included, may touch the list.
    column->addWidget(buildCreateForm());
    column->addWidget(heading(QStringLiteral("All Sessions"), body));
    m_list = new PosSessionList(body);
    m_list->setObjectName(QStringLiteral("sessionList"));
    // A session listed without its number is never opened, counted or closed as record 0.
    const auto numbered = [this](qint64 id) {
        if (id > 0)
            return true;
        MessageBar::showError(this, QStringLiteral("This session cannot be opened here: the server lists it without a number"));
        return false;
    };
    connect(m_list, &PosSessionList::goToSales, this, [this, numbered](qint64 id) {
        if (!numbered(id))
            return;
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(QStringLiteral("/pos/session"), QVariant::fromValue(id));
    });
    connect(m_list, &PosSessionList::cashUp, this, [this, numbered](const pos::PosSession &session) {
        if (numbered(session.id))
            openCashUp(session);
    });
    connect(m_list, &PosSessionList::closeSession, this, [this, numbered](qint64 id) {
        if (numbered(id))
            closeSession(id);
    });
    // Asked by the list for its current open session: for id 42 it looks up the record
    // "session:42", and while that close is unresolved the Close button stays disabled.
    m_list->holdClose([](qint64 id) {
        return CheckedWrites::isUnresolved(api::declared::closeSession, QStringLiteral("session:%1").arg(id));
    });
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // The same question is set again on purpose: holdClose() ends by refreshing the buttons,
        // and that is how the Close button follows a close that became unresolved or was settled.
        m_list->holdClose([](qint64 id) {
            return CheckedWrites::isUnresolved(api::declared::closeSession, QStringLiteral("session:%1").arg(id));
        });
        // The form depends on unresolved openings as well as on the busy state, so it is refreshed
        // here with the busy state unchanged.
        showCreateBusy(m_tasks->isBusy(Create));
    });
    connect(m_list, &PosSessionList::retryRequested, this, &PosSessionScreen::loadSessions);
    column->addWidget(m_list, 1);
    m_states->addWidget(body);
    layout->addWidget(m_states, 1);

    // showList() runs for each kind, since loading, opening and closing all count for the spinner;
    // the form follows Create alone.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool on) {
        if (kind == Create)
            showCreateBusy(on);
        showList();
    });
    // Comes last, because the load uses the list, the page stack and m_writes, and its busy
    // changes should find the connections made.
    loadSessions();
}

QWidget *PosSessionScreen::buildCreateForm()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("createSessionCard"));
    outlineFields(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(heading(QStringLiteral("Create New Session"), frame));

    QLabel *posIdLabel = plainLabel(QStringLiteral("POS ID"), frame);
    layout->addWidget(posIdLabel);
    m_posId = field(posIdLabel->text(), QStringLiteral("e.g., POS-1, Teller 1"), Icons::CashRegister, frame);
    m_posId->setObjectName(QStringLiteral("posId"));
    m_posId->setText(QStringLiteral("POS-1"));
    posIdLabel->setBuddy(m_posId);
    layout->addWidget(m_posId);
    m_posIdError = errorLabel(frame);
    m_posIdError->setObjectName(QStringLiteral("posIdError"));
    layout->addWidget(m_posIdError);

    QLabel *floatLabel = plainLabel(QStringLiteral("Cash Float"), frame);
    layout->addWidget(floatLabel);
    auto *floatRow = new QHBoxLayout;
    m_cashFloat = field(floatLabel->text(), QStringLiteral("Starting cash amount"), kMoney, frame);
    m_cashFloat->setObjectName(QStringLiteral("cashFloat"));
    // Only a hint to on-screen keyboards. It keeps no text out, so createSession() still checks
    // what was typed.
    m_cashFloat->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    floatLabel->setBuddy(m_cashFloat);
    floatRow->addWidget(m_cashFloat, 1);
    auto *calc = new QPushButton(Icons::icon(Icons::Calculator, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                 QStringLiteral("Calc"), frame);
    calc->setObjectName(QStringLiteral("calc"));
    calc->setAccessibleName(calc->text());
    calc->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 12px; } QPushButton:focus { border: 2px solid palette(text); }")
                            .arg(Theme::css(Theme::Role::InfoFill), Theme::css(Theme::Role::OnPrimary)));
    // Decided once, when the form is built: a calculator registered later does not enable this
    // button.
    calc->setEnabled(bool(PosScreens::floatCalculator()));
    connect(calc, &QPushButton::clicked, this, &PosSessionScreen::openCalculator);
    floatRow->addWidget(calc);
    layout->addLayout(floatRow);
    m_cashFloatError = errorLabel(frame);
    m_cashFloatError->setObjectName(QStringLiteral("cashFloatError"));
    layout->addWidget(m_cashFloatError);

    m_start = new QPushButton(QStringLiteral("Start Session"), frame);
    m_start->setObjectName(QStringLiteral("startSession"));
    m_start->setAccessibleName(m_start->text());
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 8px; } QPushButton:focus { border: 2px solid palette(text); }")
                               .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_start, &QPushButton::clicked, this, &PosSessionScreen::createSession);
    connect(m_posId, &QLineEdit::returnPressed, this, &PosSessionScreen::createSession);
    connect(m_cashFloat, &QLineEdit::returnPressed, this, &PosSessionScreen::createSession);
    // A till whose opening is not known yet shows what its last look found, and is not opened again.
    connect(m_posId, &QLineEdit::textEdited, this, [this] {
        // The record looked up depends on the name in the field, so the state is worked out again
        // at each edit.
        showCreateBusy(m_tasks->isBusy(Create));
        const QString till = m_posId->text();
        // The till name is what matters here: the write is built with a default Money(), not with
        // the float standing in the form.
        if (CheckedWrites::isUnresolved(api::declared::startSession, QStringLiteral("till:") + till.trimmed()))
            m_writes->showIfUnresolved<std::optional<pos::PosSession>>(Create, api::pos::sessionCreateWrite(till, Money()), opened());
    });
    layout->addWidget(m_start);
    // The preset name came through setText(), which does not emit textEdited. Without this call an
    // unresolved opening of "POS-1" would not lock the form from the start, and the button would
    // have no icon yet. It needs m_start and both fields to exist.
    showCreateBusy(false);
    return frame;
}

void PosSessionScreen::showCreateBusy(bool busy)
{
    // A till whose opening is not known yet is not opened again: its check is shown instead.
    const bool unresolved = CheckedWrites::isUnresolved(api::declared::startSession, QStringLiteral("till:") + m_posId->text().trimmed());
    // The name is trimmed for the lookup, so "POS-1 " and "POS-1" both ask for "till:POS-1" and a
    // stray space does not get round the lock.
    m_start->setEnabled(!busy && !unresolved);
    // Nothing is typed while the session is out, nor while its opening is not known: what the
    // page shows is what was sent.
    m_posId->setReadOnly(busy || unresolved);
    m_cashFloat->setReadOnly(busy || unresolved);
    // The icon follows the busy state alone: an unresolved opening disables the button but leaves
    // the play icon on it.
    m_start->setIcon(busy ? Icons::icon(0xF110, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary))
                          : Icons::icon(Icons::Play, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
}

// Builds every record anew from its row at each call; sessionCount() gives the number without that
// work.
QList<pos::PosSession> PosSessionScreen::sessions() const
{
    QList<pos::PosSession> sessions;
    for (const Json &row : m_list->sessions())
        sessions << pos::PosSession::fromJson(row);
    return sessions;
}

int PosSessionScreen::sessionCount() const { return int(m_list->sessions().size()); }

void PosSessionScreen::showList()
{
    // The spinner stands in for the page only while nothing is listed yet.
    const bool busy = m_tasks->isBusy(Load) || m_tasks->isBusy(Create) || m_tasks->isBusy(Close);
    // Confirm and Calculate are not counted, so a dialog never swaps the page for the spinner. On
    // a first load nothing is listed and Load is busy, which gives page 0; reloading with five
    // sessions listed stays on page 1, and so does a finished load that found none.
    const bool waiting = sessionCount() == 0 && busy;
    m_states->setCurrentIndex(waiting ? 0 : 1);
}

void PosSessionScreen::loadSessions()
{
    m_tasks->latest<list::Rows>(
        Load, api::pos::listSessionRows(),
        [this](list::Rows sessions) {
            // A session whose close is not known yet shows as it was left. Those sessions are
            // found from the unresolved closes, not asked of each of the sessions listed.
            const QSet<QString> closing = CheckedWrites::unresolvedRecords({&api::declared::closeSession});
            if (!closing.isEmpty())
                for (const Json &row : sessions) {
                    const qint64 id = pos::PosSession::fromJson(row).id;
                    // The write gets closed(), the same handler a fresh close uses, so a close
                    // settled later is told in the same way and reloads the list.
                    if (closing.contains(QStringLiteral("session:%1").arg(id)))
                        m_writes->showIfUnresolved<api::Nothing>(Close, api::pos::sessionCloseWrite(id), closed());
                }
            // Reads the rows by reference, so it has to come before they are moved into the list
            // on the next line.
            offerUnresolvedOpening(sessions);
            m_list->setSessions(std::move(sessions));
            // Called after setSessions(), since it decides by the number of rows the list now
            // holds.
            showList();
        },
        [this](const std::exception &e) {
            showList();
            // Never "No sessions found" for a list that could not be read: a cashier would open
            // a second session. Sessions already listed stay, and the bar says why.
            const QString text = QStringLiteral("Error loading sessions: ") + errorText(e);
            if (!m_list->showFailed(text))
                MessageBar::showError(this, text);
        });
    // With the load under way and nothing listed yet, this brings up the spinner.
    showList();
}

void PosSessionScreen::offerUnresolvedOpening(const list::Rows &rows)
{
    api::PendingWrites &writes = api::PendingWrites::instance();
    const QString prefix = QStringLiteral("till:");
    // The screen opened again (after a restart too) shows a till's opening not known yet.
    if (m_writes->view()->shows() == WriteCheckView::Shows::Nothing) {
        // Reached only while the check view is empty, so a message already there is not
        // overwritten. The loop stops at the first till record, as one view cannot show several.
        for (const QString &record : writes.records(api::declared::startSession)) {
            if (!record.startsWith(prefix))
                continue;
            // Cuts the prefix off again: "till:POS-1" gives "POS-1". The amount is a default
            // Money(), because the record's key holds no float.
            m_writes->showIfUnresolved<std::optional<pos::PosSession>>(Create, api::pos::sessionCreateWrite(record.mid(prefix.size()), Money()),
                                                                        opened());
            break;
        }
    }
    // Nothing found of ours, but the till has an open session it did not have when Start went out
    // (a colleague's with another float, or ours as the host keeps it): the cashier says whether
    // it is the one to sell in, never a silent second opening.
    if (m_tasks->isBusy(Create) || m_writes->view()->shows() == WriteCheckView::Shows::Candidates)
        return;
    // From here on no opening is being sent and no choice is on display, so the candidates a
    // cashier is looking at are not exchanged under their hands by a reload.
    for (const QString &record : writes.records(api::declared::startSession)) {
        const std::optional<api::Pending> pending = writes.pending(api::declared::startSession, record);
        // Only an opening in the state NotFoundYet goes on to an offer; other states, and records
        // without a pending entry, are passed over.
        if (!record.startsWith(prefix) || !pending || pending->state != api::Pending::State::NotFoundYet)
            continue;
        const QString till = record.mid(prefix.size()).trimmed();
        std::vector<Json> open;
        for (const Json &row : rows) {
            // A row must pass four tests: same till name after trimming, status "open", id not in
            // the baseline and id not excluded. With baseline ids 11 and 12, 14 excluded, and 12,
            // 14 and 15 open on this till, only 15 is offered.
            const QString id = outcome::idField(row);
            if (json::str(row, "pos_id").trimmed() == till && json::str(row, "pos_status") == QLatin1String("open")
                && !pending->baseline.ids.contains(id) && !pending->excluded.contains(id))
                open.push_back(row);
        }
        // Nothing to offer for this till, but another unresolved one may still have candidates.
        if (open.empty())
            continue;
        // Put together by hand in the form an outcome takes, so that tell() can show the
        // candidates; opened() goes along as the handler for a session, the same as for a fresh
        // opening.
        api::Outcome<std::optional<pos::PosSession>> offered;
        offered.told = api::Told::Choose;
        offered.candidates = std::move(open);
        m_writes->tell<std::optional<pos::PosSession>>(Create, api::pos::sessionCreateWrite(record.mid(prefix.size()), Money()),
                                                        offered, opened());
        // One till at a time: a choice for a further till has to wait for a later load.
        return;
    }
}

void PosSessionScreen::createSession()
{
    const QString posId = m_posId->text();
    const QString typed = m_cashFloat->text();
    // Empty when the text is not an acceptable amount, which keeps a wrong entry apart from a
    // float of 0.
    const std::optional<Money> cashFloat = pos::typedCash(typed);
    // Spaces alone are a till name; the float is a number of 0 or more (a drawer never starts owing).
    const QString posIdProblem = posId.isEmpty() ? QStringLiteral("Please enter POS ID") : QString();
    // The empty field is tested first, so a blank one asks for a float while "abc" is called an
    // invalid number.
    const QString floatProblem = typed.isEmpty()                         ? QStringLiteral("Please enter cash float")
                                 : !cashFloat                            ? QStringLiteral("Please enter a valid number")
                                                                          : QString();
    // Both errors are set on each attempt, so two problems show together and the message of a
    // corrected field disappears.
    m_posIdError->setText(posIdProblem);
    m_posIdError->setVisible(!posIdProblem.isEmpty());
    m_cashFloatError->setText(floatProblem);
    m_cashFloatError->setVisible(!floatProblem.isEmpty());
    // Past this point cashFloat holds a value, because an empty one always sets floatProblem; the
    // dereference below relies on that.
    if (!posIdProblem.isEmpty() || !floatProblem.isEmpty())
        return;

    // The till name is passed as typed, spaces included; trimming is done where records are looked
    // up and compared.
    m_writes->send<std::optional<pos::PosSession>>(
        Create, api::pos::sessionCreateWrite(posId, *cashFloat), opened(), [this](const std::exception &e) {
            // A dynamic_cast to a reference throws when the type does not match, so it stands
            // behind isRefusal() and relies on a refusal being an ApiError.
            MessageBar::showError(this, api::isRefusal(e) ? dynamic_cast<const api::ApiError &>(e).message()
                                                     : QStringLiteral("Error creating session: ") + errorText(e));
        });
}

// One handler for a session just created, an unresolved opening shown again and a candidate
// offered, so all three carry on in the same way. It captures this and must not be called once the
// screen is gone.
std::function<void(std::optional<pos::PosSession>)> PosSessionScreen::opened()
{
    return [this](std::optional<pos::PosSession> session) {
        // A session the host lists without its number cannot be opened as record 0: the cashier
        // is told where to find it.
        if (!session || session->id <= 0) {
            MessageBar::showSuccess(this, QStringLiteral("Session created. The server did not give its number: open it from the "
                                                         "sessions listed here."));
            loadSessions();
            return;
        }
        // Told before navigating, since replaceNamed() takes this screen away.
        MessageBar::showSuccess(this, QStringLiteral("Session created successfully"));
        // Selling takes this screen's place: going back from it does not come here.
        if (Navigator *navigator = Navigator::of(this))
            navigator->replaceNamed(QStringLiteral("/pos/session"), QVariant::fromValue(session->id));
    };
}

void PosSessionScreen::closeSession(qint64 sessionId)
{
    const auto [box, confirm] = posadmin::confirmation(QStringLiteral("Close Session"), QStringLiteral("Are you sure you want to close this session?"),
                                                       QStringLiteral("Close Session"), "closeSessionDialog", this);
    // open() returns at once, so the answer arrives later in the task's handler and not in this
    // function.
    box->open();
    const bool asked = m_tasks->exclusive<int>(
        Confirm, [box] { return dialogResult(box); },
        [this, box, confirm, sessionId](int) {
            // The clicked button decides, not the result number: leaving the box in any way other
            // than the confirm button sends nothing.
            const bool yes = box->clickedButton() == confirm;
            box->deleteLater();
            if (yes)
                sendClose(sessionId);
        });
    // When the task was not taken, its handler never runs and the box, already open, has to be
    // removed here. One of the two places deletes it, never both.
    if (!asked)
        box->deleteLater();
}

void PosSessionScreen::sendClose(qint64 sessionId)
{
    // Asks nothing itself, so it should be reached only through the confirmed dialog in
    // closeSession().
    m_writes->send<api::Nothing>(Close, api::pos::sessionCloseWrite(sessionId), closed(), [this](const std::exception &e) {
        // Refused, it is told not closed, in the host's words when it gave any.
        MessageBar::showError(this, api::isRefusal(e) ? api::withHostWords(QStringLiteral("Failed to close session"), e)
                                                      : QStringLiteral("Error closing session: ") + errorText(e));
    });
}

std::function<void(api::Nothing)> PosSessionScreen::closed()
{
    return [this](api::Nothing) {
        MessageBar::showSuccess(this, QStringLiteral("Session closed successfully"));
        // The card is not altered in place: its new status and closing time come from the rows
        // read again.
        loadSessions();
    };
}

void PosSessionScreen::openCalculator()
{
    const PosScreens::FloatCalculator &calculate = PosScreens::floatCalculator();
    // The button is disabled without a calculator, but the function is checked again before it is
    // called.
    if (!calculate)
        return;
    m_tasks->exclusive<std::optional<Money>>(
        Calculate, [&] { return calculate(this, pos::calculatorDenominations()); },
        [this](std::optional<Money> total) {
            // No total leaves the typed float as it was. A total is written into the field as
            // text, so createSession() checks it like any typed amount.
            if (total)
                m_cashFloat->setText(money::fixed2(*total));
        });
}

void PosSessionScreen::openCashUp(const pos::PosSession &session)
{
    const PosScreens::CashUpFactory &make = PosScreens::cashUpFactory();
    Navigator *navigator = Navigator::of(this);
    // Checked before the factory is called, so no screen is made that nothing could show.
    if (!make || !navigator)
        return;
    // The factory may return null, and then the page stays as it is. The screen is pushed on top
    // of this one, unlike selling after an opening, so going back leads to the sessions again.
    if (QWidget *screen = make(session.id, session.raw))
        navigator->push(screen);
}
