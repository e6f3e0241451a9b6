/*
 * Gives the rest of the program the write records by name, together with a list of them and a
 * lookup by id. Code that knows its write when it is compiled can name the record, and a misspelt
 * name then fails to build; code that holds only an id as text goes through byId() and has to
 * handle a null result. Both ways lead to the same constant objects, so addresses can be compared.
 */
#pragma once
// Every write the program can send, declared once: its kind, the request, the read that shows its
// outcome when its answer never comes, and whether that outcome is kept across restarts (money).
// The table of writes is made from this list; a write cannot be sent without one of these.
#include <QString>
#include <vector>
#include "api/Writes.h"

namespace api::declared {

// A const object at namespace scope is private to its source file unless it was declared extern
// first. The source file includes this header, so these lines are what makes its definitions
// visible elsewhere; a record needs a line here as well as its definition.
extern const WriteDecl startSession;
extern const WriteDecl closeSession;
extern const WriteDecl saveAcquirer;
// Stands for the same request as saveAcquirer. Which of the two applies depends on whether the
// host's list shows the stored values or just the names.
extern const WriteDecl saveAcquirerUnread;
extern const WriteDecl deleteAcquirer;
extern const WriteDecl placeOrder;
extern const WriteDecl refundOrder;
extern const WriteDecl initiateCashUp;
extern const WriteDecl completeCashUp;
extern const WriteDecl restartCashUp;
extern const WriteDecl recalculateSession;
extern const WriteDecl savePosConfig;
extern const WriteDecl sendReceipt;
extern const WriteDecl saveLayout;
extern const WriteDecl createTable;
extern const WriteDecl updateTable;
extern const WriteDecl deleteTable;
extern const WriteDecl addPoints;
extern const WriteDecl redeemPoints;
extern const WriteDecl orderRewards;
extern const WriteDecl createMember;
extern const WriteDecl createVoucher;
extern const WriteDecl deactivateVoucher;
extern const WriteDecl useVoucher;
extern const WriteDecl registerPayment;
extern const WriteDecl allocatePayment;
extern const WriteDecl unreconcilePayment;
extern const WriteDecl createBankAccount;
extern const WriteDecl deleteBankAccount;
extern const WriteDecl createStatement;
extern const WriteDecl createTransaction;
extern const WriteDecl importStatement;
extern const WriteDecl updateBank;
extern const WriteDecl linkBankFeed;
extern const WriteDecl validateTransaction;
extern const WriteDecl submitChart;
extern const WriteDecl submitTemplate;
extern const WriteDecl accountingDefaults;
extern const WriteDecl refundInvoice;
extern const WriteDecl duplicateInvoice;
extern const WriteDecl validateInvoice;
extern const WriteDecl changeInvoiceStatus;
extern const WriteDecl deleteInvoice;
extern const WriteDecl mailDocument;
extern const WriteDecl addInvoiceLine;
extern const WriteDecl changeInvoiceLine;
extern const WriteDecl removeInvoiceLine;
// Creating and saving are separate records: the first is for a document that has no id yet, the
// second for one that has. Mixing them up would look for the wrong evidence, a new entry instead
// of changed values.
extern const WriteDecl createInvoice;
extern const WriteDecl saveInvoice;
extern const WriteDecl quotationInvoice;
extern const WriteDecl duplicateQuotation;
extern const WriteDecl changeQuotationStatus;
extern const WriteDecl deleteQuotation;
extern const WriteDecl createQuotation;
extern const WriteDecl saveQuotation;
extern const WriteDecl adjustStock;
extern const WriteDecl postMovement;
extern const WriteDecl createProduct;
extern const WriteDecl saveProduct;
extern const WriteDecl deleteProduct;
extern const WriteDecl archiveProduct;
extern const WriteDecl createCategory;
extern const WriteDecl manageAttribute;
extern const WriteDecl createPartner;
extern const WriteDecl savePartner;
extern const WriteDecl createAddress;
extern const WriteDecl deletePartner;
extern const WriteDecl createTask;
extern const WriteDecl saveTask;
extern const WriteDecl markTaskDone;
extern const WriteDecl rescheduleTask;
extern const WriteDecl deleteTask;
extern const WriteDecl createAppointment;
extern const WriteDecl saveAppointment;
extern const WriteDecl deleteAppointment;
extern const WriteDecl sendMessage;
extern const WriteDecl markRead;
extern const WriteDecl archiveMessage;
extern const WriteDecl deleteMessage;
extern const WriteDecl notifyDelivered;
extern const WriteDecl createTicket;
extern const WriteDecl signUp;
extern const WriteDecl resetPassword;
extern const WriteDecl tokenLogin;
extern const WriteDecl confirmEmail;
extern const WriteDecl createOrganisation;
extern const WriteDecl organisationInfo;
extern const WriteDecl organisationLogo;
extern const WriteDecl acceptInvitation;
extern const WriteDecl editUser;
extern const WriteDecl inviteUser;
extern const WriteDecl saveTemplates;
// A record added after this one also belongs at the end of the list in all(), which keeps to this
// order.
extern const WriteDecl saveSettings;

// Every declaration, in the order above.
const std::vector<const WriteDecl *> &all();
// The declaration of that id; nothing when there is none.
const WriteDecl *byId(const QString &id);

} // namespace api::declared
