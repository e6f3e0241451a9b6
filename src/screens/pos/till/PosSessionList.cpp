/*
 * Shows the till sessions as painted cards in one list view and offers the actions of the current
 * card below it. The rows stay JSON objects in the table model, and a session record is built from
 * a row whenever a card is painted, described to a screen reader or acted on. New rows, a move to
 * another card and a new close hold all end in updateActions(), which decides from the current
 * session what may be pressed. The buttons carry nothing out themselves: they emit signals with
 * the session or its id.
 */
#include "screens/pos/till/PosSessionList.h"
#include "screens/partials/list/AccessibleRows.h"

#include "core/Dates.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/PosScreens.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

QString sessionDate(const QString &text) { return dates::formatIsoText(text, dates::organisationPattern()); }

// The card's lines below its title: label and value, the closing time only once closed.
std::vector<CardDelegate::Figure> sessionFigures(const pos::PosSession &s)
{
    // Four figures without a closing time, five with one. The height function in the constructor
    // counts the same 4 or 5 from the row's closed_at, so a figure added here has to be counted
    // there too.
    std::vector<CardDelegate::Figure> figures{{QStringLiteral("Opened"), sessionDate(s.openedAt), {}}};
    if (s.closedAt)
        figures.push_back({QStringLiteral("Closed"), sessionDate(*s.closedAt), {}});
    figures.push_back({QStringLiteral("Cash Float"), money::formatCurrency(s.cashFloat), {}});
    figures.push_back({QStringLiteral("Total Sales"), money::formatCurrency(s.totalSales), {}});
    figures.push_back({QStringLiteral("Orders"), QString::number(s.ordersCount), {}});
    return figures;
}

// Used by the painted card and the accessible text alike, so both give the same words: a status of
// "open" reads "Status: OPEN".
QString statusLine(const pos::PosSession &s) { return QStringLiteral("Status: ") + s.status.toUpper(); }

void paintSession(const CardDelegate::Card &c)
{
    // Runs on each paint of a card, so anything slow added here is felt while scrolling.
    const pos::PosSession s = pos::PosSession::fromJson(c.row);
    const QFontMetrics fm(c.font);
    const int line = fm.height();
    // Two text lines high, to stand level with the title and the status line beside it.
    const QRect badge(c.content.left(), c.content.top(), 2 * line, 2 * line);
    posadmin::drawBadge(c.painter, c.place(badge), s.isOpen() ? Theme::Role::SuccessFill : Theme::Role::NeutralFill, Icons::CashRegister);

    // Rectangles are worked out in the content's own coordinates and go through c.place() only
    // when something is drawn.
    const QRect text(badge.right() + 12, c.content.top(), c.content.right() - badge.right() - 12, line);
    QFont bold = c.font;
    bold.setBold(true);
    c.painter->setFont(bold);
    c.painter->setPen(c.text);
    // Measured with the bold font's metrics: the plain ones would let a long till name run past
    // its width.
    c.painter->drawText(c.place(text), Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(bold).elidedText(s.posId, Qt::ElideRight, text.width()));
    c.painter->setFont(c.font);
    c.painter->setPen(c.secondaryText);
    c.painter->drawText(c.place(text.translated(0, line)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(statusLine(s), Qt::ElideRight, text.width()));
    // Leaves the content height less two lines and 8. With a line of 16 and a content height of
    // 100, the badge ends at 31 and 99 - 31 - 8 = 60 is left for the figures.
    const QRect figures(c.content.left(), badge.bottom() + 8, c.content.width(), c.content.bottom() - badge.bottom() - 8);
    CardDelegate::drawFigures(c, figures, sessionFigures(s), c.narrow() ? 1 : 3);
}
} // namespace

