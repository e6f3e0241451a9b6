/*
 * Talks to the host about partners and their extra addresses: the body builders shape the
 * requests, the coroutines read lists and single records, and the write functions package a save
 * or delete. A write joins a body, the coroutine that sends it, and a look that reads the host
 * again to find out whether the write took effect. Saves and deletes of partners and addresses go
 * to one path, told apart by the flags in the body. The looks use the same reads as the pages, so
 * a change to fetchPartnerRecord or partnerAddresses also changes how writes are judged.
 */
#include "api/crm/Partners.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "api/crm/PartnerRecords.h"
#include "core/DatabaseHelper.h"
#include "core/PreferenceKeys.h"
#include "core/StandardOrg.h"

namespace api::crm {

namespace {
const QString kPartners = QStringLiteral("/crm/partners");
// The spelling is part of the path sent to the host, so correcting it here would send the writes
// elsewhere.
const QString kEditPartner = QStringLiteral("/crm/editpatner");

// Read when a body is built, not when it is sent. Without an organisation the key still goes out,
// as null.
Json orgIdOrNull()
{
    const std::optional<QString> org = prefs::orgId.read();
    return org ? json::from(*org) : Json(nullptr);
}

// Accepts an answer without a usable record: unless "partner" is an array that starts with an
// object, record stays unset and only the message is filled.
StoredRecord readStored(const Json &reply)
{
    StoredRecord stored;
    stored.message = json::messageText(reply);
    const Json &records = json::at(reply, "partner");
    if (records.is_array() && !records.empty() && records.front().is_object())
        stored.record = records.front();
    return stored;
}

// A new partner's or address's answer names the record it made: one without it ({}, a message
// only, "partner" null or a text) says nothing of what the host did, and the write is looked for.
StoredRecord readMadeRecord(const Json &reply)
{
    StoredRecord stored = readStored(reply);
    if (!stored.record || outcome::idField(*stored.record).isEmpty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return stored;
}

// For reads whose refusal is always reported by the fixed text, whatever "message" says. The
// body is decoded once: a list's can take seconds.
Json readFixedRefusal(const HttpReply &reply, const char *refused, bool decodeFirst)
{
    std::optional<Json> decoded = reply.json();
    // decodeFirst settles which failure is told when a refused reply is also not JSON: with true a
    // status 500 with an HTML page counts as NotJson, with false as Refused.
    if (decodeFirst && !decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QString::fromLatin1(refused));
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    return std::move(*decoded);
}
} // namespace

// Prefers the stored user id and asks the database helper for the username only without one, so
// the "userid" of a request may hold either.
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
    // No value is returned after this call, so it has to throw in every case.
    rethrowAsApiError(failure);
}

Json listBody(const Session &session, const QString &userId, const QString &searchText, const QString &filter)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    // The search text is trimmed here, so a search of blanks only asks the same as an empty one.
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
    // Takes the session's own user id, so this body needs no lookup, unlike those that are given
    // userId.
    body["userid"] = session.userId;
    return body;
}

Json recordBody(const Session &session, const QString &userId, const QString &id)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = "";
    // The record is chosen by "search_id", while the text search stays empty.
    body["search_id"] = id.toStdString();
    body["userid"] = userId.toStdString();
    return body;
}

