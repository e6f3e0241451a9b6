#include "core/Json.h"
#include "core/AppError.h"

#include <cmath>
#include <charconv>

namespace json {

std::optional<Json> parse(const QByteArray &text)
{
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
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
    // Shortest text that reads back as the same double; a whole real keeps its ".0".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
        s += QStringLiteral(".0");
    return s;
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

bool sameId(const Json &a, const Json &b)
{
    return text(a) == text(b);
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

} // namespace json

QString errorText(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->displayText();
    if (auto *platform = dynamic_cast<const PlatformError *>(&error))
        return platform->displayText();
    return QString::fromUtf8(error.what());
}
