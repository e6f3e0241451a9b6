/*
 * Narrows, sorts and pages a list of payments held as row numbers, so the JSON rows themselves
 * never move. Loading fills the list with every row number in turn. Filtering, chip choice and
 * sorting then rewrite that list in place, while paging reads a slice of whatever list it is
 * handed. Narrowing starts from the current list, not from all the rows, so rows once dropped come
 * back only with another load.
 */
#include "core/accounting/PaymentList.h"

#include "core/Dates.h"
#include "core/Money.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace accounting {

namespace {
// A payment's text as its record reads it: "" when absent or null (a row that is listed reads as
// a JournalEntry, so its texts are text).
QString textAt(const Json &map, const char *key)
{
    const Json &value = json::at(map, key);
    return value.is_string() ? json::qstr(value.get_ref<const std::string &>()) : QString();
}

QDateTime dateOf(const Json &payment)
{
    const Json &date = json::at(payment, "journaldate");
    return date.is_string() ? dates::parseIso(json::qstr(date.get_ref<const std::string &>())).value_or(QDateTime()) : QDateTime();
}

// What the payment moved, as JournalEntry::amount() reads it.
Money amountOf(const Json &payment)
{
    // Credit counts only when the debit is zero or less: debit 0 with credit 250 sorts as 250.
    const Money debit = Money::fromJson(json::at(payment, "debit"));
    return debit.isPositive() ? debit : Money::fromJson(json::at(payment, "credit"));
}

// The listed payments in the order of their keys (read once each), stable among equal ones.
template <typename Key>
void orderBy(std::vector<int> &payments, const list::Rows &loaded, bool ascending, Key (*keyOf)(const Json &))
{
    std::vector<Key> keys;
    keys.reserve(payments.size());
    Json scratch;
    for (int place : payments)
        keys.push_back(keyOf(loaded.row(size_t(place), scratch)));
    std::vector<size_t> order(payments.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts positions, not payments, so each key stays matched to its payment: payments {4, 7, 2}
    // with keys {30, 10, 20} ascending give order {1, 2, 0}, then {7, 2, 4}. Descending swaps the
    // operands instead of negating the result, because a negated "less" would be true for equal
    // keys and break the strict ordering the sort requires.
    std::stable_sort(order.begin(), order.end(),
                     [&keys, ascending](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    std::vector<int> sorted;
    sorted.reserve(payments.size());
    for (size_t i : order)
        sorted.push_back(payments[i]);
    payments = std::move(sorted);
}

QString referenceOf(const Json &payment) { return textAt(payment, "journalreference"); }
} // namespace

void PaymentListState::load(list::Rows rows)
{
    loaded = std::move(rows);
    payments.resize(loaded.size());
    std::iota(payments.begin(), payments.end(), 0);
}

// `i` is a position in the narrowed and sorted list, not a row number, and must be below
// payments.size(): nothing checks it here.
JournalEntry PaymentListState::payment(size_t i) const { return JournalEntry::fromJson(loaded[size_t(payments[i])]); }

bool PaymentListState::passes(const Json &payment) const
{
    return passesFolded(payment, searchText.toLower());
}

bool PaymentListState::passesFolded(const Json &payment, const QString &s) const
{
    // Only the payment's side is lower-cased, so selectedFilter must already be lower case, as
    // chipKeys() gives it; "Bank" would match nothing.
    if (selectedFilter != u"all" && textAt(payment, "journalname").toLower() != selectedFilter)
        return false;
    if (s.isEmpty())
        return true;
    if (textAt(payment, "journalreference").toLower().contains(s) || textAt(payment, "journalname").toLower().contains(s))
        return true;
    const Json &items = json::at(payment, "journalitems");
    if (!items.is_array())
        return false;
    return std::any_of(items.begin(), items.end(), [&s](const Json &item) {
        return textAt(item, "journalpatnername").toLower().contains(s) || textAt(item, "journalreference").toLower().contains(s);
    });
}

std::vector<int> PaymentListState::filtered() const
{
    // Nothing narrows the list: the payments listed themselves.
    if (selectedFilter == u"all" && searchText.isEmpty())
        return payments;
    // Folded once here rather than through passes(), which would lower-case the search again for
    // each payment.
    const QString folded = searchText.toLower();
    std::vector<int> passing;
    Json scratch;
    for (int place : payments)
        if (passesFolded(loaded.row(size_t(place), scratch), folded))
            passing.push_back(place);
    return passing;
}

int PaymentListState::pageCount(int filteredCount) const
{
    // Rounds up: 21 payments at 10 a page give 30 / 10 = 3, 20 give 29 / 10 = 2, and none give 0.
    // The test also keeps a page size of 0 from dividing.
    return pageSize > 0 ? (filteredCount + pageSize - 1) / pageSize : 0;
}

QList<JournalEntry> PaymentListState::pageOf(const std::vector<int> &list) const
{
    // Pages count from 1. With 25 payments at 10 a page, page 3 runs from 20 to min(30, 25), five
    // payments; page 4 starts at 30 and page 0 at -10, and both come back empty.
    const qsizetype start = qsizetype(currentPage - 1) * pageSize;
    if (start < 0 || start >= qsizetype(list.size()))
        return {};
    const qsizetype end = std::min<qsizetype>(start + pageSize, qsizetype(list.size()));
    QList<JournalEntry> page;
    page.reserve(end - start);
    Json scratch;
    for (qsizetype i = start; i < end; ++i)
        page << JournalEntry::fromJson(loaded.row(size_t(list[size_t(i)]), scratch));
    return page;
}

QStringList PaymentListState::chipKeys() const
{
    QStringList keys{QStringLiteral("all")};
    // A few journals over many payments: each name is lower-cased once.
    QSet<QString> seen;
    Json scratch;
    for (int place : payments) {
        const QString name = textAt(loaded.row(size_t(place), scratch), "journalname");
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // `seen` holds names as written, so "Bank" and "BANK" both get this far and the lower-case
        // key must be checked too. A journal called "All" adds no second "all".
        if (const QString key = name.toLower(); !keys.contains(key))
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
        // Empty words are kept, so a double space inside a part survives, while spaces around the
        // slash are trimmed away.
        for (const QString &word : part.trimmed().split(u' '))
            words << (word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1).toLower());
        parts << words.join(u' ');
    }
    return parts.join(u'/');
}

bool PaymentListState::chooseChip(const QString &key)
{
    selectedFilter = key;
    // Returns before touching the list: payments removed by an earlier chip are no longer in it,
    // so the caller has to load again.
    if (key == u"all")
        return true;
    Json scratch;
    payments.erase(std::remove_if(payments.begin(), payments.end(),
                                  [&](int place) { return textAt(loaded.row(size_t(place), scratch), "journalname").toLower() != key; }),
                   payments.end());
    return false;
}

void PaymentListState::applyFilter(const QString &filter)
{
    selectedFilter = filter;
    currentPage = 1;
    // filtered() reads selectedFilter, so that is set first; sorting comes last so that keys are
    // read only for the payments kept.
    payments = filtered();
    sortPayments();
}

void PaymentListState::sortPayments()
{
    // An unknown sort key leaves the order as it is.
    if (sortKey == u"date")
        orderBy(payments, loaded, ascending, dateOf);
    else if (sortKey == u"amount")
        orderBy(payments, loaded, ascending, amountOf);
    else if (sortKey == u"reference")
        orderBy(payments, loaded, ascending, referenceOf);
}

void PaymentListState::setPageSize(int size)
{
    pageSize = size;
    // The old page number would point at other payments: page 3 starts at 20 with 10 a page, but
    // at 100 with 50.
    currentPage = 1;
}

} // namespace accounting
