#pragma once
// Printing from the restaurant checkout: one routine that tries the selected network printer,
// then the host's printer channel, then the PDF through the print dialog, and tells the cashier
// in the page's message bar where the document went; and the checkout's "Print Bill" and
// "Kitchen" tabs, which read the ticket afresh whenever they print or are refreshed.
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>
#include "core/pos/RestaurantTicket.h"

using RestaurantTicketSource = std::function<pos::RestaurantTicket()>;

QCoro::Task<void> printRestaurantDocument(QWidget *page, pos::RestaurantDocument type, pos::RestaurantTicket ticket);

class RestaurantBillTab : public QWidget {
    Q_OBJECT
public:
    RestaurantBillTab(RestaurantTicketSource ticket, QWidget *parent = nullptr);
    // Shows the current cart, totals and table.
    void refresh();

private:
    RestaurantTicketSource m_ticket;
};

class RestaurantKitchenTab : public QWidget {
    Q_OBJECT
public:
    RestaurantKitchenTab(RestaurantTicketSource ticket, QWidget *parent = nullptr);
    void refresh();

private:
    RestaurantTicketSource m_ticket;
};
