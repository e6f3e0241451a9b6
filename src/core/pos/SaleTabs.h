#pragma once
// The till's open sales, one tab each, and their cache. The tabs and the id the next tab gets
// are kept in the preferences ("pos_multi_tabs_cache", "pos_multi_tabs_next_id"), so open sales
// survive leaving the screen and restarting the program. The current tab's sale is the cart
// (cart()); the others wait in their tabs.
//
//     pos::SaleTabs tabs(orgId);                     // or (orgId, tableId, tableName)
//     if (auto restored = tabs.start()) showSuccess(restored->text);
//     tabs.cart().addProduct(product, data.taxes);  // saved shortly after, by itself
//     if (auto question = tabs.closeQuestion(i)) { if (!ask(*question)) return; }
//     if (auto refused = tabs.closeTab(i)) showError(refused->text);
//
// Every change is written within a short pause, in one write, and at once when the application
// is left (AppLifecycle) or the tabs are destroyed. The cache holds the tabs of every
// organisation and table; a screen sees only its organisation's tabs (a table's screen only its
// table's), and writes the others back as they were. Cashier PINs never enter the cache.
//
// Leaving the till with lines in the cart keeps them in their tab (the write on destruction), so
// "save before leaving" needs no entry of its own; to leave without them, discard the sale first
// (discardSale()).
//
// A tab whose order went out unanswered keeps that attempt until it is resolved, and its sale
// cannot change meanwhile: the cart refuses every change while it shows such a tab, the tab is
// not closed and its sale is not discarded. Beside the tabs the cache keeps what the till has
// seen of each session's orders ("pos_seen_orders"), by which an unanswered order is told from
// the sales before it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/DeferredWrite.h"
#include "core/pos/PosPreferences.h"
#include "core/pos/Cart.h"
#include "core/pos/Notice.h"
#include "core/pos/PosTab.h"

namespace pos {

class SaleTabs : public QObject {
    Q_OBJECT
public:
    // The tabs of the organisation; with a table id, only the tabs of that table (a new one is
    // named after the table: its name, else "Table " and its id).
    explicit SaleTabs(QString orgId, std::optional<qint64> tableId = std::nullopt, QString tableName = {},
                      QObject *parent = nullptr);
    ~SaleTabs() override;

    // Reads the cache and shows the first tab, or makes a new one when none came back. The
    // green "Restored N tab(s) from cache" when tabs came back. A cache that cannot be read is
    // ignored as a whole.
    std::optional<Notice> start();
    // Once started: other users' sales kept on this till whose order may be booked, told to the
    // user now signed in (they are not shown as theirs); "" when there are none.
    QString othersUnsettledText() const;

    // The current tab's sale.
    Cart &cart() { return m_cart; }
    const Cart &cart() const { return m_cart; }

    int count() const { return int(m_tabs.size()); }
    int current() const { return m_current; }
    // A tab as it stands (the current one with the cart's sale).
    PosTab tab(int index) const;

    // Shows another tab; the sale on show is kept in its tab first.
    void switchTo(int index);
    // A new tab, shown at once: named `name`, else "Order " and the number of tabs it makes. It
    // starts empty, with the salesperson chosen now.
    void createTab(std::optional<qint64> tableId = std::nullopt, const QString &name = {});
    // The question to ask before closing a tab that holds lines or a checkout state; nothing
    // when it may close at once (or cannot close at all).
    std::optional<QString> closeQuestion(int index) const;
    // Closes the tab; the tab that moves into its place (or the new last one) is shown.
    // "Cannot close the last tab" for the only tab; a tab whose order is unresolved stays, saying why.
    std::optional<Notice> closeTab(int index);
    // The question before closing the other tabs when any of them that would close holds lines.
    std::optional<QString> closeOthersQuestion() const;
    // Keeps the current tab, and the tabs whose order is unresolved.
    void closeOtherTabs();
    // A name of spaces keeps the old one.
    void rename(int index, const QString &name);

    // A checkout left without completing, kept with the current tab.
    std::optional<Json> checkoutState() const;
    void setCheckoutState(std::optional<Json> state);
    // The current sale is done: its cart is emptied (the salesperson stays) and its checkout
    // state and order attempt dropped.
    void completeSale();
    // The cashier leaves the current sale: emptied as completeSale does, unless its order is
    // unresolved (false then, and the sale stays).
    bool discardSale();

    const QString &orgId() const { return m_orgId; }
    // The id of the tab on show (0 before start).
    qint64 currentId() const;
    // The order of a tab that went out unanswered; set or cleared, it is written at once, so a
    // program that stops next still has it.
    std::optional<OrderAttempt> orderAttempt(qint64 tabId) const;
    void setOrderAttempt(qint64 tabId, std::optional<OrderAttempt> attempt);
    // The tab's order the host refused after it went out (PosTab::refusedOrder).
    std::optional<OrderAttempt> refusedOrder(qint64 tabId) const;
    void setRefusedOrder(qint64 tabId, std::optional<OrderAttempt> attempt);
    // The host booked the tab's sale: the tab is emptied as completeSale does, and written at once,
    // so quitting before "New Order" never brings the booked cart back.
    void saleBooked(qint64 tabId);

