#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementAmounts.h"
#include "core/accounting/TransferWriter.h"
#include "core/Money.h"
#include "core/Utf8.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace accounting {

namespace {

constexpr std::array<const char *, 7> kStatementKeys = {"BANKID", "ACCTID", "ACCTTYPE", "BALAMT", "DTASOF", "DTSTART", "DTEND"};
constexpr std::array<const char *, 6> kTransactionKeys = {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID", "NAME", "MEMO"};
enum TransactionKey { TrnType, DtPosted, TrnAmt, FitId, Name, Memo };
enum StatementKey { BankId, AcctId, AcctType, BalAmt, DtAsOf, DtStart, DtEnd };

bool ofxDigit(char c) { return c >= '0' && c <= '9'; }

bool sameTag(QByteArrayView tag, const char *key)
{
    const size_t length = std::strlen(key);
    return size_t(tag.size()) == length && qstrnicmp(tag.data(), key, length) == 0;
}

template <size_t N>
int keyIndex(const std::array<const char *, N> &keys, QByteArrayView tag)
{
    for (size_t i = 0; i < N; ++i)
        if (sameTag(tag, keys[i]))
            return int(i);
    return -1;
}

// The five entities of XML and SGML, and numeric references; anything else stays as written.
std::string decodeEntities(QByteArrayView text)
{
    if (!text.contains('&'))
        return std::string(text.data(), size_t(text.size()));
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semicolon = text[i] == '&' ? text.indexOf(';', i) : -1;
        if (semicolon < 0 || semicolon - i > 10) {
            out += text[i];
            continue;
        }
        const QByteArrayView name = text.sliced(i + 1, semicolon - i - 1);
        const char *replacement = nullptr;
        char32_t code = 0;
        if (name == "amp") replacement = "&";
        else if (name == "lt") replacement = "<";
        else if (name == "gt") replacement = ">";
        else if (name == "quot") replacement = "\"";
        else if (name == "apos") replacement = "'";
        else if (name.startsWith('#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const uint value = hex ? name.sliced(2).toByteArray().toUInt(&ok, 16) : name.sliced(1).toByteArray().toUInt(&ok);
            // Not a character: nothing, or half of a UTF-16 pair.
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                code = value;
        }
        if (!replacement && code == 0) {
            out += text[i];
            continue;
        }
        if (replacement)
            out += replacement;
        else
            utf8::append(out, code);
        i = semicolon;
    }
    return out;
}

// An OFX amount: a sign, digits and one decimal mark (a point, or the comma some banks use), of
// whose decimals only two may be other than zero, as with QIF amounts (money is whole cents).
// The amount goes on in the program's form: the comma becomes a point ("-6,60" is "-6.60").
std::optional<std::string> ofxAmount(QByteArrayView text)
{
    std::string amount(text.data(), size_t(text.size()));
    size_t i = 0;
    if (i < amount.size() && (amount[i] == '-' || amount[i] == '+'))
        ++i;
    int digits = 0;
    int decimals = -1;  // none yet: no decimal mark
    for (; i < amount.size(); ++i) {
        const char c = amount[i];
        if (ofxDigit(c)) {
            ++digits;
            if (decimals >= 0 && ++decimals > 2 && c != '0')
                return std::nullopt;
        } else if ((c == '.' || c == ',') && decimals < 0) {
            amount[i] = '.';
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return amount;
}

// An amount (or a balance) as the file writes it, written again in the program's form from its
// cents ("+6.60" and "6,6" are "6.60", ".5" is "0.50"); a StatementError naming its line for what
// is no amount, or is past the range the program holds.
std::string programAmount(QByteArrayView written, int line)
{
    const std::optional<std::string> amount = ofxAmount(written);
    if (!amount)
        throw StatementError(line, QStringLiteral("\"%1\" is not an amount").arg(QString::fromUtf8(written)));
    // The shape is an amount's: what does not read now is past the range the program holds.
    const std::optional<Money> cents = readAmount(QByteArrayView(amount->data(), qsizetype(amount->size())));
    if (!cents)
        throw StatementError(line, QStringLiteral("\"%1\" is past the range of amounts").arg(QString::fromUtf8(written)));
    return cents->toText().toStdString();
}

// An OFX date and time begins with the date as eight digits (20240105…).
bool isOfxDate(QByteArrayView text)
{
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!ofxDigit(text[i]))
            return false;
    auto number = [&text](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    return QDate(number(0, 4), number(4, 2), number(6, 2)).isValid();
}

struct Value {
    std::string text;
    int line = 0;
    bool found = false;
};

struct Transaction {
    std::array<Value, kTransactionKeys.size()> values;
    int line = 0;
};

// One statement's status as the bank wrote it (<STATUS><CODE><SEVERITY><MESSAGE>).
struct BankStatus {
    std::string code, severity, message;
};

enum class AccountKind { Bank, Card, Investment };

// One statement block of the file (a bank's or card's, or an investment account's) with the
// values of its own; values outside any block belong to the first.
struct StatementBlock {
    std::array<Value, kStatementKeys.size()> values;
    AccountKind kind = AccountKind::Bank;
    int line = 0;

    // The account it is of: its bank, number and type, for a card or an investment account its
    // number in that kind. A cheque and a savings account, or two banks' accounts, may share a
    // number; a card is never the bank account of the same number; and a statement that names no
    // account is never taken for another one's.
    std::string account() const
    {
        if (values[AcctId].text.empty())
            return "?" + std::to_string(line);
        const char kind = this->kind == AccountKind::Bank ? 'B' : this->kind == AccountKind::Card ? 'C' : 'I';
        return kind + ('\x1F' + values[BankId].text) + ('\x1F' + values[AcctId].text) + ('\x1F' + values[AcctType].text);
    }
    // As the refusal names it: "CHECKING 555 at bank 12", "credit card 555", "investment 777".
    QString accountName() const
    {
        const QString number = QString::fromStdString(values[AcctId].text);
        if (number.isEmpty())
            return {};
        if (kind == AccountKind::Card)
            return QStringLiteral("credit card ") + number;
        if (kind == AccountKind::Investment)
            return QStringLiteral("investment ") + number;
        QString name = number;
        if (!values[AcctType].text.empty())
            name = QString::fromStdString(values[AcctType].text) + QLatin1Char(' ') + name;
        if (!values[BankId].text.empty())
            name += QStringLiteral(" at bank ") + QString::fromStdString(values[BankId].text);
        return name;
    }
};

class OfxScanner {
public:
    OfxScanner(QByteArrayView text, const ReadProgress &progress, QByteArray out)
        : m_text(text), m_progress(progress), m_out(std::move(out)), m_transfer(text.size())
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = m_countedTo = 3;
    }

    QByteArray read()
    {
        while (nextTag()) {
            if (sameTag(m_tag, "OFX") && !m_closing)
                m_sawOfx = true;
            if (sameTag(m_tag, "STMTTRN")) {
                m_closing ? closeTransaction() : openTransaction();
                continue;
            }
            if (sameTag(m_tag, "STMTRS") || sameTag(m_tag, "CCSTMTRS") || sameTag(m_tag, "INVSTMTRS")) {
                if (!m_closing)
                    openStatement(sameTag(m_tag, "INVSTMTRS") ? AccountKind::Investment
                                  : sameTag(m_tag, "CCSTMTRS") ? AccountKind::Card
                                                               : AccountKind::Bank);
                continue;
            }
            if (sameTag(m_tag, "STATUS")) {
                m_inStatus = !m_closing;
                if (m_inStatus)
                    m_statuses.emplace_back();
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
        refuseOtherAccounts();
        refuseBankError();
        if (m_transfer.transactions() == 0)
            throw StatementError(0, QStringLiteral("The file holds no transactions"));
        const std::array<Value, kStatementKeys.size()> statement = mergedStatement();
        for (size_t i = 0; i < kStatementKeys.size(); ++i) {
            const Value &value = statement[i];
            // A value left empty is none, a balance as much as a date.
            if (!value.found || value.text.empty())
                continue;
            if (i == BalAmt) {
                // A balance is an amount like any other: written in the program's form, and what
                // is no amount is refused, never sent on as written.
                const std::string balance = programAmount(QByteArrayView(value.text.data(), qsizetype(value.text.size())), value.line);
                m_transfer.metaText(kStatementKeys[i], QByteArrayView(balance.data(), qsizetype(balance.size())));
                continue;
            }
            m_transfer.metaText(kStatementKeys[i], QByteArrayView(value.text.data(), qsizetype(value.text.size())));
        }
        if (m_progress)
            m_progress(100);
        return m_transfer.appendRecord(std::move(m_out));
    }

private:
    // The line of a position, counted forward as the scan moves (so linear over the file). A
    // carriage return alone ends a line too.
    int lineAt(qsizetype position)
    {
        for (; m_countedTo < position; ++m_countedTo) {
            const char c = m_text[m_countedTo];
            if (c == '\n' || (c == '\r' && (m_countedTo + 1 >= m_text.size() || m_text[m_countedTo + 1] != '\n')))
                ++m_line;
        }
        return m_line;
    }

    // Moves to the next element tag; skips declarations, processing instructions and comments.
    bool nextTag()
    {
        for (;;) {
            const qsizetype open = m_text.indexOf('<', m_at);
            if (open < 0)
                return false;
            if (m_text.sliced(open).startsWith("<!--")) {
                const qsizetype end = m_text.indexOf("-->", open);
                m_at = end < 0 ? m_text.size() : end + 3;
                continue;
            }
            const qsizetype close = m_text.indexOf('>', open);
            if (close < 0)
                throw StatementError(lineAt(open), QStringLiteral("a tag is not closed"));
            m_at = close + 1;
            const char first = open + 1 < m_text.size() ? m_text[open + 1] : '\0';
            if (first == '?' || first == '!')
                continue;
            m_tagLine = lineAt(open);
            QByteArrayView tag = m_text.sliced(open + 1, close - open - 1).trimmed();
            m_closing = tag.startsWith('/');
            if (m_closing)
                tag = tag.sliced(1);
            if (tag.endsWith('/'))
                tag.chop(1);
            const qsizetype blank = tag.indexOf(' ');
            m_tag = blank < 0 ? tag : tag.first(blank);
            if (m_progress && ++m_tags % 65536 == 0)
                m_progress(int(m_at * 100 / std::max<qsizetype>(1, m_text.size())));
            return true;
        }
    }

    // The text after the tag up to the next tag, with a CDATA section's content taken as text.
    // Nothing when the tag is directly followed by another (an element that holds elements, or
    // an empty value).
    std::optional<std::string> valueText()
    {
        const qsizetype next = m_text.indexOf('<', m_at);
        const qsizetype end = next < 0 ? m_text.size() : next;
        // The usual value: one run of text, read where it stands.
        if (next < 0 || !m_text.sliced(next).startsWith("<![CDATA[")) {
            const QByteArrayView raw = m_text.sliced(m_at, end - m_at);
            m_at = end;
            if (raw.isEmpty())
                return std::nullopt;
            return decodeEntities(raw.trimmed());
        }
        std::string raw;
        for (;;) {
            const qsizetype at = m_text.indexOf('<', m_at);
            const qsizetype stop = at < 0 ? m_text.size() : at;
            raw.append(m_text.data() + m_at, size_t(stop - m_at));
            m_at = stop;
            if (at >= 0 && m_text.sliced(at).startsWith("<![CDATA[")) {
                const qsizetype close = m_text.indexOf("]]>", at);
                if (close < 0)
                    throw StatementError(lineAt(at), QStringLiteral("a CDATA section is not closed"));
                raw.append(m_text.data() + at + 9, size_t(close - at - 9));
                m_at = close + 3;
                continue;
            }
            break;
        }
        if (raw.empty())
            return std::nullopt;
        return decodeEntities(QByteArrayView(raw.data(), qsizetype(raw.size())).trimmed());
    }

    void readValue()
    {
        if (m_inStatus && (sameTag(m_tag, "CODE") || sameTag(m_tag, "SEVERITY") || sameTag(m_tag, "MESSAGE"))) {
            const std::optional<std::string> text = valueText();
            BankStatus &status = m_statuses.back();
            std::string &into = sameTag(m_tag, "CODE") ? status.code : sameTag(m_tag, "SEVERITY") ? status.severity : status.message;
            if (text && into.empty())
                into = *text;
            return;
        }
        // Inside a transaction only its own values count: the account a transfer goes to
        // (<BANKACCTTO>, <CCACCTTO>) is not the statement's.
        const int statementKey = m_open ? -1 : keyIndex(kStatementKeys, m_tag);
        const int transactionKey = m_open ? keyIndex(kTransactionKeys, m_tag) : -1;
        if (statementKey < 0 && transactionKey < 0)
            return;
        const int line = m_tagLine;
        std::optional<std::string> text = valueText();
        if (transactionKey >= 0) {
            Value &value = m_open->values[size_t(transactionKey)];
            // Two transactions run together where a "</STMTTRN><STMTTRN>" went missing: read as
            // one, one of them would be lost.
            if (text && value.found && (transactionKey == DtPosted || transactionKey == TrnAmt))
                throw StatementError(line, QStringLiteral("a second %1 in the transaction that starts on line %2: a \"</STMTTRN>\" "
                                                          "ending a transaction may be missing before this line")
                                               .arg(transactionKey == DtPosted ? QStringLiteral("date") : QStringLiteral("amount"))
                                               .arg(m_open->line));
            if (text && !value.found)
                value = Value{std::move(*text), line, true};
            return;
        }
        // The first value of each key in a statement counts, even an empty one: the ledger
        // balance comes before the available one, which never stands in for it.
        Value &value = m_blocks.back().values[size_t(statementKey)];
        if (!value.found)
            value = Value{text.value_or(std::string()), line, true};
    }

    void openStatement(AccountKind kind)
    {
        if (++m_statements > 1)
            m_blocks.emplace_back();
        m_blocks.back().kind = kind;
        m_blocks.back().line = m_tagLine;
    }

    // The statements of several accounts are never merged into one, and an investment account's
    // lines are no bank statement; the statements of one account, over several periods, are read
    // as one, as the QIF reader reads one account's lists.
    void refuseOtherAccounts()
    {
        QStringList named;
        std::vector<std::string> accounts;
        int secondLine = 0;
        for (const StatementBlock &block : m_blocks) {
            if (std::find(accounts.begin(), accounts.end(), block.account()) != accounts.end())
                continue;
            accounts.push_back(block.account());
            named << block.accountName();
            if (accounts.size() == 2)
                secondLine = block.line;
        }
        if (accounts.size() > 1)
            throw accountsRefused(secondLine, int(accounts.size()), named);
        if (m_blocks.front().kind == AccountKind::Investment)
            throw StatementError(m_blocks.front().line, QStringLiteral("investment accounts cannot be imported as a bank statement"));
    }

    // One account's statements as one: from the earliest start to the latest end, with the
    // balance of the one that closes last (its DTASOF; the later in the file when they are equal).
    std::array<Value, kStatementKeys.size()> mergedStatement() const
    {
        std::array<Value, kStatementKeys.size()> merged = m_blocks.front().values;
        const StatementBlock *closing = &m_blocks.front();
        for (const StatementBlock &block : m_blocks) {
            if (&block == &m_blocks.front())
                continue;
            for (const int key : {BankId, AcctId, AcctType})
                if (!merged[size_t(key)].found)
                    merged[size_t(key)] = block.values[size_t(key)];
            const Value &start = block.values[DtStart], &end = block.values[DtEnd];
            if (start.found && !start.text.empty() && (!merged[DtStart].found || merged[DtStart].text.empty() || start.text < merged[DtStart].text))
                merged[DtStart] = start;
            if (end.found && end.text > merged[DtEnd].text)
                merged[DtEnd] = end;
            if (block.values[DtAsOf].text >= closing->values[DtAsOf].text)
                closing = &block;
        }
        merged[BalAmt] = closing->values[BalAmt];
        merged[DtAsOf] = closing->values[DtAsOf];
        return merged;
    }

    void refuseBankError()
    {
        for (const BankStatus &status : m_statuses) {
            const bool error = QByteArrayView(status.severity.data(), qsizetype(status.severity.size())).compare("ERROR", Qt::CaseInsensitive) == 0;
            if (!error)
                continue;
            // The bank's own words, which tell the user more than "no transactions" would.
            if (!status.message.empty())
                throw StatementError(0, QStringLiteral("The bank reported an error: %1").arg(QString::fromStdString(status.message)));
            throw StatementError(0, QStringLiteral("The bank reported error %1").arg(QString::fromStdString(status.code)));
        }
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
        const QByteArrayView dateText(date.text.data(), qsizetype(date.text.size()));
        const QByteArrayView amountText(amount.text.data(), qsizetype(amount.text.size()));
        if (!date.found || date.text.empty())
            throw StatementError(t.line, QStringLiteral("the transaction that starts here has no date"));
        if (!isOfxDate(dateText))
            throw StatementError(date.line, QStringLiteral("\"%1\" is not a date").arg(QString::fromUtf8(dateText)));
        if (!amount.found || amount.text.empty())
            throw StatementError(t.line, QStringLiteral("the transaction that starts here has no amount"));
        amount.text = programAmount(amountText, amount.line);
        if (date.text.size() == 8)
            date.text = date.text.substr(0, 4) + '-' + date.text.substr(4, 2) + '-' + date.text.substr(6, 2);
        m_transfer.open();
        for (size_t i = 0; i < kTransactionKeys.size(); ++i)
            if (t.values[i].found)
                m_transfer.text(kTransactionKeys[i], QByteArrayView(t.values[i].text.data(), qsizetype(t.values[i].text.size())));
        m_transfer.close();
    }

    QByteArrayView m_text;
    const ReadProgress &m_progress;
    qsizetype m_at = 0;
    qsizetype m_countedTo = 0;
    int m_line = 1;
    QByteArrayView m_tag;
    bool m_closing = false;
    int m_tagLine = 0;
    quint64 m_tags = 0;
    bool m_sawOfx = false;
    int m_statements = 0;
    std::vector<StatementBlock> m_blocks{1};
    std::vector<BankStatus> m_statuses;
    bool m_inStatus = false;
    std::optional<Transaction> m_open;
    QByteArray m_out;
    TransferWriter m_transfer;
};

} // namespace

QByteArray readOfxUtf8(QByteArrayView text, const ReadProgress &progress, QByteArray out)
{
    return OfxScanner(text, progress, std::move(out)).read();
}

Json readOfx(const QString &text)
{
    return json::parse(readOfxUtf8(text.toUtf8())).value_or(Json());
}

} // namespace accounting
