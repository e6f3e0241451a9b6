/*
 * Divides what is due on a restaurant bill among customer groups, takes each group's payment on a
 * page of its own and hands it to the checkout's payments. The division is held in m_split;
 * handlers change it and then call showGroups, which copies it into the table model, the buttons
 * and the visible view. syncDue runs before an equal or percentage split, a change of mode and a
 * payment, so that these work on the current amount. Cart lines are addressed by their index in
 * m_items, whose order must therefore stay fixed, while a payment remembers its group by key.
 */
#include "screens/restaurant/RestaurantSplitTab.h"

#include "app/Navigator.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/Payments.h"
#include "core/restaurant/RestaurantDocuments.h"
#include "core/restaurant/RestaurantOrder.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/restaurant/GroupPaymentPage.h"
#include "screens/pos/till/LineAuthorisation.h"
#include "screens/restaurant/RestaurantSplitDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The result runs parallel to items, because a group names its lines by that same index. A line
// with a subtotal of 90.00 and tax of 13.50 gives 103.50.
QList<Money> lineAmounts(const std::vector<pos::CartLine> &items)
{
    // What each line costs the table: its net amount with its tax, so shares carry both the
    // line's discount and its tax.
    QList<Money> amounts;
    for (const pos::CartLine &line : items) {
        const pos::LineFigures figures = pos::lineFigures(line);
        amounts << figures.subtotal + figures.tax;
    }
    return amounts;
}

QPushButton *tile(const QString &title, const QString &subtitle, char32_t glyph, Theme::Role role, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(glyph, Icons::Style::Solid, Theme::color(role)), title + QLatin1Char('\n') + subtitle, parent);
    b->setObjectName(title);
    b->setAccessibleName(title);
    b->setAccessibleDescription(subtitle);
    b->setIconSize({28, 28});
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px; }"));
    return b;
}

// Unlike in tile, the object name is given apart from the text, so the wording can change without
// changing the name the button is found by.
QPushButton *action(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

} // namespace

// payments must not be null, as remaining() is read while the members are initialised. lineAmounts
// is given m_items because the items parameter has been moved from by then; this holds only while
// the class declares m_items before m_split.
RestaurantSplitTab::RestaurantSplitTab(std::vector<pos::CartLine> items, pos::Payments *payments, QWidget *page,
                                       QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_payments(payments), m_page(page), m_tasks(new PageTasks(this)),
      m_split(payments->remaining(), lineAmounts(m_items)),
      m_groups({{QStringLiteral("Customer"), [](const GroupRow &g) { return g.name; }},
                {QStringLiteral("Items"), [](const GroupRow &g) { return QStringLiteral("%1 items").arg(g.items); }},
                {QStringLiteral("Total"), [](const GroupRow &g) { return money::formatRand(g.total); },
                 Qt::AlignRight | Qt::AlignVCenter},
                {QStringLiteral("Status"), [](const GroupRow &g) { return g.paid ? QStringLiteral("Paid") : QString(); }}})
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icons::Users, Icons::Style::Solid, 22, Theme::color(Theme::Role::Info)));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Split Bill Options"), this);
    setTitleFont(title);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Info)));
    header->addWidget(title, 1);
    m_switch = new QCheckBox(QStringLiteral("Split mode"), this);
    m_switch->setObjectName(QStringLiteral("splitMode"));
    m_switch->setAccessibleName(m_switch->text());
    header->addWidget(m_switch);
    layout->addLayout(header);
    m_views = new QStackedWidget(this);
    // showGroups picks a view by number, 0 for the options and 1 for the groups, so the two must
    // be added in this order.
    m_views->addWidget(buildOptions());
    m_views->addWidget(buildGroups());
    layout->addWidget(m_views, 1);
    onToggled(m_switch, this, [this](bool on) { setSplitMode(on); });
    // Payments taken at the checkout change what a split divides.
    connect(m_payments, &pos::Payments::changed, this, &RestaurantSplitTab::syncDue);
    showGroups();
}

