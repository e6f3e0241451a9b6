#pragma once
// The requests of a bank transaction's reconciliation: its detail (the transaction, the partners
// and invoices the host suggests), the invoice and partner searches, and the validation, which
// books the match and is sent once.
#include <QList>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "core/accounting/Reconciliation.h"
#include "core/list/Rows.h"

namespace api::accounting {

// "org_id", "userid", "action" "detailed_transaction", "transaction_id" (as the transaction has it).
Json transactionDetailBody(const Session &session, const Json &transactionId);
// The reply's "data" (nothing when it has none). A status other than 200 fails as Refused.
QCoro::Task<std::optional<Json>> loadTransactionDetail(Json transactionId);

// "org_id", "userid", then "partner" (the partner's id as text, only with a partner) and "search_key".
Json invoiceSearchBody(const Session &session, const std::optional<Json> &partner, const QString &query);
// The invoices the host finds whose status is "open" or "paid"; none on any failure.
QCoro::Task<QList<Json>> searchInvoices(std::optional<Json> partner, QString query);

// "org_id", "userid", "search_key".
Json partnerSearchBody(const Session &session, const QString &query);
// The host's partners for the text; none on any failure.
QCoro::Task<QList<Json>> searchPartners(QString query);

// The match ("validate_transaction"). A status other than 200 fails as Refused with the reply's
// "message", or `refused` when it has none. Without an answer, the transaction read again shows
// whether it is reconciled.
api::Write<api::Nothing> validationWrite(const ::accounting::Reconciliation &match, Json transactionId, QString refused);

// "org_id", "journal_id", "date_from", "date_to", "coa_id", "taxid", "partner_id", "payment_type",
// "filtered" true. `details` are the journal browser's arguments ("id", "coa_id" or "taxid").
Json journalEntriesBody(const Session &session, const Json &details, const QString &from, const QString &to);
struct JournalLists {
    list::Rows entries;
    list::Rows items;
};
// The entries and items of one journal, account or tax. A status other than 200 fails as
// Refused; "entries" or "items" that is not a list of records (or missing) as WrongShape.
QCoro::Task<JournalLists> loadJournalEntries(Json details, QString from, QString to);
// A 200 reply's body read into the two lists (the part of loadJournalEntries that needs no host);
// the rows are moved out of the body. The entries (the list that grows with the journal's use)
// are those `entries` read as the reply was decoded, when it read them.
JournalLists readJournalLists(Json body, const ListRecords &entries = ListRecords("entries"));

} // namespace api::accounting
