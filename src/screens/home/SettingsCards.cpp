// The settings page's views: the bar with its apply action, the loading view and the cards
// (appearance, business, notifications, quick actions). What they change goes through the
// page's handlers in SettingsPage.cpp.
#include "screens/home/SettingsPage.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/QuickActionEditor.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/OfflineNote.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Font Awesome code points of the page's icons.
constexpr char32_t kRefresh = 0xF021;
// These values are drawn through Icons::icon on buttons and Icons::glyphLabel in rows, which take
// a char32_t code point.
constexpr char32_t kGlobe = 0xF0AC;
constexpr char32_t kMoon = 0xF186;
constexpr char32_t kBank = 0xF19C;     // building with columns
constexpr char32_t kTree = 0xF0E8;     // sitemap: the account tree
constexpr char32_t kPeople = 0xF0C0;
} // namespace

// Makes a heading from a plain label by changing copies of its font and palette and setting them
// back, since font() and palette() hand out values that cannot be edited in place. The size is
// relative: a 10 point label font gives a 12 point bold heading.
QWidget *SettingsPage::_buildSectionHeader(const QString &text, QWidget *parent) const
{
    auto *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, _primaryColor());
    label->setPalette(p);
    return label;
}

// Runs once from the constructor, after the translations are loaded, because each text is looked
// up here as its widget is made. It creates the widgets that _refresh uses without null checks, so
// _refresh must not run before this has finished. No stored values are put in here; _refresh does
// that.
void SettingsPage::_build()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 8, 8);
    auto *title = plainLabel(translate(QStringLiteral("settings.title")), bar);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 4);
    tf.setBold(true);
    title->setFont(tf);
    m_applyAction = new QToolButton(bar);
    m_applyAction->setObjectName(QStringLiteral("applyReloadAction"));
    m_applyAction->setIcon(Icons::icon(kRefresh));
    m_applyAction->setToolTip(translate(QStringLiteral("settings.apply_reload")));
    // The button shows an icon and no text, so the tooltip doubles as its name for screen readers.
    m_applyAction->setAccessibleName(m_applyAction->toolTip());
    m_applyAction->setAutoRaise(true);
    m_applyAction->setFocusPolicy(Qt::StrongFocus);
    // The handler is a coroutine, so the click only starts it. The empty callback is there because
    // nothing is left to do with its result.
    connect(m_applyAction, &QToolButton::clicked, this,
            [this] { QCoro::connect(_applyChangesAndReload(), this, [] {}); });
    // The stretch of 1 gives the title the spare width and keeps the action at the far end of the
    // bar.
    barRow->addWidget(title, 1);
    barRow->addWidget(m_applyAction);
    page->addWidget(bar);
    // The settings below are this machine's; what comes from the account (the organisation for
    // its rows) is missing while this strip says the account could not be read.
    m_accountNote = new OfflineNote(this);
    m_accountNote->setObjectName(QStringLiteral("accountNote"));
    // Retry repeats only the account read. The preferences are not read again and the loading view
    // does not come back, so choices made meanwhile stay as they are.
    connect(m_accountNote, &OfflineNote::retryRequested, this, [this] { QCoro::connect(_loadData(), this, [] {}); });
    page->addWidget(m_accountNote);

    // _refresh selects by number: the loading view must be added first (index 0) and the scrolling
    // settings second (index 1).
    m_body = new QStackedWidget(this);
    // Loading view.
    auto *loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(loading);
    // An empty range, minimum and maximum both 0, turns the bar into a busy indicator with no
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    auto *loadingText = plainLabel(translate(QStringLiteral("settings.loading_settings")), loading);
    QFont lf = loadingText->font();
    lf.setPointSize(16);
    loadingText->setFont(lf);
    loadingText->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    // Settings view.
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Lets the content follow the width of the viewport. Without it the wrapping descriptions of
    // the switches would not reflow when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // The cards come back without a parent. Adding them to this column, which is already the
    // layout of content, gives them content as parent and owner.
    column->addWidget(_buildAppearanceCard());
    column->addWidget(_buildBusinessCard());
    column->addWidget(_buildNotificationsCard());
    // The editor loads the stored quick actions (writing the defaults when none load) as it is made.
    m_quickActionEditor = new QuickActionEditor(_translations, content);
    column->addWidget(m_quickActionEditor);
    // Starts the same work as the action in the bar. This button stays in the settings view, while
    // the bar's action is shown only once m_changes is set.
    auto *apply = new QPushButton(Icons::icon(kRefresh), translate(QStringLiteral("settings.apply_changes")), content);
    apply->setObjectName(QStringLiteral("applyChangesButton"));
    apply->setAccessibleName(apply->text());
    apply->setMinimumHeight(42);
    connect(apply, &QPushButton::clicked, this, [this] { QCoro::connect(_applyChangesAndReload(), this, [] {}); });
    column->addWidget(apply);
    // Takes up the spare height, so that the cards keep their own height at the top of a tall
    // window.
    column->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);
    page->addWidget(m_body, 1);

    m_bottomBar = new BottomMenuBar(m_bottomBarIndex, this);
    // The handler keeps m_bottomBarIndex and the highlighted entry in step, and does nothing else
    // with the tap.
    connect(m_bottomBar, &BottomMenuBar::tapped, this, [this](int index) {
        m_bottomBarIndex = index;
        m_bottomBar->setSelectedIndex(index);
    });
    page->addWidget(m_bottomBar);
}

