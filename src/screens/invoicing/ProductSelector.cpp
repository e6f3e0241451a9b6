/*
 * Lets the user search for a product, enter a quantity for it and hand both to a callback. Loaded
 * products are kept in _products, and the model holds only those that match the search text, so
 * typing filters at once without a request. When the timer fires and nothing matches, a new load
 * replaces _products; if a load fails, the cached answer for that search is tried. Choosing a row
 * opens the quantity dialog as a coroutine, and the picker may be destroyed during that wait or
 * inside the callback, so it is checked after each.
 */
#include "screens/invoicing/ProductSelector.h"

#include "api/inventory/ProductDetail.h"
#include "api/invoicing/ProductPicker.h"
#include "core/AppError.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/invoicing/ProductPicking.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/QuantityDialog.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"

#include <QDebug>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The loads share this one key in PageTasks::latest, whether they start with the picker or from a
// search.
constexpr int kProductLoad = 1;
constexpr int kThumb = 50;
constexpr char32_t kInventoryGlyph = 0xF494;  // boxes-packing

// Carries two views of one answer: the available products for the list, and the whole answer,
// which goes to the cache.
struct PickerLoad {
    QList<Product> available;
    Json all;
};

// The search text is taken by value because the coroutine goes on after its caller has returned; a
// reference could point to a string that no longer exists.
QCoro::Task<PickerLoad> loadAvailableProducts(QString searchText)
{
    PickerLoad load;
    load.all = co_await api::invoicing::loadPickerProducts(searchText);
    for (const Json &product : load.all)
        if (invoicing::isAvailable(product))
            load.available << ::inventory::productFromServer(product);
    co_return load;
}

// A timeout gets its own message. For any other exception the cast gives a null pointer or the
// kind differs, and the general text with the error's details is used.
QString productFailureText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const api::ApiError *>(&e); api && api->kind() == api::Failure::TimedOut)
        return QObject::tr("Request timed out. Please check your internet connection.");
    return QObject::tr("Error loading products: ") + errorText(e);
}
} // namespace

