/*
 * Shows the full menu as a scrolling list under an app bar and opens the chosen route through the
 * Navigator. A static table describes the entries; the build methods turn it into widgets, and a
 * click goes through _openEntry, which pushes a route or, for an entry without one, starts
 * _logout. Loading the user and logging out are coroutines, so they guard against the page being
 * destroyed while they wait. The unread badge and the wide or narrow layout are recomputed by hand
 * on changes and resizes.
 */
#include "screens/home/MoreMenuPage.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/SessionEnd.h"
#include "core/SecretStore.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "services/NotificationProvider.h"
#include "screens/partials/Theme.h"

#include <QDebug>
#include <QEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoroSignal>
#include "core/SignalWait.h"

namespace {
// Shared by the customers and suppliers entries. _openEntry compares against it to decide whether
// to send a partner type, so both must keep using this constant.
const QString kPartners = QStringLiteral("/crm/partners");

// The icons of the page's own controls.
constexpr char32_t kBack = 0xF060;       // arrow pointing left
constexpr char32_t kMessages = 0xF0E0;   // envelope
constexpr char32_t kBell = 0xF0F3;
constexpr char32_t kDashboard = 0xF625;  // gauge
constexpr char32_t kPerson = 0xF508;     // person in a tie
constexpr char32_t kChevron = 0xF054;
constexpr char32_t kLogout = 0xF2F5;     // door with an arrow
} // namespace

// The table is built on the first call and reused afterwards. Labels and headings are translation
// keys, not display text; they are translated when the widgets are made, so the static table does
// not tie the menu to one language.
const std::vector<MoreMenuPage::MenuSection> &MoreMenuPage::sections()
{
    auto s = [](const char *t) { return QString::fromLatin1(t); };
    using S = Icons::Style;
    // An entry holds its label key, its route and its icon code point, with an icon style as an
    // optional fourth value. Sections and entries appear on the page in this order.
    static const std::vector<MenuSection> list = {
        {s("xpmenu.title"),
         {{s("xpmenu.items.organisations"), s("/organisations"), 0xF275},
          {s("xpmenu.items.templates"), s("/templates"), 0xF56C},
          {s("xpmenu.items.users"), s("/users"), 0xE533}}},
        {s("xpmenu.sections.sales"),
         {{s("xpmenu.items.pointofsale"), s("/pos/dashboard"), 0xF788},
          {s("xpmenu.items.quotations"), s("/sales/quotes"), 0xF571},
          {s("xpmenu.items.invoices"), s("/invoicing/invoices/out"), 0xF570},
          {s("xpmenu.items.payments"), s("/payments/customers"), 0xF0D6},
          {s("xpmenu.items.refunds"), s("/invoicing/credits/out"), 0xF53C},
          {s("xpmenu.items.customers"), kPartners, 0xF2B5, S::Regular},
          {s("xpmenu.items.calendar"), s("/sales/calendar"), 0xF133, S::Regular}}},
        {s("xpmenu.sections.expenses"),
         {{s("xpmenu.items.purchases"), s("/invoicing/invoices/in"), 0xF0D6},
          {s("xpmenu.items.payments"), s("/payments/suppliers"), 0xF09D, S::Regular},
          {s("xpmenu.items.credit"), s("/invoicing/credits/in"), 0xF53B},
          {s("xpmenu.items.suppliers"), kPartners, 0xF0D1}}},
        {s("xpmenu.sections.inventory"),
         {{s("xpmenu.items.products"), s("/inventory/products"), 0xF49E},
          {s("xpmenu.items.stock"), s("/inventory/stock"), 0xF494},
          {s("xpmenu.items.stockTransfers"), s("/inventory/transfers"), 0xF468},
          {s("xpmenu.items.stockCount"), s("/inventory/count"), 0xF46D},
          {s("xpmenu.items.categories"), s("/inventory/categories"), 0xF02B}}},
        {s("xpmenu.sections.accounting"),
         {{s("xpmenu.items.journals"), s("/accounting/journals"), 0xF02D},
          {s("xpmenu.items.banking"), s("/accounting/banking"), 0xF4D3}}},
        {s("xpmenu.sections.reports"),
         {{s("xpmenu.items.salesReport"), s("/reports/sales-report"), 0xF080, S::Regular},
          {s("xpmenu.items.smartAnalysis"), s("/reports/analysis"), 0xF201},
          {s("xpmenu.items.taxReport"), s("/accounting/tax-report"), 0xF15C, S::Regular},
          {s("xpmenu.items.reports"), s("/accounting/reports"), 0xE0E3}}},
        {s("xpmenu.sections.settings"),
         {{s("xpmenu.items.help"), s("/help"), 0xF129},
          {s("xpmenu.items.appSettings"), s("/settings"), 0xF085}}},
    };
    return list;
}


