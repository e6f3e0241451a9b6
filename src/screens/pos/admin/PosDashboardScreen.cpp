/*
 * Shows the point of sale's start page: buttons and menu entries that push routes, and between
 * them a list of session cards painted from the host's JSON. The constructor builds the widgets
 * and then calls reload(), which runs dashboardLoad() and hands its sessions to the model, from
 * which paintSession() and the click handlers parse each row again. open() is the one way out to
 * other pages, and its flag decides whether their closing leads back to reload(). Two layers of
 * state work together: m_states swaps the spinner for the page, and m_sessionStates swaps the
 * cards, the empty card and a failure.
 */
#include "screens/pos/admin/PosDashboardScreen.h"
#include "screens/partials/list/AccessibleRows.h"

#include "api/ApiError.h"
#include "api/pos/Reports.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/admin/PosAdminParts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace dashboardScreen {

// The session refresh first (its reply is not used; a 403 there ends the session), then the
// dashboard, unless the page closed meanwhile.
QCoro::Task<QList<pos::PosSession>> dashboardLoad(QPointer<QObject> origin)
{
    try {
        // A failed refresh is logged and goes no further, so the dashboard is still asked for.
        // Only an error from the second request reaches the error handler in reload().
        co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading organization data:" << QString::fromUtf8(e.what());
    }
    // The page may be destroyed while the refresh is awaited. The QPointer is null then, and the
    // empty list ends the task without a second request.
    if (!origin)
        co_return QList<pos::PosSession>{};
    co_return co_await api::pos::loadDashboard();
}

QString userLine(const pos::PosSession &s) { return QStringLiteral("User: ") + s.userId; }
QString ordersLine(const pos::PosSession &s) { return QStringLiteral("Orders: %1").arg(s.ordersCount); }
QString title(const pos::PosSession &s) { return s.posId.isEmpty() ? QStringLiteral("Unknown") : s.posId; }

// Lays out a card three text lines high: the badge on the left, the total above the status on the
// right, and the title, user and orders between them. The height given to the delegate in
// buildSessions() and the list height in reload() both count on these three lines.
void paintSession(const CardDelegate::Card &c)
{
    const pos::PosSession s = pos::PosSession::fromJson(c.row);
    const QFontMetrics fm(c.font);
    const int line = fm.height();
    // A square of two lines set half a line down sits in the middle of three lines. With a line of
    // 16 it starts at 8 and is 32 high, which leaves 8 below out of 48.
    const QRect badge(c.content.left(), c.content.top() + line / 2, 2 * line, 2 * line);
    posadmin::drawBadge(c.painter, c.place(badge), s.isOpen() ? Theme::Role::SuccessFill : Theme::Role::NeutralFill, Icons::CashRegister);

    QFont bold = c.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QString total = money::formatCurrency(s.totalSales);
    const QString status = s.status.toUpper();
    // The total and the status share one column as wide as the wider of the two, each measured in
    // the font it is drawn with, so neither is cut and both end at the same edge.
    const int trailing = std::max(boldMetrics.horizontalAdvance(total), fm.horizontalAdvance(status));
    const QRect right(c.content.right() - trailing, c.content.top() + line / 2, trailing, line);
    c.painter->setFont(bold);
    c.painter->setPen(c.text);
    rowpaint::number(c.painter, c.place(right), Qt::AlignRight | Qt::AlignVCenter, total);
    c.painter->setFont(c.font);
    // The success colour marks an open session only on an unselected card; a selected one keeps
    // the secondary text colour that the card supplies.
    c.painter->setPen(s.isOpen() && !c.selected ? Theme::color(Theme::Role::Success) : c.secondaryText);
    c.painter->drawText(c.place(right.translated(0, line)), Qt::AlignRight | Qt::AlignVCenter, status);

    // Leaves 12 pixels on either side of the text. With the badge ending at 40 and the right
    // column starting at 300, the text starts at 52 and is 236 wide, so its last pixel is 287.
    const QRect text(badge.right() + 12, c.content.top(), right.left() - badge.right() - 24, line);
    c.painter->setFont(bold);
    c.painter->setPen(c.text);
    // The title is elided with the bold metrics because it is drawn bold; the plain metrics would
    // measure it wrongly and could let it run past its width.
    c.painter->drawText(c.place(text), Qt::AlignLeft | Qt::AlignVCenter, boldMetrics.elidedText(title(s), Qt::ElideRight, text.width()));
    c.painter->setFont(c.font);
    c.painter->setPen(c.secondaryText);
    c.painter->drawText(c.place(text.translated(0, line)), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(userLine(s), Qt::ElideRight, text.width()));
    c.painter->drawText(c.place(text.translated(0, 2 * line)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(ordersLine(s), Qt::ElideRight, text.width()));
}

} // namespace dashboardScreen

