/*
 * Holds a list's rows and derives from them, on demand, the cell texts, the folded search texts
 * and the sort keys. Each derived value is made at the first request and kept until setRows
 * replaces the rows, so a list pays only for the cells, searches and sorts it uses. Search texts
 * and some sort keys are built from the cell texts, which in turn read the record. The const
 * methods fill these shared caches, so calling them on one object from several threads needs
 * outside locking.
 */
#include "core/list/RecordSet.h"
#include "core/Dates.h"
#include "core/OffThread.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

namespace list {

namespace {
// Joins a row's searchable texts; no search box can type it, so a match never spans two columns.
constexpr QChar columnSeparator(0x1F);
}

Column Column::text(QString title, std::string key)
{
    Column c;
    c.title = std::move(title);
    c.key = std::move(key);
    return c;
}

Column Column::number(QString title, std::string key)
{
    Column c = text(std::move(title), std::move(key));
    c.sort = SortKind::Number;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// The display function shapes only the shown text; the sort key is still parsed from the member
// itself, so dates order by time whatever their format.
Column Column::date(QString title, std::string key, std::function<QString(const Json &row)> display)
{
    Column c = text(std::move(title), std::move(key));
    c.sort = SortKind::Date;
    c.display = std::move(display);
    return c;
}

std::vector<Json> takeRows(Json &&reply, const char *key)
{
    Json *rows = &reply;
    if (key && *key) {
        // Tested before the look-up, because the non-const operator[] would add a null member for
        // a missing key and throw on a reply that is neither an object nor null.
        if (!reply.is_object() || !reply.contains(key))
            return {};
        rows = &reply[key];
    }
    if (!rows->is_array())
        return {};
    // The elements are moved, not copied, so the reply is left with an array of emptied values.
    return std::vector<Json>(std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end()));
}

std::vector<Json> takeRows(QList<Json> &&rows)
{
    std::vector<Json> taken(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows.clear();
    return taken;
}

// The second argument must already be in lower case; only the value is lowered here. Plain ASCII
// is compared in place without building a QString, and other text or a non-string value takes the
// slower path at the end.
bool lowerTextIs(const Json &value, QStringView lowered)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // The cast matters: where char is signed, bytes from 0x80 up are negative and would pass
        // the test as ASCII.
        if (std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; })) {
            // In ASCII one byte is one UTF-16 unit, so differing lengths already mean differing
            // texts.
            if (qsizetype(text.size()) != lowered.size())
                return false;
            for (size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                const char16_t lower = c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(c);
                if (lower != lowered[qsizetype(i)].unicode())
                    return false;
            }
            return true;
        }
    }
    return json::textOrEmpty(value).toLower() == lowered;
}

QString zeroFilledText(const Json &value, qsizetype width)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; })) {
            const qsizetype length = qsizetype(text.size());
            // Text longer than the width is kept whole, with no fill. "42" at width 5 gets a fill
            // of 3 and becomes "00042". The buffer starts uninitialized, so the fill and the copy
            // together must write every character.
            QString filled(std::max(length, width), Qt::Uninitialized);
            QChar *out = filled.data();
            const qsizetype fill = filled.size() - length;
            std::fill(out, out + fill, QChar(u'0'));
            for (qsizetype i = 0; i < length; ++i)
                out[fill + i] = QChar(char16_t(text[size_t(i)]));
            return filled;
        }
    }
    return json::textOrEmpty(value).rightJustified(width, u'0');
}

RecordSet::RecordSet(std::vector<Column> columns)
    : m_columns(std::move(columns)), m_sortKeys(m_columns.size())
{
    // The key caches exist before any rows, so a list may be sorted before its first load.
}

namespace {
// Freeing a large list's records and texts holds the window for tens of milliseconds (about 80 at
// 100,000 invoices): they are freed on a pooled thread instead, when a list is reloaded or closed.
constexpr size_t releasedOffThreadFrom = 5000;
} // namespace

RecordSet::~RecordSet() { releaseRows(); }

// The text blocks are held by unique_ptr and so are copied one by one; blocks not yet made stay
// null and are made later by the copy itself.
RecordSet::RecordSet(const RecordSet &other)
    : m_columns(other.m_columns), m_rows(other.m_rows), m_textBlocks(other.m_textBlocks.size()),
      m_searchTexts(other.m_searchTexts), m_searchable(other.m_searchable), m_sortKeys(other.m_sortKeys)
{
    for (size_t i = 0; i < m_textBlocks.size(); ++i)
        if (other.m_textBlocks[i])
            m_textBlocks[i] = std::make_unique<TextBlock>(*other.m_textBlocks[i]);
}

RecordSet &RecordSet::operator=(const RecordSet &other)
{
    // The copy is completed before this object changes, so a failure while copying leaves it as it
    // was.
    if (this != &other)
        *this = RecordSet(other);
    return *this;
}