QWidget *RestaurantSplitTab::buildOptions()
{
    auto *view = new QWidget(m_views);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(QStringLiteral("Choose how to split the bill:"), view));
    QPushButton *equal = tile(QStringLiteral("Split Equally"), QStringLiteral("Divide total amount equally among customers"),
                              Icons::Users, Theme::Role::Success, view);
    QPushButton *custom = tile(QStringLiteral("Custom Split"), QStringLiteral("Assign items to different customers"),
                               Icons::Pen, Theme::Role::Info, view);
    QPushButton *percentage = tile(QStringLiteral("Percentage Split"), QStringLiteral("Split by percentage amounts"),
                                   Icons::ChartBar, Theme::Role::Warning, view);
    for (QPushButton *b : {equal, custom, percentage})
        layout->addWidget(b);
    layout->addStretch(1);
    connect(equal, &QPushButton::clicked, this, &RestaurantSplitTab::splitEqually);
    connect(custom, &QPushButton::clicked, this, &RestaurantSplitTab::customSplit);
    connect(percentage, &QPushButton::clicked, this, &RestaurantSplitTab::splitByPercentage);
    return view;
}

QWidget *RestaurantSplitTab::buildGroups()
{
    auto *view = new QWidget(m_views);
    auto *layout = new QVBoxLayout(view);
    m_groupList = new QTableView(view);
    m_groupList->setObjectName(QStringLiteral("groups"));
    m_groupList->setAccessibleName(QStringLiteral("Customers"));
    // The view gets a new selection model along with its model, so this must come before the
    // connection to selectionModel() below. Column 0 must also exist before it can be stretched.
    m_groupList->setModel(&m_groups);
    m_groupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_groupList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_groupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groupList->verticalHeader()->hide();
    m_groupList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call above sets the mode of all columns, so the exception for the name column has to
    // follow it.
    m_groupList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_groupList, 1);
    m_groupItems = new QLabel(view);
    m_groupItems->setObjectName(QStringLiteral("groupItems"));
    // Product names appear here; as plain text, markup in them is shown literally.
    m_groupItems->setTextFormat(Qt::PlainText);
    m_groupItems->setWordWrap(true);
    layout->addWidget(m_groupItems);
    auto *row = new QHBoxLayout;
    m_addItem = action(QStringLiteral("Add Item"), QStringLiteral("addItem"), view);
    m_pay = action(QStringLiteral("Pay"), QStringLiteral("payGroup"), view);
    m_pay->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 16px; } QPushButton:focus { border: 2px solid palette(text); }")
                             .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    row->addWidget(m_addItem, 1);
    row->addWidget(m_pay, 1);
    layout->addLayout(row);
    QPushButton *add = action(QStringLiteral("Add Customer"), QStringLiteral("addCustomer"), view);
    add->setIcon(Icons::icon(Icons::UserPlus));
    layout->addWidget(add);
    connect(m_addItem, &QPushButton::clicked, this, [this] { assignItems(currentGroup()); });
    connect(m_pay, &QPushButton::clicked, this, [this] { payGroup(currentGroup()); });
    connect(add, &QPushButton::clicked, this, &RestaurantSplitTab::addCustomer);
    connect(m_groupList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showGroups(); });
    return view;
}

// Replaces the earlier list. payGroup copies the list when it prepares a page, so a later call
// does not alter a page already open.
void RestaurantSplitTab::setMethods(const QList<pos::PaymentMethod> &methods)
{
    m_methods.clear();
    for (const pos::PaymentMethod &method : methods) {
        const pos::PaymentIcon kind = pos::paymentIcon(method.type, method.code);
        if (method.isCash() || kind == pos::PaymentIcon::Card)
            m_methods << method;
    }
}

// remaining() has already dropped by what the groups paid, so that sum is added back to get the
// amount all groups divide together. With 300 due and one group having paid 100, 200 remains and
// the due is still 300; a further 50 taken at the checkout makes it 150 + 100 = 250.
void RestaurantSplitTab::syncDue() { m_split.setDue(m_payments->remaining() + m_split.paidTotal()); }

