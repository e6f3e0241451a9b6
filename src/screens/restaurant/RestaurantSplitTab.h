#pragma once
// The "Split Bill" tab of the restaurant checkout: the bill divided among customers, equally, by
// percentages or by the cart lines each takes, each customer then paying on a page of their own.
// It divides what is still due; each group's payment joins the checkout's payments, and taking
// that payment back makes the group unpaid again. Paid groups stay when split mode is left.
#include <QWidget>
#include <vector>
#include "core/Json.h"
#include "core/list/LineModel.h"
#include "core/restaurant/BillSplit.h"
#include "core/pos/CartLine.h"
#include "core/pos/PosRecords.h"

class PageTasks;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
namespace pos {
class Payments;
}

class RestaurantSplitTab : public QWidget {
    Q_OBJECT
public:
    RestaurantSplitTab(std::vector<pos::CartLine> items, pos::Payments *payments, QWidget *page, QWidget *parent = nullptr);

    // The loaded methods: the cash and card ones take the groups' payments.
    void setMethods(const QList<pos::PaymentMethod> &methods);
    const pos::BillSplit &split() const { return m_split; }
    bool splitMode() const { return m_splitMode; }
    // The groups as the table's saved order keeps them.
    QList<Json> groupRecords() const;
    // A payment line was taken back at the checkout.
    void paymentRemoved(quint64 groupKey);

    void setSplitMode(bool on);
    void splitEqually();
    void customSplit();
    void splitByPercentage();
    void addCustomer();
    void assignItems(int group);
    // "Pay": "This group has already been paid", or the group's payment page.
    void payGroup(int group);
    // The group selected in the list, or -1.
    int currentGroup() const;

signals:
    // A group was paid: the checkout's payments and the table's saved order change.
    void groupPaid();

private:
    struct GroupRow {
        QString name;
        int items = 0;
        Money total;
        bool paid = false;
    };
    QWidget *buildOptions();
    QWidget *buildGroups();
    void syncDue();
    void showGroups();
    QString lineTitle(int line) const;
    QStringList groupItems(int group) const;

    enum Request { Ask, Pay };
    std::vector<pos::CartLine> m_items;
    pos::Payments *m_payments;
    QWidget *m_page;
    PageTasks *m_tasks;
    QList<pos::PaymentMethod> m_methods;
    pos::BillSplit m_split;
    bool m_splitMode = false;

    QCheckBox *m_switch = nullptr;
    QStackedWidget *m_views = nullptr;
    LineModel<GroupRow> m_groups;
    QTableView *m_groupList = nullptr;
    QLabel *m_groupItems = nullptr;
    QPushButton *m_addItem = nullptr;
    QPushButton *m_pay = nullptr;
};
