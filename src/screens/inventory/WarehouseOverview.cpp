/*
 * Shows warehouses with their locations in a tree under three totals, and also provides the shared
 * pieces for drawing a stock row as a card. showWarehouses() stores both lists and rebuilds the
 * tree, giving each item its position in the matching list; a top-level item is a warehouse and a
 * child is a location. Activating an item or pressing View Stock goes through activate(), which
 * reads that position back and emits the matching signal. For the cards, stockCardHeight() must
 * reserve the space that paintStockCard() fills, so the two share the same line height and figure
 * layout and have to change together.
 */
#include "screens/inventory/WarehouseOverview.h"
#include "core/Id.h"
#include "core/inventory/StockByLocation.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A figure over its caption, with the figure's icon.
QWidget *figureBox(char32_t glyph, QLabel *figure, const QString &caption, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    QLabel *icon = plainLabel(QString(), box);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 22, Theme::color(Theme::Role::PrimaryText)));
    icon->setAlignment(Qt::AlignCenter);
    l->addWidget(icon);
    // The label arrives with another parent; adding it to this layout makes it a child of box.
    l->addWidget(figure);
    QLabel *text = plainLabel(caption, box);
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    return box;
}
} // namespace

QPushButton *stockButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAccessibleName(text);
    return b;
}

// Reads "0" until a count is written to it; the text is bold and 4 points larger than the label's
// own font.
QLabel *stockFigure(const char *objectName, QWidget *parent)
{
    QLabel *label = plainLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(objectName));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Supplies the six figures of a card in drawing order. The two totals come from the row's
// stock_details, and only Sale Total has a colour of its own. Adding or removing a figure means
// changing the count in stockCardHeight() too.
std::vector<CardDelegate::Figure> stockFigures(const Json &row, const std::optional<QString> &format)
{
    const Json &details = json::at(row, "stock_details");
    return {{QStringLiteral("On Hand:"), inventory::onHandText(row), {}},
            {QStringLiteral("Forecast:"), inventory::forecastText(row), {}},
            {QStringLiteral("Cost/Unit:"), inventory::stockMoney(inventory::costPerUnit(row), format), {}},
            {QStringLiteral("Sale/Unit:"), inventory::stockMoney(inventory::salePerUnit(row), format), {}},
            {QStringLiteral("Cost Total:"), inventory::stockMoney(json::at(details, "stock_value"), format), {}},
            {QStringLiteral("Sale Total:"), inventory::stockMoney(json::at(details, "stock_sale_value"), format),
             Theme::color(Theme::Role::Success)}};
}

int stockCardHeight(const QFont &font, int contentWidth)
{
    // Must stay the same formula as in paintStockCard(). With a font 16 pixels high a line is 20,
    // so the card needs 60 for its three text lines, 8 for spacing and the height of the figures.
    const int line = QFontMetrics(font).height() + 4;
    // Name and SKU, the figures, then the place line under its divider.
    return 3 * line + CardDelegate::figuresHeight(font, 6, 3, contentWidth < CardDelegate::narrowWidth) + 8;
}