// The order matters at the end: reload() uses the task runner, the model, the view and both state
// widgets, so it comes after all of them exist.
PosDashboardScreen::PosDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PosDashboardScreen"));
    m_tasks = new PageTasks(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    TitleBar bar = makeTitleBar(this, QStringLiteral("Point of Sale"));
    // Captures the local title bar by reference, which holds because the lambda is called only
    // inside this constructor.
    auto toolButton = [&](char32_t glyph, const QString &name, const char *objectName) {
        QToolButton *b = posadmin::barButton(glyph, name, objectName, bar.bar);
        bar.row->addWidget(b);
        return b;
    };
    connect(toolButton(Icons::Gear, QStringLiteral("Configuration"), "openConfiguration"), &QToolButton::clicked, this,
            [this] { open(QStringLiteral("/pos/config"), true); });
    connect(toolButton(Icons::RotateRight, QStringLiteral("Refresh"), "refreshDashboard"), &QToolButton::clicked, this,
            &PosDashboardScreen::reload);
    layout->addWidget(bar.bar);

    // The order of adding gives the indexes that showState() uses: the spinner is 0 and the
    // scrolling page is 1.
    m_states = new QStackedWidget(this);
    m_states->addWidget(loadingView(m_states));
    auto *scroll = new QScrollArea(m_states);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->addWidget(buildQuickActions(body));
    column->addWidget(posadmin::heading(QStringLiteral("Active Sessions"), body));
    column->addWidget(buildSessions(body));
    column->addWidget(posadmin::heading(QStringLiteral("Point of Sale Menu"), body));
    column->addWidget(buildMenu(body));
    column->addStretch(1);
    scroll->setWidget(body);
    m_states->addWidget(scroll);
    layout->addWidget(m_states, 1);

    // The page's own button to start a session, always at hand below the content.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 6, 12, 12);
    footer->addStretch(1);
    QPushButton *newSession = posadmin::filledButton(Icons::Plus, QStringLiteral("New Session"), Theme::Role::Primary, this);
    newSession->setObjectName(QStringLiteral("newSessionFloating"));
    connect(newSession, &QPushButton::clicked, this, [this] { open(QStringLiteral("/pos/session"), true); });
    footer->addWidget(newSession);
    layout->addLayout(footer);
    MessageBar::keepClear(newSession);

    // Connected before the first reload() so that the start of that load is already heard.
    connect(m_tasks, &PageTasks::busyChanged, this, &PosDashboardScreen::showState);
    reload();
}