void RecordSet::releaseRows()
{
    // Forgets which row was last unpacked; otherwise record() could return an old row under the
    // same number after a reload.
    m_readRow = -1;
    if (m_rows.size() < releasedOffThreadFrom)
        return;
    // The rows and the caches built from them move into one tuple handed over for release. Members
    // moved from are then reset, since a move alone doesn't promise they are empty. The sort keys
    // are left without column entries, so setRows must assign them again before any sort.
    offthread::release(std::make_tuple(std::move(m_rows), std::move(m_textBlocks), std::move(m_searchTexts), std::move(m_sortKeys)));
    m_rows = Rows();
    m_textBlocks.clear();
    m_searchTexts.clear();
    m_sortKeys.clear();
}

void RecordSet::setRows(Rows rows)
{
    // Must come before the new rows are stored, as it hands off whatever m_rows holds at that
    // moment.
    releaseRows();
    m_rows = std::move(rows);
    // Assigned afresh rather than cleared, so that a smaller reply gives its memory back.
    m_textBlocks = std::vector<std::unique_ptr<TextBlock>>((m_rows.size() + textBlockRows - 1) / textBlockRows);
    // With no entries the size differs from the row count, which tells searchText to allocate
    // again on the first search.
    m_searchTexts = {};
    m_searchable = {};
    m_sortKeys.assign(m_columns.size(), {});
}

// Formats a cell once and keeps it. Row and column must be in range, as neither is checked.
const QString &RecordSet::text(int row, int column) const
{
    std::unique_ptr<TextBlock> &block = m_textBlocks[size_t(row) / textBlockRows];
    if (!block)
        block = std::make_unique<TextBlock>(textBlockRows * m_columns.size());
    // Cells lie row by row within a block: with 4 columns, column 1 of a block's third row is cell
    // 2 * 4 + 1 = 9.
    const size_t cell = size_t(row) % textBlockRows * m_columns.size() + size_t(column);
    // A separate flag marks finished cells, because an empty text is a valid result and would
    // otherwise be formatted again each time.
    if (!block->formatted[cell]) {
        const Column &c = m_columns[size_t(column)];
        const Json &record = this->record(row);
        block->texts[cell] = c.display ? c.display(record) : json::str(record, c.key.c_str());
        block->formatted[cell] = 1;
    }
    return block->texts[cell];
}

QString RecordSet::wholeText(int row) const
{
    QString whole;
    for (int c = 0; c < columnCount(); ++c) {
        const QString &cell = text(row, c);
        if (cell.isEmpty())
            continue;
        if (!whole.isEmpty())
            whole += QStringLiteral(", ");
        whole += cell;
    }
    return whole;
}

const QString &RecordSet::searchText(int row) const
{
    if (m_searchTexts.size() != m_rows.size()) {
        m_searchTexts = std::vector<QString>(m_rows.size());
        m_searchable = std::vector<char>(m_rows.size(), 0);
    }
    QString &search = m_searchTexts[size_t(row)];
    if (m_searchable[size_t(row)])
        return search;
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_columns[size_t(c)].searchable)
            continue;
        if (!search.isEmpty())
            search += columnSeparator;
        // Folded with the same function ListQuery::apply uses on the needle; the two must stay
        // alike or matches are lost.
        search += text(row, c).toCaseFolded();
    }
    m_searchable[size_t(row)] = 1;
    return search;
}

bool RecordSet::contains(int row, const QString &foldedNeedle) const
{
    return searchText(row).contains(foldedNeedle);
}

namespace {
bool isTextSort(SortKind kind) { return kind == SortKind::Text || kind == SortKind::ExactText; }

// Case-folds the key in place. Plain ASCII, as most keys are, folds by its capitals alone, with
// no look-up of each character; anything else folds as Qt folds it.
void fold(QString &key)
{
    const char16_t *text = reinterpret_cast<const char16_t *>(key.constData());
    const qsizetype size = key.size();
    if (std::any_of(text, text + size, [](char16_t c) { return c >= 0x80; })) {
        key = std::move(key).toCaseFolded();
        return;
    }
    const auto capital = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    const qsizetype first = std::find_if(text, text + size, capital) - text;
    if (first == size)
        return;  // nothing to fold: a key shared with the shown text stays shared
    // data() detaches a shared string, so the shown text keeps its capitals while the key is
    // folded.
    QChar *out = key.data();
    for (qsizetype i = first; i < size; ++i)
        if (capital(out[i].unicode()))
            out[i] = QChar(char16_t(out[i].unicode() + (u'a' - u'A')));
}

// Orders row numbers on their keys, equal keys by the row number: a total order, so that an
// unstable or partial sort gives what a stable sort of rows in record order would.
template <typename Before>
void sortRows(std::vector<int> &rowNumbers, size_t needed, Before before)
{
    // A partial sort pays only when few rows are needed: for 1000 rows and a first page of 20, 20
    // is below 250, so only the first 20 are put in order and the rest stay in no set order. From
    // 250 on, everything is sorted.
    if (needed >= rowNumbers.size() / 4)
        std::sort(rowNumbers.begin(), rowNumbers.end(), before);
    else
        std::partial_sort(rowNumbers.begin(), rowNumbers.begin() + qsizetype(needed), rowNumbers.end(), before);
}
} // namespace

