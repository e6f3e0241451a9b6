/*
 * Works out what a move history shows from JSON moves, and carries a stock count from typed or
 * scanned figures to document lines and a saved text. The move side keeps no data of its own:
 * arrangeMoves filters and sorts positions as a MoveQuery asks, and the text builders each read
 * one move. Typed counts live in CountSheet under productKey: show seeds them, lines parses them
 * into countLine entries, savedCountText writes them out, and readSavedCount reads that text back.
 * ScanTally keeps a separate list with its own quantities.
 */
#include "core/inventory/StockCounts.h"
#include "core/AppError.h"
#include "core/Dates.h"

#include <algorithm>
#include <numeric>

namespace inventory {

namespace {
// Returns a reference, either to the argument or to one static empty object, so callers can read
// fields without testing the type first. The argument must outlive the result.
const Json &objectOrEmpty(const Json &value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// Copies each item. Anything that is not an array, a missing value included, gives an empty list,
// so callers can loop without a check.
QList<Json> arrayItems(const Json &value)
{
    QList<Json> out;
    if (value.is_array())
        for (const Json &item : value)
            out << item;
    return out;
}

// The needle must already be in lower case, because only the move's texts are lowered here;
// arrangeMoves sees to that. The document is tried first, which spares copying the lines when it
// matches.
bool moveMatches(const Json &move, const QString &needle)
{
    const Json &document = json::at(move, "document");
    if (document.is_object()
        && (json::str(document, "number").toLower().contains(needle) || json::str(document, "type").toLower().contains(needle)))
        return true;
    for (const Json &line : arrayItems(json::at(move, "lines"))) {
        const Json &product = objectOrEmpty(json::at(line, "product"));
        if (json::str(product, "name").toLower().contains(needle) || json::str(product, "sku").toLower().contains(needle))
            return true;
    }
    return false;
}

// A move's "created_at" as a moment; nothing when it is no ISO 8601 text.
std::optional<QDateTime> momentOf(const Json &created)
{
    // get_ref reads the string in place and needs the value to be a string already, hence the test
    // before it.
    return created.is_string() ? dates::parseIsoUtf8(created.get_ref<const std::string &>()) : std::nullopt;
}

QString orNa(const Json &value) { return value.is_null() ? QStringLiteral("N/A") : json::text(value); }

// The name is followed by a space whether or not a bin comes after: "Main" with bin "A1" gives
// "Main ", a line break, then "Bin: A1".
QString endCell(const Json &end)
{
    const Json &e = objectOrEmpty(end);
    QString text = json::str(e, "name") + QLatin1Char(' ');
    if (!json::at(e, "bin").is_null())
        text += QStringLiteral("\nBin: ") + json::text(json::at(e, "bin"));
    return text;
}

// Only null gives way to the fallback; an empty string, 0 or false is kept as it is.
Json orText(const Json &value, const char *fallback) { return value.is_null() ? Json(fallback) : value; }
} // namespace

// ---- Move history ----------------------------------------------------------------------------

void MoveQuery::chooseSort(const QString &key)
{
    // A new query sorts by date, descending. Choosing "date" then turns it ascending, while
    // choosing "status" sorts by status, ascending.
    if (key == sortBy) {
        ascending = !ascending;
        return;
    }
    sortBy = key;
    ascending = true;
}

void MoveQuery::chooseStatus(const QString &entry)
{
    // Stored in lower case because arrangeMoves lowers each move's status before comparing: the
    // entry "Pending" is kept as "pending". "All" is matched exactly as statusOptions spells it.
    if (entry == QLatin1String("All"))
        status.reset();
    else
        status = entry.toLower();
}

QStringList statusOptions(const list::Rows &moves)
{
    QStringList options{QStringLiteral("All")};
    // A list of thousands of moves holds a handful of statuses: one already met as text is passed
    // over without being read again.
    std::vector<std::string> met;
    // The status alone of each move: a packed move is never read whole for it.
    Json scratch;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Json &raw = moves.member(i, "status", scratch);
        if (raw.is_string()) {
            const std::string &text = raw.get_ref<const std::string &>();
            if (std::find(met.begin(), met.end(), text) != met.end())
                continue;
            // The cap keeps the linear search above short. Past 32 texts a status is only worked
            // out again, and the check on options still stops a second entry. That check also
            // merges spellings: "pending" and "PENDING" are two texts here but one option.
            if (met.size() < 32)
                met.push_back(text);
        }
        QString status = json::textOrEmpty(raw).toLower();
        // Has to come before the first letter is changed, since an empty string has no character
        // at 0.
        if (status.isEmpty())
            continue;
        status[0] = status[0].toUpper();
        if (!options.contains(status))
            options << status;
    }
    return options;
}

// candidates is both input and output: it comes in with the positions to consider and leaves with
// those to show. The order it comes in with decides ties, as both sorts are stable.
void arrangeMoves(const list::Rows &moves, const MoveQuery &query, std::vector<int> &candidates)
{
    const QString needle = query.search.toLower();
    const bool byStatus = query.sortBy == QLatin1String("status");
    // Each shown move's sort key is read once, and the sort moves positions, not moves.
    std::vector<std::pair<QString, int>> statusKeyed;
    std::vector<std::pair<std::optional<QDateTime>, int>> dateKeyed;
    // A move is read whole only for a search (its document and lines); its status and date are
    // each read alone.
    Json read;
    const auto consider = [&](int i) {
        const size_t at = size_t(i);
        // Runs before the status test, so a search reads each candidate whole; with an empty
        // search no move is read whole.
        if (!needle.isEmpty() && !moveMatches(moves.row(at, read), needle))
            return;
        QString status;
        // The status is read only when it filters or sorts; a date sort without a filter never
        // touches it.
        if (query.status || byStatus)
            status = json::textOrEmpty(moves.member(at, "status", read)).toLower();
        // Must stay ahead of the push below, which moves the status text away.
        if (query.status && status != *query.status)
            return;
        // Just one of the two lists fills up, and the sort below picks the same one by the same
        // flag.
        if (byStatus)
            statusKeyed.emplace_back(std::move(status), i);
        else
            dateKeyed.emplace_back(momentOf(moves.member(at, "created_at", read)), i);
    };
    for (int i : candidates)
        consider(i);
    const bool ascending = query.ascending;
    // Cleared only after the loop has read it; from here the survivors live in the keyed list.
    candidates.clear();
    if (byStatus) {
        // Swapping the operands for descending order keeps the comparison strict and leaves moves
        // of equal status in the order they came.
        std::stable_sort(statusKeyed.begin(), statusKeyed.end(), [ascending](const auto &a, const auto &b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (const auto &entry : statusKeyed)
            candidates.push_back(entry.second);
    } else {
        // Readable dates compare in time; an unreadable one is earlier than any readable one.
        const auto earlier = [](const std::optional<QDateTime> &a, const std::optional<QDateTime> &b) {
            // With one date missing, only a missing left side counts as earlier; with both missing
            // neither does, so they tie. The dates are dereferenced only when both are present.
            // Moves without a readable date therefore come first when ascending and last when
            // descending.
            return (!a || !b) ? (!a && b) : *a < *b;
        };
        std::stable_sort(dateKeyed.begin(), dateKeyed.end(), [ascending, &earlier](const auto &a, const auto &b) {
            return ascending ? earlier(a.first, b.first) : earlier(b.first, a.first);
        });
        for (const auto &entry : dateKeyed)
            candidates.push_back(entry.second);
    }
}

QList<Json> filterAndSortMoves(const QList<Json> &moves, const MoveQuery &query)
{
    std::vector<int> order(size_t(moves.size()));
    // Every position from 0 up is a candidate, in list order, so moves that tie stay as the caller
    // had them.
    std::iota(order.begin(), order.end(), 0);
    // The moves are copied into a Rows for this call. The positions that come back fit the
    // original list too, because the copy keeps its order.
    arrangeMoves(list::Rows(std::vector<Json>(moves.begin(), moves.end())), query, order);
    QList<Json> shown;
    for (int position : order)
        shown << moves[position];
    return shown;
}

StatusTone statusTone(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("draft"))
        return StatusTone::Draft;
    if (s == QLatin1String("pending"))
        return StatusTone::Pending;
    if (s == QLatin1String("completed"))
        return StatusTone::Completed;
    if (s == QLatin1String("cancelled"))
        return StatusTone::Cancelled;
    if (s == QLatin1String("partial"))
        return StatusTone::Partial;
    // Any other status, an empty one included, takes this tone.
    return StatusTone::Other;
}

QString moveTitle(const Json &move)
{
    const Json &document = json::at(move, "document");
    if (!document.is_object())
        return QStringLiteral("Move #") + json::str(move, "id");
    return json::str(document, "type").toUpper() + QLatin1Char(' ') + json::str(document, "number");
}

QString linesChipText(const Json &move)
{
    return QString::number(moveLines(move).size()) + QStringLiteral(" lines");
}

QString statusChipText(const Json &status)
{
    return status.is_null() ? QStringLiteral("UNKNOWN") : json::text(status).toUpper();
}

QString moveDateText(const Json &move)
{
    const Json &created = json::at(move, "created_at");
    return created.is_null() ? QStringLiteral("No date") : json::text(created);
}

QStringList linePreview(const Json &move)
{
    QStringList out;
    const QList<Json> lines = moveLines(move);
    // std::min needs both arguments in one type, hence the explicit qsizetype. A move with one
    // line or none simply gives a shorter list.
    for (int i = 0; i < std::min<qsizetype>(2, lines.size()); ++i) {
        const Json &line = lines.at(i);
        out << json::str(objectOrEmpty(json::at(line, "quantity")), "moved") + QStringLiteral(" x ")
                   + json::str(objectOrEmpty(json::at(line, "product")), "name");
    }
    return out;
}

QString moreItemsText(const Json &move)
{
    const qsizetype count = moveLineCount(move);
    // The 2 has to match the number of lines linePreview shows: 5 lines give "... and 3 more
    // items".
    return count > 2 ? QStringLiteral("... and %1 more items").arg(count - 2) : QString();
}

QString summaryFigure(const Json &summary, const char *key)
{
    const Json &value = json::at(summary, key);
    return value.is_null() ? QStringLiteral("0") : json::text(value);
}

QList<Json> moveLines(const Json &move) { return arrayItems(json::at(move, "lines")); }

qsizetype moveLineCount(const Json &move)
{
    const Json &lines = json::at(move, "lines");
    // Tests for an array just as arrayItems does, so the count agrees with moveLines.
    return lines.is_array() ? qsizetype(lines.size()) : 0;
}

// The number of rows varies from 6 to 10: the two document rows need a document object, and each
// of the two update rows needs its own value. Other missing values still get a row, mostly reading
// "N/A".
QList<DetailRow> moveDetailRows(const Json &move)
{
    QList<DetailRow> rows;
    rows << DetailRow{QStringLiteral("ID"), orNa(json::at(move, "id"))};
    const Json &document = json::at(move, "document");
    if (document.is_object()) {
        rows << DetailRow{QStringLiteral("Document Type"), orNa(json::at(document, "type"))};
        rows << DetailRow{QStringLiteral("Document Number"), orNa(json::at(document, "number"))};
    }
    rows << DetailRow{QStringLiteral("Status"), orNa(json::at(move, "status"))};
    rows << DetailRow{QStringLiteral("Notes"), orNa(json::at(move, "notes"))};
    rows << DetailRow{QStringLiteral("Created At"), orNa(json::at(move, "created_at"))};
    rows << DetailRow{QStringLiteral("Created By"), orNa(json::at(move, "created_by"))};
    rows << DetailRow{QStringLiteral("Backorder"), json::isTrue(json::at(move, "is_backorder")) ? QStringLiteral("Yes") : QStringLiteral("No")};
    if (!json::at(move, "last_updated").is_null())
        rows << DetailRow{QStringLiteral("Last Updated"), json::str(move, "last_updated")};
    if (!json::at(move, "last_updated_by").is_null())
        rows << DetailRow{QStringLiteral("Updated By"), json::str(move, "last_updated_by")};
    return rows;
}

QList<MoveLineCells> moveLineCells(const Json &move)
{
    QList<MoveLineCells> out;
    for (const Json &line : moveLines(move)) {
        const Json &product = objectOrEmpty(json::at(line, "product"));
        const Json &quantity = objectOrEmpty(json::at(line, "quantity"));
        // Each nested part may be missing. The empty object then stands in, and the cells below
        // fall back one by one instead of the whole line being dropped.
        const Json &locations = objectOrEmpty(json::at(line, "locations"));
        MoveLineCells cells;
        cells.product = orNa(json::at(product, "name"));
        cells.sku = json::at(product, "sku").is_null() ? QStringLiteral("-") : json::str(product, "sku");
        cells.uom = json::at(product, "uom").is_null() ? QStringLiteral("-") : json::str(product, "uom");
        cells.initial = QStringLiteral("Initial: ") + json::str(quantity, "initial");
        cells.moved = QStringLiteral("Moved: ") + json::str(quantity, "moved");
        cells.origin = endCell(json::at(locations, "origin"));
        cells.destination = endCell(json::at(locations, "destination"));
        const Json &status = json::at(line, "status");
        cells.status = status.is_null() ? QStringLiteral("N/A") : json::text(status).toUpper();
        const Json &created = json::at(line, "created_at");
        // Cuts an ISO text after the minutes: "2025-03-05T14:07:09" becomes "2025-03-05T14:07". A
        // shorter text stays whole.
        cells.created = created.is_null() ? QStringLiteral("N/A") : json::text(created).left(16);
        out << cells;
    }
    return out;
}

// Missing texts become "" here, where stockRowProductMap gives null, and a missing id becomes "0".
// No "stockQuantity" is set, so currentStockText reads "0" for such a map.
Json editorProductMap(const Json &lineProduct)
{
    const Json &p = objectOrEmpty(lineProduct);
    Json m = Json::object();
    m["id"] = json::at(p, "id").is_null() ? std::string("0") : json::str(p, "id").toStdString();
    m["productname"] = orText(json::at(p, "name"), "Unknown Product");
    m["imageUrl"] = orText(json::at(p, "imageUrl"), "");
    m["costPrice"] = json::toNumber(json::at(p, "costPrice"));
    m["sellingPrice"] = json::toNumber(json::at(p, "sellingPrice"));
    for (const char *key : {"description", "sku", "barcode", "defaultSalesTaxId", "defaultPurchaseTaxId",
                            "defaultIncomeAccount", "defaultExpenseAccount"})
        m[key] = orText(json::at(p, key), "");
    // Only null turns into false; any other value passes through with its own type.
    m["hasVariants"] = json::at(p, "hasVariants").is_null() ? Json(false) : json::at(p, "hasVariants");
    for (const char *key : {"category", "producttype", "uom"})
        m[key] = orText(json::at(p, key), "");
    return m;
}

// ---- The count document ----------------------------------------------------------------------

Json countDocument(qint64 epochMs, qint64 epochUs)
{
    Json document = Json::object();
    document["invoicetype"] = "stockcount";
    // An epochMs of 1700000000000 gives "SC1700000000000".
    document["invoicenumber"] = "SC" + std::to_string(epochMs);
    // countLine writes its own epochUs in the same form, so lines carry their document's id only
    // when both calls get the same value.
    document["invoiceid"] = std::to_string(epochUs);
    return document;
}

Json countLine(const Json &product, qint64 quantity, const std::optional<QString> &userId, qint64 epochUs,
               const std::optional<QString> &fallbackId)
{
    const Json &id = json::at(product, "id");
    const Json &cost = json::at(product, "costPrice");
    const Json name = orText(json::at(product, "productname"), "");
    Json line = Json::object();
    line["quantity"] = quantity;
    // Takes the product's own id even when that is null; the fallback goes into "id" alone.
    line["product_id"] = id;
    line["uom"] = orText(json::at(product, "uom"), "unit");
    line["subtotal"] = cost.is_null() ? Json(0) : cost;
    line["userid"] = json::from(userId);
    line["tax_id"] = json::at(product, "defaultSalesTaxId");
    line["orgid"] = json::at(product, "orgid");
    line["tax_inclusive"] = true;
    line["tax_amount"] = "";
    line["description"] = name;
    line["price"] = cost.is_null() ? Json(0) : cost;
    // The fallback is used only when the product has no id and a fallback was given. Without
    // either, the line's id is null.
    line["id"] = id.is_null() && fallbackId ? json::from(*fallbackId) : id;
    line["invoiceid"] = std::to_string(epochUs);
    line["name"] = name;
    return line;
}

std::optional<qint64> readCount(const QString &text) { return json::parseWholeNumber(text); }

QString currentStockText(const Json &product)
{
    const Json &stock = json::at(product, "stockQuantity");
    return stock.is_null() ? QStringLiteral("0") : json::text(stock);
}

QString productKey(const Json &product) { return json::str(product, "id"); }

// ---- Scanning --------------------------------------------------------------------------------

void ScanTally::add(const Json &product)
{
    // Products are matched by the text of their id, so an id of 7 and an id of "7" count as one
    // product.
    const QString key = productKey(product);
    for (Json &item : m_items) {
        if (productKey(item) == key) {
            // Only the tally rises. The other fields stay as the first scan copied them, even if
            // this product map differs.
            item["scanned_qty"] = json::toInt(json::at(item, "scanned_qty")) + 1;
            return;
        }
    }
    // A value that is not an object is replaced by an empty one, so that a key can be set on it.
    Json item = product.is_object() ? product : Json::object();
    item["scanned_qty"] = 1;
    m_items << item;
}

void ScanTally::change(int index, int delta)
{
    // An index outside the list is ignored, which covers a position left over from before a
    // removal.
    if (index < 0 || index >= m_items.size())
        return;
    const qint64 quantity = json::toInt(json::at(m_items.at(index), "scanned_qty")) + delta;
    // With 3 scanned, a delta of -1 leaves 2. With 1 scanned it gives 0 and the product goes,
    // moving the positions after it down by one.
    if (quantity < 1)
        m_items.removeAt(index);
    else
        m_items[index]["scanned_qty"] = quantity;
}

// ---- Count sheets ----------------------------------------------------------------------------

list::Rows matchProducts(const list::Rows &all, const QString &term)
{
    const QString needle = term.toLower();
    if (needle.isEmpty())
        return all;
    // The matches by their places: a search that keeps most of 100,000 products copies none.
    std::vector<size_t> matches;
    size_t at = 0;
    for (const Json &product : all) {
        if (json::str(product, "productname").toLower().contains(needle) || json::str(product, "sku").toLower().contains(needle))
            matches.push_back(at);
        // Advances for every product, matching or not, so that it stays the product's position in
        // all.
        ++at;
    }
    // The places were gathered in ascending order, so the result lists products as all does.
    return all.subset(matches);
}

CountTable::CountTable(const QHash<QString, QString> &all)
{
    // Each entry goes through insert, which picks its part from the key; lookups pick the part the
    // same way.
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        insert(it.key(), it.value());
}

void CountTable::clear()
{
    for (QHash<QString, QString> &part : m_parts)
        part.clear();
}

qsizetype CountTable::size() const
{
    qsizetype total = 0;
    for (const QHash<QString, QString> &part : m_parts)
        total += part.size();
    return total;
}

QHash<QString, QString> CountTable::toHash() const
{
    QHash<QString, QString> all;
    all.reserve(size());
    // A key lives in exactly one part, so no insert here overwrites another.
    forEach([&all](const QString &key, const QString &text) { all.insert(key, text); });
    return all;
}

void CountSheet::show(const list::Rows &list, const std::optional<QString> &startText)
{
    // Only the list is replaced. Counts of products no longer listed stay in the table.
    products = list;
    for (const Json &product : products) {
        const QString key = productKey(product);
        // The check is what keeps typed text: a product with stock 12 starts at "12", and once
        // "15" is typed, showing it again leaves "15". Even an emptied count is still contained,
        // so it is not seeded anew.
        if (!counts.contains(key))
            counts.insert(key, startText.value_or(currentStockText(product)));
    }
}

// A product without a count gives an empty text, which readCount refuses.
QString CountSheet::countOf(const Json &product) const { return counts.value(productKey(product)); }

void CountSheet::clear()
{
    // Unlike show, this drops the counts too, so the next show seeds every product afresh.
    products = list::Rows();
    counts.clear();
}

QList<Json> CountSheet::lines(const std::optional<QString> &userId, qint64 epochUs) const
{
    QList<Json> out;
    // Walks the listed products only; a count whose product a search has hidden makes no line.
    for (const Json &product : products) {
        const QString typed = countOf(product);
        const std::optional<qint64> quantity = readCount(typed);
        // One bad count, such as "2.5", stops the whole call, so the caller gets a line for every
        // listed product or none at all. Both texts go into a single arg call, so a "%2" inside a
        // product name is not taken for a placeholder.
        if (!quantity)
            throw AppError(QStringLiteral("The count of %1 is not a whole number: \"%2\"")
                               .arg(json::str(product, "productname"), typed));
        out << countLine(product, *quantity, userId, epochUs);
    }
    return out;
}

// ---- Saved counts ----------------------------------------------------------------------------

QString savedTimestamp(const QDateTime &localTime)
{
    // The quoted T is written literally, HH counts 24 hours and zzz gives three digits of
    // milliseconds. No time zone is written.
    return localTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QByteArray savedCountText(const CountSheet &sheet, const QDateTime &now, const std::optional<QString> &searchTerm)
{
    QByteArray out = "{\"products\":[";
    bool first = true;
    for (const Json &product : sheet.products) {
        if (!first)
            out += ',';
        first = false;
        out += json::dump(product);
    }
    // Every count typed so far, listed or not: a search that hides a product keeps its count.
    out += "],\"quantities\":{";
    // Holds pointers to the keys and texts inside the sheet's table, to avoid copying them. They
    // stay valid because the sheet is const here and nothing changes the table before they are
    // written.
    std::vector<std::pair<const QString *, const QString *>> counts;
    counts.reserve(size_t(sheet.counts.size()));
    sheet.counts.forEach([&counts](const QString &key, const QString &text) { counts.emplace_back(&key, &text); });
    // The hash parts have no fixed order, so sorting makes equal counts give equal text. Keys
    // compare as text: "10" comes before "9".
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
    first = true;
    for (const auto &[key, text] : counts) {
        if (!first)
            out += ',';
        first = false;
        json::appendString(out, key->toUtf8());
        out += ':';
        json::appendString(out, text->toUtf8());
    }
    out += "},\"timestamp\":";
    json::appendString(out, savedTimestamp(now).toUtf8());
    // Without a search term the key is left out altogether, not written as empty.
    if (searchTerm) {
        out += ",\"searchTerm\":";
        json::appendString(out, searchTerm->toUtf8());
    }
    out += '}';
    return out;
}

std::optional<SavedCount> readSavedCount(const QByteArray &utf8)
{
    std::optional<Json> state = json::parse(utf8);
    if (!state || !state->is_object())
        return std::nullopt;
    const Json &timestamp = json::at(*state, "timestamp");
    const std::optional<QDateTime> when = timestamp.is_string() ? dates::parseIso(json::text(timestamp)) : std::nullopt;
    // Checked before anything is taken over, so a state without a readable time is refused
    // outright.
    if (!when)
        return std::nullopt;
    SavedCount saved;
    saved.timestamp = *when;
    // state is not const, so the products can be moved out of it instead of copied. The quantities
    // sit under another key and are still whole when read below. Entries that are not objects are
    // skipped, and a missing list leaves products empty.
    if (const auto products = state->find("products"); products != state->end() && products->is_array()) {
        saved.products.reserve(qsizetype(products->size()));
        for (Json &product : *products)
            if (product.is_object())
                saved.products << std::move(product);
    }
    const Json &quantities = json::at(*state, "quantities");
    if (quantities.is_object()) {
        saved.quantities.reserve(qsizetype(quantities.size()));
        // Counts come back as text and are not checked here; one that is not a whole number is
        // refused later, by CountSheet::lines.
        for (auto it = quantities.begin(); it != quantities.end(); ++it)
            saved.quantities.insert(json::qstr(it.key()), json::textOrEmpty(it.value()));
    }
    saved.searchTerm = json::str(*state, "searchTerm");
    return saved;
}

QString resumeQuestion(const QDateTime &timestamp)
{
    return QStringLiteral("There is a saved count from ") + dates::formatDate(timestamp, QStringLiteral("MMM d, y h:mm a"))
           + QStringLiteral(".\nWould you like to resume it or start a new count?");
}

} // namespace inventory
