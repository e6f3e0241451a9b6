/*
 * Shows the state held by `HomeController` and sends the user's actions back to it. Its `changed`
 * signal leads to `redraw()`, which keeps the loading view up until the controller allows the
 * dashboard, builds the dashboard the first time it is needed, and afterwards only updates and
 * shows or hides its sections. Until then the section pointers are null, so code that can run
 * earlier has to test them. The join request and the confirmation mail go through one
 * `CheckedWrites`, whose view they share, and other pages open through the `Navigator` or an
 * installed factory.
 */
#include "screens/home/HomePage.h"
#include "api/ApiError.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "api/auth/EmailConfirmation.h"
#include "api/organisation/Membership.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/EmailReminder.h"
#include "screens/home/GreetingBanner.h"
#include "screens/home/HomeAppBar.h"
#include "screens/home/HomeAssistantCard.h"
#include "screens/home/HomePrompts.h"
#include "screens/home/HomeWidgets.h"
#include "screens/home/JoinCard.h"
#include "screens/home/OrganisationCard.h"
#include "screens/home/ShortcutsCard.h"
#include "screens/partials/FirstPaint.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/ResendQuestion.h"

#include <QDebug>
#include <QDialog>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// The static is made on the first call, so the factory can be installed from any place without
// regard to initialisation order. It is empty until assigned, and `_openNewOrganisation()` tests
// for that.
HomePage::OrganisationWizardFactory &HomePage::newOrganisationPageFactory()
{
    static OrganisationWizardFactory factory;
    return factory;
}

// Works like the wizard's factory above; `_openMeetingForm()` tests it before use.
HomePage::MeetingFormFactory &HomePage::meetingFormPageFactory()
{
    static MeetingFormFactory factory;
    return factory;
}

// The signals are connected before any loading starts, so no early result is missed. Only the
// loading view is built here; the dashboard waits for `redraw()`.
HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homePage"));
    m_controller = new HomeController(this);
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    // A write that ends without an answer the page waits on (one left unresolved) gives the page back.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // `joinFailed()` and `confirmationFailed()` only show a message and leave the loading
        // state alone, so this is what ends it after a failure.
        if (!busy && (kind == Join || kind == ConfirmEmail))
            m_controller->setLoading(false);
    });
    // Can fire before the dashboard exists, which is why `offerJoin()` tests the join card first.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &HomePage::offerJoin);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_loadingView = new QWidget(m_stack);
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new homeui::BouncingBall(m_loadingView), 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    m_stack->addWidget(m_loadingView);

    connect(m_controller, &HomeController::changed, this, &HomePage::redraw);
    // The shortcuts have a signal of their own, so an ordinary redraw does not rebuild them.
    connect(m_controller, &HomeController::quickActionsChanged, this, &HomePage::rebuildShortcuts);
    connect(m_controller, &HomeController::sessionGone, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->replaceNamed(QStringLiteral("/login"));
    });
    connect(m_controller, &HomeController::refreshFailed, this, [this](const QString &error) {
        // With nothing read yet the dashboard shows the error in place of the organisation;
        // over an organisation already shown, the bar says the refresh failed.
        if (!m_controller->sections().loadFailed)
            MessageBar::showError(this, error);
    });
    connect(m_controller, &HomeController::refreshed, this, [this] {
        switch (m_controller->promptAfterRefresh()) {
        case HomeController::Prompt::CreateOrganisation:
            _checkOrganizationSetup();
            break;
        case HomeController::Prompt::CompleteSetup:
            _checkSetupCompletion();
            break;
        case HomeController::Prompt::None:
            break;
        }
    });

    // The three opening tasks run independently; each redraws when it is done. The session
    // pass starts once the page has been placed, so that it can replace itself. It and the
    // texts wait until the loading view, which needs neither, has shown: reading the texts, the
    // database and the keychain would otherwise hold back the first window.
    afterFirstPaint(this, [this] {
        m_controller->loadTranslations();
        m_controller->initialize();
    });
    // Does not wait for the first paint, so the actions may arrive before there is a card for
    // them; `buildDashboard()` fills the card from the controller in that case.
    m_controller->loadQuickActions();
}

