/*
 * Keeps the open sales of one user as tabs and saves them to the preferences, together with the
 * orders seen per session. All tabs share one cart: the sale on show lives in the cart, and its
 * copy in the tab list is stale until keepCurrent stores it. start must run first, since nothing
 * is saved before it. A tab whose order may be booked freezes the cart and cannot be closed or
 * discarded. TabOrderKeeper gives a checkout the same records, from the tabs while they exist and
 * from its own copies otherwise.
 */
#include "core/pos/SaleTabs.h"
#include "core/PreferenceKeys.h"

#include <QDebug>
#include <algorithm>

namespace pos {

namespace {
// Sessions whose seen orders are kept, the last taken up first; a till works through far fewer
// before its sales' orders are settled.
constexpr int kSeenSessionsKept = 20;
} // namespace

// The user is read here, and start and cacheValues both go by that value. The write object
// receives a callback, so the values are gathered when it writes and not when a change is
// scheduled.
SaleTabs::SaleTabs(QString orgId, std::optional<qint64> tableId, QString tableName, QObject *parent)
    : QObject(parent), m_orgId(std::move(orgId)), m_user(prefs::userId.get()), m_tableId(tableId), m_tableName(std::move(tableName)),
      m_write([this] { return cacheValues(); })
{
    connect(&m_cart, &Cart::changed, this, &SaleTabs::changed);
    connect(&m_write, &DeferredWrite::written, this, [](bool ok) {
        if (!ok)
            qDebug().noquote() << "Error saving tabs to cache: the preferences file could not be written";
    });
}

// Writes what is still pending while the members that cacheValues reads are alive.
SaleTabs::~SaleTabs() { m_write.flush(); }

void SaleTabs::changed()
{
    // Before start the tab list is empty, and saving it would replace the cached tabs with
    // nothing.
    if (m_started)
        m_write.schedule();
}

QVariantMap SaleTabs::cacheValues() const
{
    if (!m_started)
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    Json list = Json::array();
    // Goes through tab() because the shown tab's current lines are in the cart, not in the list.
    for (int i = 0; i < count(); ++i)
        list.push_back(tab(i).toJson(m_orgId, m_user, now));
    // Tabs that are not shown here go back exactly as they were read; leaving them out would
    // delete other users', tables' or organisations' sales.
    for (const Json &other : m_others)
        list.push_back(other);
    Json seen = Json::array();
    for (const SeenOrders &session : m_seen)
        seen.push_back(session.toJson(m_orgId));
    for (const Json &other : m_otherSeen)
        seen.push_back(other);
    return {{prefs::posTabsCache.key(), QString::fromUtf8(json::dump(list))},
            {prefs::posTabsNextId.key(), QVariant::fromValue<qint64>(m_nextId)},
            {prefs::posSeenOrders.key(), QString::fromUtf8(json::dump(seen))}};
}

std::optional<Notice> SaleTabs::start()
{
    // A second call must not read the cache again, or the tabs would be added twice.
    if (m_started)
        return std::nullopt;
    // Ids begin at 1 because currentId uses 0 for "no tab".
    m_nextId = std::max<qint64>(1, prefs::posTabsNextId.get());
    // The two lists run in step: entry i of raw is the unparsed form of entry i of cached, kept so
    // that a tab of others can be written back unchanged.
    QList<CachedTab> cached;
    QList<Json> raw;
    if (const std::optional<QString> text = prefs::posTabsCache.read()) {
        const std::optional<Json> list = json::parse(text->toUtf8());
        bool readable = list && list->is_array();
        for (const Json &object : readable ? *list : Json::array()) {
            std::optional<CachedTab> tab = readCachedTab(object);
            if (!tab) {
                readable = false;
                break;
            }
            cached << *tab;
            raw << object;
        }
        // One unreadable entry also drops those read before it, so the till starts with a new tab
        // rather than with part of the list.
        if (!readable) {
            qDebug().noquote() << "Error loading cached tabs: the cache is not a list of tabs";
            cached.clear();
            raw.clear();
        }
    }
    for (int i = 0; i < cached.size(); ++i) {
        const CachedTab &entry = cached.at(i);
        // Ids stay unique even when the counter was lost.
        m_nextId = std::max(m_nextId, entry.tab.id + 1);
        // Another user's sales stay theirs (a tab kept before tabs named their user is whoever's
        // opens the till first). One whose order may be booked is told, never shown as this user's.
        const bool anotherUsers = entry.user && *entry.user != m_user;
        // Without a table, all of the user's tabs in this organisation are shown, table tabs
        // included. Opened for table 5, a tab of table 7 goes to the others.
        const bool ours = entry.orgId == m_orgId && (!m_tableId || entry.tab.tableId == m_tableId) && !anotherUsers;
        if (ours)
            m_tabs << entry.tab;
        else
            m_others << raw.at(i);
        if (anotherUsers && entry.orgId == m_orgId && entry.tab.orderAttempt)
            ++m_othersUnsettled;
    }
    if (const std::optional<QString> text = prefs::posSeenOrders.read())
        if (const std::optional<Json> list = json::parse(text->toUtf8()); list && list->is_array())
            for (const Json &object : *list) {
                QString orgId;
                // fromJson also fills in the organisation. Readable entries of another
                // organisation are kept in raw form to be written back; unreadable ones are
                // dropped.
                if (const std::optional<SeenOrders> seen = SeenOrders::fromJson(object, &orgId); seen && orgId == m_orgId)
                    m_seen << *seen;
                else if (seen)
                    m_otherSeen << object;
            }
    // Set before the first tab is created, as createTab schedules a save that changed() would
    // otherwise ignore.
    m_started = true;
    if (m_tabs.isEmpty()) {
        const QString tableName = m_tableName.isEmpty() && m_tableId
            ? QStringLiteral("Table %1").arg(*m_tableId)
            : m_tableName;
        createTab(m_tableId, tableName);
        return std::nullopt;
    }
    // restoreTableOrder checks this, so that a sale already back in a tab is not loaded a second
    // time.
    m_restoredFromCache = true;
    show(0);
    return Notice::success(QStringLiteral("Restored %1 tab(s) from cache").arg(m_tabs.size()));
}

QString SaleTabs::othersUnsettledText() const
{
    // An empty text means there is nothing to tell. The count is taken in start and covers this
    // organisation only.
    if (m_othersUnsettled == 0)
        return QString();
    return (m_othersUnsettled == 1
                            ? QStringLiteral("A sale another user rang up on this till is not settled yet: its order may have been "
                                             "booked. It is kept for them, and shown again when they sign in.")
                            : QStringLiteral("%1 sales other users rang up on this till are not settled yet: their orders may have "
                                             "been booked. They are kept for them, and shown again when they sign in.")
                                  .arg(m_othersUnsettled));
}

// Returns a copy, with the cart's sale in place of the stored one for the shown tab. An index out
// of range gives a default tab, whose id is 0.
PosTab SaleTabs::tab(int index) const
{
    if (index < 0 || index >= count())
        return {};
    PosTab tab = m_tabs.at(index);
    if (index == m_current)
        tab.sale = m_cart.sale();
    return tab;
}

// Must run before m_current changes or the cart is loaded with another sale; otherwise the edits
// made on the shown tab are lost.
void SaleTabs::keepCurrent()
{
    if (m_current >= 0 && m_current < count())
        m_tabs[m_current].sale = m_cart.sale();
}

// Expects a valid index and does not store the sale on show: a caller that leaves a tab has to
// call keepCurrent first.
void SaleTabs::show(int index)
{
    m_current = index;
    m_cart.load(m_tabs.at(index).sale);
    showFrozen();
    emit tabsChanged();
}

void SaleTabs::showFrozen()
{
    // The cart is shared, so the freeze has to be set or lifted with each tab shown; otherwise it
    // would carry over from the tab shown before.
    const bool frozen = m_current >= 0 && m_current < count() && m_tabs.at(m_current).orderAttempt;
    m_cart.setFrozen(frozen ? std::optional<QString>(saleFrozenText()) : std::nullopt);
}

void SaleTabs::switchTo(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    keepCurrent();
    show(index);
}

void SaleTabs::createTab(std::optional<qint64> tableId, const QString &name)
{
    PosTab tab;
    // The counter only goes up and is saved with the tabs, so the id of a closed tab is not given
    // out again.
    tab.id = m_nextId++;
    // The number follows the count of open tabs, not the id: with two open the next is "Order 3",
    // and closing one makes the next "Order 3" again. Names can therefore repeat; ids tell tabs
    // apart.
    tab.name = name.isEmpty() ? QStringLiteral("Order %1").arg(count() + 1) : name;
    tab.tableId = tableId;
    // Taken from the cart before show() loads the new, empty sale into it, so the salesperson
    // carries over.
    tab.sale.salesperson = m_cart.salesperson();
    keepCurrent();
    m_tabs << tab;
    show(count() - 1);
    changed();
}

std::optional<QString> SaleTabs::closeQuestion(int index) const
{
    const PosTab closing = tab(index);
    // No question for a tab with an unanswered order, because closeTab refuses that one anyway.
    if (!closing.hasUnsavedData() || closing.orderAttempt)
        return std::nullopt;
    return QStringLiteral("Tab \"%1\" has unsaved data. Are you sure you want to close it?").arg(closing.name);
}

std::optional<Notice> SaleTabs::closeTab(int index)
{
    if (index < 0 || index >= count())
        return std::nullopt;
    // One tab always remains, so there is a valid index to show after the removal.
    if (count() == 1)
        return Notice::failure(QStringLiteral("Cannot close the last tab"));
    if (m_tabs.at(index).orderAttempt)
        return Notice::failure(saleFrozenText());
    keepCurrent();
    m_tabs.removeAt(index);
    m_current = -1;  // the sale on show is kept in its tab already
    // Shows the tab that moved into the closed place, or the last one: of three tabs, closing
    // index 2 shows index 1, and closing index 0 shows the one that was at 1.
    show(std::min(index, count() - 1));
    changed();
    return std::nullopt;
}

std::optional<QString> SaleTabs::closeOthersQuestion() const
{
    int withItems = 0;
    // Tabs with an unanswered order are not counted, since closeOtherTabs keeps them.
    for (int i = 0; i < count(); ++i)
        if (i != m_current && !tab(i).sale.lines.empty() && !m_tabs.at(i).orderAttempt)
            ++withItems;
    if (withItems == 0)
        return std::nullopt;
    return QStringLiteral("%1 other tab(s) have items in the cart. Are you sure you want to close them?").arg(withItems);
}

void SaleTabs::closeOtherTabs()
{
    if (m_current < 0 || count() < 2)
        return;
    keepCurrent();
    // A sale whose order may be booked is never dropped with the others.
    QList<PosTab> kept;
    // The shown tab may move forward: with A holding an unanswered order, B plain and C on show, A
    // and C are kept and current becomes 1.
    int current = 0;
    for (int i = 0; i < count(); ++i)
        if (i == m_current || m_tabs.at(i).orderAttempt) {
            if (i == m_current)
                current = int(kept.size());
            kept << m_tabs.at(i);
        }
    m_tabs = kept;
    m_current = current;
    // The cart already holds the shown sale, so it is not loaded again; only the tab list has
    // changed.
    emit tabsChanged();
    changed();
}

void SaleTabs::rename(int index, const QString &name)
{
    const QString trimmed = name.trimmed();
    // A blank name is ignored and the old one stays.
    if (index < 0 || index >= count() || trimmed.isEmpty())
        return;
    m_tabs[index].name = trimmed;
    emit tabsChanged();
    changed();
}

std::optional<Json> SaleTabs::checkoutState() const
{
    if (m_current < 0 || m_current >= count())
        return std::nullopt;
    return m_tabs.at(m_current).lastCheckoutState;
}

void SaleTabs::setCheckoutState(std::optional<Json> state)
{
    if (m_current < 0 || m_current >= count())
        return;
    m_tabs[m_current].lastCheckoutState = std::move(state);
    emit tabsChanged();
    changed();
}

// Empties the shown tab for its next sale; the tab stays open with its id and name.
void SaleTabs::completeSale()
{
    if (m_current >= 0 && m_current < count()) {
        m_tabs[m_current].lastCheckoutState.reset();
        m_tabs[m_current].orderAttempt.reset();
        m_tabs[m_current].refusedOrder.reset();
    }
    // The order attempt is cleared above, so this lifts the freeze before the cart is reset.
    showFrozen();
    m_cart.reset();
    emit tabsChanged();
}

bool SaleTabs::discardSale()
{
    // An order that may be booked must not vanish with its sale; false tells the caller that
    // nothing was dropped.
    if (m_current >= 0 && m_current < count() && m_tabs.at(m_current).orderAttempt)
        return false;
    completeSale();
    return true;
}

// Order records are addressed by tab id because an index shifts when tabs are closed, while an
// answer may concern a tab that is no longer on show. -1 means the tab is gone.
int SaleTabs::indexOf(qint64 tabId) const
{
    for (int i = 0; i < count(); ++i)
        if (m_tabs.at(i).id == tabId)
            return i;
    return -1;
}

qint64 SaleTabs::currentId() const { return m_current >= 0 && m_current < count() ? m_tabs.at(m_current).id : 0; }

std::optional<OrderAttempt> SaleTabs::orderAttempt(qint64 tabId) const
{
    const int index = indexOf(tabId);
    return index < 0 ? std::nullopt : m_tabs.at(index).orderAttempt;
}

void SaleTabs::setOrderAttempt(qint64 tabId, std::optional<OrderAttempt> attempt)
{
    const int index = indexOf(tabId);
    if (index < 0)
        return;
    m_tabs[index].orderAttempt = std::move(attempt);
    // Only the shown tab's order affects the cart; for another tab the freeze is set when it is
    // shown.
    if (index == m_current)
        showFrozen();
    emit tabsChanged();
    changed();
    // Written at once instead of after the usual delay, so the record of an order sent out
    // survives the program ending. unresolvedOrders also reads it from the preferences.
    flush();
}

std::optional<OrderAttempt> SaleTabs::refusedOrder(qint64 tabId) const
{
    const int index = indexOf(tabId);
    return index < 0 ? std::nullopt : m_tabs.at(index).refusedOrder;
}

void SaleTabs::setRefusedOrder(qint64 tabId, std::optional<OrderAttempt> attempt)
{
    const int index = indexOf(tabId);
    if (index < 0)
        return;
    // Unlike an unanswered order, a refused one does not freeze the cart, so the sale can still be
    // edited.
    m_tabs[index].refusedOrder = std::move(attempt);
    changed();
    flush();
}

std::optional<SeenOrders> SaleTabs::seenOrders(qint64 sessionId) const
{
    for (const SeenOrders &seen : m_seen)
        if (seen.sessionId == sessionId)
            return seen;
    return std::nullopt;
}

// Finds the session's entry or makes an empty one, and puts it first. The reference holds only
// until the list changes again.
SeenOrders &SaleTabs::seenEntry(qint64 sessionId)
{
    for (qsizetype i = 0; i < m_seen.size(); ++i)
        if (m_seen[i].sessionId == sessionId) {
            m_seen.move(i, 0);
            return m_seen.first();
        }
    SeenOrders seen;
    seen.sessionId = sessionId;
    m_seen.prepend(seen);
    // The new entry is at the front, so the one dropped is the session that was taken up longest
    // ago.
    while (m_seen.size() > kSeenSessionsKept)
        m_seen.removeLast();
    return m_seen.first();
}

void SaleTabs::setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt)
{
    SeenOrders &seen = seenEntry(sessionId);
    // The first reading of a session stays; later ones do not replace its ids or time.
    if (seen.isRead())
        return;
    seen.readAt = readAt;
    seen.readIds = ids;
    changed();
    flush();
}

