#pragma once
// Printing from the restaurant checkout: one routine that tries the selected network printer,
// then the host's printer channel, then the PDF through the print dialog, and tells the cashier
// in the page's message bar where the document went; and the checkout's "Print Bill" and
// "Kitchen" tabs, which read the ticket afresh whenever they print or are refreshed.
#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>
#include "core/restaurant/RestaurantDocuments.h"
#include "core/restaurant/RestaurantTicket.h"

class BillPreviewView;
class PageTasks;
class QAbstractItemView;
class RecordTableModel;

using RestaurantTicketSource = std::function<pos::RestaurantTicket()>;

QCoro::Task<void> printRestaurantDocument(QWidget *page, pos::RestaurantDocument type, pos::RestaurantTicket ticket);

// The document's PDF: the logo (when there is one) above the content.
QByteArray restaurantPdf(const pos::RestaurantPdfContent &content, const QImage &logo = {});

class RestaurantBillTab : public QWidget {
    Q_OBJECT
public:
    RestaurantBillTab(RestaurantTicketSource ticket, QWidget *parent = nullptr);
    // Shows the current cart, totals and table.
    void refresh();

    // "Print Customer Bill": the bill by the printing routine; a press while one prints is ignored.
    void printBill();

private:
    RestaurantTicketSource m_ticket;
    PageTasks *m_tasks;
    BillPreviewView *m_preview;
};

class RestaurantKitchenTab : public QWidget {
    Q_OBJECT
public:
    RestaurantKitchenTab(RestaurantTicketSource ticket, QWidget *parent = nullptr);
    // Lists the current cart's items.
    void refresh();

    // "Print Kitchen Order": the kitchen ticket by the printing routine.
    void printKitchenOrder();

private:
    RestaurantTicketSource m_ticket;
    PageTasks *m_tasks;
    RecordTableModel *m_items;
    QAbstractItemView *m_list;
};