// m_buys is worked out from m_type and not from the parameter, which has been moved from by then.
// This relies on m_type being declared before m_buys in the class, as members are initialised in
// that order.
ProductSelector::ProductSelector(Callback onProductSelected, QString currency, Json taxes,
                                 std::optional<QString> invoiceType, QWidget *parent)
    : QWidget(parent), m_onProductSelected(std::move(onProductSelected)), m_currency(std::move(currency)),
      m_taxes(std::move(taxes)), m_type(std::move(invoiceType)), m_buys(invoicing::pickerBuys(m_type)),
      m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("ProductSelector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(tr("Search products..."));
    m_search->setAccessibleName(m_search->placeholderText());
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    layout->addWidget(m_search);

    m_stack = new QStackedWidget(this);
    auto *spinner = new LoadingIndicator(Theme::color(Theme::Role::Primary), 32, m_stack);
    spinner->setObjectName(QStringLiteral("productSpinner"));
    spinner->setAccessibleName(tr("Loading products"));
    m_stack->addWidget(spinner);
    m_model = new RecordTableModel({list::Column{tr("Product"), "productname", {}}}, this);
    m_view = new QListView(m_stack);
    m_pictureCache = new PictureCache(QSize(kThumb, kThumb), this);
    connect(m_pictureCache, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    m_view->setObjectName(QStringLiteral("productRows"));
    m_view->setAccessibleName(tr("Products"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The painter keeps its own copies of the currency and the side.
    const QString currencyText = m_currency;
    const bool buys = m_buys;
    auto *delegate = new CardDelegate(
        [this, currencyText, buys](const CardDelegate::Card &c) {
            QPainter *p = c.painter;
            // Laid out from the left; `c.place` draws each part where the list's direction puts it.
            const QRect thumb = c.place(QRect(c.content.left(), c.content.top(), kThumb, kThumb));
            p->save();
            const QString picture = json::str(c.row, "imageUrl");
            // The cache is asked only for a non-empty address. A null pixmap means there is
            // nothing to draw yet, and the tile below stands in for it.
            const QPixmap cached = picture.isEmpty() ? QPixmap() : m_pictureCache->picture(picture);
            if (!cached.isNull()) {
                p->drawPixmap(thumb, cached);
            } else {
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(Theme::withAlpha(Theme::Role::Primary, 0.12));
                p->drawRoundedRect(thumb, 6, 6);
                // The glyph tells two cases apart: boxes for a product without a picture, an image
                // sign for one whose picture is not at hand. An inset of 13 on each side of the 50
                // pixel tile leaves 24 for it.
                const char32_t glyph = picture.isEmpty() ? kInventoryGlyph : Icons::Image;
                p->drawPixmap(thumb.adjusted(13, 13, -13, -13),
                              Icons::pixmap(glyph, Icons::Style::Solid, kThumb - 26, c.ink(Theme::color(Theme::Role::Primary))));
            }
            // A stock below 1, so zero and negative counts too, is drawn in the error colour; from
            // 1 on it has the success colour.
            const qint64 stock = json::toInt(json::at(c.row, "stockQuantity"));
            const QString stockText = tr("Stock: ") + rowpaint::isolated(QString::number(stock));
            const QFontMetrics fm(c.font);
            // The stock text is measured first because its width sets how much room the name gets.
            // A text 60 wide takes 68, and the name ends 8 pixels before that.
            const int stockWidth = fm.horizontalAdvance(stockText) + 8;
            rowpaint::text(p, c.place(QRect(c.content.right() - stockWidth, c.content.top(), stockWidth, kThumb)), stockText, c.font,
                           c.ink(Theme::color(stock < 1 ? Theme::Role::Error : Theme::Role::Success)), Qt::AlignRight | Qt::AlignVCenter);

            const QRect text = c.place(c.content.adjusted(kThumb + 12, 0, -stockWidth - 8, 0));
            QFont bold = c.font;
            bold.setBold(true);
            int y = text.top();
            rowpaint::text(p, QRect(text.left(), y, text.width(), fm.height()), json::str(c.row, "productname"), bold, c.text);
            if (const QString sku = json::str(c.row, "sku"); !sku.isEmpty()) {
                y += fm.height();
                rowpaint::text(p, QRect(text.left(), y, text.width(), fm.height()), tr("SKU: ") + rowpaint::isolated(sku), c.font,
                               c.secondaryText);
            }
            // The price goes on the line after the last one drawn, so it moves up to the second
            // line when there is no SKU.
            y += fm.height();
            rowpaint::number(p, QRect(text.left(), y, text.width(), fm.height()),
                             invoicing::moneyText(invoicing::sidePrice(c.row, buys), currencyText), bold, c.text);
            p->restore();
        },
        std::max(kThumb, fontMetrics().height() * 3) + 2 * CardDelegate::padding + CardDelegate::margin, m_view);
    m_view->setItemDelegate(delegate);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);

    onRowActivated(m_view, [this](const QModelIndex &index) { choose(index.row()); });

    _debounce.setSingleShot(true);
    _debounce.setInterval(searchDelay);
    connect(&_debounce, &QTimer::timeout, this, [this] {
        // The host is asked only when nothing loaded so far matches what was typed.
        const QString text = m_search->text();
        // An empty search box starts no request, even when _products is empty.
        if (invoicing::matchingProducts(_products, text).isEmpty() && !text.isEmpty())
            _loadProducts(text);
    });
    connect(m_search, &QLineEdit::textChanged, this, &ProductSelector::_onSearchChanged);
    setFocusProxy(m_search);
    _loadProducts();
}

int ProductSelector::shownCount() const { return m_model->rowCount(); }

void ProductSelector::setLoading(bool loading)
{
    _isLoading = loading;
    m_stack->setCurrentIndex(loading ? 0 : 1);
}

// Rebuilds the model from the products that match the current search. A row number in the list is
// therefore not an index into _products, and choose reads the product back from the model.
void ProductSelector::showMatches()
{
    std::vector<Json> rows;
    for (int i : invoicing::matchingProducts(_products, _searchQuery))
        rows.push_back(_products[i].toMap());
    m_model->setRows(std::move(rows));
}

// The query is stored before filtering because showMatches reads it from the member. The timer
// then waits for a pause before deciding whether to ask the host.
void ProductSelector::_onSearchChanged(const QString &text)
{
    _searchQuery = text;
    showMatches();
    _debounce.start();
}

// Starts a load under the shared key and replaces _products when it succeeds. The search text is
// copied into both handlers so that the cache is written and read under the text that was asked
// for, even if the box has changed since.
void ProductSelector::_loadProducts(const QString &searchText)
{
    setLoading(true);
    m_tasks->latest<PickerLoad>(
        kProductLoad, loadAvailableProducts(searchText),
        [this, searchText](PickerLoad load) {
            _products = std::move(load.available);
            setLoading(false);
            // This filters by the query as it stands now, which may be newer than the one the load
            // was started with.
            showMatches();
            invoicing::ProductCache::store(searchText, load.all);
        },
        [this, searchText](const std::exception &e) {
            MessageBar::showError(this, productFailureText(e));
            setLoading(false);
            _loadCachedProducts(searchText);
        });
}

// Falls back to the answer stored for the same search. Without one, the products already held stay
// as they are.
void ProductSelector::_loadCachedProducts(const QString &searchText)
{
    try {
        const std::optional<Json> cached = invoicing::ProductCache::load(searchText);
        if (!cached)
            return;
        // The new list is built aside and moved in only when complete, so an exception during the
        // conversion leaves _products unchanged.
        QList<Product> products;
        for (const Json &product : *cached)
            if (product.is_object())
                products << ::inventory::productFromServer(product);
        _products = std::move(products);
        showMatches();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading cached products:" << errorText(e);
    }
}

// Runs one choice from the tapped row to the callback. m_choosing turns away further taps while a
// dialog is open, so only one can be open at a time.
QCoro::Task<void> ProductSelector::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_choosing)
        co_return;
    QPointer<ProductSelector> self(this);
    // The row is copied because a load or a filter change can replace the model's rows while the
    // dialog is open.
    const Json productMap = m_model->rowAt(row);
    m_choosing = true;
    auto *dialog = new QuantityDialog(productMap, m_currency, m_taxes, m_type, this);
    // The line is copied out at the moment of acceptance into storage shared with this coroutine,
    // so it can be read after the wait without touching the dialog.
    auto entered = std::make_shared<std::optional<Json>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, entered] { *entered = dialog->line(); });
    // The dialog is a child of the picker and is destroyed with it, so deleteLater is called only
    // if it still exists.
    QPointer<QuantityDialog> open(dialog);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (open)
        open->deleteLater();
    if (!self)
        co_return;
    // The guard is released before the result is looked at; after the return below, a cancelled
    // dialog would otherwise block every later choice.
    m_choosing = false;
    if (result != QDialog::Accepted || !*entered)
        co_return;
    const Json line = **entered;
    if (m_onProductSelected)
        m_onProductSelected(Product::fromMap(productMap), line);
    // The callback may have destroyed the picker, so it is checked once more before the signal is
    // emitted.
    if (self)
        emit finished();
}

