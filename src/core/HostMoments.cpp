#include "core/HostMoments.h"

#include "core/Dates.h"

namespace dates {

namespace {
// A date alone carries no time of day to tell.
bool hasTime(const QString &text) { return text.trimmed().size() > 10; }

QDateTime zonedInstant(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::UTC).addSecs(-w.offsetSeconds); }
QDateTime utcReading(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::UTC); }
QDateTime localReading(const IsoWritten &w) { return QDateTime(w.date, w.time, Qt::LocalTime).toUTC(); }

// The instant a moment sent names: by its zone, or without one the local time the user typed.
QDateTime sentInstant(const IsoWritten &sent) { return sent.zoned ? zonedInstant(sent) : localReading(sent); }

// The host lists the figures sent, without a zone: what it was sent, kept as written.
bool echoes(const IsoWritten &sent, const IsoWritten &listed)
{
    return !listed.zoned && listed.date == sent.date && listed.time == sent.time;
}

bool midnight(const IsoWritten &w) { return w.hasTime && w.time == QTime(0, 0); }

std::optional<IsoWritten> read(const QString &text) { return readIsoWritten(QStringView(text).trimmed()); }
} // namespace

bool sameMoment(const QString &sent, const QString &listed)
{
    const std::optional<IsoWritten> s = read(sent);
    const std::optional<IsoWritten> l = read(listed);
    if (!s || !l || !s->hasTime || !l->hasTime)
        return false;
    if (l->zoned)
        return zonedInstant(*l) == sentInstant(*s);
    return echoes(*s, *l) || utcReading(*l) == sentInstant(*s);
}

std::optional<QDateTime> listedMoment(const QString &sent, const QString &listed)
{
    const std::optional<IsoWritten> l = read(listed);
    if (!l)
        return std::nullopt;
    if (l->zoned)
        return zonedInstant(*l).toLocalTime();
    if (const std::optional<IsoWritten> s = read(sent); s && s->hasTime && echoes(*s, *l))
        return sentInstant(*s).toLocalTime();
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
    const std::optional<IsoWritten> w = read(text);
    if (!w)
        return std::nullopt;
    // A time typed without a zone is local: its day is the one written; a midnight stands for its day.
    if (!w->hasTime || !w->zoned || midnight(*w))
        return w->date;
    return zonedInstant(*w).toLocalTime().date();
}

QList<QDate> daysListed(const QString &text)
{
    if (const std::optional<QDate> day = writtenDay(text))
        return {*day};
    const std::optional<IsoWritten> w = read(text);
    if (!w)
        return {};
    if (!w->hasTime || midnight(*w))
        return {w->date};
    if (w->zoned)
        return {zonedInstant(*w).toLocalTime().date()};
    // Without a zone: as written, or as the host's UTC (local midnight as the host keeps it).
    const QDate asUtc = utcReading(*w).toLocalTime().date();
    return asUtc == w->date ? QList<QDate>{w->date} : QList<QDate>{w->date, asUtc};
}

bool sameDay(const QString &sent, const QString &listed)
{
    const std::optional<QDate> day = dayNamed(sent);
    return day && daysListed(listed).contains(*day);
}

bool namesTimeOfDay(const QString &text)
{
    const std::optional<IsoWritten> w = read(text);
    return w && w->hasTime && !midnight(*w);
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
