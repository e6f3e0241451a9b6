#pragma once
// One payment of the payments list in a sheet: its reference, date, status and amount, its journal
// items and the invoices it is attached to. "Unreconcile" (only for a payment attached to an
// invoice) and "View Invoice" are the list's own actions: the sheet only asks for them, and keeps
// showing the payment as it was until it is closed.
#include <functional>
#include "models/JournalEntry.h"
#include "screens/partials/BottomSheet.h"

class PaymentDetailsSheet : public BottomSheet {
    Q_OBJECT
public:
    // Builds the sheet over the page and shows it.
    PaymentDetailsSheet(const JournalEntry &payment, QWidget *page);

signals:
    void unreconcileRequested(qint64 journalEntry);
    void invoiceRequested(const Json &invoice);
};

// "Confirm Unreconciliation" with Cancel and Unreconcile; `confirmed` runs only for Unreconcile
// (Cancel, Escape and closing the box send nothing).
void askUnreconcile(QWidget *parent, std::function<void()> confirmed);
