/*
 * Lists the point of sale's orders as painted cards, with a panel below for the current order's
 * lines, totals and refund. loadOrders() fills the model with the host's objects, and
 * showDetails() redraws the panel from the current row whenever the selection, the expansion, the
 * list or a refund's state changes. Refunds go through m_writes and an order's later steps through
 * m_followUps; both remember writes whose outcome is unknown, and the screen looks these up as
 * orders are shown or loaded. A settled refund loads the list again, so the cards follow the host
 * and not a local guess.
 */
#include "screens/pos/admin/PosOrdersScreen.h"
#include "core/pos/PosRecords.h"
#include "screens/partials/list/AccessibleRows.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/pos/Orders.h"
#include "api/pos/Rewards.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/admin/PosOrderCards.h"

#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordersScreen {

// An amount of an order or a line in the organisation's pattern; one the host did not send is
// "0.00" alone, not a zero dressed as a figure it gave.
QString orderMoney(const Json &record, const char *key)
{
    const Json &value = json::at(record, key);
    return value.is_null() ? QStringLiteral("0.00") : money::formatCurrency(Money::fromJson(value));
}

// The fixed locale keeps the month names in English whatever the system's language is.
QString orderDate(const QString &text)
{
    return dates::formatIsoText(text, QStringLiteral("MMM d, yyyy HH:mm"), QLocale(QLocale::English, QLocale::UnitedStates));
}

QString title(const pos::PosOrder &o)
{
    // An order listed without its id is told by its receipt number, never as "Order #".
    if (!pos::isRecordId(o.id.toJson())) {
        const QString receipt = json::str(o.raw, "receipt_number");
        return receipt.isEmpty() ? QStringLiteral("Order without a number") : QStringLiteral("Order ") + receipt;
    }
    return QStringLiteral("Order #") + o.id.text();
}
QString statusLine(const pos::PosOrder &o) { return QStringLiteral("Status: ") + o.status.toUpper(); }

