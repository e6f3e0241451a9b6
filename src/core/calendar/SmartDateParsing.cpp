#include "core/calendar/SmartDateParsing.h"
#include <QRegularExpression>
#include <array>
#include <utility>

namespace calendar {

namespace {

// In this order: the order decides which name an alternation takes first.
constexpr std::array<std::pair<const char *, int>, 17> kWeekdays{{
    {"monday", 1}, {"mon", 1}, {"tuesday", 2}, {"tue", 2}, {"tues", 2}, {"wednesday", 3}, {"wed", 3},
    {"thursday", 4}, {"thu", 4}, {"thur", 4}, {"thurs", 4}, {"friday", 5}, {"fri", 5},
    {"saturday", 6}, {"sat", 6}, {"sunday", 7}, {"sun", 7},
}};

QString weekdayAlternation()
{
    QStringList names;
    for (const auto &[name, number] : kWeekdays)
        names << QString::fromLatin1(name);
    return names.join(QLatin1Char('|'));
}

int weekdayNumber(const QString &name)
{
    const QString lower = name.toLower();
    for (const auto &[n, number] : kWeekdays)
        if (lower == QLatin1String(n))
            return number;
    return 0;
}

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

std::optional<TimeOfDay> lastTime(const QRegularExpression &pattern, const QString &text)
{
    QRegularExpressionMatch last;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    TimeOfDay time;
    time.hour = last.captured(1).toInt();
    time.minute = last.hasCaptured(2) ? last.captured(2).toInt() : 0;
    const QString suffix = last.captured(3).toLower();
    if (suffix == QLatin1String("pm") && time.hour < 12)
        time.hour += 12;
    else if (suffix == QLatin1String("am") && time.hour == 12)
        time.hour = 0;
    return time;
}

// Days from today to the named weekday: 1 to 6 ahead, or a week ahead for today's own name
// unless the text says "this".
int daysToWeekday(const QDate &today, const QRegularExpressionMatch &match)
{
    const int target = weekdayNumber(match.captured(2));
    int days = (target - today.dayOfWeek() + 7) % 7;
    if (days == 0 && match.captured(1).toLower() != QLatin1String("this"))
        days = 7;
    return days;
}

std::optional<QDate> relativeDay(const QRegularExpression &pattern, const QString &text, const QDate &today)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Calendar days, so a daylight-saving change never moves the date.
    return match.captured(1).toLower() == QLatin1String("tomorrow") ? today.addDays(1) : today;
}

} // namespace

std::optional<QDate> rolledDate(int year, int month, int day)
{
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    const QDate date = first.addMonths(month - 1).addDays(qint64(day) - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

namespace {
// What sets the two readers apart; the order of the rules is the same for both.
struct Rules {
    QRegularExpression time, weekday, dayWord, yearFirst, yearLast;
    bool dayFirst;  // how a year-last date with two numbers up to 12 is read
};

SmartDateTime read(const Rules &rules, const QString &text, const QDateTime &now)
{
    SmartDateTime found;
    found.time = lastTime(rules.time, text);
    const QDate today = now.date();

    if (const auto weekday = rules.weekday.match(text); weekday.hasMatch()) {
        found.date = today.addDays(daysToWeekday(today, weekday));
        return found;
    }
    if ((found.date = relativeDay(rules.dayWord, text, today)))
        return found;
    if (const auto m = rules.yearFirst.match(text); m.hasMatch()) {
        found.date = rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return found;
    }
    if (const auto m = rules.yearLast.match(text); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // The reader's own order, unless one number cannot be a month.
        const bool aIsDay = rules.dayFirst ? b <= 12 : a > 12;
        found.date = aIsDay ? rolledDate(year, b, a) : rolledDate(year, a, b);
    }
    return found;
}
} // namespace

SmartDateTime parseSmartDateTime(const QString &text, const QDateTime &now)
{
    // Names and day words anywhere, also inside longer words; "-" or "/" in year-first dates.
    static const Rules rules{
        caseless(QStringLiteral("(?:at|@)?\\s*(\\d{1,2})(?::(\\d{2}))?\\s*([ap]m)?")),
        caseless(QStringLiteral("(next|this)?\\s*(") + weekdayAlternation() + QStringLiteral(")")),
        caseless(QStringLiteral("(tomorrow|today)")),
        QRegularExpression(QStringLiteral("(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})")),
        QRegularExpression(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})")),
        true};
    return read(rules, text, now);
}

SmartDateTime parseSmartInput(const QString &text, const QDateTime &now)
{
    // Whole words only; hyphens only in year-first dates.
    static const Rules rules{
        caseless(QStringLiteral("(\\d{1,2})(?::(\\d{2}))?\\s*([ap]m)?")),
        caseless(QStringLiteral("\\b(next|this)?\\s*(") + weekdayAlternation() + QStringLiteral(")\\b")),
        caseless(QStringLiteral("\\b(today|tomorrow)\\b")),
        QRegularExpression(QStringLiteral("(\\d{4})-(\\d{1,2})-(\\d{1,2})")),
        QRegularExpression(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})")),
        false};
    return read(rules, text, now);
}

} // namespace calendar