void SaleTabs::addBookedOrder(qint64 sessionId, const QString &orderId)
{
    SeenOrders &seen = seenEntry(sessionId);
    // An order already noted, or one without an id, causes no write.
    if (orderId.isEmpty() || seen.bookedIds.contains(orderId))
        return;
    seen.bookedIds << orderId;
    changed();
    flush();
}

void SaleTabs::setUnnamed(qint64 sessionId, const QList<Json> &unnamed)
{
    SeenOrders &seen = seenEntry(sessionId);
    if (seen.unnamed == unnamed)
        return;
    seen.unnamed = unnamed;
    changed();
    flush();
}

QList<OrderAttempt> SaleTabs::otherAttempts(qint64 tabId) const
{
    QList<OrderAttempt> attempts;
    for (const PosTab &tab : m_tabs)
        if (tab.id != tabId && tab.orderAttempt)
            attempts << *tab.orderAttempt;
    // Unanswered orders in tabs not shown here count too, be they another user's or another
    // table's, as long as they belong to this organisation.
    for (const Json &other : m_others)
        if (json::str(other, "org_id") == m_orgId)
            if (const std::optional<OrderAttempt> attempt = OrderAttempt::fromJson(json::at(other, "orderAttempt")))
                attempts << *attempt;
    return attempts;
}