// For packed rows the reference points into one shared buffer, so asking for another row
// overwrites it. Repeated calls for the same row, as when its cells are formatted in turn, unpack
// it once.
const Json &RecordSet::record(int row) const
{
    if (!m_rows.packed())
        return m_rows.row(size_t(row), m_read);
    if (m_readRow != row) {
        m_rows.row(size_t(row), m_read);
        m_readRow = row;
    }
    return m_read;
}

void RecordSet::prepareSortKey(int row, int column) const { makeSortKey(row, column, nullptr); }

void RecordSet::prepareSortKey(int row, int column, const Json &record) const { makeSortKey(row, column, &record); }

void RecordSet::makeSortKey(int row, int column, const Json *record) const
{
    if (column < 0 || column >= columnCount())
        return;
    const Column &c = m_columns[size_t(column)];
    if (c.sort == SortKind::None)
        return;
    SortKeys &keys = m_sortKeys[size_t(column)];
    // The first key asked for since the rows were set sizes the column's storage, either texts or
    // numbers, whichever its sort kind uses.
    if (keys.made.size() != m_rows.size()) {
        keys.made.assign(m_rows.size(), 0);
        if (isTextSort(c.sort))
            keys.texts.resize(m_rows.size());
        else
            keys.numbers.resize(m_rows.size());
    }
    if (keys.made[size_t(row)])
        return;
    keys.made[size_t(row)] = 1;
    const std::string &sortedKey = c.sortKey.empty() ? c.key : c.sortKey;
    // The one member a key is made of: from the record at hand, else read alone.
    const auto member = [&]() -> const Json & {
        return record ? json::at(*record, sortedKey.c_str()) : m_rows.member(size_t(row), sortedKey, m_memberRead);
    };
    if (isTextSort(c.sort)) {
        QString key;
        // The sources are tried in turn: a function of the whole row, a function of the one
        // member, the member's plain text, and last the shown text. Only the first and last may
        // need the whole record, so the middle two spare unpacking a packed row.
        if (c.sortText)
            key = c.sortText(record ? *record : this->record(row));
        else if (c.memberSortText)
            key = c.memberSortText(member());
        else if (!c.sortKey.empty() || !c.display)
            key = json::textOrEmpty(member());
        else
            key = text(row, column);  // the text shown, made once for both
        // Folded in place where the key is the row's own: no second string per row.
        if (c.sort == SortKind::Text)
            fold(key);
        keys.texts[size_t(row)] = std::move(key);
        return;
    }
    const Json &value = member();
    if (c.sort == SortKind::Date) {
        const auto moment = dates::parseIso(json::textOrEmpty(value));
        // A date that can't be parsed counts as earlier than all others: first in ascending order,
        // last in descending.
        keys.numbers[size_t(row)] = moment ? double(moment->toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
    } else {
        const double n = json::toNumber(value);
        // NaN is unequal to everything, itself included, which would break the strict ordering
        // std::sort relies on, so it counts as 0.
        keys.numbers[size_t(row)] = std::isnan(n) ? 0.0 : n;
    }
}

void RecordSet::sort(std::vector<int> &rowNumbers, int column, Qt::SortOrder order, size_t needed) const
{
    // Without a sortable column the row numbers keep the order they came in.
    if (column < 0 || column >= columnCount() || m_columns[size_t(column)].sort == SortKind::None)
        return;
    // Keys already made, for instance while ListQuery::apply was filtering, return at once. All
    // must exist before sorting, since the comparisons read the key arrays directly.
    for (int row : rowNumbers)
        prepareSortKey(row, column);
    const bool descending = order == Qt::DescendingOrder;
    const SortKeys &keys = m_sortKeys[size_t(column)];
    if (isTextSort(m_columns[size_t(column)].sort)) {
        const std::vector<QString> &texts = keys.texts;
        sortRows(rowNumbers, needed, [&](int a, int b) {
            // Case is already folded out of Text keys, so a case-sensitive comparison suffices,
            // and ExactText keys keep their distinction.
            const int c = QString::compare(texts[size_t(a)], texts[size_t(b)], Qt::CaseSensitive);
            return c != 0 ? (descending ? c > 0 : c < 0) : a < b;
        });
    } else {
        const std::vector<double> &numbers = keys.numbers;
        sortRows(rowNumbers, needed, [&](int a, int b) {
            const double x = numbers[size_t(a)], y = numbers[size_t(b)];
            // Ties go to the lower row number in both directions: values 5, 7, 5 in rows 0, 1, 2
            // sort descending as rows 1, 0, 2.
            return x != y ? (descending ? y < x : x < y) : a < b;
        });
    }
}

} // namespace list
