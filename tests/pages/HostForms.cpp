/*
 * Turns one JSON value and its comparison kind into the values a test host can answer with: equal
 * ones written differently, near misses, moved moments and empty forms. The kind picks the branch
 * in most of these functions, and a value that can't be read as its kind falls back to itself, to
 * "x" or to an empty list. Text is parsed, changed as a typed value and written back as JSON. No
 * state is kept between calls, but the moment functions depend on the machine's time zone. The
 * last two functions put such values into a copy of a record or take a leaf out.
 */
#include "pages/HostForms.h"
#include "core/Dates.h"
#include "core/HostMoments.h"
#include "core/Decimal.h"
#include "core/Money.h"

#include <QTimeZone>
#include <cstdlib>

namespace hostforms {

namespace {
QString textOf(const Json &value) { return json::textOrEmpty(value); }

std::string lastName(const std::string &pointer)
{
    // "/lines/0/amount" gives "amount"; a name without a slash is returned whole.
    const auto slash = pointer.rfind('/');
    return slash == std::string::npos ? pointer : pointer.substr(slash + 1);
}

// Reads ISO text as a UTC date-time. Figures without a zone are taken as UTC here, whereas
// momentForms and movedMoments take them as local time.
std::optional<QDateTime> instant(const QString &text)
{
    const std::optional<QDateTime> read = dates::parseIso(text);
    if (!read)
        return std::nullopt;
    // The date's own hyphens must not pass for an offset: "+" is looked for after the ten
    // characters of the date, and "-" only from index 16, just behind "2024-05-01T10:00".
    const bool zoned = text.endsWith(u'Z') || text.mid(10).contains(u'+') || text.mid(16).contains(u'-');
    // Rebuilding from date and time keeps the figures as written, so 10:00 without a zone becomes
    // 10:00 UTC and is not shifted.
    return zoned ? read->toUTC() : QDateTime(read->date(), read->time(), QTimeZone::utc());
}
} // namespace

outcome::As kindOf(const outcome::Compared &field, const Json &value)
{
    return field.as == outcome::As::Auto ? outcome::kindOf(lastName(field.sent), value) : field.as;
}

Json otherForm(const Json &value, outcome::As as)
{
    if (value.is_null() || (value.is_string() && textOf(value).trimmed().isEmpty()))
        return value;
    if (value.is_array()) {
        Json out = Json::array();
        // Entries are converted one by one with the list's kind, and nested lists by recursion.
        // Objects stay whole, since one kind can't describe their fields.
        for (const Json &entry : value)
            out.push_back(entry.is_object() ? entry : otherForm(entry, as));
        return out;
    }
    if (value.is_object())
        return value;
    const QString text = textOf(value);
    switch (as) {
    case outcome::As::Auto:
    case outcome::As::Text: {
        if (value.is_number())
            return json::text(value).toStdString();
        // Spaces around and doubled within: the same text as the host keeps it.
        QString spaced = text;
        // "A B" becomes " A  B ", so only a comparison that evens out spaces finds them equal.
        spaced.replace(u' ', QStringLiteral("  "));
        return (QStringLiteral(" ") + spaced + QStringLiteral(" ")).toStdString();
    }
    case outcome::As::Email:
    case outcome::As::Method:
        return text.toUpper().toStdString();
    case outcome::As::Phone: {
        QString digits;
        for (QChar c : text)
            if (c.isDigit())
                digits += c;
        // A leading 0 without "+" marks a national number: with calling code 27, "082 123 4567"
        // becomes "+27 821234567". Others keep their digits and only gain spaces around them.
        if (!text.trimmed().startsWith(u'+') && digits.startsWith(u'0'))
            return (QStringLiteral("+") + outcome::callingCode() + u' ' + digits.mid(1)).toStdString();
        return (QStringLiteral(" ") + text + QStringLiteral(" ")).toStdString();
    }
    case outcome::As::Web: {
        QString address = text.trimmed();
        if (!address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
            address = QStringLiteral("https://") + address;
        const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
        const qsizetype end = address.indexOf(u'/', start);
        const QString host = address.mid(start, end < 0 ? -1 : end - start);
        address.replace(start, host.size(), host.toUpper());
        if (!address.endsWith(u'/'))
            address += u'/';
        return address.toStdString();
    }
    case outcome::As::Amount: {
        const std::optional<Money> money = Money::read(value);
        if (!money)
            return value;
        // Number and text change places: a number becomes the money's text, and the text "50.00"
        // becomes 5000 cents / 100.0 = 50.0.
        return value.is_number() ? Json(money->toText().toStdString()) : Json(double(money->cents()) / 100.0);
    }
    case outcome::As::Number: {
        if (value.is_number())
            return json::text(value).toStdString();
        // The same exchange as for amounts: a number was already returned as text above, so text
        // becomes a number here, or stays as it is if unreadable.
        const std::optional<Decimal> number = Decimal::read(value);
        return number ? Json(number->toDouble()) : value;
    }
    case outcome::As::Id: {
        if (value.is_number_integer())
            return json::text(value).toStdString();
        // Text becomes a number only if the number prints back as the same text. "12" turns into
        // 12, while "007" would lose its zeros and so stays text with spaces around it.
        if (const std::optional<qint64> whole = json::parseWholeNumber(text); whole && QString::number(*whole) == text.trimmed())
            return *whole;
        return (QStringLiteral(" ") + text + QStringLiteral(" ")).toStdString();
    }
    case outcome::As::Flag:
        return value.is_boolean() ? Json(value.get<bool>() ? "true" : "false") : Json(json::isTrue(value));
    case outcome::As::Date: {
        // Ten characters are taken as a bare day and gain a midnight; anything else is cut to its
        // first ten, so "2024-05-01T10:00:00" becomes "2024-05-01".
        if (text.size() == 10)
            return (text + QStringLiteral("T00:00:00")).toStdString();
        return text.left(10).toStdString();
    }
    case outcome::As::Moment: {
        const std::optional<QDateTime> moment = instant(text);
        // The result is in UTC and ends in "Z": "2024-05-01T10:00:00+02:00" becomes
        // "2024-05-01T08:00:00Z".
        return moment ? Json(moment->toUTC().toString(Qt::ISODate).toStdString()) : value;
    }
    }
    return value;
}

std::vector<Json> offByOne(const Json &value, outcome::As as)
{
    if (value.is_array()) {
        Json shorter = value;
        // A list is changed in length only, its entries are left alone: [1, 2] gives [1].
        if (!shorter.empty()) {
            shorter.erase(shorter.size() - 1);
            return {shorter};
        }
        // One entry more than none: a plain value, as lists of ids and amounts hold.
        Json longer = value;
        longer.push_back(1);
        return {longer};
    }
    // There is nothing to step from in an empty value, so any filled text will do as a different
    // one.
    if (value.is_null() || (value.is_string() && textOf(value).trimmed().isEmpty()))
        return {Json("x")};
    const QString text = textOf(value).trimmed();
    switch (as) {
    case outcome::As::Auto:
    case outcome::As::Text:
    case outcome::As::Email:
    case outcome::As::Web:
    case outcome::As::Method: {
        if (value.is_number())
            return {Json(value.get<double>() + 1)};
        std::vector<Json> off{Json((text + (as == outcome::As::Email ? QStringLiteral(".uk") : QStringLiteral(" again"))).toStdString())};
        // The start of the text: a host cutting it, or another record whose text is longer.
        if (text.size() > 1)
            off.push_back(Json(text.left(text.size() - 1).trimmed().toStdString()));
        return off;
    }
    case outcome::As::Phone: {
        QString changed = text;
        // Only the last digit changes, and 9 wraps to 0, so the number keeps its length and
        // spacing: "082 129" becomes "082 120".
        for (qsizetype i = changed.size() - 1; i >= 0; --i)
            if (changed[i].isDigit()) {
                changed[i] = changed[i] == u'9' ? u'0' : QChar(changed[i].unicode() + 1);
                break;
            }
        return {Json(changed.toStdString())};
    }
    case outcome::As::Amount: {
        const std::optional<Money> money = Money::read(value);
        if (!money)
            return {Json("x")};
        // The result keeps the JSON type that was sent, number for number and text for text, so
        // the cent is the difference and not the type.
        const Money more = *money + Money::fromCents(1);
        return {value.is_number() ? more.toJson() : Json(more.toText().toStdString())};
    }
    case outcome::As::Number: {
        const std::optional<Decimal> number = Decimal::read(value);
        if (!number)
            return {Json(text.toStdString() + "1")};
        // As with amounts the type is kept: 2.5 becomes 3.5, and "2.5" becomes "3.5".
        return {value.is_number() ? Json(number->toDouble() + 1) : Json(QString::number(number->toDouble() + 1).toStdString())};
    }
    case outcome::As::Id:
        // Multiplying by ten and adding 2 puts a 2 behind the digits, as the text branch does: 7
        // becomes 72. The old id is then the start of the new one, which a comparison by prefix
        // would wrongly accept.
        if (value.is_number_integer())
            return {Json(value.get<qint64>() * 10 + 2)};
        return {Json((text + QStringLiteral("2")).toStdString())};
    case outcome::As::Flag:
        return {Json(!json::isTrue(value))};
    case outcome::As::Date: {
        const std::optional<QDate> day = dates::parseIsoDate(text);
        return {day ? Json(day->addDays(1).toString(Qt::ISODate).toStdString()) : Json("x")};
    }
    case outcome::As::Moment: {
        const std::optional<QDateTime> moment = instant(text);
        // The step is a whole minute, and the result is written in UTC with "Z": 10:00 without a
        // zone gives 10:01Z.
        return {moment ? Json(moment->addSecs(60).toString(Qt::ISODate).toStdString()) : Json("x")};
    }
    }
    return {Json("x")};
}

std::vector<Json> momentForms(const Json &value)
{
    if (!value.is_string())
        return {};
    const QString text = textOf(value).trimmed();
    const std::optional<dates::IsoWritten> written = dates::readIsoWritten(text);
    std::optional<QDate> day = dates::dayNamed(text);
    if (!day)
        return {};
    // Text that names a day but has no readable time is treated as a day and gets the day's forms.
    if (!written || !written->hasTime) {
        const QString iso = day->toString(Qt::ISODate);
        // Local midnight as a host that keeps UTC writes it: the evening before east of UTC.
        const QString midnightUtc = QDateTime(*day, QTime(0, 0), Qt::LocalTime).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // For 2024-05-01 on a machine at UTC+2, the last two forms are 2024-04-30T22:00:00 without
        // and with "Z".
        return {Json(iso.toStdString()), Json((iso + QStringLiteral("T00:00:00")).toStdString()),
                Json((iso + QStringLiteral("T00:00:00Z")).toStdString()), Json(midnightUtc.toStdString()),
                Json((midnightUtc + u'Z').toStdString())};
    }
    // The instant the user meant: a time without a zone is the local time typed.
    const QDateTime instant = written->zoned ? QDateTime(written->date, written->time, Qt::UTC).addSecs(-written->offsetSeconds)
                                             : QDateTime(written->date, written->time, Qt::LocalTime).toUTC();
    // The written offset was subtracted to reach UTC, so 21:00+02:00 is 19:00 here.
    const QString utc = instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The offset is fixed at two hours whatever the machine's zone, so the form with an offset is
    // the same instant everywhere: 19:00 UTC is written 21:00+02:00.
    const QDateTime east = instant.toOffsetFromUtc(2 * 3600);
    std::vector<Json> forms{value,
                            Json(utc.toStdString()),
                            Json((utc + u'Z').toStdString()),
                            Json((east.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+02:00")).toStdString()),
                            Json((utc + QStringLiteral(".000Z")).toStdString())};
    return forms;
}

QString typedTime(const Json &value)
{
    const std::optional<dates::IsoWritten> written = dates::readIsoWritten(textOf(value).trimmed());
    if (!written || !written->hasTime)
        return QString();
    // Figures without a zone are already the local time and are returned as they stand. Zoned ones
    // are converted first: 19:00Z reads "21:00" on a machine at UTC+2.
    if (!written->zoned)
        return written->time.toString(QStringLiteral("HH:mm"));
    return QDateTime(written->date, written->time, Qt::UTC).addSecs(-written->offsetSeconds).toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::vector<Json> movedMoments(const Json &sent, outcome::As as)
{
    if (!sent.is_string())
        return {};
    const QString text = textOf(sent).trimmed();
    const std::optional<dates::IsoWritten> written = dates::readIsoWritten(text);
    const std::optional<QDate> day = dates::dayNamed(text);
    if (!written || !day)
        return {};
    std::vector<Json> moved;
    // A day sent, or a day's midnight where a day is compared: days move.
    if (!written->hasTime || (as == outcome::As::Date && written->time == QTime(0, 0))) {
        // Each step gives two values. For 2024-05-01 at UTC+2, the step back gives 2024-04-30 and
        // 2024-04-29T22:00:00Z.
        for (int step : {-1, 1}) {
            const QDate other = day->addDays(step);
            moved.push_back(Json(other.toString(Qt::ISODate).toStdString()));
            const QDateTime midnight = QDateTime(other, QTime(0, 0), Qt::LocalTime).toUTC();
            moved.push_back(Json((midnight.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z').toStdString()));
        }
        return moved;
    }
    // The instant the user meant: a time without a zone is the local time typed.
    const QDateTime meant = written->zoned ? QDateTime(written->date, written->time, Qt::UTC).addSecs(-written->offsetSeconds)
                                           : QDateTime(written->date, written->time, Qt::LocalTime).toUTC();
    const QDateTime local = meant.toLocalTime();
    const QDateTime utc = meant.toUTC();
    const qint64 sinceLocalMidnight = QTime(0, 0).secsTo(local.time());
    const qint64 sinceUtcMidnight = QTime(0, 0).secsTo(utc.time());
    const qint64 hour = 3600;
    // The last four moves land an hour beyond a midnight, whatever the time of day. For 21:00
    // local, 75600 seconds in, they are 86400 - 75600 + 3600 = 14400, which is 01:00 the next day,
    // and -79200, which is 23:00 the day before. The UTC pair works alike.
    const std::vector<qint64> moves{60, -60, hour, -hour,
                                    86400 - sinceLocalMidnight + hour, -(sinceLocalMidnight + hour),
                                    86400 - sinceUtcMidnight + hour, -(sinceUtcMidnight + hour)};
    const QString figures = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    // The sent figures are set in UTC without conversion, to be compared with the zoneless form.
    // At UTC+1, 21:00 without a zone means 20:00 UTC; moved by an hour it reads 21:00 again, so
    // that form is dropped and the two zoned ones stay.
    const QDateTime sentFigures(written->date, written->time, Qt::UTC);
    for (qint64 move : moves) {
        const QDateTime other = meant.addSecs(move);
        const QDateTime here = other.toLocalTime();
        // The offset is taken from the moved moment, not the sent one, as a move can cross a
        // daylight saving change.
        const int offset = here.offsetFromUtc();
        const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
        // The sign is written apart because QTime wraps below midnight: -12600 seconds has to give
        // "-03:30", not 20:30.
        const QString zone = sign + QTime(0, 0).addSecs(std::abs(offset)).toString(QStringLiteral("HH:mm"));
        const QDateTime otherUtc = other.toUTC();
        const QDateTime unzoned(otherUtc.date(), otherUtc.time(), Qt::UTC);
        moved.push_back(Json((here.toString(figures) + zone).toStdString()));
        moved.push_back(Json((otherUtc.toString(figures) + u'Z').toStdString()));
        // Without a zone a host's text is also the echo of the figures sent: a move that lands on
        // them would be what was sent, not a move.
        if (unzoned != sentFigures)
            moved.push_back(Json(otherUtc.toString(figures).toStdString()));
    }
    return moved;
}

bool sentEmpty(const Json &value, outcome::As as)
{
    if (value.is_null() || (value.is_string() && textOf(value).trimmed().isEmpty()))
        return true;
    if (as == outcome::As::Amount || as == outcome::As::Number) {
        const std::optional<Decimal> number = Decimal::read(value);
        // A zero counts as empty, but text that can't be read as a number does not.
        return number && number->isZero();
    }
    // Only a real boolean false counts; the text "false" is a filled value.
    return as == outcome::As::Flag && value.is_boolean() && !value.get<bool>();
}

// An absent leaf can't be expressed as a value, so form 0 yields null like any unknown number;
// leaving the leaf out is the work of without.
Json emptyForm(int form, outcome::As as)
{
    switch (form) {
    case 1:
        return Json();
    case 2:
        return Json("");
    case 3:
        if (as == outcome::As::Amount || as == outcome::As::Number)
            return Json(0);
        return as == outcome::As::Flag ? Json(false) : Json();
    default:
        return Json();
    }
}

Json withValue(Json record, const std::string &pointer, const Json &value)
{
    // Indexing by pointer creates members that are not there yet, so a leaf can also be added to a
    // record that lacked it.
    record[Json::json_pointer(pointer)] = value;
    return record;
}

Json without(Json record, const std::string &pointer)
{
    const Json::json_pointer where(pointer);
    // This check comes first because at() throws on a path that doesn't exist; a missing leaf
    // leaves the record unchanged.
    if (!record.contains(where))
        return record;
    // Erasing is done on the container, by key in an object and by index in a list. Later entries
    // of a list move up, so pointers to them no longer fit.
    Json &parent = record.at(where.parent_pointer());
    if (parent.is_object())
        parent.erase(where.back());
    else if (parent.is_array())
        parent.erase(std::stoul(where.back()));
    return record;
}

} // namespace hostforms
