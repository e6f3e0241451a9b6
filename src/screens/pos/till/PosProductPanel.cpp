/*
 * Turns what the cashier types, scans or presses into signals that offer a product for sale or
 * refuse it. The search object holds the text, the chosen chips and the results; field and chips
 * feed it, and its resultsChanged signal carries the new order to the tile model. Results are
 * positions in the product list, so search and model must hold the same list, which setCatalogue
 * sees to. Chip rows are built anew after each choice, while the grid is resized with the panel.
 */
#include "screens/pos/till/PosProductPanel.h"
#include "screens/pos/till/PosProductTiles.h"

#include "core/pos/ProductSearch.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include "screens/partials/list/AccessibleRows.h"
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Must equal the gap the tile delegate takes off each cell, or the drawn card is no longer three
// by four.
constexpr int kCardGap = 12;

// A row of chips: one checkable button each, only one on. A chip chosen by its change of state,
// which a screen reader's action makes without a click: on, or off again (the chosen chip pressed
// a second time); the row is then made anew with the one chosen.
void fillChips(QHBoxLayout *row, const QList<std::pair<QString, bool>> &chips, const std::function<void(int)> &chosen)
{
    // Deleting a layout item leaves its widget alive, so both are deleted; the closing stretch has
    // no widget, and deleting null does nothing. The old chips die at once, so this must not run
    // inside a signal from one of them.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *group = new QButtonGroup(row);
    group->setExclusive(false);  // the chosen chip can be turned off
    for (int i = 0; i < chips.size(); ++i) {
        auto *chip = new QPushButton(chips[i].first);
        chip->setAccessibleName(chips[i].first);
        chip->setCheckable(true);
        // Set before the chip joins the group and the signal is connected, so building a row does
        // not count as a choice.
        chip->setChecked(chips[i].second);
        group->addButton(chip, i);
        row->addWidget(chip);
    }
    row->addStretch(1);
    // Pressing chip 2 while chip 1 is on reports just chip 2, as the group is not exclusive; chip
    // 1 stays lit until the row is refilled. The new state is dropped because callers compare the
    // id with the choice the search holds.
    QObject::connect(group, &QButtonGroup::idToggled, group, [chosen](int id, bool) { chosen(id); });
}
} // namespace

PosProductPanel::PosProductPanel(QWidget *parent) : QWidget(parent), m_search(new pos::ProductSearch(this))
{
    auto *layout = new QVBoxLayout(this);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("productSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Scan barcode or search products (F1)..."));
    m_searchField->setAccessibleName(QStringLiteral("Search products"));
    clearableField(m_searchField);
    decorateField(m_searchField, Icons::icon(Icons::Barcode));
    connect(m_searchField, &QLineEdit::textChanged, m_search, &pos::ProductSearch::setText);
    // Enter adds the product whose code was typed (a scanner typing into the field), else the one
    // product a search found; a code nobody has is said so, more than one result adds nothing.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_searchField->text().trimmed();
        if (text.isEmpty())
            return;
        // Brings the results in line with the text before they are read below, as Enter can follow
        // right after the last character.
        m_search->filterNow();
        // The code is looked up in the full product list, not the results, so a chosen category
        // cannot hide it. Stock is not checked on this path.
        if (const std::optional<int> found = pos::findByCode(m_search->products(), text))
            emit chosen(m_search->products().at(*found));
        else if (m_search->results().size() == 1)
            emit chosen(m_search->products().at(m_search->results().first()));
        else if (m_search->results().isEmpty())
            emit refused(pos::productNotFoundText(text));
    });
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchField, 1);
    auto *scan = new QToolButton(this);
    scan->setObjectName(QStringLiteral("scanBarcode"));
    scan->setIcon(Icons::icon(Icons::Camera));
    scan->setToolTip(QStringLiteral("Scan barcode"));
    scan->setAccessibleName(QStringLiteral("Scan barcode"));
    connect(scan, &QToolButton::clicked, this, &PosProductPanel::scanRequested);
    searchRow->addWidget(scan);
    layout->addLayout(searchRow);

    // A layout cannot be hidden, so each chip row gets a widget that showCategories can show or
    // hide whole.
    m_categoryRow = new QWidget(this);
    m_categoryButtons = new QHBoxLayout(m_categoryRow);
    m_categoryButtons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_categoryRow);
    m_subcategoryRow = new QWidget(this);
    m_subcategoryButtons = new QHBoxLayout(m_subcategoryRow);
    m_subcategoryButtons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subcategoryRow);

    // showResults picks the pages by number: the label, added first, is 0 and the grid is 1. Keep
    // this order.
    m_states = new QStackedWidget(this);
    m_noProducts = new QLabel(m_states);
    m_noProducts->setAlignment(Qt::AlignCenter);
    m_noProducts->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_states->addWidget(m_noProducts);
    m_products = new PosTileModel(this);
    m_grid = new QListView(m_states);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setAccessibleName(QStringLiteral("Products"));
    m_grid->setModel(m_products);
    // Rows of cards laid out from the grid size, so ten thousand products cost no more than a page.
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pictures = new PictureCache(QSize(200, 150), this);
    // A view does not own its delegate, so the grid is made its parent.
    m_delegate = new PosTileDelegate(pictures, m_grid);
    m_grid->setItemDelegate(m_delegate);
    // A late picture changes no model data, so the viewport is repainted to make the delegate ask
    // the cache again.
    connect(pictures, &PictureCache::arrived, m_grid->viewport(), qOverload<>(&QWidget::update));
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { pressTile(index.row()); });
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &index) { pressTile(index.row()); });
    // A screen reader's press on a tile sells it, as a click does.
    pressableRows(m_grid, {.press = [this](const QModelIndex &index) { pressTile(index.row()); }});
    m_states->addWidget(m_grid);
    layout->addWidget(m_states, 1);
    connect(m_search, &pos::ProductSearch::resultsChanged, this, &PosProductPanel::showResults);
}

