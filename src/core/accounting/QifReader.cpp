#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementAmounts.h"
#include "core/accounting/TransferWriter.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace accounting {

StatementError::StatementError(int line, const QString &problem)
    : AppError(line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(problem) : problem), m_line(line)
{
}

StatementError accountsRefused(int line, int accounts, const QStringList &named)
{
    // Merged into one, one account's money would be booked to another: the user imports each
    // account's own file.
    QStringList names;
    for (const QString &name : named)
        names << (name.isEmpty() ? QStringLiteral("not named") : name);
    return StatementError(line, QStringLiteral("the file holds the statements of %1 accounts (%2): import each account's statement on "
                                               "its own")
                                    .arg(accounts)
                                    .arg(names.isEmpty() ? QStringLiteral("not named") : names.join(QStringLiteral(", "))));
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

enum class Section { Transactions, Investments, Account, Other };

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
    if (h == "!account")
        return Section::Account;
    return Section::Other;  // !Type:Cat, !Type:Class, !Type:Memorized, …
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
// day, a second above 12 only a day too. Dates of both kinds in one file cannot all be read.
DayOrder findDayOrder(QByteArrayView text)
{
    std::optional<DayOrder> found;
    int foundLine = 0;
    bool apostrophes = false;
    Section section = Section::Transactions;
    Lines lines(text);
    QByteArrayView line;
    int number = 0;
    while (lines.next(line, number)) {
        if (line.startsWith('!')) {
            section = sectionOf(line).value_or(section);
            continue;
        }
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

// One transaction as its lines give it. Texts are views of the file's own bytes, which outlive the
// reading; the record is written out when it ends.
enum QifField { QifDate, QifAmount, QifName, QifMemo, QifCheckNum, QifStatus, QifCategory, QifSplits, QifSplitMemos, QifSplitAmounts, QifFieldCount };
constexpr const char *kQifKeys[QifFieldCount] = {"DTPOSTED", "TRNAMT",   "NAME",   "MEMO",       "CHECKNUM",
                                                "STATUS",   "CATEGORY", "SPLITS", "SPLITMEMOS", "SPLITAMOUNTS"};

struct QifRecord {
    std::array<QByteArrayView, QifFieldCount> text;
    std::vector<QByteArrayView> splits, splitMemos;
    std::vector<Money> splitAmounts;
    // The order in which each field was first set (0: not set): a later line replaces a value
    // where it stands.
    std::array<int, QifFieldCount> order{};
    int set = 0;
    int firstLine = 0;
    Money amount;
    QDate date;

    void mark(QifField field)
    {
        if (order[field] == 0)
            order[field] = ++set;
    }
    bool has(QifField field) const { return order[field] != 0; }
    // Empty again, keeping the room its lists have.
    void clear()
    {
        order = {};
        set = 0;
        firstLine = 0;
        splits.clear();
        splitMemos.clear();
        splitAmounts.clear();
    }
};

std::string qifDateText(QDate date)
{
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return std::string(out, 10);
}

void writeQifRecord(TransferWriter &out, const QifRecord &r, qsizetype kept)
{
    std::array<QifField, QifFieldCount> fields{};
    int count = 0;
    for (int f = 0; f < QifFieldCount; ++f)
        if (r.order[f] != 0)
            fields[count++] = QifField(f);
    std::sort(fields.begin(), fields.begin() + count, [&r](QifField a, QifField b) { return r.order[a] < r.order[b]; });
    const std::string date = qifDateText(r.date);
    out.open();
    for (int i = 0; i < count; ++i) {
        const QifField f = fields[i];
        switch (f) {
        case QifDate: out.text(kQifKeys[f], QByteArrayView(date.data(), qsizetype(date.size()))); break;
        case QifAmount: out.amount(kQifKeys[f], r.amount); break;
        case QifSplits: out.texts(kQifKeys[f], r.splits); break;
        case QifSplitMemos: out.texts(kQifKeys[f], r.splitMemos); break;
        case QifSplitAmounts: out.amounts(kQifKeys[f], r.splitAmounts); break;
        default: out.text(kQifKeys[f], r.text[f]); break;
        }
    }
    const std::string fitId = date + '_' + r.amount.realText() + '_' + std::to_string(kept);
    out.text("FITID", QByteArrayView(fitId.data(), qsizetype(fitId.size())));
    out.text("TRNTYPE", r.amount.isNegative() ? "DEBIT" : "CREDIT");
    out.close();
}

// Two transactions run together where the "^" between them went missing: read as one, one of
// them would be lost and the other kept whole.
StatementError secondValue(int line, const QString &what, int firstLine)
{
    return StatementError(line, QStringLiteral("a second %1 in the transaction that starts on line %2: a \"^\" ending a "
                                               "transaction may be missing before this line")
                                    .arg(what)
                                    .arg(firstLine));
}

// The lists of transactions a file holds, each with the account it belongs to: the name of the
// "!Account" block before it, else the kind its header gives ("Bank", "CCard").
struct QifList {
    QString account;
    int line = 0;
    bool used = false;
};

} // namespace

QByteArray readQifUtf8(QByteArrayView text, const ReadProgress &progress, QByteArray out)
{
    const DayOrder order = findDayOrder(text);
    TransferWriter transfer(text.size());
    std::optional<QDate> earliest, latest;
    Money balance;
    QifRecord record;
    Section section = Section::Transactions;
    std::vector<QifList> lists{QifList{}};
    QString accountName;  // of the last "!Account" block

    auto finish = [&] {
        const bool hasDate = record.has(QifDate), hasAmount = record.has(QifAmount);
        if (!hasDate && !hasAmount) {
            record.clear();
            return;  // a record of nothing this statement carries
        }
        if (!hasDate)
            throw StatementError(record.firstLine, QStringLiteral("the transaction that starts here has no date"));
        if (!hasAmount)
            throw StatementError(record.firstLine, QStringLiteral("the transaction that starts here has no amount"));
        writeQifRecord(transfer, record, transfer.transactions());
        balance += record.amount;
        // Each amount is within the range; enough of them could still add up past it.
        if (!balance.inRange())
            throw StatementError(record.firstLine, QStringLiteral("the statement's balance passes the range of amounts here"));
        lists.back().used = true;
        record.clear();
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
                if (section == Section::Account)
                    accountName.clear();
                if (section == Section::Transactions) {
                    const QByteArrayView kind = line.sliced(line.indexOf(':') + 1).trimmed();
                    lists.push_back({accountName.isEmpty() ? QString::fromUtf8(kind) : accountName, number});
                }
            }
            continue;
        }
        if (section == Section::Account && code == 'N')
            accountName = QString::fromUtf8(line.sliced(1).trimmed());
        if (section != Section::Transactions)
            continue;
        if (code == '^') {
            finish();
            continue;
        }
        const QByteArrayView value = line.sliced(1).trimmed();
        if (record.firstLine == 0)
            record.firstLine = number;
        switch (code) {
        case 'D': {
            if (record.has(QifDate))
                throw secondValue(number, QStringLiteral("date"), record.firstLine);
            const std::optional<DateParts> parts = splitDate(value);
            const QDate date = parts ? toDate(*parts, order) : QDate();
            if (!date.isValid())
                throw StatementError(number, QStringLiteral("\"%1\" is not a date").arg(QString::fromUtf8(value)));
            record.mark(QifDate);
            record.date = date;
            if (!earliest || date < *earliest)
                earliest = date;
            if (!latest || date > *latest)
                latest = date;
            break;
        }
        case 'T':
            if (record.has(QifAmount))
                throw secondValue(number, QStringLiteral("amount"), record.firstLine);
            record.amount = statementAmount(value, number);
            record.mark(QifAmount);
            break;
        case 'P':
            record.text[QifName] = value;
            record.mark(QifName);
            break;
        case 'M':
            record.text[QifMemo] = value;
            record.mark(QifMemo);
            if (!record.has(QifName)) {
                record.text[QifName] = value;
                record.mark(QifName);
            }
            break;
        case 'N':
            record.text[QifCheckNum] = value;
            record.mark(QifCheckNum);
            break;
        case 'C':
            record.text[QifStatus] = value;
            record.mark(QifStatus);
            break;
        case 'L':
            record.text[QifCategory] = value;
            record.mark(QifCategory);
            break;
        case 'S':
            record.splits.push_back(value);
            record.mark(QifSplits);
            break;
        case 'E':
            record.splitMemos.push_back(value);
            record.mark(QifSplitMemos);
            break;
        case '$':
            record.splitAmounts.push_back(statementAmount(value, number));
            record.mark(QifSplitAmounts);
            break;
        default:
            break;  // addresses, the duplicate amount "U" and anything newer
        }
    }
    finish();
    // The lists of several accounts are never merged into one statement.
    QStringList accounts;
    int secondLine = 0;
    for (const QifList &list : lists)
        if (list.used && !accounts.contains(list.account)) {
            accounts << list.account;
            if (accounts.size() == 2)
                secondLine = list.line;
        }
    if (accounts.size() > 1)
        throw accountsRefused(secondLine, int(accounts.size()), accounts);
    if (transfer.transactions() == 0)
        throw StatementError(0, QStringLiteral("The file holds no transactions"));

    transfer.metaText("type", "QIF");
    for (const auto &[key, date] : {std::pair{"DTSTART", earliest}, std::pair{"DTEND", latest}}) {
        if (!date) {
            transfer.metaNull(key);
            continue;
        }
        const std::string written = qifDateText(*date);
        transfer.metaText(key, QByteArrayView(written.data(), qsizetype(written.size())));
    }
    transfer.metaAmount("BALAMT", balance);
    if (progress)
        progress(100);
    return transfer.appendRecord(std::move(out));
}

Json readQif(const QString &text)
{
    return json::parse(readQifUtf8(text.toUtf8())).value_or(Json());
}

} // namespace accounting
