#include "core/HostMoments.h"

#include "core/Dates.h"

namespace dates {

namespace {
// A date alone carries no time of day to tell.
bool hasTime(const QString &text) { return text.trimmed().size() > 10; }
} // namespace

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
