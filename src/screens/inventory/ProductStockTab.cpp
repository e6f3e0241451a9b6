/*
 * Shows a product's stock totals, its stock by location and bin, and its stock moves. Locations
 * and moves each have two views, a table for wide windows and a tree for narrow ones. setData()
 * stores the figures and rebuild() fills all four item models from them, so layOut() only has to
 * switch views when the window's width changes. Both move views lead to showMoveDetails(), which
 * takes a position in m_moves.
 */
#include "screens/inventory/ProductStockTab.h"

#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/RowActivation.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

namespace {
enum ProductMoveColumn { Date, Reference, MovedQty, Origin, Destination, Status, Actions };
// Holds a move's position in m_moves on the tree items that open it. The table needs no such mark,
// because its row number is that position.
constexpr int MoveRowRole = Qt::UserRole + 1;

// Makes a read-only item without an owner; the model or the parent item it is appended to takes it
// over.
QStandardItem *item(const QString &text)
{
    auto *i = new QStandardItem(text);
    i->setEditable(false);
    return i;
}

// The status pill's colours: green for a completed move, orange for any other state.
void paintStatus(QStandardItem *status, bool completed)
{
    const Theme::Role role = completed ? Theme::Role::StatusGreen : Theme::Role::StatusOrange;
    status->setForeground(Theme::color(role));
    status->setBackground(Theme::withAlpha(role, 0.15));
    status->setTextAlignment(Qt::AlignCenter);
}

// Adds delta to the label's own point size: 10 points become 12 with the default, while a delta of
// 0 makes the text bold only.
QLabel *heading(const QString &text, QWidget *parent, int delta = 2)
{
    auto *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + delta);
    label->setFont(f);
    return label;
}

// Returns the concrete view type, so the caller can go on to settings that only a table or only a
// tree has.
template <typename View>
View *listView(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *view = new View(parent);
    view->setModel(model);
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}
} // namespace

ProductStockTab::ProductStockTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productStockTab"));
    // The models must exist before the views are built on them. As children of the tab, they are
    // deleted with it.
    m_locationRows = new QStandardItemModel(this);
    m_locationTree = new QStandardItemModel(this);
    m_moveRows = new QStandardItemModel(this);
    m_moveTree = new QStandardItemModel(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);

    auto *overview = card(content);
    overview->setObjectName(QStringLiteral("stockOverviewCard"));
    auto *o = new QVBoxLayout(overview);
    auto *header = new QHBoxLayout;
    header->addWidget(heading(tr("Stock Overview"), overview));
    header->addStretch();
    m_update = new QPushButton(Icons::icon(Icons::Pen), tr("Update Quantity"), overview);
    m_update->setObjectName(QStringLiteral("updateQuantityButton"));
    m_update->setAccessibleName(tr("Update Quantity"));
    m_update->setToolTip(tr("Update Quantity"));
    // The click is only passed on as the tab's own signal; whoever is connected to it does the
    // updating.
    connect(m_update, &QPushButton::clicked, this, &ProductStockTab::updateQuantityRequested);
    header->addWidget(m_update);
    o->addLayout(header);

    m_valueCards = new QWidget(overview);
    // A plain QBoxLayout, because layOut() turns its direction and casts the widget's layout to
    // this type.
    auto *values = new QBoxLayout(QBoxLayout::LeftToRight, m_valueCards);
    values->setContentsMargins(0, 0, 0, 0);
    // The order must match the indexes of m_values that rebuild() fills: 0 on hand, 1 forecasted,
    // 2 stock value.
    const QString captions[3] = {tr("On Hand"), tr("Forecasted"), tr("Stock Value")};
    for (int i = 0; i < 3; ++i) {
        auto *valueCard = card(m_valueCards);
        auto *v = new QVBoxLayout(valueCard);
        auto *caption = plainLabel(captions[i], valueCard);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        v->addWidget(caption);
        m_values[i] = heading(QString(), valueCard, 6);
        m_values[i]->setObjectName(QStringLiteral("stockValue%1").arg(i));
        m_values[i]->setAccessibleName(captions[i]);
        v->addWidget(m_values[i]);
        values->addWidget(valueCard, 1);
    }
    o->addWidget(m_valueCards);
    o->addWidget(heading(tr("Location Details"), overview, 0));
    m_locationViews = new QStackedWidget(overview);
    m_locationTable = listView<QTableView>(m_locationRows, tr("Location Details"), m_locationViews);
    m_locationTable->verticalHeader()->hide();
    m_locationTable->horizontalHeader()->setStretchLastSection(true);
    m_locationTreeView = listView<QTreeView>(m_locationTree, tr("Location Details"), m_locationViews);
    m_locationTreeView->setHeaderHidden(true);
    m_locationTreeView->setFixedHeight(200);
    // The table becomes index 0 and the tree index 1, which layOut() relies on. The move views
    // below follow the same order.
    m_locationViews->addWidget(m_locationTable);
    m_locationViews->addWidget(m_locationTreeView);
    o->addWidget(m_locationViews);
    layout->addWidget(overview);

    auto *movesCard = card(content);
    movesCard->setObjectName(QStringLiteral("stockMovesCard"));
    auto *m = new QVBoxLayout(movesCard);
    m->addWidget(heading(tr("Stock Moves"), movesCard));
    m_moveViews = new QStackedWidget(movesCard);
    m_moveTable = listView<QTableView>(m_moveRows, tr("Stock Moves"), m_moveViews);
    m_moveTable->verticalHeader()->hide();
    m_moveTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_moveTable->horizontalHeader()->setStretchLastSection(true);
    m_moveTable->setMinimumHeight(220);
    // A row opens its move: a click anywhere on it (its information button included) or Enter.
    onRowActivated(m_moveTable, [this](const QModelIndex &index) { showMoveDetails(index.row()); });
    m_moveTreeView = listView<QTreeView>(m_moveTree, tr("Stock Moves"), m_moveViews);
    m_moveTreeView->setHeaderHidden(true);
    m_moveTreeView->setMinimumHeight(220);
    // A row number in the tree counts only within its parent, so the move is read from the item's
    // data. The move's top entry and its details line carry it; the quantity, origin, destination
    // and status lines don't, and activating them does nothing.
    onRowActivated(m_moveTreeView, [this](const QModelIndex &index) {
        const QVariant row = index.data(MoveRowRole);
        if (row.isValid())
            showMoveDetails(row.toInt());
    });
    m_moveViews->addWidget(m_moveTable);
    m_moveViews->addWidget(m_moveTreeView);
    m->addWidget(m_moveViews);
    layout->addWidget(movesCard);
    layout->addStretch();
    // Sets the table headers and chooses a layout even before setData() has brought any figures.
    rebuild();
}