void SaleTabs::saleBooked(qint64 tabId)
{
    const int index = indexOf(tabId);
    if (index < 0)
        return;
    // The shown sale is in the cart and is emptied through it; for another tab the stored sale is
    // replaced directly, leaving the cart alone.
    if (index == m_current) {
        completeSale();
    } else {
        PosTab &tab = m_tabs[index];
        tab.lastCheckoutState.reset();
        tab.orderAttempt.reset();
        tab.refusedOrder.reset();
        // Only the salesperson is carried into the empty sale.
        tab.sale = Sale{{}, Money(), std::nullopt, tab.sale.salesperson};
        emit tabsChanged();
    }
    changed();
    flush();
}

std::optional<Notice> SaleTabs::restoreTableOrder(const Json &order)
{
    // The table's tabs came back from the cache: they hold its sale already (a second tab's
    // unresolved order among them, or a checkout left with a payment), and a copy would let one
    // sale be booked twice. The kept order stands in for tabs lost, never beside them.
    if (m_current < 0 || m_restoredFromCache)
        return std::nullopt;
    for (const PosTab &tab : m_tabs)
        if (tab.orderAttempt)
            return std::nullopt;
    const Json &items = json::at(order, "cartItems");
    // Nothing kept is no failure, so no notice is given.
    if (items.is_null() || (items.is_array() && items.empty()))
        return std::nullopt;
    std::vector<CartLine> lines;
    bool readable = items.is_array();
    for (const Json &item : readable ? items : Json::array()) {
        if (!item.is_object()) {
            readable = false;
            break;
        }
        lines.push_back(CartLine::fromJson(item));
    }
    // Checked before the cart is touched: one bad line rejects the whole order and leaves the sale
    // as it was.
    if (!readable) {
        qDebug().noquote() << "Error restoring cached order: its lines are not a list of lines";
        return Notice::failure(QStringLiteral("Failed to restore cached order"));
    }
    // Starts from the sale in the cart, so only its lines are replaced and the rest of it stays.
    Sale sale = m_cart.sale();
    const int restored = int(lines.size());
    sale.lines = std::move(lines);
    m_cart.load(std::move(sale));
    return Notice::success(QStringLiteral("Restored %1 items from cache").arg(restored));
}

