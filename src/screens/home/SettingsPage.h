#pragma once
// The settings page: language, light or dark theme, the organisation's chart of accounts and
// users, the notification switches and the dashboard's quick actions. Choices are stored at once and applied through the root
// window and the notification provider; the language change and the apply action also send the
// user's settings to the API host so that a sign-in elsewhere restores them.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Translations.h"
#include "services/NotificationProvider.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class OfflineNote;
class QToolButton;
class QPushButton;
class BottomMenuBar;
class CheckedWrites;
class PageTasks;
class QuickActionEditor;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    using ThemeChanged = std::function<void(bool dark)>;
    using LocaleChanged = std::function<void(const QString &languageCode)>;
    using PrimaryColorChanged = std::function<void(const QColor &color)>;

    struct Language {
        QString code;
        QString name;
    };
    static const std::vector<Language> &languages();

    // One notification switch: its texts, the provider's flag (also the JSON key), its preference
    // and the value the reset button gives it. In the order the page shows and sends them.
    struct NotificationSwitch {
        const char *titleKey;
        const char *flag;
        bool NotificationProvider::*field;
        std::optional<bool> NotificationSwitches::*change;
        const char *preference;
        bool resetValue;
    };
    static const std::array<NotificationSwitch, 7> &notificationSwitches();
    static constexpr int pushSwitch = 1;  // the switch that starts and stops the background polling
    using Flags = std::array<bool, 7>;

    // What "/organisation/useredit/" is told.
    struct UserSettings {
        Json orgId;   // the preference "org_id", null when missing
        Json userId;  // the preference "userid" as stored, null when missing
        QString language;
        QStringList quickActions;  // the editor's selection, each record encoded as stored
        bool dark = false;
        qint64 primaryColor = 0xFF2196F3;
        Flags flags{};
    };
    static Json userEditBody(const UserSettings &settings);
    // The settings a body made by userEditBody holds (a save left unknown, shown again).
    static UserSettings settingsOf(const Json &body);

    static constexpr qint64 defaultPrimaryColor = 0xFF2196F3;

    SettingsPage(ThemeChanged onThemeChanged, LocaleChanged onLocaleChanged,
                 PrimaryColorChanged onPrimaryColorChanged, QWidget *parent = nullptr);

    bool isLoading() const { return _isLoading; }
    bool hasChanges() const { return m_changes; }
    QString languageCode() const { return m_language; }
    const Flags &notificationFlags() const { return _notificationFlags; }
    std::optional<Json> organisation() const { return _organisation; }
    // The quick-actions card: its selection is what the page stores and sends.
    QuickActionEditor *quickActionEditor() const { return m_quickActionEditor; }

private:
    QCoro::Task<void> _initializeSettings();
    QCoro::Task<void> _loadData();
    void _loadSettings();
    void _loadTranslations();
    QString translate(const QString &key) const;

    void _build();
    QWidget *_buildSectionHeader(const QString &text, QWidget *parent) const;
    QWidget *_buildAppearanceCard();
    QWidget *_buildBusinessCard();
    QWidget *_buildNotificationsCard();
    void _refresh();  // redraw: loading view, action, switch states

    QCoro::Task<void> _onLanguageChosen(QString code);
    void _onDarkModeChanged(bool dark);
    void _onNotificationSwitched(int index, bool value);
    void _resetNotifications();
    void _openOrganisationRoute(const QString &route, bool withOrganisation);

    QCoro::Task<void> _saveSettings();
    UserSettings _currentSettings() const;
    // Runs on its own: it keeps going after the page has closed and then leaves the page alone.
    static QCoro::Task<void> _submitChanges(UserSettings settings, QPointer<SettingsPage> page, QString failureText);
    // What a save the host holds leaves on this machine: the quick actions, theme and switches.
    static QCoro::Task<void> storeSubmitted(UserSettings settings);
    QCoro::Task<void> _applyChangesAndReload();
    // A save of the settings whose answer never came (this page's or an earlier one's) is shown
    // with "Send again" and "It was not done" whenever the page opens.
    void _showUnresolvedSave();
    static std::function<void(QString)> whenSaved(UserSettings settings);
    QColor _primaryColor() const { return QColor::fromRgba(quint32(m_primaryColor)); }

    ThemeChanged onThemeChanged;
    LocaleChanged onLocaleChanged;
    PrimaryColorChanged onPrimaryColorChanged;

    QString m_language = QStringLiteral("en");
    bool m_dark = false;
    bool m_changes = false;
    int m_bottomBarIndex = 4;
    qint64 m_primaryColor = defaultPrimaryColor;
    bool _isLoading = true;
    std::optional<Json> _organisation;
    Translations _translations;
    Flags _notificationFlags{};

    // A save whose answer never came is shown in the check view, as every page shows one.
    enum { SubmitRequest = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    QToolButton *m_applyAction = nullptr;
    QStackedWidget *m_body = nullptr;
    OfflineNote *m_accountNote = nullptr;
    QComboBox *m_languageBox = nullptr;
    QCheckBox *m_darkSwitch = nullptr;
    std::array<QCheckBox *, 7> m_switches{};
    QuickActionEditor *m_quickActionEditor = nullptr;
    BottomMenuBar *m_bottomBar = nullptr;
};
