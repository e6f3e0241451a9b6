#pragma once
// A restaurant bill split among customers, one group each: equally, by percentages, or by the
// cart lines each customer takes. It divides the balance still due, in cents, and the shares add
// up to it exactly: equal shares carry the odd cents first, percentage shares hand the cents
// rounding leaves to the largest remainders, and lines share out what is still open in
// proportion to what they cost (a line taken by several customers is divided between them). A
// group is paid at most once, never past what is due.
#include <QList>
#include <QString>
#include <optional>
#include "core/Decimal.h"
#include "core/Money.h"

namespace pos {

struct SplitGroup {
    QList<int> lines;  // the cart lines this customer takes, by position (a custom split)
    Money total;       // what this customer pays
    bool paid = false;
    quint64 key = 0;   // stays with the group while others come and go; its payment lines carry it
};

class BillSplit {
public:
    // `due` is the balance still due; `lineAmounts` what each cart line costs the table (its net
    // amount with its tax), by position.
    BillSplit(Money due, QList<Money> lineAmounts);

    Money due() const { return m_due; }
    // What is due besides the paid groups changed (payments taken outside the split); shares by
    // lines follow it.
    void setDue(Money due);
    const QList<SplitGroup> &groups() const { return m_groups; }
    // "Customer 1", "Customer 2", ...
    static QString groupName(int group) { return QStringLiteral("Customer %1").arg(group + 1); }

    // Two empty customers for a custom split; paid groups are kept in front of them.
    void startCustom();
    // Equal shares of the balance among n customers (1 to 10); false and nothing changed otherwise.
    bool splitEqually(int n);
    // One share per percentage, of the balance; refused (with the reason) when a percentage is
    // below 0 or they do not add up to exactly 100. The shares add up to the balance to the cent.
    std::optional<QString> splitByPercentages(const QList<Decimal> &percentages);
    void addGroup();
    // A cart line taken (or given back) by a customer; the custom totals follow.
    void assign(int line, int group, bool taken);
    bool isAssigned(int line, int group) const;

    // Why the group cannot be paid now; nothing when it can.
    std::optional<QString> refusalToPay(int group) const;
    // What the group still pays: its total, but never more than the unpaid balance.
    Money payable(int group) const;
    // Records the group's payment of payable(group); false when refused.
    bool markPaid(int group);
    // The payment of the group with this key was taken back: it is no longer paid.
    void paymentRemoved(quint64 key);
    Money paidTotal() const;
    Money balance() const { return m_due - paidTotal(); }
    // Leaving split mode drops the unpaid groups; paid ones stay with their payments.
    void leaveSplitMode();

private:
    // Some unpaid customer takes lines: the shares follow the lines.
    bool byLines() const;
    void recomputeCustomTotals();
    SplitGroup newGroup(Money total = {});
    Money m_due;
    quint64 m_nextKey = 1;
    QList<Money> m_lineAmounts;
    QList<SplitGroup> m_groups;
};

} // namespace pos