// Draws from the top down: name with the pen icon, SKU, figures, divider, then place and bin. The
// painter's font and pen are changed and not restored here. The name uses the pen the painter
// arrives with, as the first setPen() comes after it.
void paintStockCard(const CardDelegate::Card &c, const std::optional<QString> &format)
{
    QPainter *p = c.painter;
    const QFontMetrics fm(c.font);
    const int line = fm.height() + 4;
    QFont bold = c.font;
    bold.setBold(true);
    QRect r = c.content;
    p->setFont(bold);
    // The 24 pixels taken off the width keep a long name from running under the 16 pixel icon at
    // the right edge.
    p->drawText(c.place(QRect(r.left(), r.top(), r.width() - 24, line)), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(json::str(c.row, "product_name"), Qt::ElideRight, r.width() - 24));
    p->drawPixmap(c.place(QRect(r.right() - 18, r.top() + 2, 16, 16)), Icons::pixmap(Icons::Pen, Icons::Style::Solid, 16, c.secondaryText));
    p->setFont(c.font);
    p->setPen(c.secondaryText);
    p->drawText(c.place(QRect(r.left(), r.top() + line, r.width(), line)), Qt::AlignLeft | Qt::AlignVCenter, inventory::skuText(c.row));
    const std::vector<CardDelegate::Figure> figures = stockFigures(c.row, format);
    // drawFigures() returns the height it used, which positions the place line. With the top at
    // 10, a line of 20 and 60 pixels of figures, placeTop is 10 + 40 + 60 + 4 = 114, and the
    // divider is drawn at 111.
    const int placeTop = r.top() + 2 * line + CardDelegate::drawFigures(c, QRect(r.left(), r.top() + 2 * line, r.width(), r.height()), figures, 3) + 4;
    p->setPen(Theme::color(Theme::Role::Border));
    p->drawLine(r.left(), placeTop - 3, r.right(), placeTop - 3);
    p->setPen(c.secondaryText);
    const QString location = json::str(c.row, "location_name");
    p->drawPixmap(c.place(QRect(r.left(), placeTop + 2, 14, 14)),
                  Icons::pixmap(inventory::locationTypeIcon(location), Icons::Style::Solid, 14, c.secondaryText));
    const QString place = inventory::placeText(c.row);
    // The place gets at most half the card's width, so that room remains for the bin on the same
    // line.
    p->drawText(c.place(QRect(r.left() + 20, placeTop, r.width() / 2, line)), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(place, Qt::ElideRight, r.width() / 2));
    const QString bin = inventory::binText(c.row);
    if (!bin.isEmpty()) {
        // The bin follows the place text as drawn, hence the same limit of half the width. The 28
        // is 20 for the place's icon and its gap, plus 8 before the bin's icon. With left 0 and
        // width 300, a place 90 wide puts the bin at 118; one 200 wide is cut to 150 and puts it
        // at 178.
        const int x = r.left() + 28 + std::min(fm.horizontalAdvance(place), r.width() / 2);
        p->drawPixmap(c.place(QRect(x, placeTop + 2, 14, 14)), Icons::pixmap(0xF466, Icons::Style::Solid, 14, c.secondaryText));
        p->drawText(c.place(QRect(x + 20, placeTop, r.right() - x - 20, line)), Qt::AlignLeft | Qt::AlignVCenter, bin);
    }
}

// Builds the totals and a stack of two pages whose order matters: showWarehouses() selects 0 for
// the empty message and 1 for the tree.
WarehouseOverview::WarehouseOverview(QWidget *parent) : QWidget(parent)
{
    QWidget *overview = this;
    auto *l = new QVBoxLayout(overview);
    l->setContentsMargins(16, 8, 16, 8);
    QFrame *summary = card(overview);
    auto *figures = new QHBoxLayout(summary);
    m_warehouseCount = stockFigure("warehouseCount", summary);
    m_locationCount = stockFigure("locationCount", summary);
    m_binCount = stockFigure("binCount", summary);
    figures->addWidget(figureBox(0xF494, m_warehouseCount, tr("Warehouses"), summary));
    figures->addWidget(figureBox(0xF3C5, m_locationCount, tr("Locations"), summary));
    figures->addWidget(figureBox(0xF49E, m_binCount, tr("Total Bins"), summary));
    l->addWidget(summary);

    m_state = new QStackedWidget(overview);
    auto *empty = new QWidget(m_state);
    auto *emptyLayout = new QVBoxLayout(empty);
    QLabel *emptyIcon = plainLabel(QString(), empty);
    emptyIcon->setPixmap(Icons::pixmap(0xF494, Icons::Style::Solid, 48, Theme::color(Theme::Role::MutedText)));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(plainLabel(tr("No warehouses found"), empty), 0, Qt::AlignCenter);
    emptyLayout->addWidget(plainLabel(tr("Please check your connection and try again"), empty), 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_state->addWidget(empty);

    auto *listed = new QWidget(m_state);
    auto *listedLayout = new QVBoxLayout(listed);
    listedLayout->setContentsMargins(0, 0, 0, 0);
    // Warehouses with their locations below them: Enter or a double click shows the stock held there.
    m_tree = new QTreeWidget(listed);
    m_tree->setObjectName(QStringLiteral("warehouseTree"));
    m_tree->setAccessibleName(tr("Warehouses and locations"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Name"), tr("Details")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { activate(item); });
    // Stock can be viewed for a warehouse or a location, but only an item with a parent, a
    // location, can be edited. The lambda uses m_view and m_edit, which are created further down;
    // the tree has no items until showWarehouses() runs, so both exist by the first call.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        m_view->setEnabled(item != nullptr);
        m_edit->setEnabled(item && item->parent());
    });
    listedLayout->addWidget(m_tree, 1);
    auto *actions = new QHBoxLayout;
    m_view = stockButton(tr("View Stock"), "viewStockButton", listed);
    m_view->setIcon(Icons::icon(Icons::Eye));
    m_view->setEnabled(false);
    // With no current item this passes null, which activate() ignores.
    connect(m_view, &QPushButton::clicked, this, [this] { activate(m_tree->currentItem()); });
    m_edit = stockButton(tr("Edit Location"), "editLocationButton", listed);
    m_edit->setIcon(Icons::icon(Icons::Pen));
    m_edit->setEnabled(false);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (item && item->parent())
            editLocation(m_locations.value(item->data(0, Qt::UserRole).toInt()));
    });
    actions->addStretch(1);
    actions->addWidget(m_view);
    actions->addWidget(m_edit);
    listedLayout->addLayout(actions);
    m_state->addWidget(listed);
    l->addWidget(m_state, 1);
}

