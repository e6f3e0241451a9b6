#include "screens/pos/RestaurantPrinting.h"

// Placeholder bodies until the printing roads and the two tabs are built.
QCoro::Task<void> printRestaurantDocument(QWidget *, pos::RestaurantDocument, pos::RestaurantTicket) { co_return; }

RestaurantBillTab::RestaurantBillTab(RestaurantTicketSource ticket, QWidget *parent)
    : QWidget(parent), m_ticket(std::move(ticket))
{
}

void RestaurantBillTab::refresh() {}

RestaurantKitchenTab::RestaurantKitchenTab(RestaurantTicketSource ticket, QWidget *parent)
    : QWidget(parent), m_ticket(std::move(ticket))
{
}

void RestaurantKitchenTab::refresh() {}
