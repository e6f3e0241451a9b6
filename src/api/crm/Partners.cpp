#include "api/crm/Partners.h"
#include "api/ObjectList.h"
#include "core/DatabaseHelper.h"
#include "core/PreferenceKeys.h"
#include "core/StandardOrg.h"

namespace api::crm {

namespace {
const QString kPartners = QStringLiteral("/crm/partners");
const QString kEditPartner = QStringLiteral("/crm/editpatner");

Json orgIdOrNull()
{
    const std::optional<QString> org = prefs::orgId.read();
    return org ? json::from(*org) : Json(nullptr);
}

StoredRecord readStored(const Json &reply)
{
    StoredRecord stored;
    stored.message = json::messageText(reply);
    const Json &records = json::at(reply, "partner");
    if (records.is_array() && !records.empty() && records.front().is_object())
        stored.record = records.front();
    return stored;
}

ReplyRules refusedAs(const char *text)
{
    ReplyRules rules;
    rules.refused = QString::fromLatin1(text);
    return rules;
}

// For reads whose refusal is always reported by the fixed text, whatever "message" says. The
// body is decoded once: a list's can take seconds.
Json readFixedRefusal(const HttpReply &reply, const char *refused, bool decodeFirst)
{
    std::optional<Json> decoded = reply.json();
    if (decodeFirst && !decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QString::fromLatin1(refused));
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    return std::move(*decoded);
}
} // namespace

QCoro::Task<QString> userIdOrUsername()
{
    if (const std::optional<QString> id = prefs::userId.read())
        co_return *id;
    std::exception_ptr failure;
    try {
        const User user = co_await DatabaseHelper::instance().fetchUserbyid();
        co_return user.username;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}

Json listBody(const Session &session, const QString &userId, const QString &searchText, const QString &filter)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchText.trimmed().toStdString();
    body["filter"] = filter.toStdString();
    body["userid"] = userId.toStdString();
    return body;
}

Json allPartnersBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = "";
    body["filter"] = "all";
    body["userid"] = session.userId;
    return body;
}

Json recordBody(const Session &session, const QString &userId, const QString &id)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = "";
    body["search_id"] = id.toStdString();
    body["userid"] = userId.toStdString();
    return body;
}

Json companiesBody(const Session &session, const QString &userId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = "";
    body["filters"] = "is_business";
    body["userid"] = userId.toStdString();
    return body;
}

Json paymentTermsBody(const QString &username)
{
    return StandardOrg::identityBody(username);
}

Json saveBody(bool isNew, Json partner)
{
    Json body = Json::object();
    body["org_id"] = orgIdOrNull();
    body["isnew"] = isNew;
    body["partner"] = std::move(partner);
    return body;
}

Json deleteBody(const Json &id)
{
    Json partner = Json::object();
    partner["id"] = id;
    partner["delete"] = true;
    Json body = Json::object();
    body["org_id"] = orgIdOrNull();
    body["isnew"] = false;
    body["delete"] = true;
    body["partner"] = std::move(partner);
    return body;
}

QCoro::Task<RecordRows> listPartners(QString searchText, QString filter)
{
    const QString userId = co_await userIdOrUsername();
    const HttpReply raw = co_await readList(kPartners, listBody(Session::current(), userId, searchText, filter));
    Json reply = readFixedRefusal(raw, "Failed to load partners", true);
    if (!reply.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return takeRecordRows(reply, "partners");
}

QCoro::Task<std::optional<Json>> fetchPartnerRecord(QString id)
{
    const QString userId = co_await userIdOrUsername();
    Json reply = co_await post(kPartners, recordBody(Session::current(), userId, id),
                               refusedAs("Failed to load partner"), Repeatable);
    const std::vector<Json> rows = takeObjectList(reply, "partners");
    if (rows.empty())
        co_return std::nullopt;
    co_return rows.front();
}

QCoro::Task<std::vector<Json>> fetchCompanies()
{
    const QString userId = co_await userIdOrUsername();
    Json reply = co_await readList(kPartners, companiesBody(Session::current(), userId), refusedAs("Failed to load companies"));
    co_return takeObjectList(reply, "partners");
}

QCoro::Task<std::vector<Json>> loadPaymentTerms()
{
    std::exception_ptr failure;
    QString username;
    try {
        username = (co_await DatabaseHelper::instance().fetchUserbyid()).username;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsApiError(failure);
    const HttpReply raw = co_await readList(QStringLiteral("/users/link/"), paymentTermsBody(username));
    Json reply = readFixedRefusal(raw, "Failed to load organization", false);
    co_return takeObjectList(reply, "paymentterms");
}

QCoro::Task<StoredRecord> savePartner(Json partner, bool isNew)
{
    const Json reply = co_await post(kEditPartner, saveBody(isNew, std::move(partner)), refusedAs("Failed to save partner"));
    co_return readStored(reply);
}

QCoro::Task<StoredRecord> createAddress(Json address)
{
    const Json reply = co_await post(kEditPartner, saveBody(true, std::move(address)), refusedAs("Failed to save address"));
    co_return readStored(reply);
}

QCoro::Task<void> deleteRecord(Json id, QString refusedText)
{
    const HttpReply reply = co_await postRaw(kEditPartner, deleteBody(id));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, refusedText);
}

} // namespace api::crm
