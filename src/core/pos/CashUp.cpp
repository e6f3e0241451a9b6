/*
 * Counts the cash of a till session and compares it with what the session record expects.
 * CashUpSession::fromJson reads the record; CashUp holds the counting, and its manual flag decides
 * whether countedCash() takes the typed total or the denominations. variance() builds on that, and
 * isSignificant() and closedFigures() build on variance(). No sum is stored: each is worked out
 * from the fields when asked for, so a changed count shows in the next call. DenominationTally
 * keeps its own counts and shares none with CashUp.
 */
#include "core/pos/CashUp.h"
#include "core/pos/PosConfig.h"
#include "core/pos/PosOrder.h"

#include <algorithm>

namespace pos {

Json DenominationCount::toJson() const
{
    Json entry = Json::object();
    entry["value"] = value.toJson();
    entry["count"] = count;
    return entry;
}

QString denominationLabel(Money value)
{
    if (value.cents() >= 100)
        return QStringLiteral("R") + QString::number(value.cents() / 100);
    return QString::number(value.cents()) + QLatin1Char('c');
}

QList<Money> calculatorDenominations()
{
    QList<Money> values;
    for (const qint64 cents : {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000})
        values << Money::fromCents(cents);
    return values;
}

QList<DenominationCount> denominationsFrom(const PosConfig &config)
{
    QList<DenominationCount> counts;
    for (const Money value : config.cashDenominations)
        counts << DenominationCount{value, 0};
    // A stable sort keeps equal values in their configured order.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const DenominationCount &a, const DenominationCount &b) { return a.value > b.value; });
    return counts;
}

// m_counts is sized from m_values because the parameter has already been moved from. This needs
// m_values to stay declared before m_counts in the class.
DenominationTally::DenominationTally(QList<Money> values) : m_values(std::move(values)), m_counts(m_values.size(), 0) {}

void DenominationTally::setCount(int index, int count)
{
    if (index < 0 || index >= m_counts.size())
        return;
    m_counts[index] = std::max(0, count);
}

// Fills with 0 instead of emptying the list, since total() reads one count for each value by the
// same index.
void DenominationTally::clear() { m_counts.fill(0); }

Money DenominationTally::total() const
{
    Money sum;
    for (int i = 0; i < m_values.size(); ++i)
        sum += m_values[i] * m_counts[i];
    return sum;
}

CashUpStage cashUpStageOf(const Json &session)
{
    const QString status = json::str(session, "cashup_pos_status");
    if (status == QLatin1String("in_progress"))
        return CashUpStage::InProgress;
    if (status == QLatin1String("completed"))
        return CashUpStage::Completed;
    return CashUpStage::NotStarted;
}

CashUpSession CashUpSession::fromJson(qint64 id, const Json &session)
{
    CashUpSession s;
    s.id = id;
    // The default "Unknown" gives way only to a value that is there; the "0" of orderCount works
    // the same way.
    if (const Json &pos = json::at(session, "pos_id"); !pos.is_null())
        s.posId = json::text(pos);
    s.cashFloat = Money::fromJson(json::at(session, "cash_float"));
    s.totalSales = Money::fromJson(json::at(session, "total_sales"));
    if (const Json &orders = json::at(session, "order_count"); !orders.is_null())
        s.orderCount = json::text(orders);
    s.expectedCash = Money::fromJson(json::at(session, "total_cash"));
    s.stage = cashUpStageOf(session);
    // A missing or null figure does not clear the flag; only a value that is present and that
    // Money::read cannot take does.
    for (const char *figure : {"total_cash", "cash_float", "total_sales"})
        if (const Json &value = json::at(session, figure); !value.is_null() && !Money::read(value))
            s.figuresRead = false;
    return s;
}

void CashUp::setCount(int index, const QString &typed)
{
    if (index < 0 || index >= denominations.size())
        return;
    bool ok = false;
    // Spaces around the number are allowed, so " 12 " counts 12, while "2.5", "-3" and a number
    // too large for an int count 0.
    const int count = typed.trimmed().toInt(&ok);
    denominations[index].count = ok && count > 0 ? count : 0;
}

void CashUp::restart()
{
    for (DenominationCount &d : denominations)
        d.count = 0;
    // Along with the counts, only the typed total and the adjustments go; expectedCash and the
    // choice in manual stay as they were.
    manualText.clear();
    moneyIn = moneyOut = Money();
    moneyInMemo.clear();
    moneyOutMemo.clear();
}

void CashUp::addMoneyIn(Money amount, const QString &memo)
{
    moneyIn += amount;
    moneyInMemo = memo;
}

void CashUp::addMoneyOut(Money amount, const QString &memo)
{
    moneyOut += amount;
    moneyOutMemo = memo;
}

Money CashUp::countedByDenominations() const
{
    Money sum;
    for (const DenominationCount &d : denominations)
        sum += d.total();
    return sum;
}

Money CashUp::manualAmount() const { return typedCash(manualText).value_or(Money()); }

// Blank text needs its own test because typedCash gives nothing for it, just as it does for
// unreadable text.
bool CashUp::manualIsValid() const { return manualText.trimmed().isEmpty() || typedCash(manualText).has_value(); }

std::optional<Money> typedCash(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The index of the first point, or -1 until one is seen. A second point fails the digit test,
    // so "1.2.3" is refused.
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && point < 0)
            point = i;
        else if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    }
    // "12.345" has size 6 and its point at 2, which leaves 3 decimals, so it is refused; "12.34"
    // leaves 2 and goes on to Money::parse. A lone point passes the loop and has to be caught
    // here.
    if (text == u"." || (point >= 0 && text.size() - point - 1 > 2))
        return std::nullopt;
    return Money::parse(text);
}

Money CashUp::countedCash() const { return manual ? manualAmount() : countedByDenominations(); }

Money CashUp::variance() const { return countedCash() + moneyIn - moneyOut - expectedCash; }

bool CashUp::isSignificant() const
{
    // At -1 cent isShortage() is already true while this is still false; at -2 both are true.
    const qint64 cents = variance().cents();
    return cents > 1 || cents < -1;
}

QStringList cashCountLines(const CashUp &cashUp)
{
    // Prints a line even when the amount is 0, unlike the denominations below, where a count of 0
    // prints nothing.
    if (cashUp.manual)
        return {QStringLiteral("Manual Amount: ") + money::formatRand(cashUp.countedCash())};
    QStringList lines;
    for (const DenominationCount &d : cashUp.denominations)
        if (d.count > 0)
            lines << QStringLiteral("%1 x %2 = %3").arg(money::formatRand(d.value)).arg(d.count).arg(money::formatRand(d.total()));
    return lines;
}

QList<PosOrder> completedOrders(const QList<PosOrder> &orders)
{
    QList<PosOrder> done;
    for (const PosOrder &order : orders)
        if (order.isCompleted())
            done << order;
    return done;
}

ClosedFigures closedFigures(const CashUp &cashUp, bool countedHere)
{
    if (!countedHere)
        return {};
    // The values follow the member order of ClosedFigures; the last two are both bool, so swapping
    // them would still compile.
    return {cashUp.countedCash(), cashUp.variance(), cashUp.isSignificant(), cashUp.isShortage()};
}

} // namespace pos
