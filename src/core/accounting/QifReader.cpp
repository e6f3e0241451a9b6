#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementAmounts.h"

#include <QDate>
#include <optional>
#include <vector>

namespace accounting {

StatementError::StatementError(int line, const QString &problem)
    : AppError(line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(problem) : problem), m_line(line)
{
}

namespace {

// The three numbers of a QIF date as written, with what their form says about their order.
struct DateParts {
    QStringView first, second, third;
    bool yearFirst = false;   // 2024-01-02, 2024/01/02
    bool apostrophe = false;  // 1/ 5'20: the US money programs' form, month first
};

std::optional<DateParts> splitDate(QStringView value)
{
    QStringView parts[3];
    int count = 0;
    bool apostrophe = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const QChar c = i < value.size() ? value[i] : QChar(u'/');
        if (c != u'/' && c != u'-' && c != u'.' && c != u'\'')
            continue;
        if (c == u'\'')
            apostrophe = true;
        if (count == 3)
            return std::nullopt;
        parts[count++] = value.mid(start, i - start).trimmed();
        start = i + 1;
    }
    if (count != 3)
        return std::nullopt;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (QChar c : part)
            if (!c.isDigit())
                return std::nullopt;
    }
    return DateParts{parts[0], parts[1], parts[2], parts[0].size() == 4, apostrophe};
}

enum class DayOrder { DayFirst, MonthFirst };

// A year of two digits: after an apostrophe always this century (money programs mark 2000 on
// that way); otherwise 70 to 99 are the last century's.
int fullYear(QStringView written, bool apostrophe)
{
    const int year = written.toInt();
    if (written.size() > 2)
        return year;
    if (apostrophe)
        return 2000 + year;
    return year >= 70 ? 1900 + year : 2000 + year;
}

QDate toDate(const DateParts &d, DayOrder order)
{
    if (d.yearFirst)
        return QDate(d.first.toInt(), d.second.toInt(), d.third.size() <= 2 ? d.third.toInt() : -1);
    if (d.third.size() == 3)
        return {};
    const bool dayFirst = order == DayOrder::DayFirst;
    const int day = (dayFirst ? d.first : d.second).toInt();
    const int month = (dayFirst ? d.second : d.first).toInt();
    return QDate(fullYear(d.third, d.apostrophe), month, day);
}

enum class Section { Transactions, Investments, Other };

// A "!" line: the section it opens, or nothing for an option line that opens none.
std::optional<Section> sectionOf(QStringView header)
{
    const QString h = header.toString().toLower().remove(u' ');
    if (h.startsWith(u"!option") || h.startsWith(u"!clear"))
        return std::nullopt;
    if (h == u"!type:bank" || h == u"!type:cash" || h == u"!type:ccard" || h == u"!type:otha" || h == u"!type:othl")
        return Section::Transactions;
    if (h.startsWith(u"!type:invst"))
        return Section::Investments;
    return Section::Other;  // !Account, !Type:Cat, !Type:Class, !Type:Memorized, …
}

// Walks the lines of a text without copying it: each with its number, trailing blanks and
// carriage return removed.
class Lines {
public:
    explicit Lines(const QString &text) : m_text(text) {}
    bool next(QStringView &line, int &number)
    {
        if (m_at > m_text.size())
            return false;
        qsizetype end = m_text.indexOf(u'\n', m_at);
        if (end < 0)
            end = m_text.size();
        qsizetype last = end;
        while (last > m_at && m_text[last - 1].isSpace())
            --last;
        line = QStringView(m_text).mid(m_at, last - m_at);
        number = ++m_number;
        m_at = end + 1;
        return true;
    }

private:
    const QString &m_text;
    qsizetype m_at = 0;
    int m_number = 0;
};

