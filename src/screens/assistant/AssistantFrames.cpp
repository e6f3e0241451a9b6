// The conversation's pure pieces: its session id, its address, the frames it sends and what a
// frame received reads as. No connection and no state: tested directly.
#include "screens/assistant/AssistantConversation.h"
#include "core/AppError.h"
#include "core/Dates.h"

#include <QRandomGenerator>
#include <QUuid>

namespace assistant {

namespace {
// application/x-www-form-urlencoded: everything but the unreserved characters is escaped,
// a blank becomes "+".
QByteArray formEncode(const QString &value)
{
    // toPercentEncoding leaves letters, digits and - . _ ~ as they are. A literal plus has become
    // %2B by the time blanks are rewritten, so the two stay apart: "a b+c" gives a%20b%2Bc and
    // then a+b%2Bc.
    QByteArray encoded = QUrl::toPercentEncoding(value);
    encoded.replace("%20", "+");
    return encoded;
}

ChatMessage errorReply(const QString &text, const QDateTime &now)
{
    ChatMessage m;
    m.text = text;
    m.timestamp = now;
    m.isError = true;
    return m;
}

Reply unreadable(const QString &why)
{
    Reply r;
    r.kind = Reply::Kind::Unreadable;
    r.detail = why;
    return r;
}

// An optional text member: missing or null gives nothing; another type is a fault.
bool optionalText(const Json &object, const char *key, std::optional<QString> &out)
{
    const Json &v = json::at(object, key);
    if (v.is_null())
        return true;
    if (!v.is_string())
        return false;
    out = json::qstr(v.get<std::string>());
    return true;
}
} // namespace

// Sixteen random bytes are filled as four 32-bit words, then six bits are fixed as the UUID layout
// requires. A byte 6 of 0xAB becomes 0x4B and a byte 8 of 0xFF becomes 0xBF, so the third group
// starts with 4 and the fourth with 8, 9, a or b.
QString AssistantConversation::newSessionId()
{
    quint8 bytes[16];
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes),
                                         reinterpret_cast<quint32 *>(bytes + 16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
    const QByteArray raw(reinterpret_cast<const char *>(bytes), 16);
    return QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces).toLower();
}

