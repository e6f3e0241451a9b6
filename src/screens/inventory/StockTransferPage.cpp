/*
 * Builds and drives the form for moving products between two stock locations. The constructor lays
 * out the widgets and then starts the location load, which fills both location boxes from one
 * list, so a box index is also an index into _locations. Picked products are held as JSON maps in
 * _items, and every change to that list redraws the line cards from it. Submitting validates the
 * form, turns _items into movement lines and hands them with the chosen ends to a StockMoveDialog,
 * which does the posting. The load, the product picker and the dialog are awaited, so each of
 * those coroutines checks that the page still exists before touching it again.
 */
#include "screens/inventory/StockTransferPage.h"
#include "core/Id.h"
#include "api/inventory/Products.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/inventory/InventoryTitleBar.h"
#include "screens/inventory/ProductSelectionPage.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/FloatingButton.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace

// Widgets come first, since _buildLineItems() needs m_itemsHost and its layout, and setLoading()
// needs both pages of m_body. The load starts last because it fills the boxes made by
// buildLocationSection().
StockTransferPage::StockTransferPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockTransferPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(inventoryTitleBar(this, tr("Stock Transfer")));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *formLayout = new QVBoxLayout(form);
    // The wide bottom margin lets the end of the form scroll clear of the add button, which floats
    // over the page's lower right corner.
    formLayout->setContentsMargins(16, 8, 16, 88);
    QLabel *memoLabel = plainLabel(tr("Memo"), form);
    m_memo = new QLineEdit(form);
    m_memo->setObjectName(QStringLiteral("memoField"));
    m_memo->setAccessibleName(tr("Memo"));
    memoLabel->setBuddy(m_memo);
    m_memoError = errorLabel(form);
    m_memoError->setObjectName(QStringLiteral("memoError"));
    formLayout->addWidget(memoLabel);
    formLayout->addWidget(m_memo);
    formLayout->addWidget(m_memoError);
    // Until the locations arrive their sections show the progress indicator; the memo and the
    // products can already be filled in.
    m_body = new QStackedWidget(form);
    auto *busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, busy);
    indicator->setAccessibleName(tr("Loading"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // Must be added before the sections: setLoading() picks the pages by index, 0 for this one and
    // 1 for the sections.
    m_body->addWidget(busy);
    auto *sections = new QWidget(m_body);
    auto *sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->addWidget(buildLocationSection(true, sections));
    sectionsLayout->addWidget(buildLocationSection(false, sections));
    m_body->addWidget(sections);
    formLayout->addWidget(m_body);
    formLayout->addWidget(sectionTitle(tr("Line Items"), form));
    m_itemsHost = new QWidget(form);
    m_itemsLayout = new QVBoxLayout(m_itemsHost);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(m_itemsHost);
    m_submit = new QPushButton(tr("Submit Transfer"), form);
    m_submit->setObjectName(QStringLiteral("submitTransferButton"));
    connect(m_submit, &QPushButton::clicked, this, [this] { _submitTransfer(); });
    formLayout->addWidget(m_submit);
    formLayout->addStretch(1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    m_add = floatingButton(this, Icons::Plus, tr("Add products"), QStringLiteral("addProductsButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { _addProducts(); });

    _buildLineItems();
    setLoading(true);
    // A zero timer runs the load from the event loop, after the constructor has returned. With
    // this as its context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { _loadLocations(); });
}

// Called once for each end; from decides which set of members receives the widgets and which
// object names they get. Both calls must happen before _loadLocations() runs, because it adds
// items to m_fromBox and m_toBox without a null check.
QWidget *StockTransferPage::buildLocationSection(bool from, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 0);
    const QString title = from ? tr("From Location") : tr("To Location");
    QLabel *caption = sectionTitle(title, section);
    layout->addWidget(caption);
    auto *box = new QComboBox(section);
    box->setObjectName(from ? QStringLiteral("fromLocation") : QStringLiteral("toLocation"));
    box->setPlaceholderText(tr("Select Location"));
    box->setAccessibleName(title);
    caption->setBuddy(box);
    // activated fires only for a choice made by the user, so filling the box or setting its index
    // in code does not reach chooseLocation().
    connect(box, &QComboBox::activated, this, [this, from](int index) { chooseLocation(from, index); });
    layout->addWidget(box);
    auto *bin = new QComboBox(section);
    bin->setObjectName(from ? QStringLiteral("fromBin") : QStringLiteral("toBin"));
    bin->setPlaceholderText(tr("Select Bin"));
    bin->setAccessibleName(from ? tr("From bin") : tr("To bin"));
    bin->hide();
    // The code is stored only when the user picks a bin. The clear() and setCurrentIndex() calls
    // in showBins() do not emit activated, so they leave the remembered code alone.
    connect(bin, &QComboBox::activated, this, [this, from, bin](int index) {
        (from ? m_fromBinCode : m_toBinCode) = bin->itemData(index).toString();
    });
    layout->addWidget(bin);
    QLabel *error = errorLabel(section);
    error->setObjectName(from ? QStringLiteral("fromError") : QStringLiteral("toError"));
    layout->addWidget(error);
    (from ? m_fromBox : m_toBox) = box;
    (from ? m_fromBin : m_toBin) = bin;
    (from ? m_fromError : m_toError) = error;
    return section;
}

void StockTransferPage::setLoading(bool loading)
{
    _loading = loading;
    m_body->setCurrentIndex(loading ? 0 : 1);
}

// The add button belongs to no layout, so it is placed by hand at each resize, 16 pixels from the
// right and bottom edges. On a page 800 wide, a button 56 wide lands at x = 728. Raising it keeps
// it above the scroll area.
void StockTransferPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}

QCoro::Task<void> StockTransferPage::_loadLocations()
{
    // The page can be closed while the request is out. The guarded pointer turns null then, and
    // the coroutine ends without using a member.
    QPointer<StockTransferPage> self(this);
    const api::inventory::LocationsOutcome outcome = co_await api::inventory::tryLoadLocations();
    if (!self)
        co_return;
    // A refusal too: the page would otherwise wait without end.
    if (const QString failure = outcome.failure.isEmpty() ? outcome.refusal : outcome.failure; !failure.isEmpty())
        MessageBar::showError(this, tr("Error loading locations: ") + failure);
    // Checked apart from the message above: what decides whether the boxes are filled is the
    // presence of a reply.
    const std::optional<inventory::LocationsReply> &reply = outcome.reply;
    if (!reply) {
        setLoading(false);  // the form shows, with nothing to choose, under the message
        co_return;
    }
    // Only stock locations are kept, and the boxes are filled from this filtered list rather than
    // from the reply. That keeps box index 2 equal to _locations.at(2), which chosen() relies on.
    for (const inventory::StockLocation &location : reply->locations)
        if (location.isStock())
            _locations << location;
    for (QComboBox *box : {m_fromBox, m_toBox}) {
        for (const inventory::StockLocation &location : _locations)
            box->addItem(location.name, location.id.text());
        // A combo box selects its first item by itself when it is filled. Without this reset it
        // would show a location while m_from or m_to is still -1, and validate() would report the
        // field as missing.
        box->setCurrentIndex(-1);
    }
    setLoading(false);
}

// Gives null until a location is chosen, as the index starts at -1. The pointer leads into
// _locations, so it must not be kept across a change to that list.
const inventory::StockLocation *StockTransferPage::chosen(bool from) const
{
    const int index = from ? m_from : m_to;
    return index >= 0 && index < _locations.size() ? &_locations.at(index) : nullptr;
}

// Matches the remembered code against the bins of the location chosen now. If "A1" was picked and
// the user switches to a location without an "A1", the result is empty; on switching back, "A1"
// counts again, because the code itself is not cleared.
std::optional<QString> StockTransferPage::chosenBin(bool from) const
{
    const inventory::StockLocation *location = chosen(from);
    const std::optional<QString> &code = from ? m_fromBinCode : m_toBinCode;
    if (!location || !code)
        return std::nullopt;
    // A bin kept from another location is not one of this location's.
    for (const inventory::StockBin &bin : location->bins)
        if (bin.code == *code)
            return code;
    return std::nullopt;
}

void StockTransferPage::chooseLocation(bool from, int index)
{
    (from ? m_from : m_to) = index;
    (from ? m_fromError : m_toError)->hide();
    // Has to follow the index assignment, since showBins() reads the new location through
    // chosen().
    showBins(from);
}

// Refills the bin box for the chosen location and hides it when there is no location or it has no
// bins. A remembered code that also exists here is selected again; otherwise the placeholder
// shows.
void StockTransferPage::showBins(bool from)
{
    QComboBox *bin = binBox(from);
    const inventory::StockLocation *location = chosen(from);
    bin->clear();
    if (!location || location->bins.isEmpty()) {
        bin->hide();
        return;
    }
    for (const inventory::StockBin &b : location->bins)
        bin->addItem(b.code + QStringLiteral(" (") + b.name + QLatin1Char(')'), b.code);
    const std::optional<QString> kept = chosenBin(from);
    bin->setCurrentIndex(kept ? bin->findData(*kept) : -1);
    bin->show();
}

QCoro::Task<void> StockTransferPage::_addProducts()
{
    QPointer<StockTransferPage> self(this);
    const QList<Json> picked = co_await ProductSelectionPage::pick(this);
    // An empty answer means nothing was picked, so the cards are not rebuilt.
    if (!self || picked.isEmpty())
        co_return;
    addItems(picked);
}

// Products are compared by id with the growing _items list, so a product that occurs twice in one
// pick is also added once. A product already listed keeps the quantity set for it.
void StockTransferPage::addItems(const QList<Json> &products)
{
    for (const Json &product : products) {
        const bool listed = std::any_of(_items.begin(), _items.end(),
                                        [&](const Json &item) { return Id::fromJson(json::at(item, "id")) == Id::fromJson(json::at(product, "id")); });
        if (listed)
            continue;
        Json item = product;
        item["quantity"] = 1;
        _items << item;
    }
    _buildLineItems();
}

// Keeps the quantity at 1 or more and stops increases at the stock. With a stock of 5, going from
// 5 to 6 is refused, and so is going from 1 to 0. The stock is tested only for increases, so a
// quantity above it can still be lowered.
void StockTransferPage::changeQuantity(int item, int delta)
{
    if (item < 0 || item >= _items.size())
        return;
    const qint64 quantity = json::toInt(json::at(_items.at(item), "quantity")) + delta;
    const qint64 stock = json::toInt(json::at(_items.at(item), "stockQuantity"));
    if (quantity < 1 || (delta > 0 && quantity > stock))
        return;
    _items[item]["quantity"] = quantity;
    _buildLineItems();
}

void StockTransferPage::removeItem(int item)
{
    if (item < 0 || item >= _items.size())
        return;
    _items.removeAt(item);
    _buildLineItems();
}

// Redraws all cards from _items. The buttons capture their line's position, so any change to the
// list must be followed by this call; otherwise a button would act on a different line after a
// removal.
void StockTransferPage::_buildLineItems()
{
    // A transfer holds a handful of lines: each is a small card with its own buttons.
    while (QLayoutItem *old = m_itemsLayout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (_items.isEmpty()) {
        QFrame *empty = card(m_itemsHost);
        empty->setObjectName(QStringLiteral("noItems"));
        auto *l = new QVBoxLayout(empty);
        l->addWidget(plainLabel(tr("No items added yet"), empty), 0, Qt::AlignCenter);
        m_itemsLayout->addWidget(empty);
        return;
    }
    for (int i = 0; i < _items.size(); ++i) {
        const Json &item = _items.at(i);
        const QString name = json::str(item, "productname");
        const qint64 quantity = json::toInt(json::at(item, "quantity"));
        const qint64 stock = json::toInt(json::at(item, "stockQuantity"));
        QFrame *row = card(m_itemsHost);
        row->setObjectName(QStringLiteral("item_%1").arg(i));
        auto *l = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        texts->addWidget(sectionTitle(name, row));
        texts->addWidget(plainLabel(tr("SKU: ") + json::str(item, "sku") + tr(" | Stock: ") + QString::number(stock), row));
        l->addLayout(texts, 1);
        auto *minus = titleBarButton(0xF068, tr("Less of ") + name, "minusButton", row);  // minus
        // The same limits as in changeQuantity(): minus is off at 1, and plus is off once the
        // quantity reaches the stock.
        minus->setEnabled(quantity > 1);
        connect(minus, &QToolButton::clicked, this, [this, i] { changeQuantity(i, -1); });
        l->addWidget(minus);
        QLabel *shown = plainLabel(QString::number(quantity), row);
        shown->setObjectName(QStringLiteral("quantityLabel"));
        shown->setAlignment(Qt::AlignCenter);
        shown->setFixedWidth(40);
        l->addWidget(shown);
        auto *plus = titleBarButton(Icons::Plus, tr("More of ") + name, "plusButton", row);
        plus->setEnabled(quantity < stock);
        connect(plus, &QToolButton::clicked, this, [this, i] { changeQuantity(i, 1); });
        l->addWidget(plus);
        auto *remove = titleBarButton(Icons::TrashCan, tr("Remove ") + name, "removeButton", row);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeItem(i); });
        l->addWidget(remove);
        m_itemsLayout->addWidget(row);
    }
}

// Any name other than "memo" or "from" gives the To label.
QLabel *StockTransferPage::errorFor(const QString &field) const
{
    if (field == QLatin1String("memo"))
        return m_memoError;
    return field == QLatin1String("from") ? m_fromError : m_toError;
}

bool StockTransferPage::validate()
{
    // Sets or hides one error label and returns true when there is no error.
    auto mark = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
        return text.isEmpty();
    };
    const QString required = tr("Required");
    bool ok = mark(m_memoError, m_memo->text().trimmed().isEmpty() ? required : QString());
    // mark() stands to the left of && so that it runs even when ok is already false. With the
    // operands swapped, only the first faulty field would show its error.
    ok = mark(m_fromError, chosen(true) ? QString() : required) && ok;
    // The text stays empty only if a To location is chosen, which is why the comparison below may
    // dereference chosen(false).
    QString toText = chosen(false) ? QString() : required;
    // Stock never moves from a location to itself.
    if (toText.isEmpty() && chosen(true) && chosen(true)->id == chosen(false)->id)
        toText = tr("Choose a location other than the From location");
    ok = mark(m_toError, toText) && ok;
    return ok;
}

