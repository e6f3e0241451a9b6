#include "core/Dates.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <memory>
#include <string>
#include <unordered_map>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace dates {
namespace {

icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QLocale &locale)
{
    // The "C" locale has no month names of its own; English is what it stands for here.
    const QString name = locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
    icu::Locale l(name.toLatin1().constData());
    // Server dates are Gregorian; a locale whose default calendar differs (th_TH's Buddhist
    // era, for one) would otherwise shift the year.
    UErrorCode status = U_ZERO_ERROR;
    l.setKeywordValue("calendar", "gregorian", status);
    return l;
}

// Building a formatter costs far more than using one, and lists format many dates with the
// same pattern. One small cache per thread, since a formatter is not safe to share.
icu::SimpleDateFormat *formatterFor(const QLocale &locale, const QString &patternOrSkeleton, bool skeleton)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const std::string key = locale.name().toStdString() + (skeleton ? "\x1fs\x1f" : "\x1fp\x1f")
        + patternOrSkeleton.toStdString();
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();
    if (cache.size() > 64)
        cache.clear();

    const icu::Locale loc = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString pattern = toIcu(patternOrSkeleton);
    if (skeleton) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(loc, status));
        if (U_FAILURE(status))
            return nullptr;
        pattern = generator->getBestPattern(pattern, status);
        if (U_FAILURE(status))
            return nullptr;
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, loc, status);
    if (U_FAILURE(status))
        return nullptr;
    // Proleptic Gregorian like QDate: no switch to the Julian calendar before 1582.
    if (auto *gregorian = dynamic_cast<icu::GregorianCalendar *>(
            const_cast<icu::Calendar *>(format->getCalendar()))) {
        UErrorCode changeStatus = U_ZERO_ERROR;
        gregorian->setGregorianChange(-8.64e15, changeStatus);
    }
    auto *raw = format.get();
    cache.emplace(key, std::move(format));
    return raw;
}

// The formatter's zone is the moment's own, so the fields shown are the ones it holds.
icu::TimeZone *zoneOf(const QDateTime &moment)
{
    if (moment.timeSpec() == Qt::TimeZone && moment.timeZone().isValid()) {
        const QByteArray id = moment.timeZone().id();
        icu::TimeZone *zone = icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int32_t(id.size()))));
        if (zone && *zone != icu::TimeZone::getUnknown())
            return zone;
        delete zone;
    }
    const int offsetMs = moment.offsetFromUtc() * 1000;
    return new icu::SimpleTimeZone(offsetMs, offsetMs == 0 ? icu::UnicodeString(u"UTC")
                                                           : icu::UnicodeString(u"GMT"));
}

QString format(const QDateTime &moment, const QString &text, const QLocale &locale, bool skeleton)
{
    if (!moment.isValid())
        return QString();
    icu::SimpleDateFormat *formatter = formatterFor(locale, text, skeleton);
    if (!formatter)
        return QString();
    formatter->adoptTimeZone(zoneOf(moment));
    icu::UnicodeString out;
    formatter->format(UDate(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

// The given wall-clock time on a date, in the zone of `like`. A time that the date skips
// (clocks jump forward) lies the same distance after the start of the day, i.e. moved on by
// the length of the jump, rather than becoming an invalid moment.
QDateTime wallClock(QDate date, QTime time, const QDateTime &like)
{
    QDateTime out = like;
    out.setDate(date);
    out.setTime(time);
    if (out.isValid())
        return out;
    const QDateTime start = like.timeSpec() == Qt::TimeZone
        ? date.startOfDay(like.timeZone())
        : date.startOfDay(like.timeSpec(), like.offsetFromUtc());
    return start.addMSecs(QTime(0, 0).msecsTo(time));
}

} // namespace

QString formatDate(const QDateTime &moment, const QString &icuPattern, const QLocale &locale)
{
    return format(moment, icuPattern, locale, false);
}

QString formatDate(const QDate &date, const QString &icuPattern, const QLocale &locale)
{
    return format(QDateTime(date, QTime(0, 0), Qt::UTC), icuPattern, locale, false);
}

QString formatSkeleton(const QDateTime &moment, const QString &skeleton, const QLocale &locale)
{
    return format(moment, skeleton, locale, true);
}

std::optional<QDateTime> parseIso(const QString &text)
{
    // A date (extended "2024-03-05" or basic "20240305"), optionally a time with optional
    // seconds and fraction, then optionally "Z" or an offset.
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(?:(?<y>[+-]?\d{4,6})-(?<m>\d\d)-(?<d>\d\d)|(?<by>\d{4})(?<bm>\d\d)(?<bd>\d\d)))"
        R"((?:[Tt ](?<hh>\d\d)(?::?(?<mi>\d\d)(?::?(?<ss>\d\d)(?:[.,](?<frac>\d+))?)?)?)"
        R"(\s?(?:(?<z>[Zz])|(?<sign>[+-])(?<oh>\d\d)(?::?(?<om>\d\d))?)?)?\s*$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    auto has = [&](const char *name) { return m.capturedLength(QString::fromLatin1(name)) > 0; };
    auto num = [&](const char *name) {
        const QStringView s = m.capturedView(QString::fromLatin1(name));
        return s.isEmpty() ? 0 : s.toInt();
    };
    const bool extended = has("y");
    const QDate date = extended ? QDate(num("y"), num("m"), num("d"))
                                : QDate(num("by"), num("bm"), num("bd"));
    if (!date.isValid())
        return std::nullopt;

    QString fraction = m.captured(QStringLiteral("frac")).left(3);
    while (fraction.size() < 3)
        fraction += u'0';
    const QTime time(num("hh"), num("mi"), num("ss"), fraction.toInt());
    if (!time.isValid())
        return std::nullopt;

    if (!has("z") && !has("sign")) {
        const QDateTime local = wallClock(date, time, QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::LocalTime));
        if (!local.isValid())
            return std::nullopt;
        return local;
    }
    int offsetSeconds = 0;
    if (has("sign")) {
        const int hours = num("oh"), minutes = num("om");
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.capturedView(QStringLiteral("sign")) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QDate addCalendarDays(const QDate &date, int days)
{
    return date.addDays(days);
}

QDateTime addCalendarDays(const QDateTime &moment, int days)
{
    if (!moment.isValid())
        return moment;
    return wallClock(moment.date().addDays(days), moment.time(), moment);
}

QString organisationPattern()
{
    return prefs::dateFormat.get();
}

QString formatIsoText(const QString &text, const QString &icuPattern, const QLocale &locale)
{
    if (text.isEmpty())
        return QString();
    const std::optional<QDateTime> moment = parseIso(text);
    if (!moment)
        return text;
    const QString shown = formatDate(*moment, icuPattern, locale);
    return shown.isEmpty() ? text : shown;
}

} // namespace dates