// The card is three lines high: title, status and date on the left, with the total at the right.
// The view's height function in the constructor must allow for the same three lines.
void paintOrder(const CardDelegate::Card &c)
{
    const pos::PosOrder o = pos::PosOrder::fromJson(c.row);
    const QFontMetrics fm(c.font);
    const int line = fm.height();
    const QRect badge(c.content.left(), c.content.top() + line / 2, 2 * line, 2 * line);
    posadmin::drawBadge(c.painter, c.place(badge), o.isCompleted() ? Theme::Role::SuccessFill : Theme::Role::WarningFill, Icons::Receipt);

    QFont bold = c.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QString total = orderMoney(o.raw, "total");
    const int totalWidth = boldMetrics.horizontalAdvance(total);
    c.painter->setFont(bold);
    c.painter->setPen(c.text);
    // The rectangle spans all three lines, so the vertical centring puts the total level with the
    // badge and not beside the title.
    rowpaint::number(c.painter, c.place(QRect(c.content.right() - totalWidth, c.content.top(), totalWidth, 3 * line)), Qt::AlignRight | Qt::AlignVCenter, total);
    // The width leaves 12 pixels at each side of the text. With the badge ending at 40, the
    // content at 400 and a total 60 wide, the text starts at 52, is 276 wide and stops at 327,
    // while the total starts at 340.
    const QRect text(badge.right() + 12, c.content.top(), c.content.right() - badge.right() - 24 - totalWidth, line);
    c.painter->drawText(c.place(text), Qt::AlignLeft | Qt::AlignVCenter, boldMetrics.elidedText(title(o), Qt::ElideRight, text.width()));
    c.painter->setFont(c.font);
    c.painter->setPen(c.secondaryText);
    c.painter->drawText(c.place(text.translated(0, line)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(statusLine(o), Qt::ElideRight, text.width()));
    c.painter->drawText(c.place(text.translated(0, 2 * line)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(orderDate(o.createdAt), Qt::ElideRight, text.width()));
}

// The quantity is written as the host sent it, while the price goes through orderMoney(), so a
// missing price reads "0.00".
QString lineSubtitle(const Json &line)
{
    return QStringLiteral("Qty: ") + json::textOrEmpty(json::at(line, "quantity")) + QStringLiteral(" | Price: ")
           + orderMoney(line, "price");
}

QString lineTitle(const Json &line)
{
    const QString description = json::str(line, "description");
    return description.isEmpty() ? QStringLiteral("Unknown") : description;
}

// Draws one order line in two text rows, with the total centred across both. buildDetails() gives
// the delegate two line heights to match, and showDetails() counts the same height per card.
void paintLine(const CardDelegate::Card &c)
{
    const QFontMetrics fm(c.font);
    const QString total = orderMoney(c.row, "total");
    const int totalWidth = fm.horizontalAdvance(total);
    const QRect text(c.content.left(), c.content.top(), c.content.width() - totalWidth - 12, fm.height());
    c.painter->setPen(c.text);
    c.painter->drawText(c.place(text), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(lineTitle(c.row), Qt::ElideRight, text.width()));
    rowpaint::number(c.painter, c.place(QRect(c.content.right() - totalWidth, c.content.top(), totalWidth, 2 * fm.height())), Qt::AlignRight | Qt::AlignVCenter, total);
    c.painter->setPen(c.secondaryText);
    c.painter->drawText(c.place(text.translated(0, fm.height())), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(lineSubtitle(c.row), Qt::ElideRight, text.width()));
}

} // namespace ordersScreen

PosOrdersScreen::PosOrdersScreen(QWidget *parent) : QWidget(parent)
{
    using namespace ordersScreen;
    setObjectName(QStringLiteral("PosOrdersScreen"));
    m_tasks = new PageTasks(this);
    // Both writers share the page's task runner but use different request kinds. Only the refund
    // writer's changes redraw the panel by signal; the follow-ups call showDetails() from their
    // own callback.
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &PosOrdersScreen::showDetails);
    m_followUps = new CheckedWrites(m_tasks);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    TitleBar bar = makeTitleBar(this, QStringLiteral("POS Orders"));
    QToolButton *reload = posadmin::barButton(Icons::RotateRight, QStringLiteral("Refresh"), "refreshOrders", bar.bar);
    connect(reload, &QToolButton::clicked, this, &PosOrdersScreen::loadOrders);
    bar.row->addWidget(reload);
    layout->addWidget(bar.bar);

    QLabel *none = plainLabel(QStringLiteral("No orders found"), this);
    none->setObjectName(QStringLiteral("noOrders"));
    none->setAlignment(Qt::AlignCenter);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    m_model = new RecordTableModel({list::Column{QStringLiteral("Order"), "id"}}, this);
    m_model->setPageSize(0);
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const pos::PosOrder o = pos::PosOrder::fromJson(records.rows()[size_t(record)]);
        return QStringList{title(o), statusLine(o), orderDate(o.createdAt), orderMoney(o.raw, "total")}.join(QStringLiteral(", "));
    });
    m_view = new QListView(body);
    m_view->setObjectName(QStringLiteral("orderCards"));
    m_view->setAccessibleName(QStringLiteral("POS Orders"));
    m_view->setModel(m_model);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every card has the same height: the list is laid out without asking each row.
    m_view->setUniformItemSizes(true);
    auto *delegate = new CardDelegate(paintOrder, 0, m_view);
    // Takes the height from the view's own font when asked, not from a number fixed here. The
    // width does not matter, since every text is elided to a single line.
    delegate->setHeightForWidth([this](int) { return 3 * QFontMetrics(m_view->font()).height(); });
    m_view->setItemDelegate(delegate);
    column->addWidget(m_view, 1);
    column->addWidget(buildDetails());
    m_states = new LoadStates(body, none, this);
    connect(m_states, &LoadStates::retryRequested, this, &PosOrdersScreen::loadOrders);
    layout->addWidget(m_states, 1);

    // A click or Enter on a card opens or closes it; moving to another card keeps it open.
    connect(m_view, &QListView::clicked, this, [this] { setExpanded(!m_expanded); });
    pressableRows(m_view, {.press = [this](const QModelIndex &) { setExpanded(!m_expanded); }});
    // The shortcuts work only while the list itself has the focus, so Enter or Space on the refund
    // button does not fold the panel.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        connect(new QShortcut(QKeySequence(key), m_view, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
                [this] { setExpanded(!m_expanded); });
    // Must come after setModel(), which gives the view a new selection model; a connection to an
    // earlier one would hear nothing.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &PosOrdersScreen::showDetails);
    // The start and the end of a refund both change whether its button may be pressed, so the
    // panel is drawn again for that kind. The state is checked for every kind, but acts only on a
    // load.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool on) {
        if (kind == Refund)
            showDetails();
        showState();
    });
    // Comes last because the handlers it sets off use the panel, the view and the state widget
    // built above.
    loadOrders();
}

