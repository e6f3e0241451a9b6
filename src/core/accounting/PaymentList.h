#pragma once
// The payments list's own state: the loaded payments, narrowed and reordered on the client by the
// journal chips, the filter sheet, the search text and the sort sheet, and cut into pages. The
// page lays it out; every rule of what is shown lives here.
#include <QList>
#include <QString>
#include <QStringList>
#include "models/JournalEntry.h"

namespace accounting {

class PaymentListState {
public:
    static inline const QList<int> pageSizes{10, 25, 50, 100};

    QList<JournalEntry> payments;   // the last load, possibly narrowed and reordered since
    QString searchText;
    QString selectedFilter = QStringLiteral("all");
    QString sortKey = QStringLiteral("date");  // "date", "amount" or "reference"
    bool ascending = false;
    int pageSize = 10;
    int currentPage = 1;

    // A payment passes the selected journal and the search text (lower-cased, not trimmed) in its
    // reference, journal name, or any line's partner name or reference.
    bool passes(const JournalEntry &payment) const;
    QList<JournalEntry> filtered() const;
    int pageCount(int filteredCount) const;
    QList<JournalEntry> pageOf(const QList<JournalEntry> &filtered) const;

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
    bool passesFolded(const JournalEntry &payment, const QString &foldedSearch) const;
};

} // namespace accounting
