#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementAmounts.h"

#include <QDate>
#include <optional>
#include <string>
#include <vector>

namespace accounting {

StatementError::StatementError(int line, const QString &problem)
    : AppError(line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(problem) : problem), m_line(line)
{
}

namespace {

bool qifBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool qifDigit(char c) { return c >= '0' && c <= '9'; }

int qifNumber(QByteArrayView digits)
{
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::string qifText(QByteArrayView v) { return std::string(v.data(), size_t(v.size())); }

// The three numbers of a QIF date as written, with what their form says about their order.
struct DateParts {
    QByteArrayView first, second, third;
    bool yearFirst = false;   // 2024-01-02, 2024/01/02
    bool apostrophe = false;  // 1/ 5'20: the US money programs' form, month first
};

std::optional<DateParts> splitDate(QByteArrayView value)
{
    QByteArrayView parts[3];
    int count = 0;
    bool apostrophe = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const char c = i < value.size() ? value[i] : '/';
        if (c != '/' && c != '-' && c != '.' && c != '\'')
            continue;
        if (c == '\'')
            apostrophe = true;
        if (count == 3)
            return std::nullopt;
        parts[count++] = value.sliced(start, i - start).trimmed();
        start = i + 1;
    }
    if (count != 3)
        return std::nullopt;
    for (QByteArrayView part : parts) {
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (const char c : part)
            if (!qifDigit(c))
                return std::nullopt;
    }
    return DateParts{parts[0], parts[1], parts[2], parts[0].size() == 4, apostrophe};
}

enum class DayOrder { DayFirst, MonthFirst };

// A year of two digits: after an apostrophe always this century (money programs mark 2000 on
// that way); otherwise 70 to 99 are the last century's.
int fullYear(QByteArrayView written, bool apostrophe)
{
    const int year = qifNumber(written);
    if (written.size() > 2)
        return year;
    if (apostrophe)
        return 2000 + year;
    return year >= 70 ? 1900 + year : 2000 + year;
}

QDate toDate(const DateParts &d, DayOrder order)
{
    if (d.yearFirst)
        return QDate(qifNumber(d.first), qifNumber(d.second), d.third.size() <= 2 ? qifNumber(d.third) : -1);
    if (d.third.size() == 3)
        return {};
    const bool dayFirst = order == DayOrder::DayFirst;
    const int day = qifNumber(dayFirst ? d.first : d.second);
    const int month = qifNumber(dayFirst ? d.second : d.first);
    return QDate(fullYear(d.third, d.apostrophe), month, day);
}

enum class Section { Transactions, Investments, Other };

// A "!" line: the section it opens, or nothing for an option line that opens none.
std::optional<Section> sectionOf(QByteArrayView header)
{
    QByteArray h;
    h.reserve(header.size());
    for (const char c : header)
        if (c != ' ')
            h += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (h.startsWith("!option") || h.startsWith("!clear"))
        return std::nullopt;
    if (h == "!type:bank" || h == "!type:cash" || h == "!type:ccard" || h == "!type:otha" || h == "!type:othl")
        return Section::Transactions;
    if (h.startsWith("!type:invst"))
        return Section::Investments;
    return Section::Other;  // !Account, !Type:Cat, !Type:Class, !Type:Memorized, …
}

// Walks the lines of the text without copying it: each with its number, trailing blanks removed.
// A line ends at a line feed, a carriage return, or both (files from old Macs end lines with a
// carriage return alone).
class Lines {
public:
    explicit Lines(QByteArrayView text) : m_text(text)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }
    bool next(QByteArrayView &line, int &number)
    {
        if (m_at > m_text.size())
            return false;
        qsizetype end = m_at;
        while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
            ++end;
        qsizetype last = end;
        while (last > m_at && qifBlank(m_text[last - 1]))
            --last;
        line = m_text.sliced(m_at, last - m_at);
        number = ++m_number;
        m_at = end + (end + 1 < m_text.size() && m_text[end] == '\r' && m_text[end + 1] == '\n' ? 2 : 1);
        return true;
    }
    qsizetype position() const { return m_at; }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
    int m_number = 0;
};

// The order of day and month, from the file's own dates: a first number above 12 can only be a
// day, a second above 12 only a day too. Dates of both kinds in one file cannot all be read. Also
// counts the records, so the list of transactions is made once at its size.
DayOrder findDayOrder(QByteArrayView text, qsizetype &records)
{
    std::optional<DayOrder> found;
    int foundLine = 0;
    bool apostrophes = false;
    Section section = Section::Transactions;
    Lines lines(text);
    QByteArrayView line;
    int number = 0;
    records = 0;
    while (lines.next(line, number)) {
        if (line.startsWith('!')) {
            section = sectionOf(line).value_or(section);
            continue;
        }
        if (line.startsWith('^'))
            ++records;
        if (section != Section::Transactions || !line.startsWith('D'))
            continue;
        const std::optional<DateParts> d = splitDate(line.sliced(1).trimmed());
        if (!d || d->yearFirst)
            continue;
        apostrophes = apostrophes || d->apostrophe;
        std::optional<DayOrder> says;
        if (qifNumber(d->first) > 12)
            says = DayOrder::DayFirst;
        else if (qifNumber(d->second) > 12)
            says = DayOrder::MonthFirst;
        if (!says)
            continue;
        if (found && *found != *says)
            throw StatementError(number, QStringLiteral("the date \"%1\" puts day and month the other way round from line %2")
                                             .arg(QString::fromUtf8(line.sliced(1).trimmed()))
                                             .arg(foundLine));
        if (!found) {
            found = says;
            foundLine = number;
        }
    }
    if (found)
        return *found;
    return apostrophes ? DayOrder::MonthFirst : DayOrder::DayFirst;
}

// A transaction's record, made with room for the keys a record usually has, so it does not grow
// key by key.
Json emptyQifRecord()
{
    Json record = Json::object();
    record.get_ptr<Json::object_t *>()->reserve(8);
    return record;
}

struct Record {
    Json fields = emptyQifRecord();
    int firstLine = 0;
    bool hasDate = false;
    bool hasAmount = false;
    bool hasName = false;
    Money amount;
    QDate date;
};

std::string qifDateText(QDate date)
{
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return std::string(out, 10);
}

} // namespace

