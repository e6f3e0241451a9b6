#include "core/Json.h"

#include <cmath>
#include <charconv>
#include <limits>
#include <vector>

namespace json {

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void appendString(QByteArray &out, QByteArrayView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plain = 0;  // the start of the run of bytes that need no escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

QByteArray openLastMember(const Json &object, const char *key)
{
    Json others = object;
    others.erase(key);
    QByteArray text = dump(others);
    text.chop(1);  // the closing brace
    if (!others.empty())
        text += ',';
    appendString(text, key);
    text += ':';
    return text;
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double toNumber(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parseNumber(qstr(value.get<std::string>())).value_or(0.0);
    return 0.0;
}

qint64 toInt(const Json &value)
{
    // Unsigned values beyond the signed range would wrap round to negative numbers.
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return 0;
    if (value.is_number_integer())
        return value.get<qint64>();
    const double d = toNumber(value);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return 0;
    return qint64(std::trunc(d));
}

static QString realText(double d)
{
    if (!std::isfinite(d))
        return QString::number(d);
    // The shortest digits that read back as the same double, written out in full between
    // 1e-6 and 1e21 (1000000.0, not "1e+06") and with an exponent outside that range
    // ("1e+21", "1.5e-7"). A whole real keeps its ".0".
    char buf[64];
    const double magnitude = std::fabs(d);
    const bool scientific = magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6);
    auto res = std::to_chars(buf, buf + sizeof buf, d,
                             scientific ? std::chars_format::scientific : std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (scientific) {
        // "1e+06" style exponents lose their leading zeros: "1e+21", "1.5e-7".
        const qsizetype e = s.indexOf(u'e');
        qsizetype digits = e + 2;
        while (digits < s.size() - 1 && s.at(digits) == u'0')
            s.remove(digits, 1);
    } else if (!s.contains(u'.')) {
        s += QStringLiteral(".0");
    }
    return s;
}

Json from(const QString &s)
{
    return Json(s.toStdString());
}

Json from(const std::optional<QString> &s)
{
    return s ? from(*s) : Json(nullptr);
}

QString text(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return qstr(value.get<std::string>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    default:
        return QString::fromUtf8(dump(value));
    }
}

QString textOrEmpty(const Json &value)
{
    return value.is_null() || value.is_discarded() ? QString() : text(value);
}

bool isTrue(const Json &value)
{
    return (value.is_boolean() && value.get<bool>())
        || (value.is_string() && value.get<std::string>() == "true");
}

const Json &at(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

QString str(const Json &object, const char *key)
{
    return textOrEmpty(at(object, key));
}

QString messageText(const Json &reply)
{
    const Json &message = at(reply, "message");
    return message.is_string() ? qstr(message.get<std::string>()) : QString();
}

namespace {
// A container being walked, at one of its members.
struct Frame {
    const Json *container;
    Json::const_iterator at;
    size_t index = 0;
    bool walked = false;  // the member at `at` has been looked at (and entered, if it holds members)
};

bool pastLimit(const Json &v, double limit)
{
    if (!v.is_number())
        return false;
    const double number = v.get<double>();
    return !std::isfinite(number) || std::fabs(number) > limit;
}

// "orders[2].total": the keys and positions of the members the walk is at.
QString pathOf(const std::vector<Frame> &frames)
{
    QString path;
    for (const Frame &f : frames) {
        if (f.container->is_object())
            path += (path.isEmpty() ? QString() : QStringLiteral(".")) + qstr(f.at.key());
        else
            path += QStringLiteral("[%1]").arg(f.index);
    }
    return path;
}
} // namespace

std::optional<QString> numberPastLimit(const Json &value, double limit)
{
    if (pastLimit(value, limit))
        return QString();
    // Depth-first in the document's order, without recursion (a reply may hold many levels), and
    // without naming a member unless it is the one: a list of tens of megabytes is walked whole.
    std::vector<Frame> frames;
    if (value.is_structured() && !value.empty())
        frames.push_back({&value, value.cbegin()});
    while (!frames.empty()) {
        Frame &f = frames.back();
        if (f.walked) {
            ++f.at;
            ++f.index;
            f.walked = false;
        }
        if (f.at == f.container->cend()) {
            frames.pop_back();
            continue;
        }
        const Json &member = *f.at;
        if (pastLimit(member, limit))
            return pathOf(frames);
        f.walked = true;
        if (member.is_structured() && !member.empty())
            frames.push_back({&member, member.cbegin()});
    }
    return std::nullopt;
}

} // namespace json