// Replaces everything shown before. The totals count the full lists, while the tree lists a
// location only under a warehouse whose id matches. If one of three locations names an unknown
// warehouse, the total says 3 and the tree shows 2.
void WarehouseOverview::showWarehouses(const Json &warehouses, const QList<inventory::StockLocation> &locations)
{
    // Anything but an array, such as null, is treated as no warehouses, which leads to the empty
    // page.
    m_warehouses = warehouses.is_array() ? warehouses : Json::array();
    m_locations = locations;
    m_warehouseCount->setText(QString::number(m_warehouses.size()));
    m_locationCount->setText(QString::number(m_locations.size()));
    m_binCount->setText(QString::number(inventory::totalBins(m_locations)));
    m_tree->clear();
    int index = 0;
    for (const Json &warehouse : m_warehouses) {
        auto *item = new QTreeWidgetItem(m_tree, {json::str(warehouse, "name"), tr("Code: ") + json::str(warehouse, "code")});
        item->setIcon(0, Icons::icon(0xF494));
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        // The position in m_warehouses, which warehouseChosen() later reports. It must advance
        // once for each warehouse, in the order of the array.
        item->setData(0, Qt::UserRole, index++);
        for (int i = 0; i < m_locations.size(); ++i) {
            const inventory::StockLocation &location = m_locations.at(i);
            // Both ids go through Id::fromJson so that they are compared in the same form.
            if (Id::fromJson(location.warehouse) != Id::fromJson(json::at(warehouse, "id")))
                continue;
            QStringList details{tr("Type: ") + location.type.toUpper()};
            if (location.description)
                details << *location.description;
            if (!location.bins.isEmpty())
                details << tr("Bins: ") + QString::number(location.bins.size());
            auto *child = new QTreeWidgetItem(item, {location.name, details.join(QStringLiteral(" · "))});
            child->setIcon(0, Icons::icon(inventory::locationTypeIcon(location.type)));
            // This is the position in the full m_locations list, not among the warehouse's
            // children, because activate() and the edit button look the location up there.
            child->setData(0, Qt::UserRole, i);
        }
    }
    m_tree->expandAll();
    // Decided by the warehouses alone: locations without any warehouse still raise the totals, but
    // the empty message is shown.
    m_state->setCurrentIndex(m_warehouses.empty() ? 0 : 1);
}

// The same stored number means two things, and the parent tells them apart: with a parent it
// indexes m_locations, without one m_warehouses. A location is sent as an object but a warehouse
// only as an index, so the receiver must hold the warehouses in the order last given to
// showWarehouses().
void WarehouseOverview::activate(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (item->parent())
        emit locationChosen(m_locations.value(index));
    else
        emit warehouseChosen(index);
}

// The location is read only while the labels are being built. open() returns at once, so nothing
// in the dialog may keep the reference, which can point to a temporary made by the edit button's
// handler.
void WarehouseOverview::editLocation(const inventory::StockLocation &location)
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Edit ") + location.name);
    auto *l = new QVBoxLayout(dialog);
    l->addWidget(plainLabel(tr("Edit ") + location.name, dialog));
    l->addWidget(plainLabel(tr("Location Code: ") + location.code, dialog));
    l->addWidget(plainLabel(tr("Type: ") + location.type, dialog));
    l->addWidget(plainLabel(tr("More editing options coming soon..."), dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));
    // The Close button has the reject role, so pressing it arrives as rejected and not accepted.
    // Closing then deletes the dialog through WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    l->addWidget(buttons);
    dialog->open();
}
