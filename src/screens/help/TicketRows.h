#pragma once
// The list of support tickets: one card per ticket, drawn by a delegate over a model (a list of
// tickets never makes a widget per row). A click or Enter on a card asks for its details.
#include <QColor>
#include <QList>
#include <QListView>
#include "core/Json.h"
#include "screens/help/TicketsPage.h"
#include "core/list/Rows.h"

class RecordTableModel;

class TicketRows : public QListView {
    Q_OBJECT
public:
    // What one ticket's card shows, read from the ticket with the help desk's defaults.
    struct Card {
        QString subject;
        QString description;
        QString status;    // upper case, as the pill shows it
        QString priority;  // upper case
        QString date;
        QColor statusColor;
        QColor priorityColor;  // also the avatar's circle
        TicketsPage::StatusIcon icon;
    };
    static Card cardFor(const Json &ticket);

    explicit TicketRows(QWidget *parent = nullptr);
    // The tickets, kept once, in the list's model.
    void setTickets(list::Rows tickets);
    const list::Rows &tickets() const;
    int count() const;
    Json ticketAt(int row) const;

signals:
    void ticketActivated(const Json &ticket);

private:
    RecordTableModel *m_model = nullptr;
};