// Takes copies of the tab's two order records at the start, to answer from when the tabs no longer
// exist.
TabOrderKeeper::TabOrderKeeper(TabLink tab)
    : m_tab(std::move(tab)), m_attempt(m_tab.orderAttempt()), m_refused(m_tab.refusedOrder())
{
}

std::optional<OrderAttempt> TabOrderKeeper::attempt() const { return m_tab.tabs ? m_tab.orderAttempt() : m_attempt; }

void TabOrderKeeper::keepAttempt(const std::optional<OrderAttempt> &attempt)
{
    // The keeper's own copy is updated along with the tab, so both agree whichever one attempt()
    // reads later.
    m_attempt = attempt;
    m_tab.keepAttempt(attempt);
}

std::optional<OrderAttempt> TabOrderKeeper::refusedAttempt() const { return m_tab.tabs ? m_tab.refusedOrder() : m_refused; }

void TabOrderKeeper::keepRefused(const std::optional<OrderAttempt> &attempt)
{
    m_refused = attempt;
    m_tab.keepRefused(attempt);
}

std::optional<SeenOrders> TabOrderKeeper::seenOrders(qint64 sessionId) const
{
    if (m_tab.tabs)
        return m_tab.seenOrders(sessionId);
    for (const SeenOrders &seen : m_seen)
        if (seen.sessionId == sessionId)
            return seen;
    return std::nullopt;
}