PosSessionList::PosSessionList(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One column is enough, since the delegate paints the whole card from the row.
    m_model = new RecordTableModel({list::Column{QStringLiteral("POS ID"), "pos_id"}}, this);
    m_model->setPageSize(0);
    // The cards are only painted, so their text is put together here for assistive tools: till
    // name, status line, then each caption with its value.
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const pos::PosSession s = pos::PosSession::fromJson(records.rows()[size_t(record)]);
        QStringList parts{s.posId, statusLine(s)};
        for (const CardDelegate::Figure &f : sessionFigures(s))
            parts << f.caption + QLatin1Char(' ') + f.value;
        return parts.join(QStringLiteral(", "));
    });

    QFrame *none = card(this);
    auto *noneLayout = new QVBoxLayout(none);
    QLabel *noneText = plainLabel(QStringLiteral("No sessions found"), none);
    noneText->setObjectName(QStringLiteral("noSessions"));
    noneText->setAlignment(Qt::AlignCenter);
    noneLayout->addWidget(noneText);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("sessionCards"));
    m_view->setAccessibleName(QStringLiteral("All Sessions"));
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(false);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Wide cards set their figures in three columns, two lines whether the session closed or not:
    // every card has one height and the list is laid out without asking each row. Narrow, the
    // figures stand one a line and a closed session's card is a line taller.
    m_view->viewport()->installEventFilter(this);
    auto *delegate = new CardDelegate(paintSession, 0, m_view);
    // Narrow, every row is sized when the list is laid out: a card's height comes from the number
    // of its figures alone, read from the row without making a session of it or formatting its texts.
    delegate->setHeightFunction([this](const Json &row, int width) {
        // The sum mirrors paintSession(): two lines of badge, the gap of 8, then the figures. With
        // a line of 16 the part above the figures takes 40. If one side changes alone, figures are
        // cut off or space is left over.
        const QFontMetrics fm(m_view->font());
        const bool narrow = width < CardDelegate::narrowWidth;
        const int count = json::at(row, "closed_at").is_null() ? 4 : 5;
        return 2 * fm.height() + 8 + CardDelegate::figuresHeight(m_view->font(), count, narrow ? 1 : 3, narrow);
    });
    m_view->setItemDelegate(delegate);
    // The list and the "No sessions found" card are both handed to m_states, which is why only
    // m_states goes into the layout.
    m_states = new LoadStates(m_view, none, this);
    connect(m_states, &LoadStates::retryRequested, this, &PosSessionList::retryRequested);
    layout->addWidget(m_states, 1);

    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    auto button = [this, actions](const QString &text, char32_t glyph, const char *name) {
        auto *b = new QPushButton(Icons::icon(glyph), text, m_actions);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(text);
        actions->addWidget(b);
        return b;
    };
    m_sales = button(QStringLiteral("Go to Sales"), Icons::CartShopping, "goToSales");
    m_cashUp = button(QStringLiteral("Cash Up"), Icons::Wallet, "cashUp");
    // The colours are bound to the enabled state, so a disabled button does not keep the look of
    // one that can be pressed.
    m_cashUp->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; } QPushButton:focus { border: 2px solid palette(text); }")
                                .arg(Theme::css(Theme::Role::WarningFill), Theme::css(Theme::Role::OnWarningFill)));
    m_close = button(QStringLiteral("Close Session"), Icons::Stop, "closeSession");
    m_close->setToolTip(QStringLiteral("Close Session"));
    m_close->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; } QPushButton:focus { border: 2px solid palette(text); }")
                               .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    layout->addWidget(m_actions);
    MessageBar::keepClear(m_actions);  // a message stands above the session's actions

    // Each handler asks for the current session at the click instead of keeping one, so a list
    // reloaded in between cannot make it act on an old record.
    connect(m_sales, &QPushButton::clicked, this, [this] {
        if (const auto s = current())
            emit goToSales(s->id);
    });
    connect(m_cashUp, &QPushButton::clicked, this, [this] {
        if (const auto s = current())
            emit cashUp(*s);
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (const auto s = current())
            emit closeSession(s->id);
    });
    // A screen reader's press makes the row current first, as a click does.
    const auto open = [this] {
        // Activating a row does not pass through the buttons, so the open check is repeated here:
        // a closed session's card does nothing.
        if (const auto s = current(); s && s->isOpen())
            emit goToSales(s->id);
    };
    connect(m_view, &QListView::activated, this, open);
    pressableRows(m_view, {.press = [open](const QModelIndex &) { open(); }});
    // Connected after setModel(), because that call gives the view a new selection model; an
    // earlier connection would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &PosSessionList::updateActions);
    updateActions();
}

void PosSessionList::setSessions(list::Rows sessions)
{
    // Taken before the move below, after which the contents of sessions can no longer be relied
    // on.
    const bool any = !sessions.empty();
    m_model->setRows(std::move(sessions));
    m_states->showRecords(any);
    // Without a current card there is no session to act on, so the first one is chosen; a current
    // card that is still valid is left alone.
    if (any && !m_view->currentIndex().isValid())
        m_view->setCurrentIndex(m_model->index(0, 0));
    // Needed even if the current row did not change, since the session in that row may have been
    // closed meanwhile.
    updateActions();
}

// Refers to the model's own rows, so the reference must not be kept across setSessions().
const list::Rows &PosSessionList::sessions() const { return m_model->allRows(); }

bool PosSessionList::eventFilter(QObject *watched, QEvent *event)
{
    // Before the list lays its rows out at the new width.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        // The width left for a card's content, to be compared with the same narrowWidth as in the
        // height function. If margin and padding came to 20, a viewport of 400 would leave 360.
        const int content = static_cast<QResizeEvent *>(event)->size().width() - 2 * (CardDelegate::margin + CardDelegate::padding);
        // With uniform sizes the view takes one item's height for all. That holds for wide cards
        // only; narrow ones differ by a line once a session is closed.
        m_view->setUniformItemSizes(content >= CardDelegate::narrowWidth);
    }
    return QWidget::eventFilter(watched, event);
}

bool PosSessionList::showFailed(const QString &text) { return m_states->showFailed(text); }

std::optional<pos::PosSession> PosSessionList::current() const
{
    const QModelIndex index = m_view->currentIndex();
    // Callers take an empty result as nothing to do, so rowAt() is reached only with a row the
    // model has.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return pos::PosSession::fromJson(m_model->rowAt(index.row()));
}

void PosSessionList::updateActions()
{
    const std::optional<pos::PosSession> s = current();
    // False without a session as well, so s->id further down is read only when there is one.
    const bool open = s && s->isOpen();
    // Only an open session sells, counts up or closes.
    m_actions->setVisible(open);
    m_sales->setEnabled(open);
    // Without a registered cash-up screen the button stays visible but cannot be pressed.
    m_cashUp->setEnabled(open && bool(PosScreens::cashUpFactory()));
    m_close->setEnabled(open && !(m_closeHeld && m_closeHeld(s->id)));
}

void PosSessionList::holdClose(std::function<bool(qint64)> held)
{
    // Replacing the function also refreshes the buttons, so setting the same one again makes the
    // list ask anew. An empty function holds nothing back.
    m_closeHeld = std::move(held);
    updateActions();
}
