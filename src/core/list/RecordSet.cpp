#include "core/list/RecordSet.h"
#include "core/Dates.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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
        if (!reply.is_object() || !reply.contains(key))
            return {};
        rows = &reply[key];
    }
    if (!rows->is_array())
        return {};
    return std::vector<Json>(std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end()));
}

bool lowerTextIs(const Json &value, QStringView lowered)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; })) {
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

RecordSet::RecordSet(std::vector<Column> columns)
    : m_columns(std::move(columns)), m_numberKeys(m_columns.size()), m_textKeys(m_columns.size())
{
    // The key caches exist before any rows, so a list may be sorted before its first load.
}

void RecordSet::setRows(std::vector<Json> rows)
{
    m_rows = std::move(rows);
    const size_t cells = m_rows.size() * m_columns.size();
    // Assigned afresh rather than cleared, so that a smaller reply gives its memory back.
    m_texts = std::vector<QString>(cells);
    m_formatted = std::vector<char>(cells, 0);
    m_searchTexts = std::vector<QString>(m_rows.size());
    m_searchable = std::vector<char>(m_rows.size(), 0);
    m_numberKeys.assign(m_columns.size(), {});
    m_textKeys.assign(m_columns.size(), {});
}

const QString &RecordSet::text(int row, int column) const
{
    const size_t cell = size_t(row) * m_columns.size() + size_t(column);
    if (!m_formatted[cell]) {
        const Column &c = m_columns[size_t(column)];
        const Json &record = m_rows[size_t(row)];
        m_texts[cell] = c.display ? c.display(record) : json::str(record, c.key.c_str());
        m_formatted[cell] = 1;
    }
    return m_texts[cell];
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
    QString &search = m_searchTexts[size_t(row)];
    if (m_searchable[size_t(row)])
        return search;
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_columns[size_t(c)].searchable)
            continue;
        if (!search.isEmpty())
            search += columnSeparator;
        search += text(row, c).toCaseFolded();
    }
    m_searchable[size_t(row)] = 1;
    return search;
}

bool RecordSet::contains(int row, const QString &foldedNeedle) const
{
    return searchText(row).contains(foldedNeedle);
}

const std::vector<double> &RecordSet::numberKeys(int column) const
{
    std::vector<double> &keys = m_numberKeys[size_t(column)];
    if (keys.size() == m_rows.size())
        return keys;
    const Column &c = m_columns[size_t(column)];
    keys.resize(m_rows.size());
    const char *member = (c.sortKey.empty() ? c.key : c.sortKey).c_str();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Json &value = json::at(m_rows[r], member);
        if (c.sort == SortKind::Date) {
            const auto moment = dates::parseIso(json::textOrEmpty(value));
            keys[r] = moment ? double(moment->toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
        } else {
            const double n = json::toNumber(value);
            keys[r] = std::isnan(n) ? 0.0 : n;
        }
    }
    return keys;
}

const std::vector<QString> &RecordSet::textKeys(int column) const
{
    std::vector<QString> &keys = m_textKeys[size_t(column)];
    if (keys.size() == m_rows.size())
        return keys;
    const Column &c = m_columns[size_t(column)];
    keys.resize(m_rows.size());
    const bool shown = !c.sortText && c.sortKey.empty();
    const bool fold = c.sort != SortKind::ExactText;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        QString key = c.sortText ? c.sortText(m_rows[r]) : shown ? text(int(r), column) : json::str(m_rows[r], c.sortKey.c_str());
        // Folded in place where the key is the row's own: no second string per row.
        keys[r] = fold ? std::move(key).toCaseFolded() : std::move(key);
    }
    return keys;
}

void RecordSet::sort(std::vector<int> &rowNumbers, int column, Qt::SortOrder order) const
{
    if (column < 0 || column >= columnCount() || m_columns[size_t(column)].sort == SortKind::None)
        return;
    const bool descending = order == Qt::DescendingOrder;
    // Descending swaps the operands rather than reversing the result, so equal rows keep their
    // order both ways.
    if (m_columns[size_t(column)].sort == SortKind::Text || m_columns[size_t(column)].sort == SortKind::ExactText) {
        const std::vector<QString> &keys = textKeys(column);
        std::stable_sort(rowNumbers.begin(), rowNumbers.end(), [&](int a, int b) {
            return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    } else {
        const std::vector<double> &keys = numberKeys(column);
        std::stable_sort(rowNumbers.begin(), rowNumbers.end(), [&](int a, int b) {
            return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    }
}

} // namespace list