// Builds the panel empty and hidden; showDetails() fills it and decides whether it is seen.
QWidget *PosOrdersScreen::buildDetails()
{
    using namespace ordersScreen;
    m_details = card(this);
    m_details->setObjectName(QStringLiteral("orderDetails"));
    auto *layout = new QVBoxLayout(m_details);
    m_items = plainLabel(QString(), m_details);
    m_items->setObjectName(QStringLiteral("orderItems"));
    layout->addWidget(m_items);
    m_lineModel = new RecordTableModel({list::Column{QStringLiteral("Item"), "description"}}, this);
    m_lineModel->setPageSize(0);
    m_lineModel->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &line = records.rows()[size_t(record)];
        return QStringList{lineTitle(line), lineSubtitle(line), orderMoney(line, "total")}
            .join(QStringLiteral(", "));
    });
    m_lines = new QListView(m_details);
    m_lines->setObjectName(QStringLiteral("orderLines"));
    m_lines->setAccessibleName(QStringLiteral("Items"));
    m_lines->setModel(m_lineModel);
    m_lines->setItemDelegate(new CardDelegate(paintLine, 2 * QFontMetrics(font()).height(), m_lines));
    layout->addWidget(m_lines);
    m_totals = plainLabel(QString(), m_details);
    m_totals->setObjectName(QStringLiteral("orderTotals"));
    m_totals->setWordWrap(true);
    layout->addWidget(m_totals);
    m_refund = posadmin::filledButton(Icons::RotateRight, QStringLiteral("Refund"), Theme::Role::ErrorFill, m_details);
    m_refund->setObjectName(QStringLiteral("refundOrder"));
    // Reads the current order at the moment of the click, since the selection and the list may
    // have changed after the button was drawn, and checks again that it is a draft.
    connect(m_refund, &QPushButton::clicked, this, [this] {
        if (const auto o = current(); o && o->isDraft())
            refund(o->id);
    });
    layout->addWidget(m_refund);
    m_details->hide();
    return m_details;
}

// Parses the current row anew on each call, so the result is a copy that a later load does not
// change. It is empty when no row is current or the row lies beyond the model.
std::optional<pos::PosOrder> PosOrdersScreen::current() const
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return pos::PosOrder::fromJson(m_model->rowAt(index.row()));
}

void PosOrdersScreen::setExpanded(bool expanded)
{
    m_expanded = expanded;
    showDetails();
}

