/*
 * Keeps the dashboard's state and derives from it what the page shows. initialize runs
 * checkSession and refresh side by side; refresh stores its answer through applyUserData, and
 * sections, promptAfterRefresh and missingSetupItems judge the stored state. An unset
 * m_organisation means that no answer was taken yet, an empty object that the answer held no
 * organisation, and the two lead to different sections. The page may destroy the controller during
 * a wait, so the coroutines test a QPointer before they touch members again.
 */
#include "api/home/HomeController.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"
#include "core/StandardOrg.h"

#include <QDebug>

HomeController::HomeController(QObject *page) : QObject(page), m_page(page) {}

int HomeController::joinColumnsForWidth(int width)
{
    // Both limits are exclusive: a width of 1200 gives two columns and 1201 three, 500 gives one
    // and 501 two.
    if (width > 1200)
        return 3;
    if (width > 500)
        return 2;
    return 1;
}

void HomeController::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

bool HomeController::organisationIsEmpty() const
{
    // True before the first answer as well as for an answer without an organisation. Where the
    // difference matters, as in sections, m_organisation itself is tested too.
    return !m_organisation || !m_organisation->is_object() || m_organisation->empty();
}

bool HomeController::takeInvitesChanged()
{
    // Reading the flag also resets it, so a second call gives false until applyUserData sets it
    // again. It starts out true, so the first look counts as a change even before a refresh.
    const bool changed = m_invitesChanged;
    m_invitesChanged = false;
    return changed;
}

void HomeController::loadTranslations()
{
    m_translations.loadCurrent();
    emit changed();
}

void HomeController::loadQuickActions()
{
    const QStringList texts = Preferences::instance()
                                  .getStringList(QLatin1String(QuickActions::preferenceKey))
                                  .value_or(QStringList());
    m_quickActions = QuickActions::readForDashboard(texts);
    emit quickActionsChanged();
}

HomeController::Sections HomeController::sections() const
{
    const bool empty = organisationIsEmpty();
    Sections s;
    // A failed refresh takes over the dashboard only while nothing was read before. With an
    // organisation from an earlier refresh the error stays in m_loadError and the sections are
    // still drawn from the older data.
    if (!m_loadError.isEmpty() && !m_organisation) {
        s.loadFailed = true;
        return s;
    }
    s.organisationCard = m_organisation.has_value();
    s.join = empty;
    s.invitations = empty && !m_invites.empty();  // they sit inside the join card
    s.emailReminder = !empty && shouldShowEmailReminder();
    s.shortcuts = !empty;
    return s;
}

QString HomeController::organisationTitle() const
{
    if (!m_organisation)
        return QString();
    // Only a missing or null name counts as unnamed. organisationHasName applies the same test, so
    // the title and what the card opens agree.
    const Json &name = json::at(*m_organisation, "name");
    return name.is_null() ? translate(QStringLiteral("home.finish_setup")) : json::text(name);
}

bool HomeController::organisationHasName() const
{
    return m_organisation && !json::at(*m_organisation, "name").is_null();
}

QString HomeController::greetingName() const
{
    return Preferences::instance().getString(QStringLiteral("first_name")).value_or(translate(QStringLiteral("common.user")));
}

HomeController::Prompt HomeController::promptAfterRefresh() const
{
    // After a failed refresh the organisation held is old or absent, so it must not be judged: an
    // absent one would prompt the user to create a company.
    if (m_sessionEnded || !m_loadError.isEmpty())
        return Prompt::None;
    if (organisationIsEmpty())
        return Prompt::CreateOrganisation;
    return missingSetupItems().isEmpty() ? Prompt::None : Prompt::CompleteSetup;
}

QList<OrganisationSetup::Item> HomeController::missingSetupItems() const
{
    if (!m_organisation || !m_organisation->is_object())
        return {};
    return OrganisationSetup::missingItems(*m_organisation);
}

std::optional<QString> HomeController::logoAddress() const
{
    if (!m_organisation || !m_organisation->is_object() || !m_organisation->contains("logo_url")
        || json::at(*m_organisation, "logo_url").is_null())
        return std::nullopt;
    return json::textOrEmpty(json::at(*m_organisation, "logo_url"));
}

bool HomeController::takeLogoReload(const QString &address)
{
    // The flag, not an empty m_logoAddress, marks the first look, so an empty address also answers
    // true once. applyUserData clears the flag, which makes an unchanged address answer true again
    // after a refresh.
    if (m_logoKnown && address == m_logoAddress)
        return false;
    m_logoKnown = true;
    m_logoAddress = address;
    return true;
}

bool HomeController::shouldShowEmailReminder() const
{
    const Preferences &prefs = Preferences::instance();
    // A missing preference counts as no provider, not confirmed and not dismissed, so the reminder
    // shows until one of the three says otherwise.
    return prefs.getString(QStringLiteral("social_provider")).value_or(QString()).isEmpty()
           && !prefs.getBool(QStringLiteral("email_confirmed")).value_or(false)
           && !prefs.getBool(QStringLiteral("email_reminder_dismissed")).value_or(false);
}

