#pragma once
// Stock counts without widgets: the move history's status menu, search, filter and sort and what
// its cards and details show; the count document and its lines; the scanned tally; the count
// sheet of the selective and full counts; and the saved states that let a count resume.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

namespace inventory {

// ---- Move history ----------------------------------------------------------------------------

struct MoveQuery {
    QString search;                 // matched ignoring case
    std::optional<QString> status;  // lower case; nothing shows every status
    QString sortBy = QStringLiteral("date");  // "date" or "status"
    bool ascending = false;
    // The sort menu: the current key flips the direction, the other key sorts ascending.
    void chooseSort(const QString &key);
    // The filter menu: "All" shows every status, another entry that status.
    void chooseStatus(const QString &entry);
};

// "All", then each status of the moves once, in order of first appearance, with its first
// letter upper-cased ("pending" → "Pending").
QStringList statusOptions(const list::Rows &moves);
inline QStringList statusOptions(const QList<Json> &moves) { return statusOptions(list::Rows(std::vector<Json>(moves.begin(), moves.end()))); }
// The moves to show: search (document number or type, or any line's product name or sku),
// status, then a stable sort. Dates missing or unreadable count as the earliest.
QList<Json> filterAndSortMoves(const QList<Json> &moves, const MoveQuery &query);
// The same by position: of the moves at `candidates` (positions in `moves`, in reply order), those
// to show, in the order shown, without copying any move.
void arrangeMoves(const list::Rows &moves, const MoveQuery &query, std::vector<int> &candidates);

// The tone a status chip is drawn in.
enum class StatusTone { Draft, Pending, Completed, Cancelled, Partial, Other };
StatusTone statusTone(const QString &status);

// A move card: "Move #<id>" without a document, else "<TYPE> <number>".
QString moveTitle(const Json &move);
QString linesChipText(const Json &move);    // "3 lines"
QString statusChipText(const Json &status); // upper case, or "UNKNOWN"
QString moveDateText(const Json &move);     // "created_at", or "No date"
// The first two lines ("<moved> x <name>") and, past two, "... and N more items".
QStringList linePreview(const Json &move);
QString moreItemsText(const Json &move);
// The four summary figures, "0" when missing.
QString summaryFigure(const Json &summary, const char *key);

// The details dialog: labelled values, and one row of cells per line.
struct DetailRow {
    QString label;
    QString value;
};
QList<DetailRow> moveDetailRows(const Json &move);
struct MoveLineCells {
    QString product;
    QString sku;
    QString uom;
    QString initial;
    QString moved;
    QString origin;
    QString destination;
    QString status;  // "N/A" without one
    QString created;
};
QList<MoveLineCells> moveLineCells(const Json &move);
QList<Json> moveLines(const Json &move);
// How many lines moveLines gives, without copying them.
qsizetype moveLineCount(const Json &move);
// The product map the editor opens from a line's "product".
Json editorProductMap(const Json &lineProduct);

// ---- The count document ----------------------------------------------------------------------

// {"invoicetype": "stockcount", "invoicenumber": "SC<ms>", "invoiceid": "<µs>"}.
Json countDocument(qint64 epochMs, qint64 epochUs);
// One line of a count, keys in the order the host expects. `fallbackId` stands for a product
// map without "id" (a scanned product).
Json countLine(const Json &product, qint64 quantity, const std::optional<QString> &userId, qint64 epochUs,
               const std::optional<QString> &fallbackId = std::nullopt);
// A typed count: decimal digits with an optional sign, blanks around. Anything else (2.5, abc,
// nothing) is not a count: the line is refused rather than counted as 0.
std::optional<qint64> readCount(const QString &text);
// The product's current stock as a count starts with it: "stockQuantity" as text, "0" without one.
QString currentStockText(const Json &product);
QString productKey(const Json &product);  // "id" as text

// ---- Scanning --------------------------------------------------------------------------------

// The scanned products in order of first scan, each a copy of the product with "scanned_qty".
class ScanTally {
public:
    // One more of the product (found by id): a new product joins at the end with 1.
    void add(const Json &product);
    // Adds delta to the product at this position; below 1 it leaves the list.
    void change(int index, int delta);
    void clear() { m_items.clear(); }
    const QList<Json> &items() const { return m_items; }
    int distinctCount() const { return int(m_items.size()); }

private:
    QList<Json> m_items;
};

// ---- Count sheets ----------------------------------------------------------------------------

// The products of `all` whose name or sku holds the term (ignoring case); every one for "".
list::Rows matchProducts(const list::Rows &all, const QString &term);

// The counts typed, by product id text, kept in parts that are shared apart. A count being
// written for resuming shares them with the page while it is written; the next count typed
// copies only the part its product is in (a few hundred entries), never all 100,000.
class CountTable {
public:
    CountTable() = default;
    CountTable(const QHash<QString, QString> &all);
    CountTable &operator=(const QHash<QString, QString> &all) { return *this = CountTable(all); }

    QString value(const QString &key) const { return part(key).value(key); }
    bool contains(const QString &key) const { return part(key).contains(key); }
    QString &operator[](const QString &key) { return part(key)[key]; }
    void insert(const QString &key, const QString &text) { part(key).insert(key, text); }
    void clear();
    qsizetype size() const;
    // Every count, in no order.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const QHash<QString, QString> &part : m_parts)
            for (auto it = part.cbegin(); it != part.cend(); ++it)
                visit(it.key(), it.value());
    }
    QHash<QString, QString> toHash() const;

private:
    static constexpr std::size_t partCount = 256;
    static std::size_t partOf(const QString &key) { return qHash(key) % partCount; }
    const QHash<QString, QString> &part(const QString &key) const { return m_parts[partOf(key)]; }
    QHash<QString, QString> &part(const QString &key) { return m_parts[partOf(key)]; }

    std::array<QHash<QString, QString>, partCount> m_parts{};
};

// Products listed for counting, with the count typed for each (by product id text). Counts
// outlive the list: a product that leaves with a search and comes back keeps what was typed.
struct CountSheet {
    list::Rows products;
    CountTable counts;

    // Shows these products; one without a count yet starts at `startText` (or its current
    // stock when `startText` is nothing).
    void show(const list::Rows &list, const std::optional<QString> &startText = std::nullopt);
    QString countOf(const Json &product) const;
    void clear();
    // The lines of a count, or an AppError naming the first product whose count is not a whole number.
    QList<Json> lines(const std::optional<QString> &userId, qint64 epochUs) const;
};

// ---- Saved counts ----------------------------------------------------------------------------

// Local time written as 2025-03-05T14:07:09.123 (six fraction digits when there are microseconds).
QString savedTimestamp(const QDateTime &localTime);
// The text a count is kept as: {"products": the listed products, "quantities": every count typed,
// by product id in order, "timestamp", and for the full count "searchTerm"}. Linear in the
// count's size: the rows are written as they are, with no JSON value made for the whole.
QByteArray savedCountText(const CountSheet &sheet, const QDateTime &now, const std::optional<QString> &searchTerm);

struct SavedCount {
    QList<Json> products;
    QHash<QString, QString> quantities;
    QDateTime timestamp;
    QString searchTerm;
};
// Nothing for text that is not a JSON object or has no readable timestamp.
std::optional<SavedCount> readSavedCount(const QByteArray &utf8);
inline std::optional<SavedCount> readSavedCount(const QString &text) { return readSavedCount(text.toUtf8()); }
// "There is a saved count from Mar 5, 2025 2:07 PM.\nWould you like to resume it or start a new count?"
QString resumeQuestion(const QDateTime &timestamp);

} // namespace inventory
