#include "core/Dates.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include <QTimeZone>
#include <ctime>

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
// same pattern. One small cache per thread, since a formatter is not safe to share. Each keeps
// the zone it was last given, so a list of dates in one zone builds that zone once.
struct Formatter {
    std::unique_ptr<icu::SimpleDateFormat> format;
    QByteArray zoneKey;
};

Formatter *formatterFor(const QLocale &locale, const QString &patternOrSkeleton, bool skeleton)
{
    thread_local std::unordered_map<std::string, Formatter> cache;
    // A list asks for the same pattern row after row: the last answer is checked first,
    // without building the key.
    thread_local struct {
        QLocale locale;
        QString text;
        bool skeleton = false;
        Formatter *formatter = nullptr;
    } last;
    if (last.formatter && last.skeleton == skeleton && last.text == patternOrSkeleton && last.locale == locale)
        return last.formatter;
    const std::string key = locale.name().toStdString() + (skeleton ? "\x1fs\x1f" : "\x1fp\x1f")
        + patternOrSkeleton.toStdString();
    if (auto it = cache.find(key); it != cache.end()) {
        last = {locale, patternOrSkeleton, skeleton, &it->second};
        return &it->second;
    }
    if (cache.size() > 64) {
        cache.clear();
        last.formatter = nullptr;
    }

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
    Formatter &entry = cache[key];
    entry.format = std::move(format);
    last = {locale, patternOrSkeleton, skeleton, &entry};
    return &entry;
}

// The formatter's zone is the moment's own, so the fields shown are the ones it holds: a named
// zone when the moment has one, else a fixed offset.
QByteArray zoneKeyOf(const QDateTime &moment)
{
    if (moment.timeSpec() == Qt::TimeZone && moment.timeZone().isValid())
        return moment.timeZone().id();
    return QByteArray::number(moment.offsetFromUtc());
}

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
    Formatter *formatter = formatterFor(locale, text, skeleton);
    if (!formatter)
        return QString();
    // A named zone is keyed apart from an offset, which is a number.
    QByteArray zoneKey = zoneKeyOf(moment);
    if (moment.timeSpec() == Qt::TimeZone)
        zoneKey.prepend('z');
    if (formatter->zoneKey != zoneKey || zoneKey.isEmpty()) {
        formatter->format->adoptTimeZone(zoneOf(moment));
        formatter->zoneKey = zoneKey;
    }
    icu::UnicodeString out;
    formatter->format->format(UDate(moment.toMSecsSinceEpoch()), out);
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
    // An offset goes with a fixed offset only: local time and UTC take none (Qt warns of one
    // passed with them, once per value).
    const QDateTime start = like.timeSpec() == Qt::TimeZone     ? date.startOfDay(like.timeZone())
                            : like.timeSpec() == Qt::OffsetFromUTC ? date.startOfDay(Qt::OffsetFromUTC, like.offsetFromUtc())
                                                                   : date.startOfDay(like.timeSpec());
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

