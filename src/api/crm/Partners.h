#pragma once
// Customers and suppliers on the API host: the partner list and its single-record and company
// reads, the payment terms a partner can take, and "/crm/editpatner" (the host's own spelling)
// in its three forms: save a partner, create an extra address, delete either.
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "api/crm/PartnerDraft.h"

namespace api::crm {

// The user id the partner reads carry: the preference "userid", else the session record's
// username. Fails with NoSession when neither exists.
QCoro::Task<QString> userIdOrUsername();

// Request bodies, keys in the order the API host expects them.
Json listBody(const Session &session, const QString &userId, const QString &searchText, const QString &filter);
// Every partner, no search: org_id, search_key "", filter "all", userid (the preference, or "").
Json allPartnersBody(const Session &session);
Json recordBody(const Session &session, const QString &userId, const QString &id);
Json companiesBody(const Session &session, const QString &userId);
Json paymentTermsBody(const QString &username);
// "org_id" is null when the organisation preference is missing.
Json saveBody(bool isNew, Json partner);
Json deleteBody(const Json &id);

// "/crm/partners": the partner row maps, in reply order, and how many entries were no record
// (the page names them). The search text is sent trimmed; filter is "all", "customer" or
// "supplier". A refusal fails with "Failed to load partners"; a reply without a "partners" list
// fails as WrongShape.
QCoro::Task<RecordRows> listPartners(QString searchText, QString filter);
// One partner record by id: the first of "partners", nothing when the reply has none.
QCoro::Task<std::optional<Json>> fetchPartnerRecord(QString id);
// The business partners an individual may belong to (only the object rows).
QCoro::Task<std::vector<Json>> fetchCompanies();
// "/users/link/": the organisation's payment terms ("code", "paylabel"); none when missing.
// A refusal fails with "Failed to load organization".
QCoro::Task<std::vector<Json>> loadPaymentTerms();

// What a save or an address creation answers: the host's message (may be empty) and the record
// just stored (the first of "partner") when the reply carries one.
struct StoredRecord {
    QString message;
    std::optional<Json> record;
};

// The keys the partner writes' unknown outcomes are kept under: a stored partner, and an address.
QString partnerKey(const QString &id);
QString addressKey(const QString &id);

// Saves a partner object: a new one (no id) is a create found among the partners listed since by
// every field sent that the host lists; a stored one is a set, read again by its id. A refusal fails
// with the reply's "message" or "Failed to save partner". A create's answer without the record it
// made (no "partner" list holding it with its id: {}, a message only, null or a text) is no answer:
// it fails as WrongShape, and the write is looked for. The same holds for an address.
api::Write<StoredRecord> partnerWrite(Json partner, bool isNew);
// Creates an extra address from the address sheet's map, sent unchanged: found among the addresses
// of its partner ("partner_id") not listed before. Kept under the draft of the sheet that sent it
// (draftKey), so that a second address never takes the first's unknown. A refusal fails with the
// reply's "message" or "Failed to save address".
api::Write<StoredRecord> addressWrite(Json address, QString draft);
// A new partner's save body read back into the form's draft (a form that takes up a draft left
// unresolved); the picture is not: its bytes went, not the file.
::crm::PartnerDraft draftOf(const Json &sent);
// The partner an address's create body is for.
QString addressPartnerOf(const Json &sent);
// Deletes a partner by id (done once it is no longer listed), or an address of the partner
// `partnerId` (done once the partner no longer holds it); the reply body is not read. A refusal
// fails with "Failed to delete partner" or "Failed to delete address".
api::Write<api::Nothing> partnerDeleteWrite(Json id);
api::Write<api::Nothing> addressDeleteWrite(Json id, QString partnerId);

// The extra addresses of a partner as the host holds them now: its contacts, and its billing and
// shipping address records. Nothing when the partner is not listed.
QCoro::Task<std::vector<Json>> partnerAddresses(QString partnerId);

} // namespace api::crm