QWidget *PosDashboardScreen::buildQuickActions(QWidget *parent)
{
    QFrame *frame = card(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(posadmin::heading(QStringLiteral("Quick Actions"), frame, 1.1));
    auto *buttons = new FlowLayout(8, 8);
    layout->addLayout(buttons);
    auto add = [&](char32_t glyph, const QString &text, Theme::Role fill, const char *name, const QString &route, bool reloadAfter,
                   Theme::Role ink = Theme::Role::OnPrimary) {
        QPushButton *b = posadmin::filledButton(glyph, text, fill, frame, ink);
        b->setObjectName(QLatin1String(name));
        // The route and the flag are copied into the handler, since a click comes long after this
        // builder has returned.
        connect(b, &QPushButton::clicked, this, [this, route, reloadAfter] { open(route, reloadAfter); });
        buttons->addWidget(b);
    };
    add(Icons::Play, QStringLiteral("New Session"), Theme::Role::SuccessFill, "quickNewSession", QStringLiteral("/pos/session"), true);
    add(Icons::Receipt, QStringLiteral("Orders"), Theme::Role::InfoFill, "quickOrders", QStringLiteral("/pos/orders"), false);
    add(Icons::ChartBar, QStringLiteral("Reports"), Theme::Role::WarningFill, "quickReports", QStringLiteral("/pos/reports"), false,
        Theme::Role::OnWarningFill);
    return frame;
}

// Builds the cards and the card shown for no sessions, and returns the widget that switches
// between them. It also sets m_model, m_view and m_sessionStates, which reload() needs.
QWidget *PosDashboardScreen::buildSessions(QWidget *parent)
{
    using namespace dashboardScreen;
    QFrame *none = card(parent);
    none->setObjectName(QStringLiteral("noSessions"));
    auto *noneLayout = new QVBoxLayout(none);
    auto *icon = new QLabel(none);
    icon->setPixmap(Icons::pixmap(Icons::CashRegister, Icons::Style::Solid, 48, Theme::color(Theme::Role::Neutral)));
    icon->setAlignment(Qt::AlignCenter);
    noneLayout->addWidget(icon);
    for (const QString &text : {QStringLiteral("No active POS sessions"), QStringLiteral("Create a new session to start selling")}) {
        QLabel *label = plainLabel(text, none);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        noneLayout->addWidget(label);
    }

    m_model = new RecordTableModel({list::Column{QStringLiteral("POS ID"), "pos_id"}}, this);
    m_model->setPageSize(0);
    // The delegate paints its texts, so a screen reader finds none in widgets. This gives it the
    // same five texts as the card, in one line.
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const pos::PosSession s = pos::PosSession::fromJson(records.rows()[size_t(record)]);
        return QStringList{title(s), userLine(s), ordersLine(s), money::formatCurrency(s.totalSales), s.status.toUpper()}
            .join(QStringLiteral(", "));
    });
    m_view = new QListView(parent);
    m_view->setObjectName(QStringLiteral("sessionCards"));
    m_view->setAccessibleName(QStringLiteral("Active Sessions"));
    m_view->setModel(m_model);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The content height must match the three lines of paintSession(); reload() repeats the sum
    // with the margins and padding added.
    m_view->setItemDelegate(new CardDelegate(paintSession, 3 * QFontMetrics(font()).height(), m_view));
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        openSession(pos::PosSession::fromJson(m_model->rowAt(index.row())));
    });
    // Enter on a card arrives here. In a style that activates on a single click, a click emits
    // both clicked and activated, and the check keeps it from opening the session twice.
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &index) {
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_view))
            openSession(pos::PosSession::fromJson(m_model->rowAt(index.row())));
    });
    pressableRows(m_view, {.press = [this](const QModelIndex &index) {
                      openSession(pos::PosSession::fromJson(m_model->rowAt(index.row())));
                  }});
    m_sessionStates = new LoadStates(m_view, none, parent);
    connect(m_sessionStates, &LoadStates::retryRequested, this, &PosDashboardScreen::reload);
    return m_sessionStates;
}