// Looks for a word anywhere in the label, ignoring case: "Customers" gives "customer", "Suppliers"
// gives "supplier" and a label with neither word gives "all". Customer is tested first, so it wins
// if both words occur.
QString MoreMenuPage::partnerTypeFor(const QString &label)
{
    const QString lower = label.toLower();
    if (lower.contains(QLatin1String("customer")))
        return QStringLiteral("customer");
    if (lower.contains(QLatin1String("supplier")))
        return QStringLiteral("supplier");
    return QStringLiteral("all");
}

MoreMenuPage::MoreMenuPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moreMenuPage"));
    // Comes before the first translate() call below, since the texts are fixed when the widgets
    // are created.
    m_translations.loadCurrent();
    // Started without waiting: the constructor goes on building while the record loads. _logout
    // copes with a record that has not arrived by then.
    QCoro::connect(_loadCurrentUser(), this, [] {});

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // App bar: back, title, messages and notifications (with the unread badge).
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton(bar);
    back->setIcon(Icons::icon(kBack));
    back->setAccessibleName(translate(QStringLiteral("common.back")));
    back->setToolTip(back->accessibleName());
    back->setAutoRaise(true);
    back->setFocusPolicy(Qt::StrongFocus);
    // The navigator is looked up at the time of the click. Without one the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->popPage(this);
    });
    auto *title = plainLabel(translate(QStringLiteral("xpmenu.title")), bar);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // Both app bar buttons are made here and both push the messaging route; they differ in icon
    // and tooltip. The tooltip doubles as the accessible name because the buttons show no text.
    auto actionButton = [this, bar](char32_t icon, const QString &tooltipKey) {
        auto *b = new QToolButton(bar);
        b->setIcon(Icons::icon(icon));
        b->setToolTip(translate(tooltipKey));
        b->setAccessibleName(b->toolTip());
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setMinimumSize(40, 40);
        connect(b, &QToolButton::clicked, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/crm/messaging"));
        });
        return b;
    };
    auto *messages = actionButton(kMessages, QStringLiteral("common.messages"));
    messages->setObjectName(QStringLiteral("messagesButton"));
    m_notificationsButton = actionButton(kBell, QStringLiteral("common.notifications"));
    m_notificationsButton->setObjectName(QStringLiteral("notificationsButton"));
    // A child of the button but in no layout, so _updateBadge has to size and place it.
    m_badge = new QLabel(m_notificationsButton);
    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(14, 14);
    // Without this, a click on the badge would land on the label instead of going straight to the
    // button beneath.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Installed after the badge exists, because the filter calls _updateBadge, which uses it.
    m_notificationsButton->installEventFilter(this);
    m_badge->setStyleSheet(QStringLiteral("background:%1; color:%2; font-weight:bold; font-size:10pt;"
                                          "border-radius:6px; padding:2px;")
                               .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    barRow->addWidget(messages);
    barRow->addWidget(m_notificationsButton);
    page->addWidget(bar);

    // Body: the menu list, as a 280 px card beside a dashboard icon when the page is wide.
    auto *body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(16, 16, 16, 16);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_buildMenuSections());
    // The card is the scroll area itself, so _applyLayout sets the width of the visible frame
    // while the list inside follows it.
    m_menuCard = scroll;
    m_menuCard->setObjectName(QStringLiteral("menuCard"));
    m_dashboardIcon = new QLabel(body);
    m_dashboardIcon->setObjectName(QStringLiteral("dashboardIcon"));
    m_dashboardIcon->setPixmap(Icons::pixmap(kDashboard, Icons::Style::Solid, 64));
    m_dashboardIcon->setAlignment(Qt::AlignCenter);
    bodyRow->addWidget(m_menuCard);
    // The stretch gives the icon the width left beside the 280 px card. When the icon is hidden,
    // the menu takes the whole row.
    bodyRow->addWidget(m_dashboardIcon, 1);
    page->addWidget(body, 1);

    // The signal reports later changes only, so the badge is also updated once by hand. With
    // `this` as receiver, the connection to the shared provider ends when the page is destroyed.
    connect(&NotificationProvider::instance(), &NotificationProvider::changed, this, &MoreMenuPage::_updateBadge);
    _updateBadge();
    // Needs the menu card and the dashboard icon, so it runs once both are in place.
    _applyLayout();
}

