/*
 * Shows payments that can still be allocated and payments already made as two lists of painted
 * cards. `setPayments` fills both models, then hides or sizes each list to match. The button on a
 * card is only drawn, so a click is tested against the place where it was painted, using the
 * release position caught by the event filter. Click, Enter and a screen reader's press all end in
 * `trigger`, which emits the signal for the list concerned. `m_actions` governs both the drawing
 * of buttons and their effect.
 */
#include "screens/accounting/PaymentHistoryPanel.h"
#include "screens/partials/list/AccessibleRows.h"
#include "screens/accounting/BankingCards.h"

#include "core/accounting/PaymentRules.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowPainting.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// Named rather than anonymous: the folder is compiled as one unit.
namespace paymenthistory {
constexpr int kCardHeight = 74;
// Painting and click testing both take the strip from `actionArea`, so they stay in step when this
// changes. For a rectangle whose `right()` is 399, the strip covers 359 to 398.
constexpr int kActionWidth = 40;

QString accessibleText(const Json &entry, bool history)
{
    const accounting::PaymentCard card = accounting::paymentCard(entry, history);
    return QStringLiteral("%1, %2, %3, %4").arg(card.title, card.description, card.date, card.amount);
}

// The right-hand strip of a card where its action button is drawn.
QRect actionArea(const QRect &card) { return QRect(card.right() - kActionWidth, card.top(), kActionWidth, card.height()); }
} // namespace paymenthistory
using namespace paymenthistory;

PaymentHistoryPanel::PaymentHistoryPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentHistoryPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_unattachedHeading = plainLabel(QStringLiteral("Available Payments to Allocate"), this);
    m_historyHeading = plainLabel(QStringLiteral("Payment History"), this);
    for (QLabel *heading : {m_unattachedHeading, m_historyHeading}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    m_unattached = banking::cardModel("journalname", this);
    m_history = banking::cardModel("journalname", this);
    // The flag must match the one given to `makeList` for the same model, or the spoken text would
    // be built for the other kind of card.
    m_unattached->setAccessibleText([](const list::RecordSet &records, int row) { return accessibleText(records.rows()[size_t(row)], false); });
    m_history->setAccessibleText([](const list::RecordSet &records, int row) { return accessibleText(records.rows()[size_t(row)], true); });
    // The models must exist by now, as `makeList` takes the pointer's current value.
    m_unattachedList = makeList(m_unattached, false, QStringLiteral("Available Payments to Allocate"));
    m_historyList = makeList(m_history, true, QStringLiteral("Payment History"));
    column->addWidget(m_unattachedHeading);
    column->addWidget(m_unattachedList);
    column->addWidget(m_historyHeading);
    column->addWidget(m_historyList);
    // Starts with both headings and lists hidden and actions off. It touches all the widgets, so
    // it has to come after they are created.
    setPayments({}, {}, false, false);
}