namespace {
// A hand-written reader of the ISO forms below: lists read a date per row, and a regular
// expression with named captures costs several times the whole rest of the row.
class IsoScanner {
public:
    explicit IsoScanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool takeOneOf(char16_t a, char16_t b)
    {
        return take(QChar(a)) || take(QChar(b));
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    // The number of ASCII digits from here on.
    qsizetype digitRun() const
    {
        qsizetype n = 0;
        while (isDigit(peek(n)))
            ++n;
        return n;
    }
    // Exactly `count` digits as a number; false (nothing taken) when they are not all there.
    bool number(qsizetype count, int &out)
    {
        int value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const QChar c = peek(i);
            if (!isDigit(c))
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        m_pos += count;
        out = value;
        return true;
    }
    qsizetype position() const { return m_pos; }
    void rewind(qsizetype to) { m_pos = to; }

private:
    static bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Local time as written: one zone lookup for the date and time together (each setter of a
// QDateTime does its own); a time that the clocks skip comes out as wallClock makes it.
std::optional<QDateTime> localMoment(QDate date, QTime time)
{
    QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) {
        thread_local const QDateTime like(QDate(2000, 1, 1), QTime(12, 0), Qt::LocalTime);
        local = wallClock(date, time, like);
    }
    if (!local.isValid())
        return std::nullopt;
    return local;
}

// What an ISO text says, before any zone is applied.
struct IsoFields {
    QDate date;
    QTime time;
    bool hasTime = false;
    bool zoned = false;
    int offsetSeconds = 0;
};

std::optional<IsoFields> readIso(QStringView text)
{
    // A date (extended "2024-03-05", a year of 4 to 6 digits with an optional sign, or basic
    // "20240305"), optionally a time with optional seconds and fraction (colons optional), then
    // optionally a blank and "Z" or an offset; blanks around the whole.
    IsoScanner in(text);
    in.skipSpaces();
    int year = 0, month = 0, day = 0;
    const bool hasSign = in.peek() == u'+' || in.peek() == u'-';
    const int sign = in.take(u'-') ? -1 : 1;
    if (hasSign)
        in.take(u'+');
    const qsizetype yearDigits = in.digitRun();
    if (yearDigits >= 4 && yearDigits <= 6 && in.peek(yearDigits) == u'-') {
        in.number(yearDigits, year);
        year *= sign;
        in.take(u'-');
        if (!in.number(2, month) || !in.take(u'-') || !in.number(2, day))
            return std::nullopt;
    } else if (!hasSign && yearDigits >= 8) {
        in.number(4, year);
        in.number(2, month);
        in.number(2, day);
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool hasTime = false;
    bool zoned = false;
    int offsetSeconds = 0;
    const qsizetype beforeTime = in.position();
    if ((in.takeOneOf(u'T', u't') || in.take(u' ')) && !in.number(2, hour))
        in.rewind(beforeTime);  // no time after all: only blanks may follow
    else if (in.position() != beforeTime) {
        hasTime = true;
        // Each further part is optional; a part that does not complete is not taken.
        const qsizetype beforeMinutes = in.position();
        in.take(u':');
        if (in.number(2, minute)) {
            const qsizetype beforeSeconds = in.position();
            in.take(u':');
            if (in.number(2, second)) {
                const qsizetype beforeFraction = in.position();
                if (in.takeOneOf(u'.', u',')) {
                    const qsizetype digits = in.digitRun();
                    if (digits == 0) {
                        in.rewind(beforeFraction);
                    } else {
                        // Milliseconds: the first three digits, filled with zeros; the rest is cut.
                        int ms = 0;
                        for (qsizetype i = 0; i < 3; ++i)
                            ms = ms * 10 + (i < digits ? in.peek(i).unicode() - u'0' : 0);
                        millisecond = ms;
                        in.rewind(in.position() + digits);
                    }
                }
            } else {
                in.rewind(beforeSeconds);
            }
        } else {
            in.rewind(beforeMinutes);
        }
        const qsizetype beforeZone = in.position();
        if (in.peek().isSpace())
            in.rewind(beforeZone + 1);
        if (in.takeOneOf(u'Z', u'z')) {
            zoned = true;
        } else if (in.peek() == u'+' || in.peek() == u'-') {
            const int zoneSign = in.take(u'-') ? -1 : (in.take(u'+'), 1);
            int hours = 0, minutes = 0;
            if (!in.number(2, hours))
                return std::nullopt;
            const qsizetype beforeZoneMinutes = in.position();
            in.take(u':');
            if (!in.number(2, minutes))
                in.rewind(beforeZoneMinutes);
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            zoned = true;
            offsetSeconds = (hours * 3600 + minutes * 60) * zoneSign;
        } else {
            in.rewind(beforeZone);
        }
    }
    in.skipSpaces();
    if (!in.atEnd())
        return std::nullopt;
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;
    return IsoFields{date, time, hasTime, zoned, offsetSeconds};
}
} // namespace

std::optional<QDateTime> parseIso(const QString &text)
{
    return parseIso(QStringView(text));
}

std::optional<QDateTime> parseIso(QStringView text)
{
    const std::optional<IsoFields> read = readIso(text);
    if (!read)
        return std::nullopt;
    if (!read->zoned)
        return localMoment(read->date, read->time);
    return QDateTime(read->date, read->time, Qt::UTC).addSecs(-read->offsetSeconds);
}

std::optional<QDateTime> parseIsoUtf8(std::string_view text)
{
    // A date is short ASCII text: widened in place it is read without a copy on the heap.
    constexpr size_t kShort = 64;
    if (text.size() <= kShort) {
        char16_t wide[kShort];
        bool ascii = true;
        for (size_t i = 0; i < text.size() && ascii; ++i) {
            ascii = static_cast<unsigned char>(text[i]) < 0x80;
            wide[i] = char16_t(text[i]);
        }
        if (ascii)
            return parseIso(QStringView(wide, qsizetype(text.size())));
    }
    return parseIso(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::optional<IsoWritten> readIsoWritten(QStringView text)
{
    const std::optional<IsoFields> read = readIso(text);
    if (!read)
        return std::nullopt;
    return IsoWritten{read->date, read->time, read->hasTime, read->zoned, read->offsetSeconds};
}

std::optional<QDate> parseIsoDate(const QString &text)
{
    const std::optional<IsoFields> read = readIso(text);
    if (!read)
        return std::nullopt;
    return read->date;
}

void settleLocalZone()
{
    // Without TZ the C library looks at /etc/localtime again on every conversion of a local
    // time (a file check per date read: four per row of a journal list). Naming that zone once
    // makes it read once; the program follows the zone it started in.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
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
    const std::optional<IsoFields> read = readIso(text);
    if (!read)
        return text;
    QString shown;
    if (read->zoned)
        shown = formatDate(QDateTime(read->date, read->time, Qt::UTC).addSecs(-read->offsetSeconds), icuPattern, locale);
    else if (!read->hasTime)
        shown = formatDate(read->date, icuPattern, locale);
    else if (const std::optional<QDateTime> local = localMoment(read->date, read->time))
        shown = formatDate(*local, icuPattern, locale);
    return shown.isEmpty() ? text : shown;
}

} // namespace dates