// Returns a widget without a parent; the scroll area takes ownership in setWidget. The header
// comes first, then the sections of the table, then logout as a section of its own.
QWidget *MoreMenuPage::_buildMenuSections()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // Header: avatar, the user's first name and a welcome line.
    auto *header = new QWidget(list);
    auto *headerRow = new QHBoxLayout(header);
    auto *avatar = new QLabel(header);
    avatar->setPixmap(Icons::pixmap(kPerson, Icons::Style::Solid, 24, Theme::color(Theme::Role::PrimaryText)));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    // The radius is half of the fixed 48 px side, which turns the square label into a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;")
                              .arg(Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.1))));
    // The translated fallback is used when no first name is stored at all; a stored empty string
    // would be shown as it is.
    const QString firstName = Preferences::instance().getString(QStringLiteral("first_name"))
                                  .value_or(translate(QStringLiteral("common.user")));
    auto *name = plainLabel(firstName, header);
    name->setObjectName(QStringLiteral("userName"));
    QFont nameFont = name->font();
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *welcome = plainLabel(translate(QStringLiteral("xpmenu.sections.welcome")), header);
    QFont welcomeFont = welcome->font();
    welcomeFont.setPointSize(12);
    welcome->setFont(welcomeFont);
    auto *names = new QVBoxLayout;
    names->addWidget(name);
    names->addWidget(welcome);
    headerRow->addWidget(avatar);
    headerRow->addLayout(names, 1);
    column->addWidget(header);
    column->addWidget(divider(list));

    for (const MenuSection &section : sections())
        column->addWidget(_buildSection(section));

    column->addWidget(divider(list));
    // The empty heading makes _buildSection leave the heading out, and the empty route is what
    // _openEntry recognises as logout. Any other entry therefore needs a route that is not empty.
    static const MenuSection logout{QString(), {{QStringLiteral("common.logout"), QString(), kLogout}}};
    column->addWidget(_buildSection(logout));
    column->addStretch(1);
    return list;
}

// The box has no parent until the caller adds it to the menu's column. An empty item list would
// give a box with at most a heading.
QWidget *MoreMenuPage::_buildSection(const MenuSection &section)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!section.heading.isEmpty()) {
        auto *heading = plainLabel(translate(section.heading), box);
        QFont f = heading->font();
        f.setPointSize(11);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        heading->setFont(f);
        heading->setContentsMargins(16, 16, 16, 8);
        column->addWidget(heading);
    }
    for (const MenuItem &item : section.items)
        column->addWidget(_buildMenuItem(item));
    return box;
}