// Safe to repeat, and called from many places: a new selection, folding, a load, and changes of a
// refund or follow-up. With an order current but the panel folded, the work below still runs,
// including the lookup of unresolved writes.
void PosOrdersScreen::showDetails()
{
    const std::optional<pos::PosOrder> o = current();
    m_details->setVisible(m_expanded && o);
    if (!o)
        return;
    m_items->setText(QStringLiteral("Items: %1").arg(o->lines.size()));
    // Entries of "line_items" that are not objects are skipped, because the delegate and the
    // accessible text read each row by its keys.
    std::vector<Json> lines;
    if (const Json &items = json::at(o->raw, "line_items"); items.is_array())
        for (const Json &line : items)
            if (line.is_object())
                lines.push_back(line);
    // As tall as its lines, up to four; more scroll inside.
    const int card = 2 * QFontMetrics(font()).height() + 2 * (CardDelegate::margin + CardDelegate::padding);
    // The size must be read before the next line moves the rows away. Six lines give the height of
    // four cards, two give two.
    m_lines->setFixedHeight(int(std::min<size_t>(lines.size(), 4)) * card + 2 * m_lines->frameWidth());
    m_lineModel->setRows(std::move(lines));
    m_lines->setVisible(!o->lines.isEmpty());
    m_totals->setText(QStringLiteral("Subtotal: %1\nTax: %2\nDiscount: %3")
                          .arg(ordersScreen::orderMoney(o->raw, "subtotal"), ordersScreen::orderMoney(o->raw, "tax_total"),
                               ordersScreen::orderMoney(o->raw, "discount_total")));
    m_refund->setVisible(o->isDraft());
    // A refund of this order whose outcome is not known yet is looked for, never offered again.
    const bool unresolved = CheckedWrites::isUnresolved(api::declared::refundOrder, QStringLiteral("order:") + o->id.text());
    // The button is locked both while a refund runs and while an earlier one has no known outcome,
    // so a second press cannot ask for the same refund again.
    m_refund->setEnabled(!m_tasks->isBusy(Refund) && !unresolved);
    // A change of the Refund kind calls this method again, so the busy check keeps a lookup from
    // being started on top of one already running.
    if (unresolved && !m_tasks->isBusy(Refund))
        m_writes->showIfUnresolved<api::Nothing>(Refund, api::pos::refundWrite(o->id), refunded(), refundFailed());
    showFollowUps(*o);
}

void PosOrdersScreen::showFollowUps(const pos::PosOrder &order)
{
    // The order's voucher, points or receipt whose answer never came (a sale completed before the
    // program started again, say), one at a time: sent again or said not done here.
    if (m_tasks->isBusy(FollowUp))
        return;
    // The follow-ups are looked up by a number. An id that is not one, or is empty, fails the
    // conversion and ends here, and is not taken for order 0.
    bool numeric = false;
    const qint64 id = order.id.text().toLongLong(&numeric);
    if (!numeric)
        return;
    const std::vector<api::Write<bool>> writes = api::pos::unresolvedFollowUps(id);
    if (writes.empty())
        return;
    // The answer may come after the page is gone, so the callback holds a guarded pointer and
    // tests it before touching anything.
    QPointer<PosOrdersScreen> self(this);
    const QString action = QString::fromUtf8(writes.front().decl().action);
    // Only the first entry is handled. The action's text was copied beforehand, because the list
    // of writes ends with this method.
    m_followUps->showIfUnresolved<bool>(FollowUp, writes.front(), [self, action](bool taken) {
        if (!self)
            return;
        if (taken)
            MessageBar::showSuccess(self, QStringLiteral("Done: ") + action);
        else
            MessageBar::showError(self, QStringLiteral("Not done: ") + action);
        // Leads back to this method through the panel, where the remaining writes are read afresh.
        self->showDetails();
    });
}

// Must be called with the rows before they are moved into the model, as loadOrders() does.
void PosOrdersScreen::settleShownRefunds(const list::Rows &rows)
{
    // A refund not known yet of an order the list now shows refunded (no longer a draft) is
    // settled by its look, here, rather than left standing across restarts with nothing to show it.
    // The unresolved refunds are asked once per load (none, usually) and only their orders read.
    if (m_tasks->isBusy(Refund))
        return;
    const QSet<QString> unresolved = CheckedWrites::unresolvedRecords({&api::declared::refundOrder});
    if (unresolved.isEmpty())
        return;
    for (const Json &row : rows) {
        const Id id = Id::fromJson(json::at(row, "id"));
        // The key has the same form as in showDetails() and refund(): id 42 gives "order:42". All
        // three must agree, or an unresolved refund would not be found.
        if (!unresolved.contains(QStringLiteral("order:") + id.text()))
            continue;
        const pos::PosOrder order = pos::PosOrder::fromJson(row);
        if (!order.isDraft()) {
            // Settles one refund and stops, since the Refund kind is now in use. When it proves
            // done, refunded() loads the list again and that load comes back here for the next
            // one.
            m_writes->check<api::Nothing>(Refund, api::pos::refundWrite(order.id), refunded(), refundFailed());
            return;
        }
    }
}