int RestaurantSplitTab::currentGroup() const
{
    const QModelIndex current = m_groupList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// line must be a valid index into m_items. A line without a name is counted from one, so index 2
// reads "Item 3".
QString RestaurantSplitTab::lineTitle(int line) const
{
    const QString name = m_items[size_t(line)].productName;
    return name.isEmpty() ? QStringLiteral("Item %1").arg(line + 1) : name;
}

// group must be a valid index; the -1 that currentGroup gives for no selection is not accepted.
QStringList RestaurantSplitTab::groupItems(int group) const
{
    QStringList texts;
    for (int line : m_split.groups()[group].lines) {
        const pos::CartLine &item = m_items[size_t(line)];
        texts << QStringLiteral("%1 — Qty: %2 — %3%4").arg(lineTitle(line)).arg(item.quantity).arg(money::formatRand(item.net()),
                                                                                pos::discountSuffix(item.discount));
    }
    return texts;
}

// Rows are rebuilt only when the number of groups has changed. Otherwise they are edited in place,
// which leaves the selection alone.
void RestaurantSplitTab::showGroups()
{
    const QList<pos::SplitGroup> &groups = m_split.groups();
    // Read before setLines replaces the rows, so that the same row can be selected again
    // afterwards.
    const int keep = currentGroup();
    if (m_groups.count() != groups.size()) {
        std::vector<GroupRow> rows;
        for (int g = 0; g < groups.size(); ++g)
            rows.push_back({pos::BillSplit::groupName(g), int(groups[g].lines.size()), groups[g].total, groups[g].paid});
        m_groups.setLines(std::move(rows));
        if (keep >= 0 && keep < m_groups.count())
            m_groupList->selectRow(keep);
    } else {
        for (int g = 0; g < groups.size(); ++g)
            m_groups.modify(g, [&](GroupRow &row) {
                row.items = int(groups[g].lines.size());
                row.total = groups[g].total;
                row.paid = groups[g].paid;
            });
    }
    // Without a selected row, as on the first split, the first group is taken. Selecting a row can
    // fire currentRowChanged and so run this method inside itself; the counts match by then and a
    // row is current, so the inner run only edits rows and ends.
    if (currentGroup() < 0 && m_groups.count() > 0)
        m_groupList->selectRow(0);
    const int group = currentGroup();
    m_groupItems->setText(group < 0 ? QString()
                                    : pos::BillSplit::groupName(group) + QStringLiteral(": ")
                                          + (groupItems(group).isEmpty() ? QStringLiteral("no items") : groupItems(group).join(QStringLiteral("; "))));
    m_addItem->setEnabled(group >= 0 && !groups[group].paid);
    // Pay stays enabled for a paid group; pressing it brings the refusal notice from payGroup.
    m_pay->setEnabled(group >= 0);
    // The switch follows m_splitMode, since the equal and percentage splits turn the mode on
    // without the switch being touched.
    setCheckedQuietly(m_switch, m_splitMode);
    m_views->setCurrentIndex(m_splitMode ? 1 : 0);
}

void RestaurantSplitTab::setSplitMode(bool on)
{
    syncDue();
    if (on)
        m_split.startCustom();
    else
        m_split.leaveSplitMode();
    m_splitMode = on;
    showGroups();
}

void RestaurantSplitTab::customSplit() { setSplitMode(true); }

void RestaurantSplitTab::splitEqually()
{
    m_tasks->exclusive<int>(Ask, [this] { return askEqualSplit(this); }, [this](int people) {
        // Payments may have changed while the dialog was open, so the due is refreshed only now. A
        // count of zero or less, or a refusal by m_split, leaves the mode and the list as they
        // were.
        syncDue();
        if (people > 0 && m_split.splitEqually(people)) {
            m_splitMode = true;
            showGroups();
        }
    });
}

void RestaurantSplitTab::splitByPercentage()
{
    // The dialog runs this itself and gets the result back, so m_split has already changed when
    // the answer arrives. Only the mode and the display are left to update then.
    const PercentageSplitDialog::Apply apply = [this](const QList<Decimal> &percentages) {
        syncDue();
        return m_split.splitByPercentages(percentages);
    };
    m_tasks->exclusive<bool>(Ask, [this, apply] { return askPercentageSplit(this, apply); }, [this](bool applied) {
        if (applied)
            m_splitMode = true;
        showGroups();
    });
}

void RestaurantSplitTab::addCustomer()
{
    m_split.addGroup();
    showGroups();
}

// Ticks are applied to m_split through toggled while the dialog is open, so the completion has
// nothing left to do. The range check also turns away the -1 of an empty selection.
void RestaurantSplitTab::assignItems(int group)
{
    if (group < 0 || group >= m_split.groups().size())
        return;
    QList<AssignItemsDialog::Line> lines;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const pos::CartLine &item = m_items[size_t(i)];
        // One entry for each cart line, in the order of m_items, so that the number handed to
        // toggled serves as the line index for assign.
        lines << AssignItemsDialog::Line{lineTitle(i),
                                         QStringLiteral("%1x %2%3 = %4")
                                             .arg(item.quantity)
                                             .arg(money::formatRand(item.price), pos::discountSuffix(item.discount),
                                                  money::formatRand(item.net())),
                                         m_split.isAssigned(i, group)};
    }
    const auto toggled = [this, group](int line, bool taken) {
        m_split.assign(line, group, taken);
        showGroups();
    };
    m_tasks->exclusive(Ask, [this, group, lines, toggled] { return askItemsFor(this, group, lines, toggled); }, [] {});
}

