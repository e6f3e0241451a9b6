#pragma once
// The invoice list's own requests: the list of one document type ("/invoicing/listinvoices/")
// and the body of the delete of one document ("/invoicing/getinvoice" with "delete": true).
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "core/Id.h"

namespace api::invoicing {

// The list connects within 49 s (its host can be slow to start answering); it ends at the
// program's overall limit.
Limits invoiceListLimits();

// List body, keys in order: org_id, search_key (trimmed), userid, invoicetype, id (null without one).
Json listBody(const Session &session, const QString &userId, const QString &searchText, const QString &type,
              const QString &invoiceId);
// Every record of "invoices" (none when it is null), in reply order, with or without its id: what
// the look for a new invoice reads, which offers a record it cannot name to the user rather than
// lose it. A status other than 200 fails as Refused; a body that is not JSON as NotJson; a reply
// without "invoices", or one that is not a list of records, as WrongShape.
QCoro::Task<std::vector<Json>> loadInvoiceList(QString searchText, QString type, QString invoiceId);
// The list page's rows: those it can show and open (with their id and type), and the number of
// entries of "invoices" it cannot (left out, for the list to say so).
QCoro::Task<RecordRows> loadInvoiceRows(QString searchText, QString type, QString invoiceId);

// Delete body, keys in order: org_id, myuser (the preference "userid"), id (as the row has it),
// delete. The deletion is a write: api::invoicing::deleteWrite (InvoiceActions.h).
Json deleteBody(const Session &session, const Id &id);

} // namespace api::invoicing