// Only ever switches to the loading state; the two callbacks in loadOrders() leave it again.
void PosOrdersScreen::showState()
{
    // The spinner stands in for the page only while nothing is listed yet.
    if (m_tasks->isBusy(Load))
        m_states->showLoading();
}

// Compares ids as text, the form in which loadOrders() keeps them. Among the ids 7, 9 and 12, a
// kept "9" gives 1 and a kept "5" gives -1; if an id occurs twice, the first place counts.
int ordersScreen::placeOf(const list::Rows &orders, const QString &kept)
{
    if (kept.isEmpty())
        return -1;
    int place = 0;
    for (const Json &order : orders) {
        if (Id::fromJson(json::at(order, "id")).text() == kept)
            return place;
        ++place;
    }
    return -1;
}

int PosOrdersScreen::orderCount() const { return int(m_model->allRows().size()); }

void PosOrdersScreen::loadOrders()
{
    // The orders go to the list as the host's objects: a card reads what it draws when drawn.
    m_tasks->latest<list::Rows>(
        Load, api::pos::listOrderRows(),
        [this](list::Rows rows) {
            // The kept id, its new place, the emptiness and the refund check all have to come
            // before setRows(): the first needs the old rows, and the others read the new ones
            // before they are moved away.
            const QString kept = current() ? current()->id.text() : QString();
            const int again = ordersScreen::placeOf(rows, kept);
            const bool any = !rows.empty();
            settleShownRefunds(rows);
            m_model->setRows(std::move(rows));
            // Keeps the user on the same order even if it moved in the list; an order no longer
            // listed gives way to the first row.
            if (any)
                m_view->setCurrentIndex(m_model->index(again < 0 ? 0 : again, 0));
            // Called directly because the selection's signal does not cover every case: with an
            // empty list no row is made current, and the panel must still be hidden.
            showDetails();
            m_states->showRecords(any);
        },
        [this](const std::exception &e) {
            // Orders already listed stay; an empty page never stands for a list not read.
            const QString text = QStringLiteral("Error: ") + errorText(e);
            // The message bar is used when the list's own area does not take the message.
            if (!m_states->showFailed(text))
                MessageBar::showError(this, text);
        });
    showState();
}

void PosOrdersScreen::refund(const Id &orderId)
{
    // A refund of this order that went without an answer is looked for, never asked for again.
    if (CheckedWrites::isUnresolved(api::declared::refundOrder, QStringLiteral("order:") + orderId.text())) {
        // Goes on without the question, since the user has already agreed to this refund once.
        sendRefund(orderId);
        return;
    }
    const auto [box, confirm] = posadmin::confirmation(QStringLiteral("Refund Order"), QStringLiteral("Refund order #%1?").arg(orderId.text()),
                                                       QStringLiteral("Refund"), "refundDialog", this);
    // Returns at once, without a nested event loop; the answer comes through the Confirm task
    // below.
    box->open();
    const bool asked = m_tasks->exclusive<int>(
        Confirm, [box] { return dialogResult(box); },
        [this, box, confirm, orderId](int) {
            // The decision rests on the button pressed, not on the dialog's number, and is read
            // before the box is given up for deletion.
            const bool yes = box->clickedButton() == confirm;
            box->deleteLater();
            if (yes)
                sendRefund(orderId);
        });
    // If the task did not start, its callback will not run to delete the box, so that is done
    // here.
    if (!asked)
        box->deleteLater();
}

// Serves a newly confirmed refund and an unresolved one alike, with the same write that
// showDetails() and settleShownRefunds() build for their lookups.
void PosOrdersScreen::sendRefund(const Id &orderId)
{
    m_writes->send<api::Nothing>(Refund, api::pos::refundWrite(orderId), refunded(), refundFailed());
}

// One success handler for sending and for both kinds of lookup, so a refund found done later is
// told and reloaded just like one answered at once.
std::function<void(api::Nothing)> PosOrdersScreen::refunded()
{
    return [this](api::Nothing) {
        MessageBar::showSuccess(this, QStringLiteral("Refund processed successfully"));
        loadOrders();
    };
}

// Only tells the error; the list, the selection and the panel stay as they are.
PageTasks::ErrorHandler PosOrdersScreen::refundFailed()
{
    return [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e)); };
}