// The order of day and month, from the file's own dates: a first number above 12 can only be a
// day, a second above 12 only a day too. Dates of both kinds in one file cannot all be read.
DayOrder findDayOrder(const QString &text)
{
    std::optional<DayOrder> found;
    int foundLine = 0;
    bool apostrophes = false;
    Section section = Section::Transactions;
    Lines lines(text);
    QStringView line;
    int number = 0;
    while (lines.next(line, number)) {
        if (line.startsWith(u'!')) {
            section = sectionOf(line).value_or(section);
            continue;
        }
        if (section != Section::Transactions || !line.startsWith(u'D'))
            continue;
        const std::optional<DateParts> d = splitDate(line.mid(1).trimmed());
        if (!d || d->yearFirst)
            continue;
        apostrophes = apostrophes || d->apostrophe;
        std::optional<DayOrder> says;
        if (d->first.toInt() > 12)
            says = DayOrder::DayFirst;
        else if (d->second.toInt() > 12)
            says = DayOrder::MonthFirst;
        if (!says)
            continue;
        if (found && *found != *says)
            throw StatementError(number, QStringLiteral("the date \"%1\" puts day and month the other way round from line %2")
                                             .arg(line.mid(1).trimmed().toString())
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

struct Record {
    Json fields = Json::object();
    int firstLine = 0;
    bool hasDate = false;
    bool hasAmount = false;
    bool hasName = false;
    Money amount;
};

} // namespace

Json readQif(const QString &text)
{
    const DayOrder order = findDayOrder(text);
    Json transactions = Json::array();
    std::optional<QDate> earliest, latest;
    Money balance;
    Record record;
    Section section = Section::Transactions;

    auto finish = [&](int endLine) {
        Record done = std::move(record);
        record = Record{};
        if (!done.hasDate && !done.hasAmount)
            return;  // a record of nothing this statement carries
        if (!done.hasDate)
            throw StatementError(done.firstLine, QStringLiteral("the transaction that starts here has no date"));
        if (!done.hasAmount)
            throw StatementError(done.firstLine, QStringLiteral("the transaction that starts here has no amount"));
        Q_UNUSED(endLine);
        Json &f = done.fields;
        f["FITID"] = json::text(f["DTPOSTED"]).toStdString() + '_' + json::text(done.amount.toJson()).toStdString() + '_'
                     + std::to_string(transactions.size());
        f["TRNTYPE"] = done.amount.isNegative() ? "DEBIT" : "CREDIT";
        balance += done.amount;
        // Each amount is within the range; enough of them could still add up past it.
        if (!balance.inRange())
            throw StatementError(done.firstLine, QStringLiteral("the statement's balance passes the range of amounts here"));
        transactions.push_back(std::move(f));
    };

    Lines lines(text);
    QStringView line;
    int number = 0;
    while (lines.next(line, number)) {
        if (line.isEmpty())
            continue;
        const QChar code = line[0];
        if (code == u'!') {
            if (const std::optional<Section> opened = sectionOf(line)) {
                finish(number);
                section = *opened;
                if (section == Section::Investments)
                    throw StatementError(number, QStringLiteral("investment accounts cannot be imported as a bank statement"));
            }
            continue;
        }
        if (section != Section::Transactions)
            continue;
        if (code == u'^') {
            finish(number);
            continue;
        }
        const QStringView value = line.mid(1).trimmed();
        if (record.firstLine == 0)
            record.firstLine = number;
        Json &f = record.fields;
        switch (code.unicode()) {
        case u'D': {
            const std::optional<DateParts> parts = splitDate(value);
            const QDate date = parts ? toDate(*parts, order) : QDate();
            if (!date.isValid())
                throw StatementError(number, QStringLiteral("\"%1\" is not a date").arg(value.toString()));
            f["DTPOSTED"] = date.toString(u"yyyy-MM-dd").toStdString();
            record.hasDate = true;
            if (!earliest || date < *earliest)
                earliest = date;
            if (!latest || date > *latest)
                latest = date;
            break;
        }
        case u'T': {
            record.amount = statementAmount(value, number);
            f["TRNAMT"] = record.amount.toJson();
            record.hasAmount = true;
            break;
        }
        case u'P':
            f["NAME"] = value.toString().toStdString();
            record.hasName = true;
            break;
        case u'M':
            f["MEMO"] = value.toString().toStdString();
            if (!record.hasName) {
                f["NAME"] = f["MEMO"];
                record.hasName = true;
            }
            break;
        case u'N':
            f["CHECKNUM"] = value.toString().toStdString();
            break;
        case u'C':
            f["STATUS"] = value.toString().toStdString();
            break;
        case u'L':
            f["CATEGORY"] = value.toString().toStdString();
            break;
        case u'S':
            f["SPLITS"].push_back(value.toString().toStdString());
            break;
        case u'E':
            f["SPLITMEMOS"].push_back(value.toString().toStdString());
            break;
        case u'$':
            f["SPLITAMOUNTS"].push_back(statementAmount(value, number).toJson());
            break;
        default:
            break;  // addresses, the duplicate amount "U" and anything newer
        }
    }
    finish(number);
    if (transactions.empty())
        throw StatementError(0, QStringLiteral("The file holds no transactions"));

    Json meta = Json::object();
    meta["type"] = "QIF";
    meta["DTSTART"] = earliest ? Json(earliest->toString(u"yyyy-MM-dd").toStdString()) : Json(nullptr);
    meta["DTEND"] = latest ? Json(latest->toString(u"yyyy-MM-dd").toStdString()) : Json(nullptr);
    meta["BALAMT"] = balance.toJson();
    Json transfer = Json::object();
    transfer["meta"] = std::move(meta);
    transfer["transactions"] = std::move(transactions);
    return transfer;
}

} // namespace accounting
