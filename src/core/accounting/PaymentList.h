#pragma once
// The payments list's own state: the loaded payments, narrowed and reordered on the client by the
// journal chips, the filter sheet, the search text and the sort sheet, and cut into pages. The
// page lays it out; every rule of what is shown lives here. The payments are kept as the rows the
// reply gave (a list can hold many thousands); the list's order and narrowing are their places
// among them, and only the payments of the page shown are read into records.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>
#include "core/list/Rows.h"
#include "models/JournalEntry.h"

namespace accounting {

class PaymentListState {
public:
    static inline const QList<int> pageSizes{10, 25, 50, 100};

    // The last load: every row reads as a JournalEntry.
    list::Rows loaded;
    // The loaded payments listed (their places in `loaded`), possibly narrowed and reordered since.
    std::vector<int> payments;
    QString searchText;
    QString selectedFilter = QStringLiteral("all");
    QString sortKey = QStringLiteral("date");  // "date", "amount" or "reference"
    bool ascending = false;
    int pageSize = 10;
    int currentPage = 1;

    // A new load, listed in the order it came.
    void load(list::Rows rows);
    // The payment listed at `i` (of `payments`), read.
    JournalEntry payment(size_t i) const;

    // A payment passes the selected journal and the search text (lower-cased, not trimmed) in its
    // reference, journal name, or any line's partner name or reference.
    bool passes(const Json &payment) const;
    // The places of the payments listed that pass, in order.
    std::vector<int> filtered() const;
    int pageCount(int filteredCount) const;
    // The payments of the current page among `filtered`, read.
    QList<JournalEntry> pageOf(const std::vector<int> &filtered) const;

    // "all", then each journal name in lower case, in order of first appearance.
    QStringList chipKeys() const;
    // "petty cash/bank" → "Petty Cash/Bank"; "all" → "All".
    static QString chipLabel(const QString &key);
    // A chip was tapped: answers true for "all" (the page reloads); another chip narrows the
    // loaded payments to its journal.
    bool chooseChip(const QString &key);
    // The filter sheet's choice: page 1, the loaded payments narrowed by the filter and the
    // search, and sorted.
    void applyFilter(const QString &filter);
    void sortPayments();
    void setPageSize(int size);

private:
    // passes() with the search text already lower-cased.
    bool passesFolded(const Json &payment, const QString &foldedSearch) const;
};

} // namespace accounting