// Builds the language and dark mode rows and leaves m_languageBox and m_darkSwitch for _refresh to
// fill. The two behave differently: a language choice is stored and also sent to the host, while
// the dark switch is only stored until the changes are applied.
QWidget *SettingsPage::_buildAppearanceCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    column->addWidget(_buildSectionHeader(translate(QStringLiteral("settings.appearance")), box));
    column->addWidget(divider(box));

    auto *languageRow = new QHBoxLayout;
    QLabel *globe = Icons::glyphLabel(kGlobe, 20, box);
    auto *languageLabel = plainLabel(translate(QStringLiteral("settings.language")), box);
    // Each change of language is stored and sent at once: it changes on a choice only.
    m_languageBox = new ChoiceBox(box);
    m_languageBox->setObjectName(QStringLiteral("languageBox"));
    m_languageBox->setAccessibleName(languageLabel->text());
    languageLabel->setBuddy(m_languageBox);
    // The name is what the user reads and the code travels as item data. Choosing "Français" hands
    // "fr" to _onLanguageChosen, and _refresh finds the entry again by that code.
    for (const Language &l : languages())
        m_languageBox->addItem(l.name, l.code);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so a redraw
    // cannot start another save.
    connect(m_languageBox, &QComboBox::activated, this, [this](int index) {
        QCoro::connect(_onLanguageChosen(m_languageBox->itemData(index).toString()), this, [] {});
    });
    languageRow->addWidget(globe);
    languageRow->addWidget(languageLabel, 1);
    languageRow->addWidget(m_languageBox);
    column->addLayout(languageRow);

    auto *darkRow = new QHBoxLayout;
    QLabel *moon = Icons::glyphLabel(kMoon, 20, box);
    auto *darkLabel = plainLabel(translate(QStringLiteral("settings.dark_mode")), box);
    m_darkSwitch = new QCheckBox(box);
    m_darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    m_darkSwitch->setAccessibleName(darkLabel->text());
    darkLabel->setBuddy(m_darkSwitch);
    onToggled(m_darkSwitch, this, [this](bool dark) { _onDarkModeChanged(dark); });
    darkRow->addWidget(moon);
    darkRow->addWidget(darkLabel, 1);
    darkRow->addWidget(m_darkSwitch);
    column->addLayout(darkRow);
    return box;
}

