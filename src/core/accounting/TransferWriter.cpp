/*
 * Builds the JSON text by appending to two byte buffers, one for the transactions and one for the
 * meta map, and joins them at the end in appendRecord. Each value method lets member write the
 * comma and the key, then appends the value itself. The caller keeps the order: a transaction's
 * values go between open and close, while meta values can come at any point because they go to the
 * other buffer.
 */
#include "core/accounting/TransferWriter.h"
#include "core/Json.h"

namespace accounting {

TransferWriter::TransferWriter(qsizetype expectedBytes)
{
    // A transaction's record is about twice the lines it is read from.
    m_transactions.reserve(expectedBytes * 2 + 64);
}

// The flag and the buffer must belong together (m_firstMember with m_transactions, m_firstMeta
// with m_meta), or a comma lands in the wrong place.
void TransferWriter::member(QByteArray &to, bool &first, const char *key)
{
    if (!first)
        to += ',';
    first = false;
    to += '"';
    to += key;  // the readers' own keys, which need no escape
    to += "\":";
}

void TransferWriter::open()
{
    if (m_count > 0)
        m_transactions += ',';
    m_transactions += '{';
    // Reset for each transaction; otherwise the second one would begin with "{,".
    m_firstMember = true;
}

namespace {
void appendAmount(QByteArray &to, Money value) { to += value.realText().c_str(); }

// A JSON array of the values, each written by `write`.
template <typename Value, typename Write>
void appendArray(QByteArray &to, const std::vector<Value> &values, Write write)
{
    // An empty vector still gives a valid "[]".
    to += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            to += ',';
        write(to, values[i]);
    }
    to += ']';
}
} // namespace

void TransferWriter::text(const char *key, QByteArrayView value)
{
    member(m_transactions, m_firstMember, key);
    json::appendString(m_transactions, value);
}

void TransferWriter::amount(const char *key, Money value)
{
    member(m_transactions, m_firstMember, key);
    appendAmount(m_transactions, value);
}

void TransferWriter::texts(const char *key, const std::vector<QByteArrayView> &values)
{
    member(m_transactions, m_firstMember, key);
    appendArray(m_transactions, values, [](QByteArray &to, QByteArrayView value) { json::appendString(to, value); });
}

void TransferWriter::amounts(const char *key, const std::vector<Money> &values)
{
    member(m_transactions, m_firstMember, key);
    appendArray(m_transactions, values, appendAmount);
}

void TransferWriter::close()
{
    m_transactions += '}';
    // Counted at the end, so transactions() leaves out one that is still open.
    ++m_count;
}

void TransferWriter::metaText(const char *key, QByteArrayView value)
{
    member(m_meta, m_firstMeta, key);
    json::appendString(m_meta, value);
}

void TransferWriter::metaAmount(const char *key, Money value)
{
    member(m_meta, m_firstMeta, key);
    appendAmount(m_meta, value);
}

void TransferWriter::metaNull(const char *key)
{
    member(m_meta, m_firstMeta, key);
    m_meta += "null";
}

QByteArray TransferWriter::appendRecord(QByteArray out) const
{
    // The fixed text below takes 29 bytes, so 40 covers it and `out` is enlarged at most once.
    out.reserve(out.size() + m_meta.size() + m_transactions.size() + 40);
    out += "{\"meta\":{";
    out += m_meta;
    out += "},\"transactions\":[";
    out += m_transactions;
    out += "]}";
    return out;
}

} // namespace accounting