void PosProductPanel::setCatalogue(const pos::PosData &data)
{
    // The model gets its products before the search does, because new results lead to setOrder,
    // whose positions must fit the new list.
    m_products->setCatalogue(data.products, data.categories);
    m_categories = data.categories;
    m_search->setCatalogue(data.products, data.categories);
    showCategories();
    showResults();
}

void PosProductPanel::pressTile(int row)
{
    const QList<int> &results = m_search->results();
    if (row < 0 || row >= results.size())
        return;
    // Two steps lead from tile to product: with results 4 and 9, row 1 is the product at position
    // 9.
    const pos::PosProduct &product = m_search->products().at(results.at(row));
    if (!product.inStock()) {
        // Out-of-stock tiles take no presses; a scanned code still adds the product.
        emit refused((product.name.isEmpty() ? QStringLiteral("This product") : product.name) + QStringLiteral(" is out of stock"));
        return;
    }
    emit chosen(product);
}

void PosProductPanel::clearSearch()
{
    m_searchField->clear();
    // Applies the emptied text at once, so the full results are back before the next scan.
    m_search->filterNow();
}

void PosProductPanel::showCategories()
{
    const QList<pos::PosCategory> top = pos::topLevelCategories(m_categories);
    m_categoryRow->setVisible(!top.isEmpty());
    QList<std::pair<QString, bool>> chips{{QStringLiteral("All"), !m_search->category()}};
    for (const pos::PosCategory &c : top)
        chips.append({c.name.isEmpty() ? QStringLiteral("Category") : c.name, m_search->category() == c.id});
    // Chip 0 is "All", so chip 3 stands for top.at(2). The list is captured by value because the
    // handler outlives this call.
    fillChips(m_categoryButtons, chips, [this, top](int i) {
        // A second press on the chosen chip chooses none.
        const bool again = i > 0 && m_search->category() == top.at(i - 1).id;
        m_search->chooseCategory(i == 0 || again ? std::nullopt : std::optional<Id>(top.at(i - 1).id));
        // Refilling deletes the chip whose signal is still running, so it waits for the event
        // loop. With the panel as context, the call is dropped if the panel is destroyed first.
        QTimer::singleShot(0, this, &PosProductPanel::showCategories);
    });

    const QList<pos::PosCategory> children =
        m_search->category() ? pos::childCategories(m_categories, *m_search->category()) : QList<pos::PosCategory>();
    m_subcategoryRow->setVisible(!children.isEmpty());
    if (children.isEmpty())
        return;
    QString parentName;
    for (const pos::PosCategory &c : top)
        if (c.id == *m_search->category())
            parentName = c.name;
    QList<std::pair<QString, bool>> subs{{QStringLiteral("All ") + parentName, !m_search->subcategory()}};
    for (const pos::PosCategory &c : children)
        subs.append({c.name.isEmpty() ? QStringLiteral("Subcategory") : c.name, m_search->subcategory() == c.id});
    fillChips(m_subcategoryButtons, subs, [this, children](int i) {
        const bool again = i > 0 && m_search->subcategory() == children.at(i - 1).id;
        m_search->chooseSubcategory(i == 0 || again ? std::nullopt : std::optional<Id>(children.at(i - 1).id));
        QTimer::singleShot(0, this, &PosProductPanel::showCategories);
    });
}

void PosProductPanel::showResults()
{
    const QList<int> &results = m_search->results();
    // Row n of the grid becomes result n, the match pressTile relies on.
    m_products->setOrder(std::vector<int>(results.begin(), results.end()));
    m_noProducts->setText(m_search->text().isEmpty() ? QStringLiteral("Scan or search products")
                                                     : QStringLiteral("No products found"));
    m_states->setCurrentIndex(results.isEmpty() ? 0 : 1);
}

void PosProductPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

void PosProductPanel::layoutGrid()
{
    // Each card three wide by four high, 12 px apart.
    const int columns = columnsFor(window()->width());
    int room = m_grid->viewport()->width();
    // Space for the scroll bar is held back even while it is hidden, so its appearing does not
    // change the tile size and lay out the grid again.
    if (!m_grid->verticalScrollBar()->isVisible())
        room -= m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // The spare pixel keeps a full row narrower than the viewport, so its last tile does not wrap.
    // With 700 px of room and four columns, 699 / 4 gives 174 px cells; the card is 162 wide and
    // 162 / 0.75 = 216 high, making the cell 174 by 228. The floor of 60 covers a viewport that is
    // still tiny.
    const int cell = qMax(60, (room - 1) / columns);
    const QSize size(cell, int((cell - kCardGap) / 0.75) + kCardGap);
    m_delegate->setCardSize(size);
    m_grid->setGridSize(size);
}
