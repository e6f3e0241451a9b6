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

SmartDateTime parseSmartDateTime(const QString &text, const QDateTime &now)
{
    static const QRegularExpression timePattern =
        caseless(QStringLiteral("(?:at|@)?\\s*(\\d{1,2})(?::(\\d{2}))?\\s*([ap]m)?"));
    static const QRegularExpression weekdayPattern =
        caseless(QStringLiteral("(next|this)?\\s*(") + weekdayAlternation() + QStringLiteral(")"));
    static const QRegularExpression dayWord = caseless(QStringLiteral("(tomorrow|today)"));
    static const QRegularExpression yearFirst(QStringLiteral("(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})"));
    static const QRegularExpression yearLast(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})"));

    SmartDateTime found;
    found.time = lastTime(timePattern, text);
    const QDate today = now.date();

    if (const auto weekday = weekdayPattern.match(text); weekday.hasMatch()) {
        found.date = today.addDays(daysToWeekday(today, weekday));
        return found;
    }
    if ((found.date = relativeDay(dayWord, text, today)))
        return found;
    if (const auto m = yearFirst.match(text); m.hasMatch()) {
        found.date = rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return found;
    }
    if (const auto m = yearLast.match(text); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // Day first, unless the second number cannot be a month.
        found.date = b <= 12 ? rolledDate(year, b, a) : rolledDate(year, a, b);
    }
    return found;
}

SmartDateTime parseSmartInput(const QString &text, const QDateTime &now)
{
    static const QRegularExpression timePattern = caseless(QStringLiteral("(\\d{1,2})(?::(\\d{2}))?\\s*([ap]m)?"));
    static const QRegularExpression weekdayPattern =
        caseless(QStringLiteral("\\b(next|this)?\\s*(") + weekdayAlternation() + QStringLiteral(")\\b"));
    static const QRegularExpression dayWord = caseless(QStringLiteral("\\b(today|tomorrow)\\b"));
    static const QRegularExpression yearFirst(QStringLiteral("(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    static const QRegularExpression yearLast(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})"));

    SmartDateTime found;
    found.time = lastTime(timePattern, text);
    const QDate today = now.date();

    if (const auto weekday = weekdayPattern.match(text); weekday.hasMatch()) {
        found.date = today.addDays(daysToWeekday(today, weekday));
        return found;
    }
    if ((found.date = relativeDay(dayWord, text, today)))
        return found;
    if (const auto m = yearFirst.match(text); m.hasMatch()) {
        found.date = rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return found;
    }
    if (const auto m = yearLast.match(text); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // Month first, unless the first number cannot be a month.
        found.date = a <= 12 ? rolledDate(year, a, b) : rolledDate(year, b, a);
    }
    return found;
}

} // namespace calendar
