/*
 * Takes one group's payment of a split bill in a Payments object of its own and hands it back as
 * the page's result. The constructor shares that object with the checkout's payment panel, which
 * changes it as amounts are entered, and the panel's request to complete leads to completePayment.
 * That method turns the payment lines into a JSON array and pops the page with it through the
 * Navigator. Keys reach the page first and are offered to the panel.
 */
#include "screens/restaurant/GroupPaymentPage.h"

#include "app/Navigator.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/restaurant/BillSplit.h"
#include "core/pos/Payments.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"

#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStringListModel>
#include <QVBoxLayout>

GroupPaymentPage::GroupPaymentPage(int group, Money owed, const QStringList &items, QList<pos::PaymentMethod> methods,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupPaymentPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_tasks = new PageTasks(this);
    m_payments = new pos::Payments(owed, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString name = pos::BillSplit::groupName(group);
    layout->addWidget(makeTitleBar(this, name + QStringLiteral(" Payment")).bar);

    auto *body = new QSplitter(Qt::Vertical, this);
    body->setChildrenCollapsible(false);
    auto *itemsBox = new QWidget(body);
    auto *itemsLayout = new QVBoxLayout(itemsBox);
    auto *heading = new QLabel(QStringLiteral("Items:"), itemsBox);
    setTitleFont(heading);
    itemsLayout->addWidget(heading);
    auto *list = new QListView(itemsBox);
    list->setObjectName(QStringLiteral("groupItems"));
    list->setAccessibleName(QStringLiteral("Items"));
    list->setModel(new QStringListModel(items, list));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsLayout->addWidget(list);
    body->addWidget(itemsBox);

    PaymentPanelOptions options;
    options.rewards = false;
    options.quickAmounts = false;
    options.saleFigures = false;
    options.tableLine = name;
    options.completeText = QStringLiteral("Complete Payment");
    options.keysHint = QStringLiteral("Enter: Pay | Esc: Clear | Ctrl+E: Exact");
    m_panel = new CheckoutPaymentPanel(m_payments, {}, {}, m_tasks, this, body, options);
    body->addWidget(m_panel);
    // Spare height is shared one to three: of 400 extra pixels the items get about 100 and the
    // payment panel 300.
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 3);
    layout->addWidget(body, 1);
    connect(m_panel, &CheckoutPaymentPanel::completeRequested, this, &GroupPaymentPage::completePayment);
    // The panel already holds m_payments, so the methods are set there first and showMethods then
    // has them to show.
    m_payments->setMethods(std::move(methods));
    m_panel->showMethods();
}

void GroupPaymentPage::completePayment()
{
    // The method is public as well as connected to the panel, so the test is made here for every
    // caller.
    if (!m_payments->canComplete())
        return;
    // Started as an array so that the opener gets a list even when there is no line to add.
    Json lines = Json::array();
    for (const pos::PaymentLine &line : m_payments->lines())
        lines.push_back(line.toJson());
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, QVariant::fromValue(lines));
}

void GroupPaymentPage::keyPressEvent(QKeyEvent *event)
{
    // A key the panel does not take goes to QWidget, which ignores it, so it can travel on to the
    // parent.
    if (!m_panel->handleKey(event))
        QWidget::keyPressEvent(event);
}
