/*
 * Builds the requests for card payment acquirers, loads the two lists, and wraps saving and
 * deleting as writes whose outcome can be looked up in the configured list. The bodies start from
 * acquirerBody(), and the body sent is also the input of the look: configured() takes the
 * acquirer's name from it and searches a fresh loadAcquirers(). A save hands the entry found to a
 * comparison set up in acquirerSaveWrite(), while a delete counts as done when nothing is found.
 * Call readShows() before a save and pass its answer on, since it decides how the save is
 * declared.
 */
#include "api/pos/Acquirers.h"
#include "api/WriteCatalog.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

#include <algorithm>

namespace api::pos {

namespace {
// The organisation as these requests name it: a number, or null without one.
Json acquirerOrg(const Session &session)
{
    // The session holds the id as text: "42" is sent as the number 42, and text that is no whole
    // number becomes null, which sendSave() tests for.
    if (const std::optional<qint64> id = json::parseWholeNumber(QString::fromStdString(session.orgId)))
        return *id;
    return nullptr;
}

// The reply of a list read.
QCoro::Task<Json> readAcquirerList(Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load payment acquirers");
    // Both list replies must be JSON objects; a bare array is not accepted.
    rules.objectRequired = true;
    co_return co_await read(std::move(body), rules);
}
} // namespace

Json acquirerBody(const Session &session, std::string_view type)
{
    Json body = Json::object();
    body["action"] = "payment";
    body["type"] = std::string(type);
    body["orgid"] = acquirerOrg(session);
    return body;
}

Json configureAcquirerBody(const Session &session, const QString &name, const Json &values)
{
    Json body = acquirerBody(session, "configure_acquirer");
    body["acquirer_name"] = name.toStdString();
    // Values that are not a map are replaced by an empty one, so "config" is an object in any
    // case.
    body["config"] = values.is_object() ? values : Json::object();
    return body;
}

Json deleteAcquirerBody(const Session &session, const QString &name)
{
    Json body = acquirerBody(session, "delete_acquirer");
    body["acquirer_name"] = name.toStdString();
    return body;
}

QCoro::Task<AcquirerLists> loadAcquirers()
{
    // Taken once, so both requests name the same organisation even if the current session changes
    // while the first is awaited.
    const Session session = Session::current();
    AcquirerLists lists;
    const Json templates = co_await readAcquirerList(acquirerBody(session, "get_acquirer_templates"));
    // A reply without its list is no answer of "none": the page would offer nothing to set up.
    // A template or a configuration is named by its "name": one without it could be neither shown
    // nor set up.
    refuseUnlessShowing(member(templates, "templates"), {"name"});
    lists.templates = recordList<::pos::AcquirerTemplate>(templates, "templates");
    const Json configured = co_await readAcquirerList(acquirerBody(session, "get_acquirers"));
    // A reply without the key must not pass for "none configured": the page would show acquirers
    // as not set up, and gone() would report a delete as done.
    if (!configured.is_object() || !configured.contains("acquirers"))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    refuseUnlessShowing(member(configured, "acquirers"), {"name"});
    lists.configured = objectList(configured, "acquirers");
    co_return lists;
}

namespace {
QCoro::Task<api::Nothing> sendSave(WriteKey key, Json body)
{
    const QString refused = QStringLiteral("Failed to save configuration");
    // Stops before anything is posted when the session had no numeric organisation id.
    if (json::at(body, "orgid").is_null())
        throw ApiError(Failure::Refused, refused);
    const HttpReply reply = co_await postRaw(key, std::move(body));
    // A body that is not JSON is handed on as null, so the failure is still raised as a refusal.
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), refused);
    co_return api::Nothing{};
}

QCoro::Task<api::Nothing> sendDelete(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, std::move(body));
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to delete configuration"));
    co_return api::Nothing{};
}