// Looks the name up in the current locations and gives the caller's own word when none matches:
// the lists pass "Virtual", the details dialog "Unknown".
QString ProductStockTab::originName(const inventory::StockMove &move, const QString &unmatched) const
{
    return inventory::locationName(m_locations, move.locationOrigin).value_or(unmatched);
}

QString ProductStockTab::destinationName(const inventory::StockMove &move, const QString &unmatched) const
{
    return inventory::locationName(m_locations, move.locationDestination).value_or(unmatched);
}

// Puts the currency before the amount as it came, without rounding or grouping. With the currency
// "EUR", "12.50" gives "EUR 12.50" and an empty value gives "EUR 0".
QString ProductStockTab::money(const QString &value) const
{
    return m_currency + u' ' + (value.isEmpty() ? QStringLiteral("0") : value);
}

// Stores all four values before rebuilding, because the rows mix them: moves take their names from
// the locations, and amounts need the currency.
void ProductStockTab::setData(const inventory::StockSummary &stocks, const QList<inventory::StockMove> &moves,
                              const QList<inventory::StockLocation> &locations, const QString &currency)
{
    m_stocks = stocks;
    m_moves = moves;
    m_locations = locations;
    m_currency = currency;
    rebuild();
}

// Empties and refills all the models from the stored data. The items are made anew, so nothing may
// keep a pointer to one across this call.
void ProductStockTab::rebuild()
{
    m_values[0]->setText(m_stocks.onHand);
    m_values[1]->setText(m_stocks.forecasted);
    m_values[2]->setText(money(m_stocks.stockValue));

    m_locationRows->clear();
    // clear() drops the header labels along with the rows, so they are set again each time.
    m_locationRows->setHorizontalHeaderLabels({tr("Location"), tr("Bin"), tr("On Hand"), tr("Forecasted"), tr("Value")});
    m_locationTree->clear();
    for (const inventory::LocationStock &location : m_stocks.locations) {
        auto *entry = item(location.name);
        // The table gets one row per bin and the tree one child per bin. A location with two bins
        // fills two table rows that repeat its name; one without bins has no table row but still
        // shows as a tree entry.
        for (const inventory::BinStock &bin : location.bins) {
            m_locationRows->appendRow({item(location.name), item(bin.binCode), item(bin.onHand), item(bin.forecasted),
                                       item(money(bin.stockValue))});
            // Passing the three texts in one arg() call keeps a percent sign in a bin code from
            // being taken for a placeholder. The entry has two lines: the bin code, then "On Hand:
            // 5 | Forecasted: 7   EUR 10".
            entry->appendRow(item(QStringLiteral("%1\n%2   %3").arg(bin.binCode,
                tr("On Hand: ") + bin.onHand + tr(" | Forecasted: ") + bin.forecasted, money(bin.stockValue))));
        }
        m_locationTree->appendRow(entry);
    }

    m_moveRows->clear();
    m_moveRows->setHorizontalHeaderLabels(
        {tr("Date"), tr("Reference"), tr("Moved Qty"), tr("Origin"), tr("Destination"), tr("Status"), tr("Actions")});
    m_moveTree->clear();
    const QString virtualEnd = tr("Virtual");
    // Table row i must stay move i, since a click on the table passes its row straight to
    // showMoveDetails(). Sorting or filtering the table would need a stored position, as the tree
    // has.
    for (int i = 0; i < m_moves.size(); ++i) {
        const inventory::StockMove &move = m_moves.at(i);
        auto *status = item(move.status);
        paintStatus(status, move.isCompleted());
        auto *info = item(QString());
        info->setIcon(Icons::icon(Icons::CircleInfo));
        info->setToolTip(tr("View Details"));
        // The cell shows only an icon and has no text, so a screen reader needs this one.
        info->setData(tr("View Details"), Qt::AccessibleTextRole);
        m_moveRows->appendRow({item(move.datetime), item(tr("Move #") + move.moveId), item(move.movedQty),
                               item(originName(move, virtualEnd)), item(destinationName(move, virtualEnd)), status, info});

        auto *entry = item(tr("Move #") + move.moveId + u'\n' + move.datetime);
        entry->setData(i, MoveRowRole);
        auto *treeStatus = item(tr("Status") + QStringLiteral(": ") + move.status);
        paintStatus(treeStatus, move.isCompleted());
        auto *details = item(tr("View Details"));
        details->setIcon(Icons::icon(Icons::CircleInfo));
        details->setData(i, MoveRowRole);
        // appendRows() puts these items below one another as children of the move, where
        // appendRow() on the table spreads its items over the columns.
        entry->appendRows({item(tr("Quantity") + QStringLiteral(": ") + move.movedQty),
                           item(tr("Origin") + QStringLiteral(": ") + originName(move, virtualEnd)),
                           item(tr("Destination") + QStringLiteral(": ") + destinationName(move, virtualEnd)), treeStatus,
                           details});
        m_moveTree->appendRow(entry);
    }
    // The widths are measured from the cells' contents, so this has to follow the filling.
    m_locationTable->resizeColumnsToContents();
    m_moveTable->resizeColumnsToContents();
    // Needed after new data too, as whether the narrow move list shows depends on there being
    // moves.
    layOut();
}

void ProductStockTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Before the tab is placed in its final window, window() can be another widget with another width,
// so the layout is chosen again when the tab is shown.
void ProductStockTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOut();
}

void ProductStockTab::layOut()
{
    // Measures the whole window, not this tab, so a side panel that narrows the tab does not
    // change the layout. A width of exactly wideFrom counts as wide.
    m_wide = window()->width() >= wideFrom;
    // The narrow button shows its icon alone; the tooltip and accessible name set in the
    // constructor still say what it does.
    m_update->setText(m_wide ? tr("Update Quantity") : QString());
    static_cast<QBoxLayout *>(m_valueCards->layout())->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_locationViews->setCurrentIndex(m_wide ? 0 : 1);
    m_moveViews->setCurrentIndex(m_wide ? 0 : 1);
    // Without moves the narrow layout shows nothing at all.
    m_moveViews->setVisible(m_wide || !m_moves.isEmpty());
}

// Opens a dialog on one move. Its labels hold their own texts, so a later setData() does not
// change a dialog that is already open.
void ProductStockTab::showMoveDetails(int row)
{
    // The row comes from a view's index or an item's stored number, so it is checked before it is
    // used on m_moves.
    if (row < 0 || row >= m_moves.size())
        return;
    const inventory::StockMove move = m_moves.at(row);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("moveDetailsDialog"));
    // open() below returns at once and no pointer is kept, so the dialog deletes itself on
    // closing. If the tab goes first, it takes the dialog with it as its child.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Move #") + move.moveId);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(heading(tr("Move #") + move.moveId, dialog));
    auto *form = new QFormLayout;
    const QString unknown = tr("Unknown");
    const std::pair<QString, QString> rows[] = {
        {tr("Date"), move.datetime},
        {tr("Initial Quantity"), move.initialQty},
        {tr("Moved Quantity"), move.movedQty},
        {tr("Status"), move.status},
        {tr("From Location"), originName(move, unknown)},
        {tr("To Location"), destinationName(move, unknown)},
        {tr("Bin Destination"), inventory::binName(m_locations, move.binDestination).value_or(unknown)},
        {tr("Created At"), move.createdAt},
    };
    for (const auto &[label, value] : rows) {
        auto *caption = heading(label, dialog, 0);
        caption->setFixedWidth(130);
        auto *shown = plainLabel(value, dialog);
        shown->setAccessibleName(label);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, shown);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(dialog);
    // The reject role makes a click emit the box's rejected signal, which is connected below to
    // close the dialog.
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeMoveDetails"));
    close->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->open();
}