Json companiesBody(const Session &session, const QString &userId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = "";
    // The key is "filters" here, where the list bodies above send "filter".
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

// The delete flag goes both beside the partner and inside it. The id stays JSON, so a number is
// sent as a number and a text as a text.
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

// Takes its texts by value: a coroutine may go on after its caller's variables are gone, and a
// reference would then dangle.
QCoro::Task<RecordRows> listPartners(QString searchText, QString filter)
{
    const QString userId = co_await userIdOrUsername();
    const ListRecords partners("partners");
    // The session is read after the user lookup has finished, so the body carries the organisation
    // current at that point.
    const HttpReply raw = co_await readList(kPartners, listBody(Session::current(), userId, searchText, filter), Limits{}, partners);
    Json reply = readFixedRefusal(raw, "Failed to load partners", true);
    if (!reply.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return partners.take(reply);
}

QCoro::Task<std::optional<Json>> fetchPartnerRecord(QString id)
{
    const QString userId = co_await userIdOrUsername();
    Json reply = co_await post(kPartners, recordBody(Session::current(), userId, id),
                               refusedAs("Failed to load partner"), Repeatable);
    // An empty list is an answer, not a failure: it returns nothing, and partnerGone and
    // addressGone take that as proof that the record no longer exists.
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

// Identifies the user by the username from the database helper, without looking at the stored user
// id first.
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
    // The status is judged before the JSON, so a refusal with an unreadable body still gives the
    // fixed text.
    Json reply = readFixedRefusal(raw, "Failed to load organization", false);
    co_return takeObjectList(reply, "paymentterms");
}

// The prefix keeps a partner and an address with the same id apart: "partner:7" and "address:7".
// Saving and deleting one partner share a key.
QString partnerKey(const QString &id) { return QStringLiteral("partner:") + id; }
QString addressKey(const QString &id) { return QStringLiteral("address:") + id; }

namespace {
using outcome::As;

// What a partner save sends that the host lists of a partner, as it lists it.
outcome::Content partnerContent()
{
    outcome::Content content;
    // Matches the place where saveBody puts the partner; if that key moves, this path has to move
    // with it.
    content.sentRoot = "/partner";
    content.leave({"org_id"}, outcome::reason::session).leave({"isnew", "delete"}, outcome::reason::verb);
    content.leave({"user_id", "created_by"}, "who sends it: the host keeps it as the author, not among the partner's fields");
    content.leaveUnshown({"imageUrl"}, outcome::reason::picture);
    // "partner_id" is not sent by PartnerDraft::saveObject; it names the owner in an address save,
    // which uses this same description.
    content.kind({"paymentTermId", "company_id", "billingAddress", "shippingAddress", "partner_id", "id"}, As::Id);
    // The other names the host lists a partner's fields under.
    content.alsoAs("partnername", {"display_name"}).alsoAs("tax_id", {"taxId"}).alsoAs("zip_code", {"zipcode", "zip"});
    // These are the pairs of names partnerFromRow falls back on as well, so a name added to one
    // list is needed in the other.
    content.alsoAs("state_or_province", {"state"}).alsoAs("street2", {"street_2"});
    return content;
}

// What an address sheet sends that the host lists of an address: the same fields as a partner's.
outcome::Content addressContent() { return partnerContent(); }

// A partner or an address as the user knows it: its name, its number and how to reach it.
QString describeRecord(const Json &record)
{
    // The name comes first even when empty, and blank details are skipped: "North Depot · Main
    // Road · #7" for a record without email and phone.
    QStringList parts{::crm::rowName(record)};
    if (const QString street = json::str(record, "address"); !street.isEmpty())
        parts << street;
    for (const char *key : {"email", "phone"})
        if (const QString text = json::str(record, key); !text.isEmpty())
            parts << text;
    parts << QStringLiteral("#") + outcome::idField(record);
    return parts.join(QStringLiteral(" · "));
}

QString nameRecord(const Json &record) { return ::crm::rowName(record) + QStringLiteral(" (#") + outcome::idField(record) + u')'; }

// An edit already knows its id, so an answer with only a message is accepted, where sendNewPartner
// and sendAddress throw.
QCoro::Task<StoredRecord> sendSave(WriteKey key, Json body)
{
    const Json reply = co_await post(key, kEditPartner, std::move(body), refusedAs("Failed to save partner"));
    co_return readStored(reply);
}

QCoro::Task<StoredRecord> sendNewPartner(WriteKey key, Json body)
{
    const Json reply = co_await post(key, kEditPartner, std::move(body), refusedAs("Failed to save partner"));
    co_return readMadeRecord(reply);
}

QCoro::Task<StoredRecord> sendAddress(WriteKey key, Json body)
{
    const Json reply = co_await post(key, kEditPartner, std::move(body), refusedAs("Failed to save address"));
    co_return readMadeRecord(reply);
}

QCoro::Task<void> sendDelete(WriteKey key, Json body, QString refusedText)
{
    // The status is checked here because the raw reply is returned. A refusal whose body is not
    // JSON is passed on as null, along with the given text.
    const HttpReply reply = co_await postRaw(key, kEditPartner, std::move(body));
    // The body is not read on success; a refusal is told in the host's words when it gives any.
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), refusedText);
}

QCoro::Task<api::Nothing> sendPartnerDelete(WriteKey key, Json body)
{
    co_await sendDelete(key, std::move(body), QStringLiteral("Failed to delete partner"));
    co_return api::Nothing{};
}

QCoro::Task<api::Nothing> sendAddressDelete(WriteKey key, Json body)
{
    co_await sendDelete(key, std::move(body), QStringLiteral("Failed to delete address"));
    co_return api::Nothing{};
}

QCoro::Task<std::vector<Json>> everyPartner()
{
    co_return (co_await listPartners(QString(), QStringLiteral("all"))).rows.release();
}

// Works for saves and deletes alike, since saveBody and deleteBody both put the id at "partner",
// "id".
QString sentId(const Json &sent) { return json::text(json::at(json::at(sent, "partner"), "id")); }

QCoro::Task<std::optional<Json>> storedPartner(Json sent) { co_return co_await fetchPartnerRecord(sentId(sent)); }

// Only an answer without rows counts as gone; a read that throws passes its error on and proves
// nothing.
QCoro::Task<bool> partnerGone(Json sent) { co_return !(co_await fetchPartnerRecord(sentId(sent))); }

QCoro::Task<std::vector<Json>> addressesOfSent(Json sent)
{
    co_return co_await partnerAddresses(json::text(json::at(json::at(sent, "partner"), "partner_id")));
}

// The owner is passed separately because a delete body holds the address id alone. If the owner
// itself no longer exists, its address list is empty and the address counts as gone.
QCoro::Task<bool> addressGone(Json sent, QString partnerId)
{
    const QString id = sentId(sent);
    // An address without its partner is a record of its own, read by its id.
    if (partnerId.isEmpty())
        co_return !(co_await fetchPartnerRecord(id));
    for (const Json &address : co_await partnerAddresses(partnerId))
        if (outcome::idField(address) == id)
            co_return false;
    co_return true;
}

// The message is empty because this record was found by a look, not taken from a reply to the
// write.
StoredRecord storedFrom(const Json &record) { return StoredRecord{QString(), record}; }
} // namespace

