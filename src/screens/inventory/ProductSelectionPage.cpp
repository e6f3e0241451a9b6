/*
 * Lets the user search products, tick them across several searches and answer with the ticked
 * ones. Each change of the search text starts a load that replaces the model's products, while the
 * ticks live apart in _selection and reach the model as a set of ids. Mouse, keyboard and screen
 * reader all tick through toggleRow(), which then refreshes the count and the confirm button.
 * Callers use pick(), which pushes the page and unpacks the array that confirm() pops.
 */
#include "screens/inventory/ProductSelectionPage.h"
#include "api/inventory/ProductList.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/inventory/InventoryTitleBar.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/AccessibleRows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

ProductSelectionPage::ProductSelectionPage(QWidget *parent) : QWidget(parent), m_model(new ProductGridModel(this))
{
    setObjectName(QStringLiteral("ProductSelectionPage"));
    auto *pictures = new PictureCache(QSize(112, 112), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(inventoryTitleBar(this, tr("Select Products")));

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 4, 12, 4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search products..."));
    m_search->setAccessibleName(tr("Search products"));
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    // Every change asks the host at once; replies to older texts are dropped.
    connect(m_search, &QLineEdit::textChanged, this, [this] { _loadProducts(); });
    searchRow->addWidget(m_search, 1);
    auto *clear = titleBarButton(Icons::Xmark, tr("Clear search"), "clearSearchButton", this);
    // Clearing an empty field emits no textChanged, so that case loads directly and the button
    // then works as a reload.
    connect(clear, &QToolButton::clicked, this, [this] {
        if (m_search->text().isEmpty())
            _loadProducts();
        else
            m_search->clear();  // the change loads
    });
    searchRow->addWidget(clear);
    layout->addLayout(searchRow);

    m_body = new QStackedWidget(this);
    auto *spinner = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinner);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, spinner);
    indicator->setAccessibleName(tr("Loading"));
    spinnerLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // The order of adding matters: the spinner becomes index 0 and the list index 1, the numbers
    // setLoading() uses.
    m_body->addWidget(spinner);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("productRows"));
    m_list->setAccessibleName(tr("Products"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new ProductRowDelegate(ProductRowDelegate::Kind::Picker, pictures, m_list));
    // Mouse events go to the viewport and key events to the list itself, so eventFilter() has to
    // watch both.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    // A screen reader's "Press" on a row ticks or unticks its product, as a click does (Qt's own
    // "Toggle" would only select the row).
    pressableRows(m_list, {.press = [this](const QModelIndex &index) { toggleRow(index.row()); }});
    connect(pictures, &PictureCache::arrived, m_list->viewport(), qOverload<>(&QWidget::update));
    m_body->addWidget(m_list);
    layout->addWidget(m_body, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 6, 12, 12);
    m_selected = plainLabel(QString(), this);
    m_selected->setObjectName(QStringLiteral("selectedCount"));
    footer->addWidget(m_selected, 1);
    m_confirm = new QPushButton(tr("Confirm Selection"), this);
    m_confirm->setObjectName(QStringLiteral("confirmSelectionButton"));
    connect(m_confirm, &QPushButton::clicked, this, &ProductSelectionPage::confirm);
    footer->addWidget(m_confirm);
    layout->addLayout(footer);

    // Nothing is ticked yet, so this shows a count of 0 and disables the confirm button.
    showSelection();
    setLoading(true);
    // The first search starts from the event loop, after the constructor has returned. With the
    // page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { _loadProducts(); });
}

// Gives an empty list when the opener has no navigator, or when the page closes without a Json
// answer.
QCoro::Task<QList<Json>> ProductSelectionPage::pick(QWidget *opener)
{
    Navigator *navigator = Navigator::of(opener);
    if (!navigator)
        co_return {};
    const QVariant answer = co_await navigator->pushForResult(new ProductSelectionPage, QStringLiteral("/inventory/products/select"));
    QList<Json> chosen;
    // Only confirm() answers with a Json value, so testing the type tells a confirmed choice from
    // any other way of leaving the page.
    if (answer.metaType() == QMetaType::fromType<Json>())
        for (const Json &product : answer.value<Json>())
            chosen << product;
    co_return chosen;
}

void ProductSelectionPage::setLoading(bool loading)
{
    _loading = loading;
    m_body->setCurrentIndex(loading ? 0 : 1);
}

// Runs up to the co_await within the call and goes on when the reply is in. Several of these can
// be waiting at once, one for each change of the text.
QCoro::Task<void> ProductSelectionPage::_loadProducts()
{
    // The page may be destroyed while the reply is awaited. Until this pointer has been checked,
    // the code after the co_await may touch only locals, which live in the coroutine's own frame.
    QPointer<ProductSelectionPage> self(this);
    setLoading(true);
    // Typing "a" and then "ab" gives generations 1 and 2. If the reply to 2 comes first it is
    // shown; the reply to 1 then finds m_generation at 2 and returns. An outdated reply also
    // leaves the spinner alone, so it keeps turning until the newest search is done.
    const quint64 generation = ++m_generation;
    QList<Product> products;
    // The error text is kept here and not shown in the catch block, so the failure of an outdated
    // search brings up no message.
    QString failure;
    try {
        products = co_await api::inventory::searchProducts(m_search->text());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // Only the newest search's reply is shown, whatever order the replies come back in.
    if (!self || generation != m_generation)
        co_return;
    // After a failure the model keeps the products of the last load that worked, and the list
    // comes back in place of the spinner either way.
    if (!failure.isEmpty())
        MessageBar::showError(this, tr("Error loading products: ") + failure);
    else
        m_model->setProducts(std::move(products));
    setLoading(false);
}

// Removes the product if it is already selected, otherwise appends it. A product unticked and
// ticked again therefore moves to the end of the answer.
void ProductSelectionPage::toggleRow(int row)
{
    // productAt() indexes the shown order without a check of its own, so the row must be tested
    // first.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Product &product = m_model->productAt(row);
    const qsizetype before = _selection.size();
    // Compares ids because every load brings new Product objects. If 3 were selected and 2 remain,
    // this was an untick; if 3 remain, the product was not selected and is added.
    _selection.removeIf([&](const Product &p) { return p.id == product.id; });
    if (_selection.size() == before)
        _selection << product;
    showSelection();
}

// Must run after every change of _selection, since the model's ticks, the count and the confirm
// button are all derived from it here.
void ProductSelectionPage::showSelection()
{
    QSet<QString> ids;
    for (const Product &p : _selection)
        ids.insert(p.id);
    m_model->setCheckedIds(std::move(ids));
    m_selected->setText(tr("Selected: ") + QString::number(_selection.size()));
    m_confirm->setEnabled(!_selection.isEmpty());
}

void ProductSelectionPage::confirm()
{
    if (_selection.isEmpty())
        return;
    Json chosen = Json::array();
    for (const Product &p : _selection)
        chosen.push_back(p.toMap());
    // The variant must hold exactly a Json, as pick() tests for that type before it reads the
    // answer.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, QVariant::fromValue(chosen));
}

// Turns a left click on a row, or Space, Return or Enter on the current row, into a tick.
// Returning true keeps the handled event from the view; other events pass through.
bool ProductSelectionPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The mouse position is relative to the viewport, which is what indexAt() expects. Below
        // the last row the index is invalid and the click ticks nothing.
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            // Makes the clicked row current, so that the keyboard carries on from there.
            m_list->setCurrentIndex(index);
            toggleRow(index.row());
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            toggleRow(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