void HomeController::dismissEmailReminder()
{
    Preferences::instance().setBool(QStringLiteral("email_reminder_dismissed"), true);
    emit changed();
}

void HomeController::markEmailConfirmed()
{
    Preferences::instance().setBool(QStringLiteral("email_confirmed"), true);
}

QCoro::Task<void> HomeController::initialize()
{
    QPointer<HomeController> self(this);
    setLoading(true);
    // The session gate and the refresh run together; neither relies on the other finishing first.
    QCoro::Task<void> gate = checkSession();
    // A QCoro task starts running when it is called, so both are under way before the first
    // co_await below.
    QCoro::Task<void> load = refresh();
    try {
        co_await gate;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error initializing data:" << errorText(e);
    }
    // The second task has its own try block, so a gate that throws does not skip the wait for the
    // refresh and end the loading state too early.
    try {
        co_await load;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error initializing data:" << errorText(e);
    }
    if (!self)
        co_return;
    // A successful refresh has already ended the loading state; this call ends it for a failed
    // refresh and for an ended session.
    setLoading(false);
}

QCoro::Task<void> HomeController::checkSession()
{
    QPointer<HomeController> self(this);
    // C++ allows no co_await inside a catch handler, so this flag carries the failure out of the
    // try block and the clearing happens below it.
    bool found = false;
    try {
        User user = co_await DatabaseHelper::instance().fetchUserbyid();
        if (!self)
            co_return;
        m_currentUser = user;
        found = true;
    } catch (const std::exception &) {
    }
    if (found)
        co_return;
    if (self) {
        // Set before the clearing starts, so that a refresh answering in the meantime sees it and
        // stores nothing of a session that is gone.
        m_sessionEnded = true;
        emit changed();
    }
    co_await clearAppData();
    if (self)
        emit sessionGone();
}

// Static and without use of the controller, so the clearing can run on after the page is gone.
// Standard exceptions are logged and not passed on, which lets checkSession reach sessionGone even
// then.
QCoro::Task<void> HomeController::clearAppData()
{
    try {
        Preferences::instance().clear();
        co_await SecretStore::instance().remove(QStringLiteral("password"));
        // The web sign-in's own entries must not outlive the session either.
        co_await SecretStore::instance().remove(QStringLiteral("token"));
        co_await SecretStore::instance().remove(QStringLiteral("token_refresh"));
        co_await DatabaseHelper::instance().deleteAllUsers();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error clearing app data:" << errorText(e);
    }
}

QCoro::Task<void> HomeController::refresh()
{
    QPointer<HomeController> self(this);
    StandardOrg standardOrg(m_page.data());
    const std::optional<Json> reply = co_await standardOrg.loadUserData();
    if (!self)
        co_return;
    Preferences &prefs = Preferences::instance();
    // Fills in the default only when the key is missing, so a confirmation stored earlier stands.
    if (!prefs.containsKey(QStringLiteral("email_confirmed")))
        prefs.setBool(QStringLiteral("email_confirmed"), false);
    if (m_sessionEnded)
        co_return;
    if (!reply) {
        // A refusal of the session ends it instead (sessionGone); anything else is told.
        const QString failure = standardOrg.failure();
        if (failure.isEmpty())
            co_return;
        m_loadError = failure;
        emit changed();
        emit refreshFailed(failure);
        co_return;
    }
    // Such an answer is handled as a failure before applyUserData can replace the organisation
    // held with an empty object, which would bring up the join card.
    if (organisationUnreadable(*reply)) {
        m_loadError = QStringLiteral("The organisation could not be read");
        emit changed();
        emit refreshFailed(m_loadError);
        co_return;
    }
    // The order matters: setLoading emits changed(), and a listener then reads sections, so the
    // error must be gone and the new data stored by that time. refreshed() comes last because
    // promptAfterRefresh judges the new organisation.
    m_loadError.clear();
    applyUserData(*reply);
    setLoading(false);
    emit refreshed();
}

bool HomeController::organisationUnreadable(const Json &reply)
{
    const Json &organisation = json::at(reply, "organisation");
    // An empty organisation with two entries in "allorgs" is unreadable; an empty one with an
    // empty or missing list is a user who has none.
    if (organisation.is_object() && !organisation.empty())
        return false;
    const Json &listed = json::at(reply, "allorgs");
    return listed.is_array() && !listed.empty();
}

void HomeController::applyUserData(const Json &reply)
{
    const Json &organisation = json::at(reply, "organisation");
    // From here on the optional is set and holds an object: a null or missing organisation becomes
    // {}, which sections shows as the join card and not as a failed load.
    m_organisation = organisation.is_object() ? organisation : Json::object();
    m_invites = Json::array();
    const Json &invites = json::at(reply, "invites");
    if (invites.is_array())
        for (const Json &invite : invites)
            if (invite.is_object())
                m_invites.push_back(invite);
    m_invitesChanged = true;
    m_logoKnown = false;
}
