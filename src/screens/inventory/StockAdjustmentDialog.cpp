/*
 * Loads the stock locations, shows the quantity fields of the chosen one, and turns what is typed
 * into a single adjustment write. The constructor builds the widgets and starts _loadLocations();
 * picking a location rebuilds the fields through _initializeBinControllers(), and
 * _submitAdjustment() reads them back and sends through m_writes. _isLoading switches between the
 * busy indicator and the form, while m_sending marks that the wait is for an adjustment. A fresh
 * adjustment and an earlier unresolved one share adjusted(), which closes the dialog on success.
 * offerUpdate() has the last word on the button, so setLoading(false) ends with it.
 */
#include "screens/inventory/StockAdjustmentDialog.h"

#include "api/inventory/Products.h"
#include "api/inventory/ProductEditing.h"
#include "api/ApiError.h"
#include "core/AppError.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

StockAdjustmentDialog::StockAdjustmentDialog(Product product, QWidget *parent, Json asRead)
    : QDialog(parent), m_product(std::move(product)), m_asRead(std::move(asRead))
{
    setObjectName(QStringLiteral("stockAdjustmentDialog"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // An adjustment told, or left unresolved, gives the form back.
        if (m_sending && !m_tasks->isBusy(Adjust)) {
            m_sending = false;
            setLoading(false);
        }
        offerUpdate();
    });
    setWindowTitle(tr("Update Stock: ") + m_product.productname);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    auto *title = plainLabel(tr("Update Stock: ") + m_product.productname, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    // Page 0 is the indicator and page 1 the form; setLoading() selects them by these numbers, so
    // the order of the two addWidget() calls counts.
    m_states = new QStackedWidget(this);
    auto *busy = new LoadingIndicator(palette().color(QPalette::Highlight), 32, m_states);
    busy->setObjectName(QStringLiteral("adjustmentBusy"));
    busy->setAccessibleName(tr("Loading"));
    m_states->addWidget(busy);
    auto *form = new QWidget(m_states);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto *caption = plainLabel(tr("Location"), form);
    m_location = new ChoiceBox(form);
    m_location->setObjectName(QStringLiteral("adjustmentLocation"));
    m_location->setAccessibleName(tr("Location"));
    caption->setBuddy(m_location);
    // activated comes from the user's choice alone, so the setCurrentIndex() in selectLocation()
    // does not call back into it.
    connect(m_location, &QComboBox::activated, this, [this](int index) { selectLocation(index); });
    formLayout->addWidget(caption);
    formLayout->addWidget(m_location);
    m_fieldsHost = new QWidget(form);
    m_fields = new QVBoxLayout(m_fieldsHost);
    m_fields->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(m_fieldsHost);
    m_states->addWidget(form);
    layout->addWidget(m_states);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("adjustmentCancel"));
    cancel->setAccessibleName(tr("Cancel"));
    m_update = buttons->addButton(tr("Update Stock"), QDialogButtonBox::ActionRole);
    m_update->setObjectName(QStringLiteral("updateStockButton"));
    m_update->setAccessibleName(tr("Update Stock"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_update, &QPushButton::clicked, this, [this] { _submitAdjustment(); });
    layout->addWidget(buttons);

    // Comes last because the coroutine runs at once up to its first co_await, and its
    // setLoading(true) already needs m_states and m_update.
    _loadLocations();
}

void StockAdjustmentDialog::setLoading(bool loading)
{
    _isLoading = loading;
    m_states->setCurrentIndex(loading ? 0 : 1);
    m_update->setEnabled(!loading);
    if (!loading)
        offerUpdate();
}

// Points into _locations, so the pointer holds only while that list is unchanged; null when
// nothing is selected or the load brought no stock location.
const inventory::StockLocation *StockAdjustmentDialog::selectedLocation() const
{
    return _selected >= 0 && _selected < _locations.size() ? &_locations.at(_selected) : nullptr;
}

QCoro::Task<void> StockAdjustmentDialog::_loadLocations()
{
    // The dialog can be destroyed while the request is out; self turns null then, and no member
    // may be touched after the co_await until it is checked.
    QPointer<StockAdjustmentDialog> self(this);
    setLoading(true);
    // A refusal takes nothing and says nothing; anything else is reported.
    const api::inventory::LocationsOutcome outcome = co_await api::inventory::tryLoadLocations();
    if (!self)
        co_return;
    if (!outcome.failure.isEmpty())
        MessageBar::showError(this, tr("Error loading locations: ") + outcome.failure);
    const std::optional<inventory::LocationsReply> &reply = outcome.reply;
    if (reply) {
        for (const inventory::StockLocation &location : reply->locations)
            if (location.isStock())
                _locations << location;
    }
    for (const inventory::StockLocation &location : _locations)
        m_location->addItem(location.name);
    _selected = _locations.isEmpty() ? -1 : 0;
    m_location->setCurrentIndex(_selected);
    _initializeBinControllers();
    setLoading(false);
    // The product's adjustment left unresolved shows what its look found.
    if (const auto unresolved = api::inventory::unresolvedAdjustment(m_product.id, _locations))
        m_writes->showIfUnresolved<api::Nothing>(Adjust, *unresolved, adjusted());
}

// An index outside the list is ignored. Choosing a location, even the current one again, builds
// new empty fields and drops what was typed.
void StockAdjustmentDialog::selectLocation(int index)
{
    if (index < 0 || index >= _locations.size())
        return;
    _selected = index;
    m_location->setCurrentIndex(index);
    _initializeBinControllers();
}

void StockAdjustmentDialog::_initializeBinControllers()
{
    // Deleting the box takes its caption and field with it and removes it from the layout. The
    // list is cleared right after, as its pointers are dead by then.
    for (const auto &[key, field] : _binControllers)
        delete field->parentWidget();
    _binControllers.clear();
    const inventory::StockLocation *location = selectedLocation();
    if (!location)
        return;
    auto addField = [this](const QString &key, const QString &label) {
        auto *box = new QWidget(m_fieldsHost);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *caption = plainLabel(label, box);
        auto *field = new QLineEdit(box);
        field->setObjectName(QStringLiteral("quantity_") + key);
        field->setAccessibleName(label);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        caption->setBuddy(field);
        layout->addWidget(caption);
        layout->addWidget(field);
        m_fields->addWidget(box);
        _binControllers << qMakePair(key, field);
    };
    // No bins gives one field under MainQuantityKey; a location with three bins gives three fields
    // keyed by bin id and no main one.
    if (location->bins.isEmpty())
        addField(inventory::MainQuantityKey, tr("Quantity"));
    for (const inventory::StockBin &bin : location->bins)
        addField(bin.id, tr("Quantity for ") + bin.name);
}

void StockAdjustmentDialog::_submitAdjustment()
{
    // The flag is checked as well as the button, because this method is public and offerUpdate()
    // sets the button without regard to loading.
    if (_isLoading)
        return;
    QList<QPair<QString, QString>> typed;
    for (const auto &[key, field] : _binControllers)
        typed << qMakePair(key, field->text());
    QList<QPair<QString, qint64>> quantities;
    try {
        // An exception here ends the attempt before anything is sent or the form is hidden, so the
        // typed text stays for correction.
        quantities = inventory::adjustmentQuantities(selectedLocation(), typed);
    } catch (const std::exception &e) {
        MessageBar::showError(this, tr("Error updating stock: ") + errorText(e));
        return;
    }
    const inventory::StockLocation location = *selectedLocation();
    setLoading(true);
    api::Write<api::Nothing> write = api::inventory::adjustmentWrite(m_product.id, location, quantities);
    if (const std::optional<Json> before = api::inventory::adjustableStock(m_asRead, location))
        write.judgedAgainst(*before);
    m_sending = m_writes->send<api::Nothing>(Adjust, std::move(write), adjusted(),
                                             [this](const std::exception &e) {
                                                 m_sending = false;
                                                 setLoading(false);
                                                 MessageBar::showError(this, api::withHostWords(tr("Error updating stock: ") + errorText(e), e));
                                             });
    // Nothing was sent, so the form is given back at once unless another task still runs.
    if (!m_sending)
        setLoading(m_tasks->isBusy());
}

std::function<void(api::Nothing)> StockAdjustmentDialog::adjusted()
{
    return [this](api::Nothing) {
        m_sending = false;
        setLoading(false);
        accept();
    };
}

// The check goes by product key alone, so an unresolved adjustment at one location also blocks the
// button for the product's other locations.
void StockAdjustmentDialog::offerUpdate()
{
    // An adjustment of this product whose outcome is not known yet is looked for, never sent afresh.
    m_update->setEnabled(!CheckedWrites::isUnresolved(api::declared::adjustStock, api::inventory::productKey(m_product.id)));
}