    // What the till has seen of a session's orders; nothing before any was seen.
    std::optional<SeenOrders> seenOrders(qint64 sessionId) const;
    // The session's orders as read when the till takes the session up. Kept only while none were
    // read before, so a read that answers after an order went out can never hide that order.
    void setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt);
    // An order the host booked for one of the till's sales. Written at once.
    void addBookedOrder(qint64 sessionId, const QString &orderId);
    // Orders booked without their id (SeenOrders::unnamed). Written at once.
    void setUnnamed(qint64 sessionId, const QList<Json> &unnamed);
    // The unresolved orders of every tab of the organisation but this one, other tables' included.
    QList<OrderAttempt> otherAttempts(qint64 tabId) const;

    // The lines of a restaurant table's order ("cartItems") become the current tab's cart:
    // "Restored N items from cache"; nothing when the order has none, or when the table's tabs came
    // back from the cache (they hold its sale already) or one of them holds an unresolved order.
    std::optional<Notice> restoreTableOrder(const Json &order);

    // Writes a pending change now.
    bool flush() { return m_write.flush(); }

signals:
    // Tabs were added, removed, renamed or switched.
    void tabsChanged();

private:
    QVariantMap cacheValues() const;
    int indexOf(qint64 tabId) const;
    SeenOrders &seenEntry(qint64 sessionId);
    void showFrozen();
    void keepCurrent();
    void show(int index);
    void changed();

    QString m_orgId;
    // The user signed in: the tabs are theirs; other users' stay in the cache for them.
    QString m_user;
    int m_othersUnsettled = 0;
    std::optional<qint64> m_tableId;
    QString m_tableName;
    Cart m_cart;
    QList<PosTab> m_tabs;
    // Tabs of other organisations and tables, written back unchanged.
    QList<Json> m_others;
    // The sessions' orders seen, the last taken up first; those of other organisations unchanged.
    QList<SeenOrders> m_seen;
    QList<Json> m_otherSeen;
    int m_current = -1;
    qint64 m_nextId = 1;
    bool m_started = false;
    bool m_restoredFromCache = false;  // start() found this organisation's (or table's) tabs
    DeferredWrite m_write;  // last: its final write reads the members above
};

// The orders of the organisation's sales in a session whose outcome is not known yet (sent without
// an answer and not found since), as the tab cache keeps them: what a cash-up or the till's exit
// tells the cashier about before it goes on.
QList<OrderAttempt> unresolvedOrders(const QString &orgId, qint64 sessionId);
// "1 sale's order is unresolved (R 95.00): …" for them; "" when there are none.
QString unresolvedOrdersText(const QList<OrderAttempt> &attempts);

// The tab a checkout takes payment for: where the sale's unanswered order is kept and which is
// emptied once the host books it. Without tabs (a checkout opened on its own) it keeps nothing.
struct TabLink {
    QPointer<SaleTabs> tabs;
    qint64 tabId = 0;

    std::optional<OrderAttempt> orderAttempt() const { return tabs ? tabs->orderAttempt(tabId) : std::nullopt; }
    void keepAttempt(const std::optional<OrderAttempt> &attempt) const
    {
        if (tabs)
            tabs->setOrderAttempt(tabId, attempt);
    }
    std::optional<OrderAttempt> refusedOrder() const { return tabs ? tabs->refusedOrder(tabId) : std::nullopt; }
    void keepRefused(const std::optional<OrderAttempt> &attempt) const
    {
        if (tabs)
            tabs->setRefusedOrder(tabId, attempt);
    }
    void saleBooked() const
    {
        if (tabs)
            tabs->saleBooked(tabId);
    }
    std::optional<SeenOrders> seenOrders(qint64 sessionId) const
    {
        return tabs ? tabs->seenOrders(sessionId) : std::nullopt;
    }
    void setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt) const
    {
        if (tabs)
            tabs->setSessionOrdersRead(sessionId, ids, readAt);
    }
    void addBookedOrder(qint64 sessionId, const QString &orderId) const
    {
        if (tabs)
            tabs->addBookedOrder(sessionId, orderId);
    }
};

// A checkout's keeper of its order: the tab, while there is one; what it was told besides, for a
// checkout without tabs (or whose tabs are gone by the time the host answers).
class TabOrderKeeper : public OrderKeeper {
public:
    explicit TabOrderKeeper(TabLink tab);

    std::optional<OrderAttempt> attempt() const override;
    void keepAttempt(const std::optional<OrderAttempt> &attempt) override;
    std::optional<OrderAttempt> refusedAttempt() const override;
    void keepRefused(const std::optional<OrderAttempt> &attempt) override;
    std::optional<SeenOrders> seenOrders(qint64 sessionId) const override;
    void setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt) override;
    void addBookedOrder(qint64 sessionId, const QString &orderId) override;
    void setUnnamed(qint64 sessionId, const QList<Json> &unnamed) override;
    QList<OrderAttempt> otherAttempts() const override;

private:
    SeenOrders &memoryOf(qint64 sessionId);
    TabLink m_tab;
    std::optional<OrderAttempt> m_attempt;
    std::optional<OrderAttempt> m_refused;
    QList<SeenOrders> m_seen;
};

} // namespace pos
