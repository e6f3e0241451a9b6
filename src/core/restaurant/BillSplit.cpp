#include "core/restaurant/BillSplit.h"

#include <algorithm>

namespace pos {

namespace {
// 100 % in millionths of a percent.
constexpr qint64 kWholeBill = 100'000'000;

// A percentage in millionths of a percent, rounded once; nothing past what a bill can take.
std::optional<qint64> millionths(const Decimal &percent)
{
    __int128 units = percent.units();
    int scale = percent.scale();
    for (; scale < 6; ++scale)
        if ((units *= 10) > kWholeBill)
            return std::nullopt;
    if (scale > 6) {
        __int128 divisor = 1;
        for (; scale > 6; --scale)
            divisor *= 10;
        units = (units + divisor / 2) / divisor;
    }
    if (units > kWholeBill)
        return std::nullopt;
    return qint64(units);
}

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
    // Its lines are open again.
    if (byLines())
        recomputeCustomTotals();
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
    // Millionths of a percent: exact for percentages of up to six decimals.
    std::vector<qint64> weights;
    qint64 taken = 0;
    for (const Decimal &p : percentages) {
        if (p.isNegative())
            return QStringLiteral("A percentage cannot be below 0");
        const std::optional<qint64> weight = millionths(p);
        if (!weight || (taken += *weight) > kWholeBill)
            return QStringLiteral("The percentages add up to more than 100%");
        weights.push_back(*weight);
    }
    // Short of the whole bill, the customers would leave cents unpaid that no one is asked for.
    if (taken < kWholeBill)
        return QStringLiteral("The percentages add up to less than 100%");
    leaveSplitMode();
    // The shares of what the percentages take add up to it exactly: the cents that rounding
    // each share down leaves go to the largest remainders (10.00 at 33.33, 33.33, 33.34 is
    // 3.33, 3.33, 3.34), so paying every share leaves nothing short.
    const Money open = balance();
    const std::vector<Money> shares = open.isPositive() ? open.allocate(weights, kWholeBill) : std::vector<Money>();
    for (size_t i = 0; i < weights.size(); ++i)
        m_groups << newGroup(i < shares.size() ? shares[i] : Money());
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

bool BillSplit::byLines() const
{
    for (const SplitGroup &g : m_groups)
        if (!g.paid && !g.lines.isEmpty())
            return true;
    return false;
}

void BillSplit::setDue(Money due)
{
    m_due = due;
    if (byLines())
        recomputeCustomTotals();
}

void BillSplit::recomputeCustomTotals()
{
    // The lines a paid customer took are settled. What is still open is shared out over the
    // other lines in proportion to what they cost, so the shares add up to the balance however
    // much was paid outside the split (a card payment at the checkout) or added to it (the tip).
    QList<bool> settled(m_lineAmounts.size(), false);
    for (const SplitGroup &g : m_groups)
        if (g.paid)
            for (int line : g.lines)
                settled[line] = true;
    std::vector<qint64> weights;
    QList<int> openLines;
    qint64 weightSum = 0;
    for (int line = 0; line < m_lineAmounts.size(); ++line) {
        if (settled[line])
            continue;
        weights.push_back(std::max<qint64>(0, m_lineAmounts[line].cents()));
        weightSum += weights.back();
        openLines << line;
    }
    QList<Money> lineDue(m_lineAmounts.size());
    const Money open = balance();
    if (weightSum > 0 && open.isPositive()) {
        const std::vector<Money> shares = open.allocate(weights, weightSum);
        for (size_t i = 0; i < shares.size(); ++i)
            lineDue[openLines[qsizetype(i)]] = shares[i];
    }
    // A line taken by several customers is divided between them, the odd cents to the first.
    QList<Money> totals(m_groups.size());
    for (int line : openLines) {
        QList<int> takers;
        for (int g = 0; g < m_groups.size(); ++g)
            if (!m_groups[g].paid && m_groups[g].lines.contains(line))
                takers << g;
        if (takers.isEmpty())
            continue;
        const std::vector<Money> shares = lineDue[line].split(int(takers.size()));
        for (int i = 0; i < takers.size(); ++i)
            totals[takers[i]] += shares[size_t(i)];
    }
    // Once lines are handed out, every unpaid share is what its lines come to (0 without any).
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