// Builds the entry as a button with its own row layout instead of button text. The label key and
// route are also stored as properties, so an entry can be identified whatever the language.
QWidget *MoreMenuPage::_buildMenuItem(const MenuItem &item)
{
    const QString label = translate(item.label);
    auto *entry = new QPushButton;
    entry->setObjectName(QStringLiteral("menuEntry"));
    entry->setProperty("labelKey", item.label);
    entry->setProperty("route", item.route);
    entry->setAccessibleName(label);
    entry->setFlat(true);
    entry->setFocusPolicy(Qt::StrongFocus);
    // QPushButton works out its size from its own text and icon, which are empty here, and does
    // not ask the layout inside; the minimum keeps the row tall enough for its contents.
    entry->setMinimumHeight(36);
    entry->setStyleSheet(QStringLiteral("QPushButton { border-radius: 8px; padding: 8px; }"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto *icon = new QLabel(entry);
    const QColor iconColor = Theme::color(Theme::Role::PrimaryText);
    icon->setPixmap(Icons::pixmap(item.icon, item.style, 16, iconColor));
    auto *text = plainLabel(label, entry);
    QFont f = text->font();
    f.setPointSize(13);
    text->setFont(f);
    auto *chevron = new QLabel(entry);
    chevron->setPixmap(Icons::pixmap(kChevron, Icons::Style::Solid, 12));
    // Lets hover and clicks reach the button instead of stopping at a label that covers it.
    for (QLabel *l : {icon, text, chevron})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(chevron);
    // Item and label are captured by value, since the lambda runs long after this method's local
    // label is gone.
    connect(entry, &QPushButton::clicked, this, [this, item, label] { _openEntry(item, label); });
    return entry;
}

// Handles three cases in order: an empty route logs out, the partners route is pushed with an
// argument, and any other route is pushed as it is. Logout comes before the navigator lookup, so
// it can start even where there is no navigator.
void MoreMenuPage::_openEntry(const MenuItem &item, const QString &label)
{
    if (item.route.isEmpty()) {
        QCoro::connect(_logout(), this, [] {});
        return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // Two entries share this route, so the argument tells them apart: the label "Suppliers" sends
    // {"partner_type": "supplier"}.
    if (item.route == kPartners) {
        Json argument = Json::object();
        argument["partner_type"] = partnerTypeFor(label).toStdString();
        nav->pushNamed(item.route, QVariant::fromValue(argument));
    } else {
        // A route that no page answers yet opens nothing; the menu stays.
        nav->pushNamed(item.route);
    }
}

void MoreMenuPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyLayout();
}

bool MoreMenuPage::eventFilter(QObject *watched, QEvent *event)
{
    // The badge sits at the button's top right corner, wherever the layout puts the button.
    if (watched == m_notificationsButton && event->type() == QEvent::Resize)
        _updateBadge();
    return QWidget::eventFilter(watched, event);
}

// The limit is exclusive: at 600 px the page is still narrow, at 601 px the card is fixed at 280
// px and the dashboard icon appears. Safe to repeat, as it depends on the current width alone.
void MoreMenuPage::_applyLayout()
{
    m_desktop = width() > 600;
    if (m_desktop)
        m_menuCard->setFixedWidth(280);
    else {
        // setFixedWidth sets both the minimum and the maximum, so both have to be undone before
        // the card can fill a narrow page.
        m_menuCard->setMinimumWidth(0);
        m_menuCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_dashboardIcon->setVisible(m_desktop);
}

// Runs on count changes and whenever the button is resized. Below one the badge is hidden and its
// old text and place are left, to be refreshed before they are seen again.
void MoreMenuPage::_updateBadge()
{
    const int unread = NotificationProvider::instance().unreadCount;
    m_badge->setVisible(unread >= 1);
    if (unread < 1)
        return;
    m_badge->setText(QString::number(unread));
    // The text must be set first, as the size follows from it. The result is then held to at least
    // 14 by 14 px.
    m_badge->adjustSize();
    const QSize size = m_badge->size().expandedTo(QSize(14, 14));
    m_badge->resize(size);
    // Keeps 8 px to the right edge: a 40 px button with a 14 px badge gives x = 18. A badge too
    // wide for that starts at 0 instead of a negative position.
    m_badge->move(qMax(0, m_notificationsButton->width() - size.width() - 8), 8);
}

// A failure is only logged, since the menu works without the record; m_user then stays as it was.
QCoro::Task<void> MoreMenuPage::_loadCurrentUser()
{
    // The page may be destroyed while the fetch is suspended. The QPointer turns null in that
    // case, and writing m_user without the check would touch freed memory.
    QPointer<MoreMenuPage> self(this);
    try {
        User user = co_await DatabaseHelper::instance().fetchUserbyid();
        if (!self)
            co_return;
        m_user = user;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading the current user:" << errorText(e);
    }
}

// Asks for confirmation, then removes the stored user, the tokens and the preferences, and goes to
// the login page. Once confirmed, the work carries on even if the page disappears, so the session
// does not stay half open for that reason.
QCoro::Task<void> MoreMenuPage::_logout()
{
    // One confirmation at a time: a second click on logout while the dialog exists does nothing.
    if (m_confirmation)
        co_return;
    QPointer<MoreMenuPage> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("logoutConfirmation"));
    dialog->setWindowTitle(translate(QStringLiteral("common.logout_confirm")));
    auto *column = new QVBoxLayout(dialog);
    auto *message = plainLabel(translate(QStringLiteral("common.logout_message")), dialog);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *cancel = buttons->addButton(translate(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(cancel->text());
    auto *confirm = buttons->addButton(translate(QStringLiteral("common.logout")), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("logoutButton"));
    confirm->setAccessibleName(confirm->text());
    confirm->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:%2; padding:6px 14px; }")
                               .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    m_confirmation = dialog;
    // open() returns at once, unlike exec(), so no nested event loop runs; the coroutine waits for
    // the answer below.
    dialog->open();

    // If the wait yields no value, the answer counts as a rejection, so logout needs an explicit
    // confirmation.
    const int answer = (co_await signalOrGone(dialog, &QDialog::finished)).value_or(QDialog::Rejected);
    // Checked before m_confirmation is read, because that is a member of the page and may be gone
    // with it.
    if (!self)
        co_return;
    if (m_confirmation)  // gone already when something else destroyed the dialog
        m_confirmation->deleteLater();
    if (answer != QDialog::Accepted)
        co_return;

    // A local copy, so the steps after the next suspension do not read a member of a page that may
    // have been destroyed.
    std::optional<User> user = m_user;
    try {
        // A logout confirmed before the record had loaded must still end the session.
        if (!user) {
            // An AppError here is swallowed on purpose: without a record the user deletion is
            // skipped, but tokens and preferences are still cleared. Other exceptions reach the
            // outer handler and stop the logout.
            try {
                user = co_await DatabaseHelper::instance().fetchUserbyid();
            } catch (const AppError &) {
            }
        }
        if (user)
            co_await DatabaseHelper::instance().deleteUser(user->username);
        // The web sign-in's tokens belong to the session and go with it.
        co_await SecretStore::instance().remove(QStringLiteral("token"));
        co_await SecretStore::instance().remove(QStringLiteral("token_refresh"));
        // Comes last, so an exception in an earlier step leaves the preferences untouched. A false
        // result is turned into an exception to share the handler below; steps already done are
        // not rolled back.
        if (!sessionend::clearPreferences())
            throw AppError(QStringLiteral("The preferences could not be written"));
    } catch (const std::exception &e) {
        qDebug().noquote() << "Logout failed:" << errorText(e);
        // The log entry is written in any case, but the message bar needs a living page. The user
        // stays on the menu and can try again.
        if (self)
            MessageBar::showError(self, errorText(e));
        co_return;
    }
    // By now the session data is cleared. A page that is gone or hidden skips only the navigation,
    // so it does not replace whatever is on screen instead.
    if (self && self->isVisible())
        if (Navigator *nav = Navigator::of(self))
            nav->replaceNamed(QStringLiteral("/login"));
}