// Gathers the contacts first, then the billing and shipping addresses not among them. With
// contacts 4 and 5, billing 5 and shipping 9, only 9 needs a further read. An unknown partner
// gives an empty list, and an address the host no longer finds is left out.
QCoro::Task<std::vector<Json>> partnerAddresses(QString partnerId)
{
    const std::optional<Json> partner = co_await fetchPartnerRecord(partnerId);
    std::vector<Json> addresses;
    if (!partner)
        co_return addresses;
    QStringList held;
    if (const Json &contacts = json::at(*partner, "contacts"); contacts.is_array())
        for (const Json &contact : contacts)
            if (contact.is_object()) {
                addresses.push_back(contact);
                held << outcome::idField(contact);
            }
    // The billing and shipping addresses are records of their own, read by their ids.
    for (const char *key : {"billingAddress", "shippingAddress"}) {
        const QString id = json::textOrEmpty(json::at(*partner, key));
        if (id.isEmpty() || held.contains(id))
            continue;
        // Noted before the read, so when billing and shipping share an id it is asked for once,
        // even if nothing is found.
        held << id;
        if (const std::optional<Json> address = co_await fetchPartnerRecord(id))
            addresses.push_back(*address);
    }
    co_return addresses;
}

api::Write<StoredRecord> partnerWrite(Json partner, bool isNew)
{
    api::Look look;
    look.content = partnerContent();
    // Copied out before the partner is moved into the body below; reading it in that call could
    // meet an emptied object, as the order in which arguments are evaluated is not fixed.
    const QString id = json::textOrEmpty(json::at(partner, "id"));
    // A new partner has no id to ask for, so it is searched for among all partners; an edited one
    // is read back by its id.
    if (isNew)
        look.list = [](Json) { return everyPartner(); };
    else
        look.record = [](Json sent) { return storedPartner(std::move(sent)); };
    api::Write<StoredRecord> write(isNew ? api::declared::createPartner : api::declared::savePartner,
                                   isNew ? QString() : partnerKey(id), saveBody(isNew, std::move(partner)), isNew ? sendNewPartner : sendSave,
                                   std::move(look), storedFrom);
    write.describedBy(describeRecord, nameRecord);
    // Gives the id the reply named, or an empty text when an edit's reply held no record.
    write.answerNames([](const StoredRecord &stored) { return stored.record ? outcome::idField(*stored.record) : QString(); });
    return write;
}

api::Write<StoredRecord> addressWrite(Json address, QString draft)
{
    api::Look look;
    look.content = addressContent();
    // Looks only through the addresses of the partner named in the sent "partner_id", not through
    // the whole partner list.
    look.list = [](Json sent) { return addressesOfSent(std::move(sent)); };
    api::Write<StoredRecord> write(api::declared::createAddress, QString(), saveBody(true, std::move(address)), sendAddress,
                                   std::move(look), storedFrom);
    write.forDraft(draft);
    write.describedBy(describeRecord, nameRecord);
    write.answerNames([](const StoredRecord &stored) { return stored.record ? outcome::idField(*stored.record) : QString(); });
    return write;
}

::crm::PartnerDraft draftOf(const Json &sent)
{
    ::crm::PartnerDraft draft;
    // A copy, so dropping the picture leaves the sent body untouched.
    Json partner = json::at(sent, "partner");
    // The picture went as its bytes: the form picks it again, if at all.
    if (partner.is_object())
        partner.erase("imageUrl");
    // The sent object uses names partnerFromRow understands, so the row reader serves here too.
    // Whatever the save did not carry comes back at its default.
    draft.loadFrom(::crm::partnerFromRow(partner));
    return draft;
}

QString addressPartnerOf(const Json &sent) { return json::textOrEmpty(json::at(json::at(sent, "partner"), "partner_id")); }

api::Write<api::Nothing> partnerDeleteWrite(Json id)
{
    api::Look look;
    // A delete has no content to compare, so the look asks only whether the record is gone.
    look.done = [](Json sent) { return partnerGone(std::move(sent)); };
    return api::Write<api::Nothing>(api::declared::deletePartner, partnerKey(json::text(id)), deleteBody(id), sendPartnerDelete,
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> addressDeleteWrite(Json id, QString partnerId)
{
    api::Look look;
    // The owner's id is captured by value because the look may run after this function has
    // returned.
    look.done = [partnerId](Json sent) { return addressGone(std::move(sent), partnerId); };
    return api::Write<api::Nothing>(api::declared::deletePartner, addressKey(json::text(id)), deleteBody(id), sendAddressDelete,
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

} // namespace api::crm
