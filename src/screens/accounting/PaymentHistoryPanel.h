#pragma once
// The lower panel of the payment screen: the payments not yet attached to an invoice, which can
// be allocated to the screen's invoice, and the payment history, whose payments can be detached
// again. Each list is a card list sized to its rows, so the screen's column scrolls as one.
#include <QPoint>
#include <QWidget>
#include <optional>
#include "core/Json.h"

class QLabel;
class QListView;
class RecordTableModel;

class PaymentHistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaymentHistoryPanel(QWidget *parent = nullptr);

    // `actions`: an invoice is given, so cards offer allocation and unreconcile; `showUnattached`:
    // the invoice is not settled (or there is none).
    void setPayments(const QList<Json> &unattached, const QList<Json> &attached, bool actions, bool showUnattached);

    QListView *unattachedList() const { return m_unattachedList; }
    QListView *historyList() const { return m_historyList; }
    // Whether the cards offer their actions now.
    bool actionsOffered() const { return m_actions; }
    // The card's action, as a click on its button or Enter on it does.
    void trigger(QListView *list, int row);

signals:
    void allocateRequested(const Json &entry);
    void unreconcileRequested(qint64 journalEntry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *makeList(RecordTableModel *model, bool history, const QString &name);
    void fit(QListView *list, int rows);

    bool m_actions = false;
    // Where the last mouse button was released in a list, in its viewport: the click's own place,
    // not where the pointer has gone by the time the click is handled.
    QPoint m_releasedAt;
    QLabel *m_unattachedHeading;
    QLabel *m_historyHeading;
    RecordTableModel *m_unattached;
    RecordTableModel *m_history;
    QListView *m_unattachedList;
    QListView *m_historyList;
};