QCoro::Task<void> StockTransferPage::_submitTransfer()
{
    // validate() comes first so that its error labels appear on every attempt. Past this line both
    // chosen(true) and chosen(false) are non-null, which the code below depends on.
    if (!validate() || _loading)
        co_return;
    QPointer<StockTransferPage> self(this);
    try {
        Json document = Json::object();
        document["invoicetype"] = "internaltransfer";
        // The number is "TR" followed by the current time in milliseconds since the epoch, for
        // example TR1700000000000.
        document["invoicenumber"] = (QStringLiteral("TR") + QString::number(QDateTime::currentMSecsSinceEpoch())).toStdString();
        QList<Json> lines;
        // Translates the picker's keys into the ones the dialog reads: id becomes product_id,
        // productname becomes description and costPrice becomes price.
        for (const Json &item : _items) {
            Json line = Json::object();
            line["product_id"] = json::at(item, "id");
            line["quantity"] = json::at(item, "quantity");
            line["uom"] = json::at(item, "uom");
            line["description"] = json::at(item, "productname");
            line["price"] = json::at(item, "costPrice");
            lines << line;
        }
        // Filled by position, so the order must match ChosenEnds: source, destination, source bin,
        // destination bin, memo. An end without a chosen bin passes an empty optional.
        StockMoveDialog::ChosenEnds ends{chosen(true)->id.text(), chosen(false)->id.text(), chosenBin(true), chosenBin(false), m_memo->text().trimmed()};
        auto *dialog = new StockMoveDialog(document, lines, ends, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        // The dialog deletes itself on closing, so only the result is used after this point and
        // not the dialog pointer.
        const int result = co_await dialogResult(dialog);
        if (!self)
            co_return;
        // Any other result leaves the page as it is, with memo, locations and items still filled
        // in for another attempt.
        if (result == QDialog::Accepted)
            if (Navigator *navigator = Navigator::of(this))
                navigator->pushNamed(QStringLiteral("/inventory/count"));
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, tr("Error submitting transfer: ") + errorText(e));
    }
}
