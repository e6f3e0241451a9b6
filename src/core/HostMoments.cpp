#include "core/HostMoments.h"

#include "core/Dates.h"

namespace dates {

namespace {
// A date alone carries no time of day to tell.
bool hasTime(const QString &text) { return text.trimmed().size() > 10; }

QDateTime zonedInstant(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::UTC).addSecs(-w.offsetSeconds); }
QDateTime utcReading(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::UTC); }
QDateTime localReading(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::LocalTime).toUTC(); }

// What a moment sent may have meant to the host: its instant, or without a zone the local time
// typed or the same figures as UTC.
bool meansInstant(const IsoWritten &sent, const QDateTime &instant)
{
    if (sent.zoned)
        return zonedInstant(sent) == instant;
    return localReading(sent) == instant || utcReading(sent) == instant;
}

bool echoes(const IsoWritten &sent, const IsoWritten &listed)
{
    return !listed.zoned && listed.date == sent.date && listed.time == sent.time;
}

} // namespace

bool sameMoment(const QString &sent, const QString &listed)
{
    const std::optional<IsoWritten> s = readIsoWritten(QStringView(sent).trimmed());
    const std::optional<IsoWritten> l = readIsoWritten(QStringView(listed).trimmed());
    if (!s || !l)
        return false;
    if (l->zoned)
        return meansInstant(*s, zonedInstant(*l));
    return echoes(*s, *l) || meansInstant(*s, utcReading(*l));
}

std::optional<QDateTime> listedMoment(const QString &sent, const QString &listed)
{
    const std::optional<IsoWritten> l = readIsoWritten(QStringView(listed).trimmed());
    if (!l)
        return std::nullopt;
    if (l->zoned)
        return zonedInstant(*l).toLocalTime();
    if (const std::optional<IsoWritten> s = readIsoWritten(QStringView(sent).trimmed()); s && echoes(*s, *l))
        return (s->zoned ? zonedInstant(*s) : localReading(*s)).toLocalTime();
    return utcReading(*l).toLocalTime();
}

std::optional<QDate> writtenDay(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 3 || parts[2].size() != 4)
        return std::nullopt;
    bool d = false, m = false, y = false;
    const QDate date(parts[2].toInt(&y), parts[1].toInt(&m), parts[0].toInt(&d));
    if (!d || !m || !y || !date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> dayNamed(const QString &text)
{
    if (const std::optional<QDate> day = writtenDay(text))
        return day;
    const std::optional<IsoWritten> w = readIsoWritten(QStringView(text).trimmed());
    if (!w)
        return std::nullopt;
    if (!w->hasTime || !w->zoned || (w->time == QTime(0, 0) && w->offsetSeconds == 0))
        return w->date;
    return zonedInstant(*w).toLocalTime().date();
}

bool sameDay(const QString &sent, const QString &listed)
{
    if (hasTime(sent) && hasTime(listed) && sameMoment(sent, listed))
        return true;
    const std::optional<QDate> a = dayNamed(sent);
    const std::optional<QDate> b = dayNamed(listed);
    return a && b && *a == *b;
}

std::optional<QDateTime> hostMoment(const QString &text)
{
    const std::optional<QDateTime> read = parseIso(text);
    if (!read)
        return std::nullopt;
    // Read without a zone, the fields are the host's UTC.
    const QDateTime instant = read->timeSpec() == Qt::LocalTime ? QDateTime(read->date(), read->time(), Qt::UTC) : *read;
    return instant.toLocalTime();
}

QString shownHostMoment(const QString &text)
{
    if (!hasTime(text))
        return shownHostDay(text);
    const std::optional<QDateTime> moment = hostMoment(text);
    if (!moment)
        return text;
    return formatDate(*moment, organisationPattern()) + QLatin1Char(' ') + formatDate(*moment, QStringLiteral("HH:mm"));
}

QString shownHostDay(const QString &text)
{
    const std::optional<QDate> day = parseIsoDate(text);
    return day ? formatDate(*day, organisationPattern()) : text;
}

QString shownHostTime(const QString &text)
{
    if (!hasTime(text))
        return QString();
    const std::optional<QDateTime> moment = hostMoment(text);
    return moment ? formatDate(*moment, QStringLiteral("HH:mm")) : QString();
}

} // namespace dates
