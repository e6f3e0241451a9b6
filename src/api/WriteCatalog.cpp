/*
 * Defines the constant records that describe the program's writes to the host, and the two
 * functions that look through them. A record pairs an id, a title and a kind with text naming the
 * request and the evidence of its outcome; nothing here sends or reads. Of the closing flags, the
 * first marks an outcome kept across restarts, and the second is off exactly where the evidence
 * text begins with "none". all() gathers the records' addresses into one list and byId() searches
 * that list, so a record has to be entered there before it can be found by its id.
 */
#include "api/WriteCatalog.h"

namespace api::declared {

namespace {
using outcome::Kind;
} // namespace

// Kept across restarts: a till opened twice holds two drawers, as money is.
const WriteDecl startSession{"pos/session/create", "Start Session", Kind::Create,
    "/pointofsale/session type=create",
    "the sessions list: an open session of the till that was not listed before", true, true};
// The evidence is the state of one known session, so no earlier list is needed. startSession
// differs: its new session is told apart by not having been listed before.
const WriteDecl closeSession{"pos/session/close", "Close Session", Kind::Transition,
    "/pointofsale/session type=close",
    "the sessions list: the session no longer open", false, true};
// Secrets are not part of the evidence, so a match says nothing about them: a save that changes
// only a secret reads the same before and after.
const WriteDecl saveAcquirer{"pos/acquirer/configure", "Save an acquirer's configuration", Kind::Set,
    "/pointofsale type=configure_acquirer",
    "the configured acquirers: the values typed kept, secrets left out", false, true};
// Where the host lists its configured acquirers by their name only, no read shows what a save
// stored: a save without an answer is the user's to send again (a save twice stores the same).
const WriteDecl saveAcquirerUnread{"pos/acquirer/configure-unread", "Save an acquirer's configuration the host lists by name only",
    Kind::Set, "/pointofsale type=configure_acquirer",
    "none the host offers: the configured acquirers are listed by their name only; sending again is the user's word", false, false};
// A list by name alone is enough here, because the evidence is a missing entry and not stored
// values. That is why deleting has one record where saving has two.
const WriteDecl deleteAcquirer{"pos/acquirer/delete", "Delete an acquirer's configuration", Kind::Transition,
    "/pointofsale type=delete_acquirer",
    "the configured acquirers: the acquirer no longer listed", false, true};
// Two sales can be alike, such as two of one item at 3.00 paid in cash, so equal lines, payments
// and totals do not settle it. The order must also be one the till has not seen.
const WriteDecl placeOrder{"pos/order/create", "Complete a sale or pay a table's order", Kind::Create,
    "/pointofsale/order type=create",
    "the session's orders: one the till has not seen, with the sale's lines, payments and totals", true, true};
// A Transition, as an existing order changes state. The evidence is that the draft state is gone;
// it does not name the state reached.
const WriteDecl refundOrder{"pos/order/refund", "Refund a draft order", Kind::Transition,
    "/pointofsale/refund",
    "the orders: the order no longer a draft", true, true};
const WriteDecl initiateCashUp{"pos/cashup/initiate", "Start a cash-up", Kind::Transition,
    "/pointofsale/cashup type=initiate",
    "the session: its cash-up started", false, true};
// Of the three cash-up records this is the one whose outcome is kept across restarts. They share a
// path and differ in the type sent.
const WriteDecl completeCashUp{"pos/cashup/complete", "Complete a cash-up", Kind::Transition,
    "/pointofsale/cashup type=complete",
    "the session: its cash-up complete", true, true};
// Moves the cash-up backwards, so once it has taken effect the evidence of completeCashUp no
// longer holds for that session.
const WriteDecl restartCashUp{"pos/cashup/restart", "Restart a cash-up", Kind::Transition,
    "/pointofsale/cashup type=force_restart",
    "the session: its cash-up back to counting (restarting twice is harmless)", false, true};
// The evidence names no value to compare, just a fresh read. That is enough because a repeat
// arrives at the same totals.
const WriteDecl recalculateSession{"pos/session/recalculate", "Recalculate a session's totals", Kind::Set,
    "/pointofsale/session type=recalculate",
    "the session read again (the same totals twice are harmless)", false, true};
const WriteDecl savePosConfig{"pos/config/update", "Save the point-of-sale configuration", Kind::Set,
    "/pointofsale/config type=update",
    "the configuration read again holding what was sent", false, true};
// A Create, since each send makes another message for the customer. With no read to show the first
// one, the second flag is off and a person decides about a repeat.
const WriteDecl sendReceipt{"pos/receipt/send", "Send a receipt by text or e-mail", Kind::Create,
    "/pointofsale/printer type=send_receipt",
    "none the host offers: sending again is the cashier's word", false, false};
const WriteDecl saveLayout{"pos/table/layout", "Save the floor layout", Kind::Set,
    "/pointofsale/table type=save_layout",
    "the floor's tables in the places sent", false, true};
// A table that already had the same name and seats does not count: the match must also be missing
// from the list as it was before the write.
const WriteDecl createTable{"pos/table/create", "Add a table", Kind::Create,
    "/pointofsale/table type=create",
    "the floor's tables: one not listed before, with the name, seats and place sent", false, true};
const WriteDecl updateTable{"pos/table/update", "Change a table", Kind::Set,
    "/pointofsale/table type=update",
    "the floor's tables: the table holding what was sent", false, true};
const WriteDecl deleteTable{"pos/table/delete", "Delete a table", Kind::Transition,
    "/pointofsale/table type=delete",
    "the floor's tables: the table no longer listed", false, true};
// A balance has no new row to look for, so the evidence is a difference and needs the balance from
// before the write: a member at 120 who is given 30 should read 150.
const WriteDecl addPoints{"pos/points/add", "Add loyalty points", Kind::Create,
    "/pointofsale type=add_points",
    "the members: the member's points moved by the points sent", false, true};
// Judged by the same difference as addPoints, but downwards: 50 redeemed from 120 should read 70.
const WriteDecl redeemPoints{"pos/points/redeem", "Redeem loyalty points", Kind::Create,
    "/pointofsale type=redeem_points",
    "the members: the member's points moved by the points sent", false, true};
// One record stands for two request types, and their effects can cancel out: 50 redeemed and 50
// added leave the balance where it was. A difference in the balance, as addPoints uses, would not
// show that.
const WriteDecl orderRewards{"pos/order/rewards", "Redeem and add the loyalty points of a booked sale", Kind::Create,
    "/pointofsale type=redeem_points, add_points",
    "none the host offers: sent once after the sale is booked, never offered again", false, false};
const WriteDecl createMember{"pos/member/create", "Add a loyalty member", Kind::Create,
    "/pointofsale action=loyalty type=create_member",
    "the members: one not listed before, with the name, e-mail and phone sent", false, true};
const WriteDecl createVoucher{"pos/voucher/create", "Create a voucher", Kind::Create,
    "/pointofsale action=voucher type=create",
    "the vouchers: one not listed before, with the code, kind and value sent", false, true};
const WriteDecl deactivateVoucher{"pos/voucher/deactivate", "Deactivate a voucher", Kind::Transition,
    "/pointofsale type=deactivate",
    "the vouchers: the voucher no longer active", false, true};
// A count that goes from 3 to 4 does not tell whose use it was, so the count cannot serve as
// evidence and the second flag is off.
const WriteDecl useVoucher{"pos/voucher/use", "Use the voucher of a booked sale", Kind::Transition,
    "/pointofsale type=redeem",
    "none the host offers: a use is one more in the voucher's count, which another till's use makes too", false, false};
// A partner may pay the same amount twice in a day, so the matching fields count only together
// with the payment not having been listed before.
const WriteDecl registerPayment{"payments/register", "Register a payment", Kind::Create,
    "/accounting/registerpayment",
    "the partner's payment history: a payment not listed before, with the amount, memo, day and journal sent", true, true};
const WriteDecl allocatePayment{"payments/allocate", "Allocate a payment to an invoice", Kind::Transition,
    "/accounting/registerpayment allocate_payment",
    "the payment history: the payment attached to the invoice", true, true};
// The reverse of allocatePayment, read from the same history: the evidence of one stops holding
// once the other has taken effect.
const WriteDecl unreconcilePayment{"payments/unreconcile", "Unreconcile a payment", Kind::Transition,
    "/accounting/registerpayment unreconcile",
    "the payment history: the payment no longer attached", true, true};
const WriteDecl createBankAccount{"banking/account/create", "Create a bank account", Kind::Create,
    "/accounting/banking action=create_account",
    "the bank accounts: one not listed before, with the name, number, bank, branch and currency sent", false, true};
const WriteDecl deleteBankAccount{"banking/account/delete", "Delete a bank account", Kind::Transition,
    "/accounting/banking/ action=delete_account",
    "the bank accounts: the account no longer listed", false, true};
const WriteDecl createStatement{"banking/statement/create", "Create a bank statement", Kind::Create,
    "/accounting/banking/ action=create_statement",
    "the account's statements: one not listed before, with the name, dates and balances sent", true, true};
const WriteDecl createTransaction{"banking/transaction/create", "Create a bank transaction", Kind::Create,
    "/accounting/banking/ action=create_transaction",
    "the account's transactions: one not listed before, with the date, amount and text sent", true, true};
// One request carries a whole file, so the outcome is judged by the statement's summary and not
// line by line.
const WriteDecl importStatement{"banking/statement/import", "Import a statement file", Kind::Create,
    "/accounting/banking/ action=batch_statement_create",
    "the account's statements: one not listed before, with the statement's dates, closing balance and count", true, true};
const WriteDecl updateBank{"banking/account/update", "Change a bank account's settings", Kind::Set,
    "/accounting/banking/ action=update_bank",
    "the account's details holding what was sent", false, true};
const WriteDecl linkBankFeed{"banking/feed/link", "Link the bank feed", Kind::Transition,
    "/accounting/banking/ action=link_plaid",
    "the account's details: its feed linked", false, true};
// Unlike the other banking Transitions, deleteBankAccount and linkBankFeed, this one is kept
// across restarts.
const WriteDecl validateTransaction{"banking/transaction/validate", "Reconcile a bank transaction", Kind::Transition,
    "/accounting/banking/ validation",
    "the transaction: reconciled", true, true};
// The evidence is that accounts are listed at all, whichever chart they came from. It tells before
// from after where the organisation began with none.
const WriteDecl submitChart{"accounting/chart/apply", "Apply a chart of accounts", Kind::Transition,
    "/accounting/submit-coa/",
    "the organisation's chart of accounts: accounts listed", false, true};
const WriteDecl submitTemplate{"accounting/templates/apply", "Apply journal or tax templates", Kind::Transition,
    "/accounting/submit-journal/, /accounting/submit-taxes/",
    "the journals or taxes listed", false, true};
// organisationInfo and saveTemplates name this same path, so a path does not identify a record;
// the id does. The three differ in which of the organisation's values are compared.
const WriteDecl accountingDefaults{"accounting/defaults", "Save the accounting defaults", Kind::Set,
    "/organisation/update/info",
    "the organisation holding the defaults sent", false, true};
// A Create, unlike refundOrder: the refund of an invoice appears as a new document, a credit note,
// so the evidence is a new entry and not a changed state.
const WriteDecl refundInvoice{"invoice/refund", "Refund an invoice", Kind::Create,
    "/invoicing/getinvoice refund_invoice",
    "the partner's documents: a credit note not listed before, for the invoice", true, true};
// The original has the same lines and total as its copy, and so has any earlier copy. Not having
// been listed before is what singles out the new draft.
const WriteDecl duplicateInvoice{"invoice/duplicate", "Duplicate an invoice", Kind::Create,
    "/invoicing/getinvoice duplicate_invoice",
    "the partner's drafts: one not listed before, with the invoice's lines and total", false, true};
const WriteDecl validateInvoice{"invoice/validate", "Validate an invoice", Kind::Transition,
    "/invoicing/getinvoice validate_invoice",
    "the invoice's status", false, true};
// One record covers two actions, so the status to expect depends on which of them was sent.
const WriteDecl changeInvoiceStatus{"invoice/status", "Cancel an invoice or make it pro-forma", Kind::Transition,
    "/invoicing/getinvoice cancel, proforma",
    "the invoice's status", false, true};
const WriteDecl deleteInvoice{"invoice/delete", "Delete an invoice", Kind::Transition,
    "/invoicing/getinvoice delete",
    "the partner's invoices no longer listing it", false, true};
// The flags are positional: the third has to be written out as false so that the fourth can be
// set. This is the one record that sets the fourth; records with two flags leave the rest at their
// defaults.
const WriteDecl mailDocument{"document/mail", "Send a document by e-mail", Kind::Create,
    "/crm/sendemail/",
    "none the host offers: sending again asks first", false, false, false, true};
// A document may already hold a line of 2 pieces at 10.00 for the same product, so an equal line
// is evidence only when it was not listed before. Invoices and quotations share the record, though
// their paths differ.
const WriteDecl addInvoiceLine{"invoice/line/add", "Add a line to an invoice or quotation", Kind::Create,
    "/invoicing/addline, /sales/addline",
    "the document's lines: one not listed before, with the product, quantity and price sent", false, true};
const WriteDecl changeInvoiceLine{"invoice/line/change", "Change a line of an invoice or quotation", Kind::Set,
    "/invoicing/addline line_item.id",
    "the document's lines: the line holding the values sent", false, true};
const WriteDecl removeInvoiceLine{"invoice/line/remove", "Remove a line of an invoice or quotation", Kind::Transition,
    "/invoicing/addline line_item.delete",
    "the document's lines: the line no longer listed", false, true};
// This and saveInvoice name the same path and are told apart by the id. Without one, the result
// has to be found among the partner's invoices; with one, that invoice is read and compared.
// Products, partners and quotations follow the same split.
const WriteDecl createInvoice{"invoice/create", "Save a new invoice", Kind::Create,
    "/invoicing/getinvoice/ (no id)",
    "the partner's invoices: one not listed before, with the partner, dates and reference sent", false, true};
const WriteDecl saveInvoice{"invoice/save", "Save an invoice", Kind::Set,
    "/invoicing/getinvoice/ id",
    "the invoice read again holding what was sent", false, true};
// A Transition although an invoice comes out of it: the evidence is the quotation's own state, so
// the new invoice need not be searched for.
const WriteDecl quotationInvoice{"quotation/invoice", "Create an invoice from a quotation", Kind::Transition,
    "/sales/orderdetail/ invoiced, /invoicing/getinvoice quotation",
    "the quotation: invoiced", false, true};
const WriteDecl duplicateQuotation{"quotation/duplicate", "Duplicate a quotation", Kind::Create,
    "/sales/orderdetail/ duplicate_order",
    "the partner's draft quotations: one not listed before, with the quotation's lines and total", false, true};
// Three actions share this record, and each leads to its own status, so the evidence has to be
// read against the action sent.
const WriteDecl changeQuotationStatus{"quotation/status", "Confirm, reject or cancel a quotation", Kind::Transition,
    "/sales/orderdetail/ confirm, reject, cancel",
    "the quotation's status", false, true};
const WriteDecl deleteQuotation{"quotation/delete", "Delete a quotation", Kind::Transition,
    "/sales/orderdetail/ delete",
    "the customer's quotations no longer listing it", false, true};
const WriteDecl createQuotation{"quotation/create", "Save a new quotation", Kind::Create,
    "/sales/orderdetail/ save (no id)",
    "the customer's quotations: one not listed before, with the customer, dates and reference sent", false, true};
const WriteDecl saveQuotation{"quotation/save", "Save a quotation", Kind::Set,
    "/sales/orderdetail/ save id",
    "the quotation read again holding what was sent", false, true};
// A Set, because the quantities are absolute: a location at 8 that is set to 12 reads 12, and a
// repeat leaves it at 12.
const WriteDecl adjustStock{"stock/adjust", "Adjust stock", Kind::Set,
    "/inventory/ops/getdata stock_adjustment",
    "the product's stock by location holding the quantities sent", false, true};
// A Create, because movements add up, in contrast to adjustStock: 4 pieces posted twice move 8.
// The new entry has to be looked for before any repeat.
const WriteDecl postMovement{"stock/move", "Post a stock movement", Kind::Create,
    "/inventory/ops/getdata invoice_moves",
    "the stock moves: one not listed before, with the document, product and quantity sent", false, true};
const WriteDecl createProduct{"product/create", "Create a product", Kind::Create,
    "/inventory/editproduct/ (no id)",
    "the products: one not listed before, with the name, codes, prices, type, unit, category, taxes and accounts sent", false, true};
const WriteDecl saveProduct{"product/save", "Save a product", Kind::Set,
    "/inventory/editproduct/ id",
    "the product read again holding what was sent", false, true};
const WriteDecl deleteProduct{"product/delete", "Delete a product", Kind::Transition,
    "/inventory/deleteproduct",
    "the products: the product no longer listed", false, true};
// The evidence is the same as for deleteProduct, since both make the product leave the list. The
// read shows that it is gone, not which of the two requests did it.
const WriteDecl archiveProduct{"product/archive", "Archive a product", Kind::Transition,
    "/inventory/archiveproduct",
    "the products: the product no longer listed", false, true};
const WriteDecl createCategory{"product/category/create", "Create a category", Kind::Create,
    "/inventory/categories",
    "the categories: one not listed before, with the name and parent sent", false, true};
// The evidence covers the attributes as well as their values, so a read that shows the attribute's
// name alone does not settle it.
const WriteDecl manageAttribute{"product/attribute", "Manage a product attribute", Kind::Set,
    "/inventory/attributes/manage",
    "the product read again: its attributes and their values", false, true};
// Fields that the host does not list back stay out of the comparison; counting them would make a
// partner that was stored look missing.
const WriteDecl createPartner{"partner/create", "Create a partner", Kind::Create,
    "/crm/editpatner (no id)",
    "the partners: one not listed before, with every field sent that the host lists (names, e-mail, phones, address)", false, true};
const WriteDecl savePartner{"partner/save", "Save a partner", Kind::Set,
    "/crm/editpatner id",
    "the partner read again holding what was sent", false, true};
// Goes to the same path as the partner records; the partner_id marks it as an address, and the
// list to read is that partner's addresses.
const WriteDecl createAddress{"partner/address/create", "Add a partner's address", Kind::Create,
    "/crm/editpatner partner_id",
    "the partner's addresses: one not listed before, with the name, street, phone and e-mail sent", false, true};
// One record serves partners and addresses, so which list to read depends on what was deleted.
const WriteDecl deletePartner{"partner/delete", "Delete a partner or an address", Kind::Transition,
    "/crm/editpatner delete",
    "the partners, or the partner's addresses: no longer listed", false, true};
const WriteDecl createTask{"calendar/task/create", "Create a task", Kind::Create,
    "/crm/calendar/ task (no id)",
    "the calendar: a task not listed before, with the title, description and time sent", false, true};
const WriteDecl saveTask{"calendar/task/save", "Save a task", Kind::Set,
    "/crm/calendar/ task id",
    "the calendar: the task holding what was sent", false, true};
const WriteDecl markTaskDone{"calendar/task/done", "Mark a task done", Kind::Transition,
    "/crm/calendar/ done",
    "the calendar: the task done", false, true};
// Only the start time counts as evidence here, whereas saveTask compares what was sent as a whole.
const WriteDecl rescheduleTask{"calendar/task/reschedule", "Reschedule a task", Kind::Set,
    "/crm/calendar/ reschedule",
    "the calendar: the task starting at the time sent", false, true};
const WriteDecl deleteTask{"calendar/task/delete", "Delete a task", Kind::Transition,
    "/crm/calendar/ delete task",
    "the calendar: the task no longer listed", false, true};
// Meetings and reminders share this record and the two below it, while tasks have their own,
// although all of them go to the calendar path.
const WriteDecl createAppointment{"calendar/appointment/create", "Create a meeting or a reminder", Kind::Create,
    "/crm/calendar/ meeting, reminder (no id)",
    "the calendar: an appointment not listed before, with the title and time sent", false, true};
const WriteDecl saveAppointment{"calendar/appointment/save", "Save a meeting or a reminder", Kind::Set,
    "/crm/calendar/ meeting, reminder id",
    "the calendar: the appointment holding what was sent", false, true};
const WriteDecl deleteAppointment{"calendar/appointment/delete", "Delete an appointment", Kind::Transition,
    "/crm/calendar/ delete",
    "the calendar: the appointment no longer listed", false, true};
// The same text may rightly go to the same recipient twice, so an equal message proves nothing
// unless it was not listed before.
const WriteDecl sendMessage{"message/send", "Send a message", Kind::Create,
    "/crm/messaging create",
    "the messages: one not listed before, with the recipient and text sent", false, true};
const WriteDecl markRead{"message/read", "Mark a message read", Kind::Transition,
    "/crm/messaging mark_read",
    "the messages: the item read", false, true};
const WriteDecl archiveMessage{"message/archive", "Archive a message", Kind::Transition,
    "/crm/messaging archive",
    "the messages: the item no longer listed", false, true};
// Shares its evidence with archiveMessage: either request takes the item off the list, and the
// read does not tell them apart.
const WriteDecl deleteMessage{"message/delete", "Delete a message", Kind::Transition,
    "/crm/messaging delete",
    "the messages: the item no longer listed", false, true};
// The second flag is off for another reason than in the other records: a repeat does no harm, so
// the outcome need not be known.
const WriteDecl notifyDelivered{"message/delivered", "Tell a message delivered", Kind::Transition,
    "/crm/messaging delivered",
    "none needed: a receipt sent on its own, harmless twice", false, false};
const WriteDecl createTicket{"ticket/create", "Open a support ticket", Kind::Create,
    "/help/create",
    "the tickets: one not listed before, with the subject, text, priority and category sent", false, true};
// The evidence is an attempt to sign in and not a list, so the address and password that were sent
// are still needed after the request has gone unanswered.
const WriteDecl signUp{"account/signup", "Sign up", Kind::Transition,
    "/accounts/newaccount/",
    "signing in with the address and password sent", false, true};
const WriteDecl resetPassword{"account/reset", "Ask for a password reset e-mail", Kind::Create,
    "/accounts/login/ reset_password",
    "none the host offers: a second e-mail is the cost, so sending again asks first", false, false};
// The token works once, so sending the same request again cannot help even if the first one
// arrived. Recovery starts from a fresh sign-in, which brings a new token.
const WriteDecl tokenLogin{"account/token", "Exchange the web sign-in's token for a session", Kind::Transition,
    "/auth/token_login/",
    "none the host offers (the token is for one use): without an answer the sign-in is begun again", false, false};
const WriteDecl confirmEmail{"account/confirm", "Send the e-mail confirmation again", Kind::Create,
    "/auth/confirm-email",
    "none the host offers: a second mail is the cost", false, false};
// The one record that sets the third flag. As the flags are positional, dropping one of the two
// before it would turn it into a different flag.
const WriteDecl createOrganisation{"organisation/create", "Create an organisation", Kind::Create,
    "/organisation/create",
    "the user's organisations: one not listed before, with the name sent", false, true, true};
const WriteDecl organisationInfo{"organisation/info", "Save an organisation's details", Kind::Set,
    "/organisation/update/info, the wizard's steps",
    "the organisation read again holding what was sent", false, true};
// A Transition and not a Set: the evidence is that the logo differs from the earlier one, not that
// it equals the picture sent. The earlier logo therefore has to be known before the upload.
const WriteDecl organisationLogo{"organisation/logo", "Upload an organisation's logo", Kind::Transition,
    "/organisation/update/logo",
    "the organisation read again: a logo other than the one before", false, true};
const WriteDecl acceptInvitation{"organisation/join", "Accept an invitation", Kind::Transition,
    "/organisation/users/acceptinvitation",
    "the user's organisations: the organisation listed", false, true};
const WriteDecl editUser{"user/edit", "Edit a user", Kind::Set,
    "/organisation/useredit/",
    "the users: the user holding what was sent", false, true};
// A Create without evidence, as an invitation that was sent appears in no list; the second flag is
// off.
const WriteDecl inviteUser{"user/invite", "Invite a user", Kind::Create,
    "/organisation/users/invite/",
    "none the host offers (it lists no invitations): sending again asks first", false, false};
const WriteDecl saveTemplates{"organisation/templates", "Save the document templates", Kind::Set,
    "/organisation/update/info with the nine template settings",
    "the organisation read again holding the settings sent", false, true};
// Goes to the same path as editUser but cannot borrow its evidence: the users' read shows what
// editUser changes, yet not these settings.
const WriteDecl saveSettings{"user/settings", "Save the user's own settings", Kind::Set,
    "/organisation/useredit/ from the settings page: language, theme, switches, quick actions",
    "none: the users' read does not list a user's settings, so only the user says to send again", false, false};

// The list lives until the program ends and is handed out by reference, so callers may keep the
// pointers in it and have nothing to free.
const std::vector<const WriteDecl *> &all()
{
    // Built once, on the first call, even when several threads call together. It holds addresses
    // and not copies, so an entry can be compared with the address of a named record. A new record
    // must be added here by hand: leaving it out still compiles, but neither the list nor byId()
    // would then know it.
    static const std::vector<const WriteDecl *> declared{
        &startSession, &closeSession, &saveAcquirer, &saveAcquirerUnread, &deleteAcquirer, &placeOrder, &refundOrder, &initiateCashUp, &completeCashUp, &restartCashUp, &recalculateSession, &savePosConfig, &sendReceipt, &saveLayout, &createTable, &updateTable, &deleteTable, &addPoints, &redeemPoints, &orderRewards, &createMember, &createVoucher, &deactivateVoucher, &useVoucher, &registerPayment, &allocatePayment, &unreconcilePayment, &createBankAccount, &deleteBankAccount, &createStatement, &createTransaction, &importStatement, &updateBank, &linkBankFeed, &validateTransaction, &submitChart, &submitTemplate, &accountingDefaults, &refundInvoice, &duplicateInvoice, &validateInvoice, &changeInvoiceStatus, &deleteInvoice, &mailDocument, &addInvoiceLine, &changeInvoiceLine, &removeInvoiceLine, &createInvoice, &saveInvoice, &quotationInvoice, &duplicateQuotation, &changeQuotationStatus, &deleteQuotation, &createQuotation, &saveQuotation, &adjustStock, &postMovement, &createProduct, &saveProduct, &deleteProduct, &archiveProduct, &createCategory, &manageAttribute, &createPartner, &savePartner, &createAddress, &deletePartner, &createTask, &saveTask, &markTaskDone, &rescheduleTask, &deleteTask, &createAppointment, &saveAppointment, &deleteAppointment, &sendMessage, &markRead, &archiveMessage, &deleteMessage, &notifyDelivered, &createTicket, &signUp, &resetPassword, &tokenLogin, &confirmEmail, &createOrganisation, &organisationInfo, &organisationLogo, &acceptInvitation, &editUser, &inviteUser, &saveTemplates, &saveSettings,
    };
    return declared;
}

// The pointer refers to the shared record itself, and the caller must test it for null before use.
const WriteDecl *byId(const QString &id)
{
    // A plain scan that stops at the first match, so ids must stay unique: a second record with
    // the same id would never be returned. The comparison is exact and minds case:
    // "pos/order/create" stops at the sixth entry, placeOrder, while "POS/order/create" runs
    // through the whole list.
    for (const WriteDecl *decl : all())
        if (id == QLatin1String(decl->id))
            return decl;
    return nullptr;
}

} // namespace api::declared