QUrl AssistantConversation::connectionUrl(const QString &socketBase, const QString &token, const QString &language,
                                          const QString &userid, const QString &sessionId)
{
    QByteArray query;
    query += "Authorization=" + formEncode(token);
    query += "&language=" + formEncode(language);
    query += "&userid=" + formEncode(userid);
    query += "&session-id=" + formEncode(sessionId);
    QUrl url(socketBase);
    // The values are already encoded at this point. setQuery replaces the whole query, so one
    // contained in socketBase would be lost.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// The members data_scope and data_table are present in every question: without a data scope the
// first is null, and the second has exactly one element even without a table.
Json AssistantConversation::question(const QuestionFields &f)
{
    Json q = Json::object();
    q["scope"] = f.scope.toStdString();
    q["Authorization"] = f.token.toStdString();
    q["org_id"] = f.orgId.toStdString();
    q["prompt"] = f.prompt.toStdString();
    q["language"] = f.language.toStdString();
    q["userid"] = f.userid.toStdString();
    q["data_scope"] = f.dataScope ? *f.dataScope : Json(nullptr);
    Json table = Json::array();
    table.push_back(json::from(f.dataTable));
    q["data_table"] = table;
    Json context = Json::object();
    // The fallback covers a missing name only; a name that is present but empty is sent empty.
    context["user"] = f.firstName.value_or(QStringLiteral("User")).toStdString();
    context["timestamp"] = sendTimestamp(f.sentAt).toStdString();
    q["context"] = context;
    return q;
}

Json AssistantConversation::ping()
{
    Json p = Json::object();
    p["type"] = "ping";
    return p;
}

// Converts first, so a time given in UTC is written as local time: 07:03 UTC reads 09:03 in a zone
// two hours ahead.
QString AssistantConversation::sendTimestamp(const QDateTime &local)
{
    // The clock gives milliseconds only, so the microsecond digits are always zero and omitted.
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// The first matching check decides. An answer is taken whole or not at all: one malformed member
// makes the frame Unreadable, so no half-filled message reaches the list.
Reply AssistantConversation::classify(const QString &frame, const QDateTime &now)
{
    const auto parsed = json::parse(frame.toUtf8());
    if (!parsed)
        return unreadable(QStringLiteral("the frame is not JSON"));
    const Json &data = *parsed;
    if (!data.is_object())
        return unreadable(QStringLiteral("the frame is not a JSON object"));

    // Presence counts, not content, and it is tested before "type": {"type":"pong","error":null}
    // is an ErrorReply.
    if (data.contains("error")) {
        Reply r;
        r.kind = Reply::Kind::ErrorReply;
        r.message = errorReply(json::text(data["error"]), now);
        return r;
    }
    const Json &type = json::at(data, "type");
    // A type that is not text becomes an empty string, matches none of the branches below and ends
    // as Ignored.
    const QString typeText = type.is_string() ? json::qstr(type.get<std::string>()) : QString();

    if (typeText == QLatin1String("response")) {
        const Json &text = json::at(data, "data");
        if (!text.is_string())
            return unreadable(QStringLiteral("\"data\" is not text"));
        const Json &stamp = json::at(data, "timestamp");
        if (!stamp.is_string())
            return unreadable(QStringLiteral("\"timestamp\" is not text"));
        const auto when = dates::parseIso(json::qstr(stamp.get<std::string>()));
        if (!when)
            return unreadable(QStringLiteral("\"timestamp\" is not a date and time"));

        ChatMessage m;
        m.text = json::qstr(text.get<std::string>());
        m.timestamp = *when;
        const auto actions = _parseActions(json::at(data, "actions"));
        if (!actions)
            return unreadable(QStringLiteral("\"actions\" is not a list of actions with a display text"));
        const auto queries = _parseSuggestedQueries(json::at(data, "queries"));
        if (!queries)
            return unreadable(QStringLiteral("\"queries\" is not a list"));
        m.actions = *actions;
        m.suggestedQueries = *queries;
        Reply r;
        r.kind = Reply::Kind::Answer;
        r.message = m;
        return r;
    }
    if (typeText == QLatin1String("pong")) {
        Reply r;
        r.kind = Reply::Kind::Pong;
        return r;
    }
    if (typeText == QLatin1String("error")) {
        const Json &message = json::at(data, "message");
        Reply r;
        r.kind = Reply::Kind::ServerError;
        // {"type":"error"} without a message gives "Unknown error", which _handleMessage reports
        // as "Server error: Unknown error".
        r.detail = message.is_null() ? QStringLiteral("Unknown error") : json::text(message);
        return r;
    }
    // A default Reply has the kind Ignored: a frame of unknown type changes nothing, and a waiting
    // question goes on waiting.
    return {};
}

// classify treats an empty list and no result differently: the first is an answer without buttons,
// the second rejects the frame. One bad entry rejects the whole list, even when the entries before
// it were well formed.
std::optional<QList<MessageAction>> AssistantConversation::_parseActions(const Json &actions)
{
    QList<MessageAction> parsed;
    if (actions.is_null())
        return parsed;
    if (!actions.is_array())
        return std::nullopt;
    for (const Json &a : actions) {
        const Json &display = json::at(a, "display");
        if (!display.is_string())
            return std::nullopt;
        MessageAction action;
        action.display = json::qstr(display.get<std::string>());
        if (!optionalText(a, "web_link", action.webLink) || !optionalText(a, "app_link", action.appLink))
            return std::nullopt;
        parsed << action;
    }
    return parsed;
}

std::optional<QStringList> AssistantConversation::_parseSuggestedQueries(const Json &queries)
{
    QStringList parsed;
    if (queries.is_null())
        return parsed;
    if (!queries.is_array())
        return std::nullopt;
    // Entries are turned into text whatever their type, so, unlike with actions, an entry that is
    // not a string does not reject the list.
    for (const Json &q : queries)
        parsed << json::text(q);
    return parsed;
}

QString AssistantConversation::greeting(const std::optional<QString> &firstName)
{
    if (firstName && !firstName->isEmpty())
        return QStringLiteral("Hello ") + *firstName + QStringLiteral("! How may I help you?");
    return QStringLiteral("Hello! How may I help you?");
}

} // namespace assistant