Json readQifUtf8(QByteArrayView text, const ReadProgress &progress)
{
    qsizetype expected = 0;
    const DayOrder order = findDayOrder(text, expected);
    Json transactions = Json::array();
    transactions.get_ptr<Json::array_t *>()->reserve(size_t(expected) + 1);
    std::optional<QDate> earliest, latest;
    Money balance;
    Record record;
    Section section = Section::Transactions;

    auto finish = [&] {
        Record done = std::move(record);
        record = Record{};
        if (!done.hasDate && !done.hasAmount)
            return;  // a record of nothing this statement carries
        if (!done.hasDate)
            throw StatementError(done.firstLine, QStringLiteral("the transaction that starts here has no date"));
        if (!done.hasAmount)
            throw StatementError(done.firstLine, QStringLiteral("the transaction that starts here has no amount"));
        Json &f = done.fields;
        f["FITID"] = qifDateText(done.date) + '_' + json::text(done.amount.toJson()).toStdString() + '_'
                     + std::to_string(transactions.size());
        f["TRNTYPE"] = done.amount.isNegative() ? "DEBIT" : "CREDIT";
        balance += done.amount;
        // Each amount is within the range; enough of them could still add up past it.
        if (!balance.inRange())
            throw StatementError(done.firstLine, QStringLiteral("the statement's balance passes the range of amounts here"));
        transactions.push_back(std::move(f));
    };

    Lines lines(text);
    QByteArrayView line;
    int number = 0;
    while (lines.next(line, number)) {
        if (progress && number % 16384 == 0)
            progress(int(lines.position() * 100 / std::max<qsizetype>(1, text.size())));
        if (line.isEmpty())
            continue;
        const char code = line[0];
        if (code == '!') {
            if (const std::optional<Section> opened = sectionOf(line)) {
                finish();
                section = *opened;
                if (section == Section::Investments)
                    throw StatementError(number, QStringLiteral("investment accounts cannot be imported as a bank statement"));
            }
            continue;
        }
        if (section != Section::Transactions)
            continue;
        if (code == '^') {
            finish();
            continue;
        }
        const QByteArrayView value = line.sliced(1).trimmed();
        if (record.firstLine == 0)
            record.firstLine = number;
        Json &f = record.fields;
        switch (code) {
        case 'D': {
            const std::optional<DateParts> parts = splitDate(value);
            const QDate date = parts ? toDate(*parts, order) : QDate();
            if (!date.isValid())
                throw StatementError(number, QStringLiteral("\"%1\" is not a date").arg(QString::fromUtf8(value)));
            f["DTPOSTED"] = qifDateText(date);
            record.hasDate = true;
            record.date = date;
            if (!earliest || date < *earliest)
                earliest = date;
            if (!latest || date > *latest)
                latest = date;
            break;
        }
        case 'T': {
            record.amount = statementAmount(value, number);
            f["TRNAMT"] = record.amount.toJson();
            record.hasAmount = true;
            break;
        }
        case 'P':
            f["NAME"] = qifText(value);
            record.hasName = true;
            break;
        case 'M':
            f["MEMO"] = qifText(value);
            if (!record.hasName) {
                f["NAME"] = f["MEMO"];
                record.hasName = true;
            }
            break;
        case 'N':
            f["CHECKNUM"] = qifText(value);
            break;
        case 'C':
            f["STATUS"] = qifText(value);
            break;
        case 'L':
            f["CATEGORY"] = qifText(value);
            break;
        case 'S':
            f["SPLITS"].push_back(qifText(value));
            break;
        case 'E':
            f["SPLITMEMOS"].push_back(qifText(value));
            break;
        case '$':
            f["SPLITAMOUNTS"].push_back(statementAmount(value, number).toJson());
            break;
        default:
            break;  // addresses, the duplicate amount "U" and anything newer
        }
    }
    finish();
    if (transactions.empty())
        throw StatementError(0, QStringLiteral("The file holds no transactions"));

    Json meta = Json::object();
    meta["type"] = "QIF";
    meta["DTSTART"] = earliest ? Json(qifDateText(*earliest)) : Json(nullptr);
    meta["DTEND"] = latest ? Json(qifDateText(*latest)) : Json(nullptr);
    meta["BALAMT"] = balance.toJson();
    Json transfer = Json::object();
    transfer["meta"] = std::move(meta);
    transfer["transactions"] = std::move(transactions);
    if (progress)
        progress(100);
    return transfer;
}

Json readQif(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return readQifUtf8(utf8);
}

} // namespace accounting
