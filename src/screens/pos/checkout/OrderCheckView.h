#pragma once
// What the checkout offers while the sale's order is unresolved, under the text that says why:
// after a look that found nothing, "Send again"; when orders of the session may be this sale,
// those orders (number, time, total, lines) with "This is the sale" for the one chosen and "Not
// this sale: send again". Hidden otherwise. The buttons only ask; the checkout decides.
#include <QList>
#include <QWidget>
#include "core/pos/PosOrder.h"

class QListWidget;
class QPushButton;

class OrderCheckView : public QWidget {
    Q_OBJECT
public:
    explicit OrderCheckView(QWidget *parent = nullptr);

    void showNothing();
    void showSendAgain();
    void showCandidates(const QList<pos::PosOrder> &candidates);
    // While a press is out, nothing more is asked.
    void setBusy(bool busy);

    const QList<pos::PosOrder> &candidates() const { return m_candidates; }
    QListWidget *candidateList() const { return m_list; }

    // A candidate's line as the list shows it: "Order #813 · Mar 5, 2024 14:07 · R 95.00", then
    // its lines ("1 × Lamp R 95.00").
    static QString candidateText(const pos::PosOrder &order);

signals:
    void sendAgainRequested();
    void chosen(const pos::PosOrder &order);
    void noneChosen();

private:
    void refresh();

    QList<pos::PosOrder> m_candidates;
    bool m_busy = false;
    QListWidget *m_list = nullptr;
    QPushButton *m_sendAgain = nullptr;
    QPushButton *m_thisSale = nullptr;
    QPushButton *m_notThisSale = nullptr;
};