// Takes over the dialog, which deletes itself on closing. `m_prompt` is a `QPointer` and turns
// null then, so the next call does not touch a deleted prompt. `open()` returns at once, and the
// answer comes through the callback given to the dialog.
void HomePage::showPrompt(QDialog *dialog)
{
    // A newer reply replaces a prompt that is still open.
    if (m_prompt)
        m_prompt->deleteLater();
    m_prompt = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void HomePage::_checkOrganizationSetup()
{
    QPointer<HomePage> self(this);
    // The prompt opens from the event loop, after the `refreshed` signal has been handled. The
    // state may have moved on by then, so it is tested again: no prompt appears once an
    // organisation is there or the session has ended.
    QTimer::singleShot(0, this, [this, self] {
        if (!self || !m_controller->organisationIsEmpty() || m_controller->sessionEnded())
            return;
        showPrompt(HomePrompts::organisationPrompt(this, m_controller->translations(),
                                                   [this] { _openNewOrganisation(std::nullopt, false); }));
    });
}

void HomePage::_checkSetupCompletion()
{
    // The missing items are copied now and travel with the timer, while the organisation is read
    // again only when the user accepts, so the wizard gets the record as it stands at that moment.
    const QList<OrganisationSetup::Item> missing = m_controller->missingSetupItems();
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [this, self, missing] {
        if (!self || !m_controller->organisation() || m_controller->sessionEnded())
            return;
        showPrompt(HomePrompts::setupCompletion(this, m_controller->translations(), missing,
                                                [this] { _openNewOrganisation(m_controller->organisation(), false); }));
    });
}

// The organisation is taken by value because the coroutine outlives the call; a reference to the
// caller's temporary would dangle after the first wait. Only the join card passes
// `reloadOnSuccess` as true.
QCoro::Task<void> HomePage::_openNewOrganisation(std::optional<Json> organisation, bool reloadOnSuccess)
{
    QPointer<HomePage> self(this);
    const auto &factory = newOrganisationPageFactory();
    if (!factory) {
        qDebug() << "The organisation wizard is not available in this build";
        co_return;
    }
    QWidget *page = factory(organisation);
    Navigator *nav = Navigator::of(this);
    if (!page || !nav)
        co_return;
    const QVariant result = co_await nav->pushForResult(page);
    // The page may have been destroyed while the wizard was open, for instance by a move to the
    // login page.
    if (!self)
        co_return;
    // The type is tested first because `QVariant::toBool()` also accepts other types: the string
    // "done" would convert to true. Only a real boolean true causes a refresh.
    if (reloadOnSuccess && result.typeId() == QMetaType::Bool && result.toBool()) {
        try {
            co_await m_controller->refresh();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error loading user data:" << errorText(e);
        }
    }
}

// There are three cases: without an organisation nothing happens, one with a name opens its page,
// and one without a name leads to the wizard, started without a record.
void HomePage::_openOrganisation()
{
    if (!m_controller->organisation())
        return;
    if (m_controller->organisationHasName()) {
        if (Navigator *nav = Navigator::of(this))
            nav->pushNamed(QStringLiteral("/organisations"));
    } else {
        _openNewOrganisation(std::nullopt, false);
    }
}

void HomePage::_requestAccess()
{
    const QString orgId = m_joinCard->typedId();
    if (orgId.isEmpty()) {
        MessageBar::show(this, translate(QStringLiteral("home.enter_org_id")));
        return;
    }
    // `offerJoin()` already withholds the button in this state; the test here keeps a second
    // request from going out while the outcome of the first is unknown.
    if (api::organisation::unresolvedJoin())
        return;
    // Set before sending, so that the end of the request, which clears it, comes afterwards.
    m_controller->setLoading(true);
    _writes->send<QString>(Join, api::organisation::acceptInvitationWrite(orgId, m_controller->currentUser().username), joined(),
                           joinFailed());
}

// Used both for a fresh request and for an unresolved one shown again by `offerJoin()`, so both
// end alike. Each of these paths starts only once the join card exists, so the handler can use it
// untested. Running `initialize()` reads the account again, as joining may have changed it.
std::function<void(QString)> HomePage::joined()
{
    return [this](QString message) {
        m_joinCard->clearTypedId();
        MessageBar::show(this, message.isEmpty() ? translate(QStringLiteral("home.request_success")) : message);
        m_controller->initialize();
    };
}

// The typed ID is kept, so the user can correct it or try again.
PageTasks::ErrorHandler HomePage::joinFailed()
{
    return [this](const std::exception &e) {
        MessageBar::show(this, translate(QStringLiteral("common.error")) + QStringLiteral(": ") + errorText(e));
    };
}

void HomePage::_sendEmailConfirmation()
{
    if (_tasks->isBusy(ConfirmEmail))
        return;
    // This write only supplies the declaration and the record by which an earlier attempt is
    // found. `sendConfirmation()` builds its own from the user current at that time, since the
    // question may stay open for a while.
    const api::Write<QString> write = api::auth::confirmEmailWrite(m_controller->currentUser().username);
    sendOrAskAgain(this, _tasks, ConfirmEmail, write.decl(), write.record(),
                   QStringLiteral("The confirmation e-mail may have been sent already: its answer never came. Send it again?"),
                   [this](bool again) { sendConfirmation(again); });
}