void RestaurantSplitTab::payGroup(int group)
{
    syncDue();
    // No payment is taken while the order of the table is unresolved.
    if (const std::optional<QString> &frozen = m_payments->frozen()) {
        showPosNotice(m_page, pos::Notice::failure(*frozen));
        return;
    }
    if (const std::optional<QString> refused = m_split.refusalToPay(group)) {
        showPosNotice(m_page, pos::Notice::failure(*refused));
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The groups can change while the payment page is open, so the key is kept to find the group
    // afterwards, not its index.
    const quint64 key = m_split.groups()[group].key;
    const Money owed = m_split.payable(group);
    const QStringList items = groupItems(group);
    const auto make = [navigator, group, owed, items, methods = m_methods] {
        return navigator->pushForResult(new GroupPaymentPage(group, owed, items, methods));
    };
    m_tasks->exclusive<QVariant>(Pay, make, [this, key](QVariant answer) {
        const Json paid = answer.value<Json>();
        int group = -1;
        for (int g = 0; g < m_split.groups().size(); ++g)
            if (m_split.groups()[g].key == key)
                group = g;
        // markPaid changes the split, so it is tried last, after the other reasons to stop. It
        // also has to come before addLines: a changed signal from there runs syncDue, which must
        // find the new payment in paidTotal. The other way round, 300 due with 100 just paid would
        // be counted as 200 + 0.
        if (!paid.is_array() || group < 0 || m_payments->frozen() || !m_split.markPaid(group))
            return;  // left without completing: nothing is recorded
        std::vector<pos::PaymentLine> lines;
        for (const Json &payment : paid)
            if (std::optional<pos::PaymentLine> line = pos::PaymentLine::fromJson(payment)) {
                // The key on the payment is what lets paymentRemoved find the group if the payment
                // is taken back.
                line->splitGroup = key;
                lines.push_back(*line);
            }
        m_payments->addLines(lines);
        showGroups();
        // Emitted once payments and groups are both updated, so a listener that reads groupRecords
        // sees the group as paid.
        emit groupPaid();
        showPosNotice(m_page, pos::Notice::success(QStringLiteral("Payment completed for ") + pos::BillSplit::groupName(group)));
    });
}

// A key of 0 belongs to no group and changes nothing here. The group is released before syncDue:
// when a payment of 100 out of 300 is taken back, 300 remains again, and a paid sum still holding
// the 100 would make the due 400.
void RestaurantSplitTab::paymentRemoved(quint64 groupKey)
{
    if (groupKey == 0)
        return;
    m_split.paymentRemoved(groupKey);
    syncDue();
    showGroups();
}

// The records carry the full cart lines and not their indexes, so they can be read without
// m_items. A group with no lines still gives a record, with an empty list.
QList<Json> RestaurantSplitTab::groupRecords() const
{
    QList<Json> records;
    for (const pos::SplitGroup &group : m_split.groups()) {
        QList<Json> items;
        for (int line : group.lines)
            items << m_items[size_t(line)].toJson();
        records << pos::splitGroupRecord(items, group.total, group.paid);
    }
    return records;
}