// The paint function reads `m_actions` through `this` at each repaint, so switching actions on or
// off needs no new delegate. `history` is fixed per list and selects the glyph, the id that is
// required and the object name.
QListView *PaymentHistoryPanel::makeList(RecordTableModel *model, bool history, const QString &name)
{
    auto paint = [this, history](const CardDelegate::Card &card) {
        const accounting::PaymentCard shown = accounting::paymentCard(card.row, history);
        QPainter *p = card.painter;
        // Laid out from the left; drawn where the list's direction puts each part.
        QRect area = card.content;
        const int icon = 22;
        const QColor accent = card.ink(Theme::color(Theme::Role::Primary));
        p->drawPixmap(card.place(QRect(area.left(), area.top() + (area.height() - icon) / 2, icon, icon)),
                      Icons::pixmap(shown.bank ? Icons::BuildingColumns : Icons::CreditCard, Icons::Style::Solid, icon, accent));
        area.setLeft(area.left() + icon + 12);
        // History entries without a journal entry cannot be unreconciled, nor payments listed
        // without an id allocated: no button for them.
        if (m_actions && (history ? accounting::journalEntryOf(card.row).has_value() : accounting::paymentIdOf(card.row).has_value())) {
            const QRect action = actionArea(card.content);
            const char32_t glyph = history ? Icons::RotateRight : Icons::Plus;
            p->drawPixmap(card.place(QRect(action.center().x() - 9, action.center().y() - 9, 18, 18)),
                          Icons::pixmap(glyph, Icons::Style::Solid, 18, accent));
            // Only a card with a button gives up this width; on other cards the amount moves out
            // to the edge.
            area.setRight(action.left() - 4);
        }
        QFont bold = card.font;
        bold.setBold(true);
        // The amount is measured first and the text gets the rest. With the right edge at 300 and
        // a width of 60, the amount starts at 241 and the text ends at 232, 8 px before it.
        const int amountWidth = QFontMetrics(bold).horizontalAdvance(shown.amount) + 4;
        rowpaint::number(p, card.place(QRect(area.right() - amountWidth + 1, area.top(), amountWidth, area.height())), shown.amount, bold,
                         card.ink(Theme::color(shown.credit ? Theme::Role::Success : Theme::Role::Error)), Qt::AlignRight | Qt::AlignVCenter);
        area.setRight(area.right() - amountWidth - 8);
        const int line = QFontMetrics(card.font).height();
        rowpaint::text(p, card.place(QRect(area.left(), area.top(), area.width(), line)), shown.title, bold, card.text, Qt::AlignLeft);
        rowpaint::text(p, card.place(QRect(area.left(), area.top() + line + 2, area.width(), line)), shown.description, card.font,
                       card.secondaryText, Qt::AlignLeft);
        // With a 16 px line, the three texts start at 0, 18 and 36 px from the top.
        rowpaint::number(p, card.place(QRect(area.left(), area.top() + 2 * line + 4, area.width(), line)), shown.date, card.font,
                         card.secondaryText, Qt::AlignLeft);
    };
    auto *view = banking::cardList(model, new CardDelegate(paint, kCardHeight), name, this);
    view->setObjectName(history ? QStringLiteral("paymentHistoryList") : QStringLiteral("unattachedPaymentsList"));
    // `fit` makes the list tall enough for all its cards, so it has nothing to scroll by itself.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter runs the card's action; a click runs it only on the button drawn at the card's end.
    connect(view, &QListView::activated, this, [this, view](const QModelIndex &index) { trigger(view, index.row()); });
    // Mouse events of an item view go to its viewport, so a filter on the view itself would miss
    // the release.
    view->viewport()->installEventFilter(this);
    connect(view, &QListView::clicked, this, [this, view](const QModelIndex &index) {
        const QRect row = view->visualRect(index);
        // `clicked` carries no position, so the stored release point is used. It is turned back
        // into left-to-right coordinates because `actionArea` is laid out that way, even when the
        // list is mirrored.
        const QPoint at = rowpaint::Mirror{view->layoutDirection(), row}.logical(m_releasedAt);
        if (actionArea(row.adjusted(0, 0, -CardDelegate::padding, 0)).contains(at))
            trigger(view, index.row());
    });
    // A screen reader's press runs it, as Enter does.
    pressableRows(view, {.press = [this, view](const QModelIndex &index) { trigger(view, index.row()); }});
    return view;
}

// Records the point in viewport coordinates, the same ones `visualRect` uses. The event is passed
// on and not consumed, since the list must still handle the release to report the click.
bool PaymentHistoryPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the list handles the release and reports the click.
    if (event->type() == QEvent::MouseButtonRelease)
        m_releasedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}

void PaymentHistoryPanel::trigger(QListView *list, int row)
{
    // An invalid index has row -1. The actions flag is tested here too because Enter reaches this
    // function even when no button is drawn.
    if (!m_actions || row < 0)
        return;
    if (list == m_unattachedList && row < m_unattached->rowCount())
        emit allocateRequested(m_unattached->rowAt(row));
    else if (list == m_historyList && row < m_history->rowCount())
        if (const std::optional<qint64> entry = accounting::journalEntryOf(m_history->rowAt(row)))
            emit unreconcileRequested(*entry);
}

// Call it after the model has its rows, because the height comes from row 0 and is used for all of
// them. Three cards of 80 px with a 1 px frame give 3 * 80 + 2 + 2 = 244. With no rows the list is
// hidden.
void PaymentHistoryPanel::fit(QListView *list, int rows)
{
    // The delegate's own height for a card, margins included, so no card is cut off.
    const int card = rows > 0 ? list->sizeHintForRow(0) : 0;
    list->setFixedHeight(rows * card + 2 * list->frameWidth() + 2);
    list->setVisible(rows > 0);
}

void PaymentHistoryPanel::setPayments(const QList<Json> &unattached, const QList<Json> &attached, bool actions, bool showUnattached)
{
    m_actions = actions;
    // Unwanted payments are treated as an empty list, so the rows, heading and height all follow
    // from one value.
    const QList<Json> offered = showUnattached ? unattached : QList<Json>{};
    banking::showRows(m_unattached, offered);
    banking::showRows(m_history, attached);
    m_unattachedHeading->setVisible(!offered.isEmpty());
    m_historyHeading->setVisible(!attached.isEmpty());
    fit(m_unattachedList, int(offered.size()));
    fit(m_historyList, int(attached.size()));
    // The actions flag is not part of the models, so a change in it alone needs this repaint to
    // show or remove the buttons.
    m_unattachedList->viewport()->update();
    m_historyList->viewport()->update();
}