void HomePage::sendConfirmation(bool again)
{
    m_controller->setLoading(true);
    const api::Write<QString> write = api::auth::confirmEmailWrite(m_controller->currentUser().username);
    // `again` is true only after the user has agreed to repeat a mail that may already have gone
    // out.
    if (again)
        _writes->sendAgain<QString>(ConfirmEmail, write, confirmationSent(), confirmationFailed());
    else
        _writes->send<QString>(ConfirmEmail, write, confirmationSent(), confirmationFailed());
}

std::function<void(QString)> HomePage::confirmationSent()
{
    return [this](QString message) {
        // Unlike `joined()`, this does not read the account again: the state is changed locally.
        m_controller->markEmailConfirmed();
        m_controller->setLoading(false);
        MessageBar::showSuccess(this, message.isEmpty() ? translate(QStringLiteral("email_confirmation.sent_success")) : message);
    };
}

PageTasks::ErrorHandler HomePage::confirmationFailed()
{
    return [this](const std::exception &e) {
        MessageBar::showError(this, translate(QStringLiteral("common.error")) + QStringLiteral(": ") + errorText(e));
    };
}

void HomePage::showUnresolvedConfirmation()
{
    const QString username = m_controller->currentUser().username;
    // Runs on each redraw of the dashboard, so it has to do nothing when there is nothing new: no
    // user is known yet, the request is still running, or the shared view already shows something,
    // which may be the join request.
    if (username.isEmpty() || _tasks->isBusy(ConfirmEmail) || _writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    _writes->showIfUnresolved<QString>(ConfirmEmail, api::auth::confirmEmailWrite(username), confirmationSent(), confirmationFailed());
}

void HomePage::_runQuickAction(const QuickAction &action)
{
    const QuickActions::Target target = QuickActions::targetOf(action);
    Navigator *nav = Navigator::of(this);
    // A refused name is logged by its path alone: "/page?key=1" is written as "/page", which keeps
    // query values out of the log.
    switch (target.kind) {
    case QuickActions::Target::Route:
    case QuickActions::Target::CustomRoute:
        // Stored records come from the server: only names of the route table open, never a
        // generated link such as a sign-in callback.
        if (nav && RouteTable::instance().contains(target.name))
            nav->pushNamed(target.name);
        else
            qDebug().noquote() << "Quick action names no page:" << QUrl(target.name).path();
        break;
    case QuickActions::Target::Action:
        _performNamedAction(target.name);
        break;
    case QuickActions::Target::None:
        break;
    }
}

// A name other than the meeting form's is ignored without a message.
void HomePage::_performNamedAction(const QString &name)
{
    if (name == QLatin1String(QuickActions::meetingFormAction))
        _openMeetingForm();
}

QCoro::Task<void> HomePage::_openMeetingForm()
{
    const auto &factory = meetingFormPageFactory();
    if (!factory) {
        qDebug() << "The meeting form is not available in this build";
        co_return;
    }
    QWidget *page = factory();
    Navigator *nav = Navigator::of(this);
    if (!page || !nav)
        co_return;
    // Nothing of the page is used after this wait, so no check that it still exists is needed.
    co_await nav->pushForResult(page);  // its result is not used
}

// ---------------------------------------------------------------------------------------------
// The dashboard

void HomePage::buildDashboard()
{
    // Runs once, from the first `redraw()` that may show the dashboard, and sets all the section
    // pointers together.
    const Translations &translations = m_controller->translations();
    m_dashboard = new QWidget(m_stack);
    m_dashboard->setObjectName(QStringLiteral("dashboard"));
    auto *layout = new QVBoxLayout(m_dashboard);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_appBar = new HomeAppBar(translations, m_dashboard);
    connect(m_appBar, &HomeAppBar::refreshRequested, this, [this] { m_controller->initialize(); });
    layout->addWidget(m_appBar);
    layout->addWidget(divider(m_dashboard));

    // Only the sections scroll; the app bar above and the menu bar below stay in place.
    auto *scroll = new QScrollArea(m_dashboard);
    scroll->setObjectName(QStringLiteral("body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    m_greeting = new GreetingBanner(translations);
    column->addWidget(m_greeting);
    column->addSpacing(18);  // 30 px below the banner with the column's own spacing
    m_loadFailed = new LoadFailedView(content);
    m_loadFailed->setObjectName(QStringLiteral("accountLoadFailed"));
    connect(m_loadFailed, &LoadFailedView::retryRequested, this, [this] { m_controller->initialize(); });
    column->addWidget(m_loadFailed);
    m_organisationCard = new OrganisationCard(translations);
    connect(m_organisationCard, &QPushButton::clicked, this, &HomePage::_openOrganisation);
    column->addWidget(m_organisationCard);
    m_joinGrid = new ResponsiveGrid(content);
    m_joinGrid->setObjectName(QStringLiteral("joinGrid"));
    m_joinCard = new JoinCard(translations, this);
    // The join card is for a user without an organisation, so one made from here has to be read
    // back before the page can show it.
    connect(m_joinCard, &JoinCard::newCompanyRequested, this, [this] { _openNewOrganisation(std::nullopt, true); });
    connect(m_joinCard, &JoinCard::joinRequested, this, &HomePage::_requestAccess);
    m_joinGrid->addCell(m_joinCard);
    column->addWidget(m_joinGrid);
    m_emailReminder = new EmailReminder(translations);
    connect(m_emailReminder, &EmailReminder::dismissRequested, m_controller, &HomeController::dismissEmailReminder);
    connect(m_emailReminder, &EmailReminder::sendRequested, this, &HomePage::_sendEmailConfirmation);
    column->addWidget(m_emailReminder);
    m_shortcutsCard = new ShortcutsCard(translations);
    connect(m_shortcutsCard, &ShortcutsCard::editRequested, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pushNamed(QStringLiteral("/settings"));
    });
    connect(m_shortcutsCard, &ShortcutsCard::actionTriggered, this, &HomePage::_runQuickAction);
    column->addWidget(m_shortcutsCard);
    m_assistantCard = new HomeAssistantCard(content);
    // Replaces the object name the card gives itself in its constructor, so a lookup within this
    // page has to use this one.
    m_assistantCard->setObjectName(QStringLiteral("assistantCard"));
    column->addWidget(m_assistantCard);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    m_bottomBar = new BottomMenuBar(m_barIndex, this);
    connect(m_bottomBar, &BottomMenuBar::tapped, this, [this](int index) {
        m_barIndex = index;
        m_bottomBar->setSelectedIndex(index);
    });
    layout->addWidget(m_bottomBar);
    m_stack->addWidget(m_dashboard);
    // Takes in the quick actions that arrived before the card existed.
    rebuildShortcuts();
}

void HomePage::rebuildShortcuts()
{
    // Null until the dashboard is built; the call is then dropped without loss, because the
    // actions stay in the controller.
    if (m_shortcutsCard)
        m_shortcutsCard->setActions(m_controller->quickActions());
}

void HomePage::redraw()
{
    // A dashboard already built stays in the stack behind the loading view, so text typed into its
    // fields survives a refresh.
    if (!m_controller->showsDashboard()) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (!m_dashboard)
        buildDashboard();
    m_appBar->showLogo(*m_controller);
    m_greeting->setFirstName(m_controller->greetingName());

    // One copy serves the whole pass, so all sections follow the same decision.
    const HomeController::Sections sections = m_controller->sections();
    m_loadFailed->setVisible(sections.loadFailed);
    if (sections.loadFailed)
        m_loadFailed->setError(m_controller->loadError());
    m_organisationCard->setVisible(sections.organisationCard);
    if (sections.organisationCard)
        m_organisationCard->setTitle(m_controller->organisationTitle());
    m_joinCard->setVisible(sections.join);
    // The grid is hidden along with its only cell; otherwise the column would keep its spacing
    // around an empty row.
    m_joinGrid->setVisible(sections.join);
    m_joinGrid->updateGeometry();
    m_joinCard->showInvitationsSection(sections.invitations);
    // Redraws are frequent, so the invitations are set again only when they have changed.
    if (m_controller->takeInvitesChanged())
        m_joinCard->setInvitations(m_controller->invites());
    m_emailReminder->setVisible(sections.emailReminder);
    m_shortcutsCard->setVisible(sections.shortcuts);
    // The assistant has no flag of its own and appears together with the shortcuts.
    m_assistantCard->setVisible(sections.shortcuts);
    // Switched only now, after the sections are up to date, so the loading view does not give way
    // to old contents.
    m_stack->setCurrentWidget(m_dashboard);
    // Comes before `offerJoin()`, so with both requests unresolved the confirmation gets the
    // shared view first.
    showUnresolvedConfirmation();
    offerJoin();
}

void HomePage::offerJoin()
{
    if (!m_joinCard)
        return;
    const std::optional<api::Write<QString>> join = api::organisation::unresolvedJoin();
    // Set on each call, so the offer also returns once the request is resolved: an unresolved join
    // gives false, none gives true.
    m_joinCard->setJoinOffered(!join);
    // A request to join left without an answer shows as it was left.
    if (join && !_tasks->isBusy(Join) && _writes->view()->shows() == WriteCheckView::Shows::Nothing)
        _writes->showIfUnresolved<QString>(Join, *join, joined(), joinFailed());
}
