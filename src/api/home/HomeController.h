#pragma once
// The home dashboard without its widgets: the signed-in user, the organisation and its
// invitations from the session refresh, the shortcuts, the loading state, and the decisions
// about what the dashboard shows. The page draws what this holds and redraws on changed().
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/home/OrganisationSetup.h"
#include "core/Json.h"
#include "core/QuickActions.h"
#include "core/Translations.h"
#include "models/User.h"

class HomeController : public QObject {
    Q_OBJECT
public:
    // `page` owns the controller; a session-end report names it as its origin.
    explicit HomeController(QObject *page);

    // What the dashboard shows for the current state.
    struct Sections {
        bool organisationCard = false;
        bool join = false;         // the join card, while the organisation is empty
        bool invitations = false;  // inside the join card: the pending invitations, else the picture
        bool emailReminder = false;
        bool shortcuts = false;    // the shortcuts and the assistant card
        // The account could not be read and nothing was read before: its error and "Retry", in
        // place of the organisation and the join card (which would invite the user of an existing
        // company to create another).
        bool loadFailed = false;
    };
    // What a refresh asks of the user once its answer is shown.
    enum class Prompt { None, CreateOrganisation, CompleteSetup };

    // The join card's column count for an available width.
    static int joinColumnsForWidth(int width);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    // The session gate found no session: the dashboard is never built.
    bool sessionEnded() const { return m_sessionEnded; }
    bool showsDashboard() const { return !m_loading && !m_sessionEnded; }
    const User &currentUser() const { return m_currentUser; }
    const std::optional<Json> &organisation() const { return m_organisation; }
    bool organisationIsEmpty() const;
    // Why the last session refresh gave nothing; empty once it answered.
    QString loadError() const { return m_loadError; }
    const Json &invites() const { return m_invites; }
    // True once after each refresh that may have changed the invitations.
    bool takeInvitesChanged();
    const QList<QuickAction> &quickActions() const { return m_quickActions; }
    const Translations &translations() const { return m_translations; }
    QString translate(const QString &key) const { return m_translations.translate(key); }

    void loadTranslations();
    void loadQuickActions();

    Sections sections() const;
    // The organisation card's title: the name, or the invitation to finish the set-up.
    QString organisationTitle() const;
    // A named organisation opens its own page from the card; one without a name, the wizard.
    bool organisationHasName() const;
    QString greetingName() const;
    Prompt promptAfterRefresh() const;
    QList<OrganisationSetup::Item> missingSetupItems() const;

    // The organisation's logo address when it has one (even empty); nothing shows the app icon.
    std::optional<QString> logoAddress() const;
    // True when the logo at this address must be fetched: a new address, or the first look
    // after a refresh.
    bool takeLogoReload(const QString &address);

    bool shouldShowEmailReminder() const;
    void dismissEmailReminder();
    void markEmailConfirmed();

    // The session gate and the session refresh, run together; loading until both are done.
    QCoro::Task<void> initialize();
    // The session refresh: "/users/link/", then applyUserData on an answer.
    QCoro::Task<void> refresh();
    // Takes the organisation and invitations of a refresh answer.
    void applyUserData(const Json &reply);
    // An answer whose organisation holds nothing while the user belongs to organisations (they are
    // listed): the organisation could not be read, which is never "no organisation" (the page
    // would invite creating one again).
    static bool organisationUnreadable(const Json &reply);

signals:
    void changed();
    void quickActionsChanged();
    // No session: the app data is cleared and the page must go to the sign-in.
    void sessionGone();
    // A refresh answer is shown; the page may now ask with promptAfterRefresh().
    void refreshed();
    // A refresh failed: its reason, for the page to tell.
    void refreshFailed(const QString &error);

private:
    QCoro::Task<void> checkSession();
    static QCoro::Task<void> clearAppData();

    QPointer<QObject> m_page;
    bool m_loading = true;
    bool m_sessionEnded = false;
    User m_currentUser;
    std::optional<Json> m_organisation;
    Json m_invites = Json::array();
    bool m_invitesChanged = true;
    QList<QuickAction> m_quickActions;
    Translations m_translations;
    QString m_logoAddress;
    bool m_logoKnown = false;
    QString m_loadError;
};
