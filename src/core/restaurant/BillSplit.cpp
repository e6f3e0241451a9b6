#include "core/restaurant/BillSplit.h"

namespace pos {

namespace {
Money sum(const QList<SplitGroup> &groups, bool paid)
{
    Money total;
    for (const SplitGroup &g : groups)
        if (g.paid == paid)
            total += g.total;
    return total;
}
} // namespace

BillSplit::BillSplit(Money due, QList<Money> lineAmounts) : m_due(due), m_lineAmounts(std::move(lineAmounts)) {}

Money BillSplit::paidTotal() const { return sum(m_groups, true); }

void BillSplit::leaveSplitMode()
{
    QList<SplitGroup> kept;
    for (const SplitGroup &g : m_groups)
        if (g.paid)
            kept << g;
    m_groups = kept;
}

void BillSplit::startCustom()
{
    leaveSplitMode();
    m_groups << newGroup() << newGroup();
}

SplitGroup BillSplit::newGroup(Money total)
{
    SplitGroup group;
    group.total = total;
    group.key = m_nextKey++;
    return group;
}

void BillSplit::paymentRemoved(quint64 key)
{
    for (SplitGroup &g : m_groups)
        if (g.key == key)
            g.paid = false;
}

bool BillSplit::splitEqually(int n)
{
    if (n < 1 || n > 10)
        return false;
    leaveSplitMode();
    for (const Money &share : balance().split(n))
        m_groups << newGroup(share);
    return true;
}

std::optional<QString> BillSplit::splitByPercentages(const QList<Decimal> &percentages)
{
    // Added up as shares of a large whole, exactly for percentages of up to six decimals.
    const Money whole = Money::fromCents(100'000'000);
    Money taken;
    for (const Decimal &p : percentages) {
        if (p.isNegative())
            return QStringLiteral("A percentage cannot be below 0");
        taken += whole.percentage(p);
    }
    if (taken > whole)
        return QStringLiteral("The percentages add up to more than 100%");
    leaveSplitMode();
    const Money open = balance();
    for (const Decimal &p : percentages)
        m_groups << newGroup(open.percentage(p));
    return std::nullopt;
}

void BillSplit::addGroup() { m_groups << newGroup(); }

bool BillSplit::isAssigned(int line, int group) const
{
    return group >= 0 && group < m_groups.size() && m_groups[group].lines.contains(line);
}

void BillSplit::assign(int line, int group, bool taken)
{
    if (group < 0 || group >= m_groups.size() || m_groups[group].paid || line < 0 || line >= m_lineAmounts.size())
        return;
    QList<int> &lines = m_groups[group].lines;
    if (taken && !lines.contains(line))
        lines << line;
    else if (!taken)
        lines.removeAll(line);
    recomputeCustomTotals();
}

void BillSplit::recomputeCustomTotals()
{
    // A line taken by several customers is divided between them, the odd cents to the first.
    QList<Money> totals(m_groups.size());
    for (int line = 0; line < m_lineAmounts.size(); ++line) {
        QList<int> takers;
        for (int g = 0; g < m_groups.size(); ++g)
            if (!m_groups[g].paid && m_groups[g].lines.contains(line))
                takers << g;
        if (takers.isEmpty())
            continue;
        const std::vector<Money> shares = m_lineAmounts[line].split(int(takers.size()));
        for (int i = 0; i < takers.size(); ++i)
            totals[takers[i]] += shares[size_t(i)];
    }
    // Once lines are handed out, every unpaid share is what its lines cost (0 without any).
    for (int g = 0; g < m_groups.size(); ++g)
        if (!m_groups[g].paid)
            m_groups[g].total = totals[g];
}

std::optional<QString> BillSplit::refusalToPay(int group) const
{
    if (group < 0 || group >= m_groups.size())
        return QStringLiteral("No such customer");
    if (m_groups[group].paid)
        return QStringLiteral("This group has already been paid");
    return std::nullopt;
}

Money BillSplit::payable(int group) const
{
    if (refusalToPay(group))
        return Money();
    const Money total = m_groups[group].total;
    const Money open = balance();
    return total > open ? (open.isNegative() ? Money() : open) : total;
}

bool BillSplit::markPaid(int group)
{
    if (refusalToPay(group))
        return false;
    // What was actually paid: a share larger than the open balance pays only the balance.
    m_groups[group].total = payable(group);
    m_groups[group].paid = true;
    return true;
}

} // namespace pos
