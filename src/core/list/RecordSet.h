#pragma once
// Rows of server records with the columns a list declares, and what every list needs to read
// from them quickly: display texts, search texts and sort keys. A cell's text is formatted the
// first time it is asked for (a list paints a screenful of rows, not all of them), and room for
// texts is made only for the rows asked of, a block at a time: 100,000 rows of a few columns
// would otherwise hold megabytes of empty texts from the first opening. Search texts are made
// when a row is first searched, and a row's sort key of a column when that row is first sorted
// on it (rows that no filter lets through never get one); each is kept until the rows change, so
// painting, searching and sorting 10,000 rows never parses JSON again.
#include <QList>
#include <QString>
#include <Qt>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

namespace list {

// How a column's values compare when the list is sorted on it. Values are read leniently:
// Number takes a number or numeric text (anything else counts as 0); Date takes ISO 8601 text
// (anything unreadable sorts before every date); Text compares case-insensitively; ExactText
// compares character code by character code, case counting, without regard to the locale.
enum class SortKind { None, Text, Number, Date, ExactText };

struct Column {
    QString title;
    std::string key;  // the member shown (and sorted on) when no function says otherwise
    // The display text of a row; when empty, the member's text ("" when missing or null).
    std::function<QString(const Json &row)> display;
    SortKind sort = SortKind::Text;
    // The member sorted on when it differs from the one shown (a formatted date shown, the raw
    // ISO text sorted), or, for a text column, a function giving the text to sort on (made
    // straight from the row, without a JSON value in between). A key made of one member is made
    // from that member alone: a packed row is never read whole for it.
    std::string sortKey;
    std::function<QString(const Json &row)> sortText;
    // For a text column, the text to sort on made from one member (`sortKey`, else `key`), given
    // alone (null where the row has none): what sortText gives where one member is all it reads.
    std::function<QString(const Json &member)> memberSortText;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool searchable = true;
    bool toolTip = false;  // shows the whole text as a tooltip, for texts that may be cut short

    // The common kinds, ready to adjust: a text member, a number member (right-aligned), and a
    // date member shown through a function but sorted by its ISO text.
    static Column text(QString title, std::string key);
    static Column number(QString title, std::string key);
    static Column date(QString title, std::string key, std::function<QString(const Json &row)> display);
};

// The rows of a reply: the array under the key (the reply itself when the key is empty), moved
// out rather than copied; anything but an array gives no rows.
std::vector<Json> takeRows(Json &&reply, const char *key);
// The rows of a list given away, moved rather than copied (a list still shared is copied).
std::vector<Json> takeRows(QList<Json> &&rows);

// Whether the value's text (json::textOrEmpty) in lower case is `lowered`, which must already be
// in lower case. Filters and counts ask this of every row: plain ASCII text, what the host sends
// for statuses and types, is compared where it lies, without a string made per row.
bool lowerTextIs(const Json &value, QStringView lowered);
// The value's text (json::textOrEmpty) filled on the left with "0" to `width` characters, longer
// texts unchanged: the sort text that orders "INV-9" before "INV-10". Made in one string.
QString zeroFilledText(const Json &value, qsizetype width);

class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(std::vector<Column> columns);
    RecordSet(RecordSet &&) = default;
    RecordSet &operator=(RecordSet &&) = default;
    RecordSet(const RecordSet &other);
    RecordSet &operator=(const RecordSet &other);
    ~RecordSet();

    // Replaces every row; the cached texts and sort keys are forgotten.
    void setRows(Rows rows);

    const std::vector<Column> &columns() const { return m_columns; }
    const Rows &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // The record of a row, read into a value kept here when the rows are packed: good until the
    // next call (or text(), or any other read of a record here).
    const Json &record(int row) const;
    int columnCount() const { return int(m_columns.size()); }

    // The display text of a cell, formatted on first use.
    const QString &text(int row, int column) const;
    // Every column's text of a row, the empty ones left out, joined by ", ": what a screen
    // reader says for the row.
    QString wholeText(int row) const;
    // True when a searchable column's text holds the needle, which must already be case-folded.
    bool contains(int row, const QString &foldedNeedle) const;
    // Makes the row's sort key of the column now, unless it is there already or the column does
    // not sort: a caller walking its rows anyway saves sort() a second walk over them. Where the
    // key is made of one member, only that member is read.
    void prepareSortKey(int row, int column) const;
    // The same with the row's record at hand.
    void prepareSortKey(int row, int column, const Json &record) const;
    // Sorts the row numbers on the column's values (ascending or descending); rows whose values
    // are equal keep the order they have among the records. Only the first `needed` positions
    // are put in order (the rows of the pages up to the one shown), the rest follow in no
    // particular order.
    void sort(std::vector<int> &rowNumbers, int column, Qt::SortOrder order,
              size_t needed = std::numeric_limits<size_t>::max()) const;

private:
    // One column's sort keys: numbers (and dates) or texts, by row, and which rows have theirs.
    struct SortKeys {
        std::vector<double> numbers;
        std::vector<QString> texts;
        std::vector<char> made;
    };

    // The display texts of a run of rows, row-major, made when one of them is first asked for;
    // never moved once made, so a text handed out stays where it is until the rows change.
    static constexpr size_t textBlockRows = 64;
    struct TextBlock {
        explicit TextBlock(size_t cells) : texts(cells), formatted(cells, 0) {}
        std::vector<QString> texts;
        std::vector<char> formatted;  // per cell: whether its text is there yet
    };

    std::vector<Column> m_columns;
    Rows m_rows;
    mutable Json m_read;          // the packed record last read, for record()
    mutable int m_readRow = -1;   // which row m_read holds
    mutable Json m_memberRead;    // the member of a packed record last read alone, for a sort key
    const QString &searchText(int row) const;
    void releaseRows();
    // Makes a sort key from the record when one is at hand, else from what the column reads of it.
    void makeSortKey(int row, int column, const Json *record) const;

    mutable std::vector<std::unique_ptr<TextBlock>> m_textBlocks;  // by block of rows; empty until asked
    mutable std::vector<QString> m_searchTexts;  // per row, once a row is searched: the searchable texts, case-folded, joined
    mutable std::vector<char> m_searchable;      // per row: whether its search text is there yet
    mutable std::vector<SortKeys> m_sortKeys;    // per column, filled as rows are sorted on it
};

} // namespace list
