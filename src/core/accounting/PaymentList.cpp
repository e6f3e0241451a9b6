#include "core/accounting/PaymentList.h"

#include <QSet>
#include <algorithm>

namespace accounting {

bool PaymentListState::passes(const JournalEntry &payment) const
{
    return passesFolded(payment, searchText.toLower());
}

bool PaymentListState::passesFolded(const JournalEntry &payment, const QString &s) const
{
    if (selectedFilter != u"all" && payment.journalName.toLower() != selectedFilter)
        return false;
    if (s.isEmpty())
        return true;
    if (payment.journalReference.toLower().contains(s) || payment.journalName.toLower().contains(s))
        return true;
    return std::any_of(payment.journalItems.begin(), payment.journalItems.end(), [&s](const JournalItem &item) {
        return item.journalPartnerName.toLower().contains(s) || item.journalReference.toLower().contains(s);
    });
}

QList<JournalEntry> PaymentListState::filtered() const
{
    // Nothing narrows the list: the loaded payments themselves, shared rather than copied.
    if (selectedFilter == u"all" && searchText.isEmpty())
        return payments;
    const QString folded = searchText.toLower();
    QList<JournalEntry> passing;
    for (const JournalEntry &payment : payments)
        if (passesFolded(payment, folded))
            passing << payment;
    return passing;
}

int PaymentListState::pageCount(int filteredCount) const
{
    return pageSize > 0 ? (filteredCount + pageSize - 1) / pageSize : 0;
}

QList<JournalEntry> PaymentListState::pageOf(const QList<JournalEntry> &list) const
{
    const qsizetype start = qsizetype(currentPage - 1) * pageSize;
    if (start < 0 || start >= list.size())
        return {};
    return list.mid(start, std::min<qsizetype>(pageSize, list.size() - start));
}

QStringList PaymentListState::chipKeys() const
{
    QStringList keys{QStringLiteral("all")};
    // A few journals over many payments: each name is lower-cased once.
    QSet<QString> seen;
    for (const JournalEntry &payment : payments) {
        if (seen.contains(payment.journalName))
            continue;
        seen.insert(payment.journalName);
        if (const QString key = payment.journalName.toLower(); !keys.contains(key))
            keys << key;
    }
    return keys;
}

QString PaymentListState::chipLabel(const QString &key)
{
    if (key == u"all")
        return QStringLiteral("All");
    QStringList parts;
    for (const QString &part : key.split(u'/')) {
        QStringList words;
        for (const QString &word : part.trimmed().split(u' '))
            words << (word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1).toLower());
        parts << words.join(u' ');
    }
    return parts.join(u'/');
}

bool PaymentListState::chooseChip(const QString &key)
{
    selectedFilter = key;
    if (key == u"all")
        return true;
    payments.removeIf([&key](const JournalEntry &payment) { return payment.journalName.toLower() != key; });
    return false;
}

void PaymentListState::applyFilter(const QString &filter)
{
    selectedFilter = filter;
    currentPage = 1;
    payments = filtered();
    sortPayments();
}

void PaymentListState::sortPayments()
{
    const auto less = [this](const JournalEntry &a, const JournalEntry &b) {
        if (sortKey == u"date")
            return a.journalDate < b.journalDate;
        if (sortKey == u"amount")
            return a.amount() < b.amount();
        if (sortKey == u"reference")
            return a.journalReference < b.journalReference;
        return false;
    };
    std::stable_sort(payments.begin(), payments.end(),
                     [&](const JournalEntry &a, const JournalEntry &b) { return ascending ? less(a, b) : less(b, a); });
}

void PaymentListState::setPageSize(int size)
{
    pageSize = size;
    currentPage = 1;
}

} // namespace accounting
