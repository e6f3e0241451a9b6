#pragma once
// The home dashboard ("/" and "/home"): the session gate, the session refresh with its
// organisation prompts, the greeting, the organisation card, the join card while the user has
// no organisation, and otherwise the e-mail reminder, the shortcuts and the assistant card.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/QuickActions.h"
#include "core/Translations.h"
#include "models/User.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class BottomMenuBar;
class HomeAssistantCard;
class NetworkImage;
class ResponsiveGrid;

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
    static int joinColumnsForWidth(int width);

    bool isLoading() const { return m_loading; }
    const std::optional<Json> &organisation() const { return m_organisation; }
    const QList<QuickAction> &quickActions() const { return m_quickActions; }
    QString translate(const QString &key) const { return m_translations.translate(key); }

private:
    void _loadTranslations();
    void _loadQuickActions();
    QCoro::Task<void> _initializeData();
    QCoro::Task<void> _isLoggedin();
    QCoro::Task<void> clearAppData();
    QCoro::Task<void> _loadUserData();
    void _checkOrganizationSetup();
    void _checkSetupCompletion();
    void _requestAccess();
    bool _shouldShowEmailReminder() const;
    void _sendEmailConfirmation();
    void _dismissEmailReminder();
    void _performNamedAction(const QString &name);
    QCoro::Task<void> _openMeetingForm();
    QCoro::Task<void> _openNewOrganisation(std::optional<Json> organisation, bool reloadOnSuccess);
    void _runQuickAction(const QuickAction &action);

    void setLoading(bool loading);
    void redraw();
    void buildDashboard();
    QWidget *buildGreeting();
    QWidget *buildOrganisationCard();
    QWidget *buildJoinCard();
    QWidget *buildEmailReminder();
    QWidget *buildShortcutsCard();
    QWidget *_buildQuickMenuItem(const QuickAction &action);
    QWidget *_buildSetupItem(char32_t icon, const QString &text, const char *name);
    void rebuildInvites();
    void rebuildShortcuts();
    void updateLogo();
    void showPrompt(QDialog *dialog);
    bool organisationIsEmpty() const { return !m_organisation || !m_organisation->is_object() || m_organisation->empty(); }

    enum Request { Join, ConfirmEmail };
    class PageTasks *_tasks = nullptr;
    bool m_loading = true;
    bool m_sessionEnded = false;  // the gate found no session: the dashboard is never built
    User m_currentUser;
    std::optional<Json> m_organisation;
    Json m_invites = Json::array();
    bool m_invitesChanged = true;
    QList<QuickAction> m_quickActions;
    Translations m_translations;
    QString m_logoAddress;
    bool m_logoKnown = false;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_dashboard = nullptr;
    QLabel *m_logo = nullptr;
    NetworkImage *m_logoImage = nullptr;
    QLabel *m_firstName = nullptr;
    QPushButton *m_organisationCard = nullptr;
    QLabel *m_organisationName = nullptr;
    ResponsiveGrid *m_joinGrid = nullptr;
    QWidget *m_joinCard = nullptr;
    QWidget *m_invitesSection = nullptr;
    QVBoxLayout *m_invitesList = nullptr;
    NetworkImage *m_joinPicture = nullptr;
    QLineEdit *m_orgIdField = nullptr;
    QWidget *m_emailReminder = nullptr;
    QWidget *m_shortcutsCard = nullptr;
    QWidget *m_shortcutsRow = nullptr;
    HomeAssistantCard *m_assistantCard = nullptr;
    QPointer<QDialog> m_prompt;
    int m_barIndex = 0;
    BottomMenuBar *m_bottomBar = nullptr;
};

// Lays its cells out in as many columns as the width allows, each cell 0.85 as wide as high.
class ResponsiveGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;
    static constexpr double aspectRatio = 0.85;

    explicit ResponsiveGrid(QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    int columns() const { return HomePage::joinColumnsForWidth(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int visibleCount() const;
    QList<QWidget *> m_cells;
};