QWidget *PosDashboardScreen::buildMenu(QWidget *parent)
{
    using namespace dashboardScreen;
    auto *menu = new QWidget(parent);
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Entry {
        char32_t glyph;
        const char *title;
        const char *subtitle;
        Theme::Role colour;
        const char *route;
        bool reloadAfter;
    };
    // The titles also make the object names, such as "menuSessions", so changing a title changes
    // the name a lookup needs.
    for (const Entry &e : {Entry{Icons::ClockRotateLeft, "Sessions", "View all POS sessions", Theme::Role::StatusPurple, "/pos/session", true},
                           Entry{Icons::Receipt, "Orders", "View and manage orders", Theme::Role::StatusBlue, "/pos/orders", false},
                           Entry{Icons::ChartBar, "Reports", "Sales and performance reports", Theme::Role::WarningText, "/pos/reports", false},
                           Entry{Icons::Gear, "Configuration", "POS settings and preferences", Theme::Role::Info, "/pos/config", true}}) {
        ClickableFrame *entry = posadmin::entry(e.glyph, QLatin1String(e.title), QLatin1String(e.subtitle), e.colour, menu);
        entry->setObjectName(QStringLiteral("menu") + QLatin1String(e.title));
        const QString route = QLatin1String(e.route);
        const bool reloadAfter = e.reloadAfter;
        connect(entry, &ClickableFrame::activated, this, [this, route, reloadAfter] { open(route, reloadAfter); });
        layout->addWidget(entry);
    }
    return menu;
}

// Does nothing when no navigator is found for this page. The argument goes with the route in both
// branches.
void PosDashboardScreen::open(const QString &route, bool reloadAfter, const QVariant &argument)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (!reloadAfter) {
        navigator->pushNamed(route, argument);
        return;
    }
    // The result itself is ignored; only the end of the pushed page matters. With this page as the
    // context, the callback is dropped if the page is destroyed first.
    QCoro::connect(navigator->pushNamedForResult(route, argument), this, [this](const QVariant &) { reload(); });
}

// Click, Enter and accessible press all end here, so the open check covers each of them. The card
// of a session that is not open does nothing.
void PosDashboardScreen::openSession(const pos::PosSession &session)
{
    if (session.isOpen())
        open(QStringLiteral("/pos/session"), true, QVariant::fromValue(session.id));
}

// Depends on m_loaded, which a failed load sets as well, so after a first failure the page appears
// with its shortcuts and the error instead of the spinner.
void PosDashboardScreen::showState()
{
    // The spinner stands in for the page until the first answer; later loads keep what is shown.
    m_states->setCurrentIndex(!m_loaded && m_tasks->isBusy(Load) ? 0 : 1);
}

void PosDashboardScreen::reload()
{
    m_tasks->latest<QList<pos::PosSession>>(
        Load, dashboardScreen::dashboardLoad(QPointer<QObject>(this)),
        [this](QList<pos::PosSession> sessions) {
            // Set before showState() below, which would otherwise still choose the spinner if the
            // load counts as busy at this point.
            m_loaded = true;
            // The argument is moved from here on, so the lines below read m_sessions.
            m_sessions = std::move(sessions);
            std::vector<Json> rows;
            for (const pos::PosSession &s : m_sessions)
                rows.push_back(s.raw);
            // The rows are the host's own objects, not the parsed sessions; the delegate, the
            // accessible text and the handlers each parse the row they need.
            m_model->setRows(std::move(rows));
            // The list is as tall as its cards, up to five; a longer one scrolls inside.
            const int card = 3 * QFontMetrics(font()).height() + 2 * (CardDelegate::margin + CardDelegate::padding);
            // Seven sessions give the height of five cards, two give two, and none leaves only the
            // frame, in which case the empty card is shown anyway.
            m_view->setFixedHeight(int(std::min<qsizetype>(m_sessions.size(), 5)) * card + 2 * m_view->frameWidth());
            m_sessionStates->showRecords(!m_sessions.isEmpty());
            showState();
        },
        [this](const std::exception &e) {
            m_loaded = true;
            showState();
            // Sessions already listed stay; "No active POS sessions" never stands for a list that
            // could not be read.
            const QString text = QStringLiteral("Error loading dashboard: ") + errorText(e);
            // When the list's own area does not take the message, the message bar tells it, so the
            // failure is shown either way.
            if (!m_sessionStates->showFailed(text))
                MessageBar::showError(this, text);
        });
    // Brings up the spinner for the first load at once, without waiting for a signal.
    showState();
}