// Finds the acquirer a write was about by the name in its sent body, comparing exactly. It reads
// both lists again, so a failure in either fails the look instead of counting as "not found".
QCoro::Task<std::optional<Json>> configured(Json sent)
{
    const QString name = json::str(sent, "acquirer_name");
    for (const Json &acquirer : (co_await loadAcquirers()).configured)
        if (json::str(acquirer, "name") == name)
            co_return acquirer;
    co_return std::nullopt;
}

// The reverse of configured(): true once no listed acquirer has the name. A failed read throws and
// so is not mistaken for a finished delete.
QCoro::Task<bool> gone(Json sent) { co_return !(co_await configured(std::move(sent))); }
} // namespace

bool readShows(const ::pos::AcquirerTemplate &acquirer, const Json &values, const QList<Json> &configured)
{
    // None listed yet: how the host lists them is not known, and the look tells what it can.
    const bool listsValues = configured.isEmpty()
        || std::any_of(configured.begin(), configured.end(), [](const Json &listed) { return json::at(listed, "config").is_object(); });
    // Acquirers are listed but none has a "config" map, so a saved value could not be seen in the
    // list.
    if (!listsValues)
        return false;
    const Json stored = acquirer.storedValues(configured);
    for (const ::pos::AcquirerField &field : acquirer.fields) {
        // Other fields need no test here; their values can be compared in the list after the save.
        if (!field.isSecret())
            continue;
        const std::string key = field.key.toStdString();
        // An empty secret, or one equal to the stored text, counts as unchanged. If the list shows
        // "****" and the form sends "****" back, the loop goes on; a newly typed "abc" ends it
        // with false, because the list could not confirm it.
        const QString typed = json::textOrEmpty(json::at(values, key.c_str()));
        if (!typed.isEmpty() && typed != json::textOrEmpty(json::at(stored, key.c_str())))
            return false;
    }
    return true;
}

api::Write<api::Nothing> acquirerSaveWrite(const ::pos::AcquirerTemplate &acquirer, Json values, bool readShows)
{
    api::Look look;
    // The acquirer is listed by its name with its configuration under "config".
    look.content.sentRoot = "/config";
    look.content.listedRoot = "/config";
    // These fields say what to do and for whom, and are not part of an acquirer's listed
    // configuration, so the comparison leaves them out.
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id", "orgid"}, outcome::reason::session);
    look.content.leave({"acquirer_name"}, outcome::reason::ownId);
    // Secrets are marked as not shown, and flags are compared as flags rather than as plain
    // values. The secret test comes first, so a field that is both is left out. The fields are
    // read before the function returns; the template need not outlive the call.
    for (const ::pos::AcquirerField &field : acquirer.fields) {
        const QByteArray key = field.key.toUtf8();
        if (field.isSecret())
            look.content.unshown.emplace_back(key.toStdString(), outcome::reason::secret);
        else if (field.isFlag())
            look.content.kinds.emplace_back(key.toStdString(), outcome::As::Flag);
    }
    look.record = [](Json sent) { return configured(std::move(sent)); };
    // Here readShows is the parameter, which hides the function of that name. The record name
    // matches the one acquirerDeleteWrite() uses, so a save and a delete of one acquirer fall
    // under the same record.
    return api::Write<api::Nothing>(readShows ? api::declared::saveAcquirer : api::declared::saveAcquirerUnread,
                                    QStringLiteral("acquirer:") + acquirer.name,
                                    configureAcquirerBody(Session::current(), acquirer.name, values), sendSave, std::move(look),
                                    [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> acquirerDeleteWrite(QString name)
{
    api::Look look;
    // A delete has no values to compare, so it sets a yes-or-no look instead of the record look a
    // save uses.
    look.done = [](Json sent) { return gone(std::move(sent)); };
    return api::Write<api::Nothing>(api::declared::deleteAcquirer, QStringLiteral("acquirer:") + name,
                                    deleteAcquirerBody(Session::current(), name), sendDelete, std::move(look),
                                    [](const Json &) { return api::Nothing{}; });
}

} // namespace api::pos