// Builds two rows that lead to the organisation's pages. Both go through _openOrganisationRoute,
// which shows a message instead of opening a page while no organisation has been read.
QWidget *SettingsPage::_buildBusinessCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(_buildSectionHeader(QStringLiteral("My Business"), box), 1);
    QLabel *bank = Icons::glyphLabel(kBank, 20, box);
    headerRow->addWidget(bank);
    column->addLayout(headerRow);

    // Adds a divider and then a flat button that carries its own layout of icon, two lines of text
    // and chevron. The button is returned so that the caller can connect its click.
    auto row = [this, box, column](const char *name, char32_t icon, const QString &title, const QString &subtitle) {
        column->addWidget(divider(box));
        auto *button = new QPushButton(box);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        // The texts are child labels and the button itself has none, so its name and description
        // must be given for screen readers.
        button->setAccessibleName(title);
        button->setAccessibleDescription(subtitle);
        button->setFocusPolicy(Qt::StrongFocus);
        // A push button works out its size from its own text and icon and not from a layout placed
        // on it, so room for the two lines has to be reserved here.
        button->setMinimumHeight(52);
        auto *r = new QHBoxLayout(button);
        QLabel *i = Icons::glyphLabel(icon, 20, button);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plainLabel(title, button));
        auto *sub = plainLabel(subtitle, button);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        texts->addWidget(sub);
        QLabel *chevron = Icons::glyphLabel(Icons::ChevronRight, 12, button);
        r->addWidget(i);
        r->addLayout(texts, 1);
        r->addWidget(chevron);
        // Clicks on the labels must fall through to the button beneath. The search covers the
        // labels that exist at this moment, so it has to stay after the last one is made.
        for (QLabel *l : button->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(button);
        return button;
    };
    auto *chart = row("chartOfAccountsRow", kTree, QStringLiteral("Chart of Accounts"),
                      QStringLiteral("Manage your account structure"));
    // The true passes the organisation to the page as its route argument; the users row below
    // passes false and its page gets none.
    connect(chart, &QPushButton::clicked, this,
            [this] { _openOrganisationRoute(QStringLiteral("/accounting/chart-of-accounts"), true); });
    auto *users = row("usersRow", kPeople, QStringLiteral("Users"), QStringLiteral("Manage user accounts"));
    connect(users, &QPushButton::clicked, this, [this] { _openOrganisationRoute(QStringLiteral("/users"), false); });
    return box;
}

// Builds a section that folds out under its header button and fills m_switches. The three groups
// below must together cover indexes 0 to 6 once each, because _refresh sets the state of all seven
// boxes.
QWidget *SettingsPage::_buildNotificationsCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    auto *expander = new QToolButton(box);
    expander->setObjectName(QStringLiteral("notificationsExpander"));
    expander->setText(QStringLiteral("Notifications"));
    expander->setAccessibleName(expander->text());
    expander->setIcon(Icons::icon(Icons::Bell));
    expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    expander->setCheckable(true);
    expander->setAutoRaise(true);
    expander->setFocusPolicy(Qt::StrongFocus);
    expander->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(expander);

    auto *section = new QWidget(box);
    section->setObjectName(QStringLiteral("notificationsSection"));
    // Hidden to match the expander, which starts unchecked. From then on its toggled state drives
    // the visibility directly.
    section->setVisible(false);
    connect(expander, &QToolButton::toggled, section, &QWidget::setVisible);
    auto *inner = new QVBoxLayout(section);
    // The index is the row in notificationSwitches() and also the place in m_switches and in the
    // page's flags, so one number ties the box to its text, preference and provider field.
    auto addSwitch = [this, section, inner](int index) {
        const NotificationSwitch &s = notificationSwitches()[index];
        const QString title = translate(QLatin1String(s.titleKey));
        // The description's key is the title's key with a suffix: "notifications.vibration" gives
        // "notifications.vibration_desc".
        QString description = translate(QLatin1String(s.titleKey) + QStringLiteral("_desc"));
        if (index == pushSwitch)
            description += QStringLiteral(" (Background polling may drain battery)");
        // The texts sit in a wrapping label beside the switch, so that a long description
        // takes more lines rather than widening the page.
        auto *row = new QHBoxLayout;
        auto *text = plainLabel(title + QLatin1Char('\n') + description, section);
        text->setWordWrap(true);
        auto *box = new QCheckBox(section);
        box->setObjectName(QLatin1String(s.preference));
        box->setAccessibleName(title);
        box->setAccessibleDescription(description);
        text->setBuddy(box);
        // The index is captured by value because the handler runs long after this helper has
        // returned.
        onToggled(box, this, [this, index](bool on) { _onNotificationSwitched(index, on); });
        row->addWidget(text, 1);
        row->addWidget(box, 0, Qt::AlignVCenter);
        inner->addLayout(row);
        m_switches[index] = box;
    };
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.notification_types")), section));
    for (int i : {0, 1, 2})
        addSwitch(i);
    inner->addWidget(divider(section));
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.notification_categories")), section));
    for (int i : {3, 4})
        addSwitch(i);
    inner->addWidget(divider(section));
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.alert_settings")), section));
    for (int i : {5, 6})
        addSwitch(i);
    inner->addSpacing(8);
    auto *reset = new QPushButton(translate(QStringLiteral("notifications.reset_defaults")), section);
    reset->setObjectName(QStringLiteral("resetNotificationsButton"));
    reset->setAccessibleName(reset->text());
    connect(reset, &QPushButton::clicked, this, &SettingsPage::_resetNotifications);
    inner->addWidget(reset);
    column->addWidget(section);
    return box;
}
