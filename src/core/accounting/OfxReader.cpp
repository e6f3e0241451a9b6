#include "core/accounting/StatementReaders.h"
#include "core/Money.h"

#include <QDate>
#include <array>
#include <optional>

namespace accounting {

namespace {

constexpr std::array<const char *, 7> kStatementKeys = {"BANKID", "ACCTID", "ACCTTYPE", "BALAMT", "DTASOF", "DTSTART", "DTEND"};
constexpr std::array<const char *, 6> kTransactionKeys = {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID", "NAME", "MEMO"};
enum TransactionKey { TrnType, DtPosted, TrnAmt, FitId, Name, Memo };

template <size_t N>
int keyIndex(const std::array<const char *, N> &keys, QStringView tag)
{
    for (size_t i = 0; i < N; ++i)
        if (tag.compare(QLatin1String(keys[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The five entities of XML and SGML, and numeric references; anything else stays as written.
QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semicolon = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        if (semicolon < 0 || semicolon - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.mid(i + 1, semicolon - i - 1);
        QString replacement;
        if (name == u"amp") replacement = QStringLiteral("&");
        else if (name == u"lt") replacement = QStringLiteral("<");
        else if (name == u"gt") replacement = QStringLiteral(">");
        else if (name == u"quot") replacement = QStringLiteral("\"");
        else if (name == u"apos") replacement = QStringLiteral("'");
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        }
        if (replacement.isNull()) {
            out += text[i];
            continue;
        }
        out += replacement;
        i = semicolon;
    }
    return out;
}

// An OFX amount: a sign, digits and one decimal mark (a point, or the comma some banks use).
bool isOfxAmount(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int digits = 0;
    bool mark = false;
    for (; i < text.size(); ++i) {
        if (text[i].isDigit())
            ++digits;
        else if ((text[i] == u'.' || text[i] == u',') && !mark)
            mark = true;
        else
            return false;
    }
    return digits > 0;
}

// An OFX date and time begins with the date as eight digits (20240105…).
bool isOfxDate(QStringView text)
{
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!text[i].isDigit())
            return false;
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt()).isValid();
}

struct Value {
    QString text;
    int line = 0;
    bool found = false;
};

struct Transaction {
    std::array<Value, kTransactionKeys.size()> values;
    int line = 0;
};

class OfxScanner {
public:
    explicit OfxScanner(const QString &text) : m_text(text) {}

    Json read()
    {
        while (nextTag()) {
            if (m_tag.compare(u"OFX", Qt::CaseInsensitive) == 0 && !m_closing)
                m_sawOfx = true;
            if (m_tag.compare(u"STMTTRN", Qt::CaseInsensitive) == 0) {
                m_closing ? closeTransaction() : openTransaction();
                continue;
            }
            if (m_closing)
                continue;
            readValue();
        }
        if (m_open)
            throw StatementError(m_open->line, QStringLiteral("the transaction that starts here is not closed"));
        if (!m_sawOfx)
            throw StatementError(1, QStringLiteral("the file holds no OFX statement"));
        if (m_transactions.empty())
            throw StatementError(0, QStringLiteral("The file holds no transactions"));
        Json meta = Json::object();
        for (size_t i = 0; i < kStatementKeys.size(); ++i)
            if (m_statement[i].found)
                meta[kStatementKeys[i]] = m_statement[i].text.toStdString();
        Json transfer = Json::object();
        transfer["meta"] = std::move(meta);
        transfer["transactions"] = std::move(m_transactions);
        return transfer;
    }

private:
    // The line of a position, counted forward as the scan moves (so linear over the file).
    int lineAt(qsizetype position)
    {
        for (; m_countedTo < position; ++m_countedTo)
            if (m_text[m_countedTo] == u'\n')
                ++m_line;
        return m_line;
    }

    // Moves to the next element tag; skips declarations, processing instructions and comments.
    bool nextTag()
    {
        for (;;) {
            const qsizetype open = m_text.indexOf(u'<', m_at);
            if (open < 0)
                return false;
            if (QStringView(m_text).mid(open).startsWith(u"<!--")) {
                const qsizetype end = m_text.indexOf(u"-->", open);
                m_at = end < 0 ? m_text.size() : end + 3;
                continue;
            }
            const qsizetype close = m_text.indexOf(u'>', open);
            if (close < 0)
                throw StatementError(lineAt(open), QStringLiteral("a tag is not closed"));
            m_at = close + 1;
            const QChar first = open + 1 < m_text.size() ? m_text[open + 1] : QChar();
            if (first == u'?' || first == u'!')
                continue;
            m_tagLine = lineAt(open);
            QStringView tag = QStringView(m_text).mid(open + 1, close - open - 1).trimmed();
            m_closing = tag.startsWith(u'/');
            if (m_closing)
                tag = tag.mid(1);
            if (tag.endsWith(u'/'))
                tag.chop(1);
            const qsizetype blank = tag.indexOf(u' ');
            m_tag = blank < 0 ? tag : tag.left(blank);
            return true;
        }
    }

    // The text after the tag up to the next tag, with a CDATA section's content taken as text.
    // Nothing when the tag is directly followed by another (an element that holds elements, or
    // an empty value).
    std::optional<QString> valueText()
    {
        QString raw;
        for (;;) {
            const qsizetype next = m_text.indexOf(u'<', m_at);
            const qsizetype end = next < 0 ? m_text.size() : next;
            raw += QStringView(m_text).mid(m_at, end - m_at);
            m_at = end;
            if (next >= 0 && QStringView(m_text).mid(next).startsWith(u"<![CDATA[")) {
                const qsizetype close = m_text.indexOf(u"]]>", next);
                if (close < 0)
                    throw StatementError(lineAt(next), QStringLiteral("a CDATA section is not closed"));
                raw += QStringView(m_text).mid(next + 9, close - next - 9);
                m_at = close + 3;
                continue;
            }
            break;
        }
        if (raw.isEmpty())
            return std::nullopt;
        return decodeEntities(QStringView(raw).trimmed());
    }

    void readValue()
    {
        const int statementKey = keyIndex(kStatementKeys, m_tag);
        const int transactionKey = m_open ? keyIndex(kTransactionKeys, m_tag) : -1;
        if (statementKey < 0 && transactionKey < 0)
            return;
        const int line = m_tagLine;
        const std::optional<QString> text = valueText();
        if (!text)
            return;
        // The first value of each key counts: the ledger balance comes before the available one.
        if (statementKey >= 0 && !m_statement[size_t(statementKey)].found)
            m_statement[size_t(statementKey)] = Value{*text, line, true};
        if (transactionKey >= 0 && !m_open->values[size_t(transactionKey)].found)
            m_open->values[size_t(transactionKey)] = Value{*text, line, true};
    }

    void openTransaction()
    {
        if (m_open)
            throw StatementError(m_tagLine, QStringLiteral("a transaction starts before the one on line %1 ends").arg(m_open->line));
        m_open = Transaction{};
        m_open->line = m_tagLine;
    }

    void closeTransaction()
    {
        if (!m_open)
            throw StatementError(m_tagLine, QStringLiteral("a transaction ends that never started"));
        Transaction t = std::move(*m_open);
        m_open.reset();
        Value &date = t.values[DtPosted];
        Value &amount = t.values[TrnAmt];
        if (!date.found || date.text.isEmpty())
            throw StatementError(t.line, QStringLiteral("the transaction that starts here has no date"));
        if (!isOfxDate(date.text))
            throw StatementError(date.line, QStringLiteral("\"%1\" is not a date").arg(date.text));
        if (!amount.found || amount.text.isEmpty())
            throw StatementError(t.line, QStringLiteral("the transaction that starts here has no amount"));
        if (!isOfxAmount(amount.text))
            throw StatementError(amount.line, QStringLiteral("\"%1\" is not an amount").arg(amount.text));
        if (!Money::parse(QString(amount.text).replace(u',', u'.')))
            throw StatementError(amount.line, QStringLiteral("\"%1\" is past the range of amounts").arg(amount.text));
        if (date.text.size() == 8)
            date.text = date.text.left(4) + u'-' + date.text.mid(4, 2) + u'-' + date.text.mid(6, 2);
        Json record = Json::object();
        for (size_t i = 0; i < kTransactionKeys.size(); ++i)
            if (t.values[i].found)
                record[kTransactionKeys[i]] = t.values[i].text.toStdString();
        m_transactions.push_back(std::move(record));
    }

    const QString &m_text;
    qsizetype m_at = 0;
    qsizetype m_countedTo = 0;
    int m_line = 1;
    QStringView m_tag;
    bool m_closing = false;
    int m_tagLine = 0;
    bool m_sawOfx = false;
    std::array<Value, kStatementKeys.size()> m_statement;
    std::optional<Transaction> m_open;
    Json m_transactions = Json::array();
};

} // namespace

Json readOfx(const QString &text) { return OfxScanner(text).read(); }

} // namespace accounting
