#pragma once
// The home dashboard ("/" and "/home"): the session gate, the session refresh with its
// organisation prompts, the greeting, the organisation card, the join card while the user has
// no organisation, and otherwise the e-mail reminder, the shortcuts and the assistant card.
// The state and its decisions live in HomeController; each block of the page is a section class.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/home/HomeController.h"
#include "screens/home/ResponsiveGrid.h"

class QDialog;
class QStackedWidget;
class BottomMenuBar;
class EmailReminder;
class GreetingBanner;
class HomeAppBar;
class HomeAssistantCard;
class JoinCard;
class LoadFailedView;
class OrganisationCard;
class ShortcutsCard;

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

    // Pages of other areas that the dashboard makes directly (they have no route name). Until
    // the owning area installs a factory, the rows that open them do nothing.
    using OrganisationWizardFactory = std::function<QWidget *(const std::optional<Json> &organisation)>;
    using MeetingFormFactory = std::function<QWidget *()>;
    static OrganisationWizardFactory &newOrganisationPageFactory();
    static MeetingFormFactory &meetingFormPageFactory();

    // The join card's column count for an available width.
    static int joinColumnsForWidth(int width) { return HomeController::joinColumnsForWidth(width); }

    bool isLoading() const { return m_controller->isLoading(); }
    const std::optional<Json> &organisation() const { return m_controller->organisation(); }
    const QList<QuickAction> &quickActions() const { return m_controller->quickActions(); }
    QString translate(const QString &key) const { return m_controller->translate(key); }

private:
    void _checkOrganizationSetup();
    void _checkSetupCompletion();
    void _requestAccess();
    void _sendEmailConfirmation();
    // No read shows a mail sent: one whose answer never came is shown as it was left, and goes
    // again only when the user says so.
    void sendConfirmation(bool again);
    void showUnresolvedConfirmation();
    // Request Access and the invitations' accept withheld while a request to join is unresolved,
    // and that request shown as it was left.
    void offerJoin();
    std::function<void(QString)> joined();
    std::function<void(const std::exception &)> joinFailed();
    std::function<void(QString)> confirmationSent();
    std::function<void(const std::exception &)> confirmationFailed();
    void _performNamedAction(const QString &name);
    QCoro::Task<void> _openMeetingForm();
    QCoro::Task<void> _openNewOrganisation(std::optional<Json> organisation, bool reloadOnSuccess);
    void _runQuickAction(const QuickAction &action);
    void _openOrganisation();

    void redraw();
    void buildDashboard();
    void rebuildShortcuts();
    void showPrompt(QDialog *dialog);

    enum Request { Join, ConfirmEmail };
    HomeController *m_controller = nullptr;
    class PageTasks *_tasks = nullptr;
    class CheckedWrites *_writes = nullptr;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_dashboard = nullptr;
    HomeAppBar *m_appBar = nullptr;
    GreetingBanner *m_greeting = nullptr;
    LoadFailedView *m_loadFailed = nullptr;
    OrganisationCard *m_organisationCard = nullptr;
    ResponsiveGrid *m_joinGrid = nullptr;
    JoinCard *m_joinCard = nullptr;
    EmailReminder *m_emailReminder = nullptr;
    ShortcutsCard *m_shortcutsCard = nullptr;
    HomeAssistantCard *m_assistantCard = nullptr;
    QPointer<QDialog> m_prompt;
    int m_barIndex = 0;
    BottomMenuBar *m_bottomBar = nullptr;
};
