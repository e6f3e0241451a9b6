#pragma once
// What a quotation's menu entries do from the quotation list: confirm (or accept), reject,
// duplicate, delete, turn into an invoice with or without its stock movement, and the output
// actions (PDF, share, e-mail), which share the invoices' output code. Each action ends when its
// work has (a bulk run awaits each before the next), shows its own messages and holds the
// screen's busy flag while a request is out; once the page is gone nothing more happens.
//
//     sales::runQuotationAction(sales::quotationListScreen(...), sales::QuotationAction::Confirm, row);
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/list/Rows.h"
#include "core/sales/QuotationStatusActions.h"
#include "screens/invoicing/InvoiceStatusActions.h"

namespace sales {

// The list as the actions see it: `refresh` reloads the session and the list (after a
// confirmation, a rejection or a conversion), `reloadList` the list only (after a delete),
// `openQuotation` opens a quotation in the editor (a duplicate's new copy). A bulk run passes
// none of the three reloads and reloads once at its end.
invoicing::ActionScreen quotationListScreen(QWidget *page, std::function<void(bool)> setLoading,
                                            std::function<bool()> isLoading, std::function<void()> refresh,
                                            std::function<void()> reloadList, std::function<void(Json)> openQuotation,
                                            std::optional<Json> organisation);

// The glyph of an action's icon (solid style); the messaging icon is the brand's, drawn apart.
char32_t actionGlyph(ActionIcon icon);

// Runs one action on a quotation summary record; "edit" is the page's own. A delete asks first
// unless a bulk run has asked once for all (`askedForAll`). Ends with how its write ended (an
// action that writes nothing, or is declined, as not done).
QCoro::Task<invoicing::WriteEnd> runQuotationAction(invoicing::ActionScreen screen, QuotationAction action, Json quotation,
                                     bool askedForAll = false);

// An action whose write for the quotation is unresolved is withheld wherever it would be offered
// (the write routine looks for it instead): a duplicate while its copy is not known, any change
// while a change is not known, and everything while its deletion is not known.
bool isWithheld(QuotationAction action, const Json &quotation);
// A screen that opens a quotation shows its unresolved write, if one stands.
bool showUnresolved(const invoicing::ActionScreen &screen, const Json &quotation);
// A list shows the unresolved write of the first of its rows that has one, found from the
// unresolved writes rather than asked of each row; the screen is made only then.
bool showFirstUnresolved(const std::function<invoicing::ActionScreen()> &screen, const list::Rows &rows);

// The conversion: asks whether the stock moves now, posts the movement through the stock
// dialog when it does, creates the invoice and waits until its editor has closed.
QCoro::Task<invoicing::WriteEnd> convertToInvoice(invoicing::ActionScreen screen, Json quotation);

} // namespace sales