void TabOrderKeeper::setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt)
{
    m_tab.setSessionOrdersRead(sessionId, ids, readAt);
    SeenOrders &seen = memoryOf(sessionId);
    // The same rule as in SaleTabs: the first reading is kept.
    if (seen.isRead())
        return;
    seen.readAt = readAt;
    seen.readIds = ids;
}

void TabOrderKeeper::addBookedOrder(qint64 sessionId, const QString &orderId)
{
    m_tab.addBookedOrder(sessionId, orderId);
    if (SeenOrders &seen = memoryOf(sessionId); !seen.bookedIds.contains(orderId))
        seen.bookedIds << orderId;
}

void TabOrderKeeper::setUnnamed(qint64 sessionId, const QList<Json> &unnamed)
{
    if (m_tab.tabs)
        m_tab.tabs->setUnnamed(sessionId, unnamed);
    memoryOf(sessionId).unnamed = unnamed;
}

QList<OrderAttempt> TabOrderKeeper::otherAttempts() const
{
    // Without the tabs, no other sale is known here, so the list is empty.
    return m_tab.tabs ? m_tab.tabs->otherAttempts(m_tab.tabId) : QList<OrderAttempt>();
}

// The reference holds only until another session is added. Unlike the list in SaleTabs, this one
// is neither reordered nor cut to a length.
SeenOrders &TabOrderKeeper::memoryOf(qint64 sessionId)
{
    for (SeenOrders &seen : m_seen)
        if (seen.sessionId == sessionId)
            return seen;
    SeenOrders seen;
    seen.sessionId = sessionId;
    m_seen << seen;
    return m_seen.last();
}

