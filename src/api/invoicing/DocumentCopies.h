#pragma once
// Writes that make a new document for a partner (an invoice's duplicate, refund or credit note; a
// quotation's duplicate). The host's answer names the new document; when that answer never comes
// the document is looked for among the partner's documents, by what the host lists then that it
// did not list before the write went out: never by a number, a total or a name.
//
//     const ActionReply reply = co_await api::invoicing::postInvoiceCopy(body, refused, CopyOf::Duplicate);
//
// The partner's documents are listed first. Unanswered, the call fails as CopyNotAnswered (a
// NoAnswer failure) with what the second listing found; when either listing could not be read,
// nothing was looked for and the user is told to check.
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiError.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/invoicing/InvoiceList.h"
#include "api/invoicing/Invoices.h"
#include "api/sales/Quotations.h"

namespace api::invoicing {

enum class CopyOf {
    Duplicate,  // a new draft
    Refund,     // a credit note or refund, in whatever status the host gives it
};

class CopyNotAnswered : public ApiError {
public:
    CopyNotAnswered(std::vector<Json> found, bool looked);
    // The partner's documents listed after the write that were not listed before it (for a
    // duplicate, its drafts only); empty when the host made none, or the look failed.
    const std::vector<Json> &found() const { return m_found; }
    // False when the partner's documents could not be listed again: nothing is known.
    bool looked() const { return m_looked; }

private:
    std::vector<Json> m_found;
    bool m_looked = false;
};

// The documents of `now` whose id `before` does not list; for a duplicate, its drafts only.
std::vector<Json> documentsSince(const std::vector<Json> &before, const std::vector<Json> &now, CopyOf copy,
                                 bool quotations);

// A new invoice's save (its body has no "id" yet) is the same kind of write: without an answer the
// invoice listed afterwards and not before, with the number sent, is the one saved (handed back
// in CopyNotAnswered). Saving an invoice the host has already sends the same values again:
// harmless, so it goes as it is.
QCoro::Task<::invoicing::InvoiceRecord> saveInvoiceLookedFor(Json body);

// The same for a new quotation's save, told by the number sent when it has one; a quotation the
// host has is saved as it is.
QCoro::Task<Json> saveQuotationLookedFor(Json body);

// A document's deletion whose answer never came: the partner's documents are listed again, and the
// document listed no more was deleted. Fails as RemovalNotAnswered (a NoAnswer failure) saying
// what that look found.
class RemovalNotAnswered : public ApiError {
public:
    RemovalNotAnswered(bool gone, bool looked);
    bool gone() const { return m_gone; }
    // False when the partner's documents could not be listed again: nothing is known.
    bool looked() const { return m_looked; }

private:
    bool m_gone = false;
    bool m_looked = false;
};
// The invoice editor's and row menu's deletion (an action body) and the list's own one.
QCoro::Task<ActionReply> postInvoiceRemoval(Json body, QString refusedText, Json partnerId);
QCoro::Task<QString> deleteInvoiceLookedFor(Id id, Json partnerId);

// The partner is the body's "partner" (the id the action bodies carry).
QCoro::Task<ActionReply> postInvoiceCopy(Json body, QString refusedText, CopyOf copy);
QCoro::Task<api::sales::ActionReply> postQuotationCopy(Json body, QString refusedText);

} // namespace api::invoicing