// Reads the saved cache and not open tabs, so it needs no SaleTabs and covers the tabs of all
// users in the organisation.
QList<OrderAttempt> unresolvedOrders(const QString &orgId, qint64 sessionId)
{
    QList<OrderAttempt> attempts;
    const std::optional<QString> text = prefs::posTabsCache.read();
    const std::optional<Json> list = text ? json::parse(text->toUtf8()) : std::nullopt;
    if (!list || !list->is_array())
        return attempts;
    // An attempt with session id 0 counts for whichever session is asked about: for session 12,
    // those of 12 and 0 are returned and those of 13 are not.
    for (const Json &tab : *list)
        if (json::str(tab, "org_id") == orgId)
            if (const std::optional<OrderAttempt> attempt = OrderAttempt::fromJson(json::at(tab, "orderAttempt"));
                attempt && (attempt->sessionId() == sessionId || attempt->sessionId() == 0))
                attempts << *attempt;
    return attempts;
}

QString unresolvedOrdersText(const QList<OrderAttempt> &attempts)
{
    // No orders give an empty text, which callers can take as nothing to warn about.
    if (attempts.isEmpty())
        return QString();
    Money total;
    for (const OrderAttempt &attempt : attempts)
        total += attempt.total();
    const QString sales = attempts.size() == 1 ? QStringLiteral("1 sale's order is") : QStringLiteral("%1 sales' orders are").arg(attempts.size());
    return sales + QStringLiteral(" unresolved (") + money::formatRand(total)
         + QStringLiteral("): sent without an answer, it is not known whether the host booked them, so the "
                          "session's figures may or may not hold them. Resolve them at the till's checkout before the "
                          "drawer is counted.");
}

} // namespace pos
