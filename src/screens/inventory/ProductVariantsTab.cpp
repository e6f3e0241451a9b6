/*
 * Shows a product's attributes and variants and sends attribute changes to the host. setData()
 * stores the page's data and rebuild() draws everything from it, so a change becomes visible when
 * the page answers changed() with fresh data. Adding an attribute, adding a value and removing a
 * value all meet in send(), which hands the write to m_writes; the callbacks from changeDone() and
 * changeFailed() end the busy state and report the outcome. While a change's outcome is
 * unresolved, the editing buttons are disabled. attributesKey() and attributeWrite() have to agree
 * on whether a change belongs to a saved product or to this tab's draft.
 */
#include "screens/inventory/ProductVariantsTab.h"
#include "screens/partials/list/AccessibleRows.h"

#include "api/inventory/ProductEditing.h"
#include "api/ApiError.h"
#include "api/inventory/Products.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/SearchableDropdown.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int ProductRole = Qt::UserRole + 1;

// The attribute with this id holds the value.
QPushButton *createButton(const QString &search, QWidget *parent)
{
    // The typed text is shown in the button, and the accessible name is taken from that caption,
    // so both name the same entry. What a click does is left to the caller, because the two
    // dialogs react differently.
    auto *button = new QPushButton(QObject::tr("Create \"%1\"").arg(search), parent);
    button->setObjectName(QStringLiteral("createButton"));
    button->setAccessibleName(button->text());
    return button;
}
} // namespace

ProductVariantsTab::ProductVariantsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productVariantsTab"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // Whether the editing buttons are enabled is decided while rebuild() runs, so a change in the
    // unresolved state has to draw the tab again. The busy check comes first: a request that is
    // still running keeps m_sending set, and its own callback ends the busy state.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A change told, or left unresolved, no longer keeps the page busy.
        if (m_sending && !m_tasks->isBusy(Change)) {
            m_sending = false;
            emit busyChanged(false);
        }
        rebuild();
    });
    m_content = new QVBoxLayout(this);
    m_variants = new QStandardItemModel(this);
    m_variantList = new QListView(this);
    m_variantList->setObjectName(QStringLiteral("variantList"));
    m_variantList->setAccessibleName(tr("Variants"));
    m_variantList->setModel(m_variants);
    m_variantList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_variantList->setIconSize(QSize(48, 48));
    m_variantList->setSpacing(4);
    // One handler serves both activation and pressableRows(). It passes on just the row number,
    // which openVariant() checks against the current data.
    const auto open = [this](const QModelIndex &index) { openVariant(index.row()); };
    connect(m_variantList, &QListView::activated, this, open);
    pressableRows(m_variantList, {.press = open});
    // Each variant's picture replaces the image icon once it has arrived.
    m_pictures = new PictureCache(QSize(48, 48), this);
    connect(m_pictures, &PictureCache::arrived, this, [this](const QString &address) {
        // An arrival that brought no usable picture leaves the placeholder icon in place.
        const QPixmap picture = m_pictures->picture(address);
        if (picture.isNull())
            return;
        // The loop is bounded by both the model and the data, because rebuild() returns before
        // refilling the model when variants are off, and the two counts can then differ. It does
        // not stop at the first match: two variants sharing one image address both get the
        // picture.
        for (int row = 0; row < m_variants->rowCount() && row < m_data.variants.size(); ++row)
            if (m_data.variants.at(row).imageUrl.value_or(QString()) == address)
                m_variants->item(row)->setIcon(QIcon(picture));
    });
    // The default Data has hasVariants false and editing false, so until setData() is called the
    // tab shows the text for a product without variants and no button.
    rebuild();
}

// Replaces the whole state of the tab and draws it again. The rebuild comes before the look at
// unresolved changes, so a callback that follows finds the new data in place.
void ProductVariantsTab::setData(Data data)
{
    m_data = std::move(data);
    rebuild();
    // The product's attribute change left unresolved shows what its look found.
    if (!m_tasks->isBusy(Change) && CheckedWrites::isUnresolved(api::declared::manageAttribute, attributesKey())) {
        // This body names the product and no attribute or value, since it serves to find the
        // earlier change and not to make a new one. A product without an id gives an empty
        // parent_id here; attributeWrite() then ties the write to the draft.
        Json body = Json::object();
        body["parent_id"] = m_data.productId.value_or(QString()).toStdString();
        m_writes->showIfUnresolved<std::optional<QString>>(Change, attributeWrite(body), changeDone(), changeFailed());
    }
}

QString ProductVariantsTab::variantSubtitle(const Product &variant) const
{
    return tr("Stock: ") + QString::number(variant.stockQuantity) + tr(" - Price: ") + m_data.currency + u' '
           + inventory::decimalText(variant.sellingPrice);
}

// Builds the body widget anew from m_data instead of updating it in place. With variants off it
// ends early with the text and, in edit mode, the enable button; otherwise it builds the
// attributes card and then refills the variant list.
void ProductVariantsTab::rebuild()
{
    if (m_body) {
        m_content->removeWidget(m_body);
        // Deletion is deferred because the rebuild may be reached from a signal of a button inside
        // the old body, which must outlive its own handler.
        m_body->deleteLater();
    }
    m_content->removeWidget(m_variantList);
    m_body = new QWidget(this);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_body);

    if (!m_data.hasVariants) {
        m_variantList->hide();
        layout->addStretch();
        auto *text = plainLabel(tr("Variants are not enabled for this product"), m_body);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        if (m_data.editing) {
            auto *enable = new QPushButton(tr("Enable Variants"), m_body);
            enable->setObjectName(QStringLiteral("enableVariantsButton"));
            enable->setAccessibleName(tr("Enable Variants"));
            connect(enable, &QPushButton::clicked, this, &ProductVariantsTab::enableVariantsRequested);
            layout->addWidget(enable, 0, Qt::AlignHCenter);
        }
        layout->addStretch();
        return;
    }

    // An attribute change whose outcome is not known yet is looked for, never sent afresh.
    const bool held = CheckedWrites::isUnresolved(api::declared::manageAttribute, attributesKey());
    auto *attributes = card(m_body);
    attributes->setObjectName(QStringLiteral("attributesCard"));
    auto *a = new QVBoxLayout(attributes);
    auto *header = new QHBoxLayout;
    auto *heading = plainLabel(tr("Attributes"), attributes);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading, 1);
    if (m_data.editing) {
        auto *add = new QPushButton(Icons::icon(Icons::Plus), tr("Add"), attributes);
        add->setObjectName(QStringLiteral("addAttributeButton"));
        add->setAccessibleName(tr("Add attribute"));
        connect(add, &QPushButton::clicked, this, &ProductVariantsTab::_showAttributeDialog);
        add->setEnabled(!held);
        header->addWidget(add);
    }
    a->addLayout(header);
    a->addWidget(divider(attributes));
    for (const inventory::ProductAttribute &attribute : m_data.attributes) {
        auto *row = new QHBoxLayout;
        auto *name = plainLabel(attribute.attributeName + u':', attributes);
        // The fixed width makes the chips of all attributes start at the same horizontal position,
        // whatever the length of the name.
        name->setFixedWidth(110);
        row->addWidget(name, 0, Qt::AlignTop);
        auto *chips = new QWidget(attributes);
        auto *flow = new FlowLayout(6, 6, chips);
        for (const QString &value : attribute.values) {
            auto *chip = new QToolButton(chips);
            // In edit mode the chip doubles as the remove button: "Red" reads "Red  ×" and is
            // announced as "Remove Red". Otherwise it is a disabled button that just displays the
            // value.
            chip->setText(m_data.editing ? value + QStringLiteral("  ×") : value);
            chip->setAccessibleName(m_data.editing ? tr("Remove %1").arg(value) : value);
            chip->setEnabled(m_data.editing && !held);
            if (m_data.editing) {
                // The id and value are copied into the handler, because the loop variables refer
                // into m_data, which setData() replaces as a whole.
                const QString id = attribute.id;
                connect(chip, &QToolButton::clicked, this, [this, id, value] { _deleteAttribute(id, value); });
            }
            flow->addWidget(chip);
        }
        if (m_data.editing) {
            auto *addValue = new QToolButton(chips);
            addValue->setText(tr("+ Add Value"));
            addValue->setAccessibleName(tr("Add value to %1").arg(attribute.attributeName));
            addValue->setEnabled(!held);
            // The attribute is captured by value for the same reason, and passed on by value to a
            // coroutine that outlives this click.
            connect(addValue, &QToolButton::clicked, this, [this, attribute] { _showValueDialog(attribute); });
            flow->addWidget(addValue);
        }
        row->addWidget(chips, 1);
        a->addLayout(row);
    }
    layout->addWidget(attributes);

    // Rows are appended in the order of m_data.variants. openVariant() and the picture handler use
    // the row number as an index into that list, so sorting or skipping rows here would make them
    // pick the wrong variant.
    m_variants->clear();
    const QIcon noPicture = Icons::icon(Icons::Image);
    for (const Product &variant : m_data.variants) {
        auto *item = new QStandardItem(variant.productname + u'\n' + variantSubtitle(variant));
        // A picture already in the cache is used at once; otherwise the placeholder stays until
        // the arrived handler replaces it.
        const QPixmap picture = m_pictures->picture(variant.imageUrl.value_or(QString()));
        item->setIcon(picture.isNull() ? noPicture : QIcon(picture));
        item->setEditable(false);
        item->setToolTip(tr("Open"));
        m_variants->appendRow(item);
    }
    m_variantList->show();
    layout->addWidget(m_variantList, 1);
}

void ProductVariantsTab::openVariant(int row)
{
    // The row comes from a view index, so it is checked against the data before it is used.
    if (row < 0 || row >= m_data.variants.size())
        return;
    Json map = m_data.variants.at(row).toMap();
    // Overrides the flag in the map handed over, so that the editor receives the variant as a
    // product without variants of its own. The copy in m_data is not touched.
    map["hasVariants"] = false;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/inventory/products/new"), QVariant::fromValue(map));
}

// The one way out for attribute changes. The page is told it is busy before the write is handed
// over, and the callbacks tell it when the change has ended.
void ProductVariantsTab::send(Json body)
{
    emit busyChanged(true);
    api::Write<std::optional<QString>> write = attributeWrite(std::move(body));
    // The default product is an empty object, which offers nothing to compare a lost answer with,
    // so the write then goes without it.
    if (!m_data.product.empty())
        write.judgedAgainst(m_data.product);
    m_sending = m_writes->send<std::optional<QString>>(Change, std::move(write), changeDone(), changeFailed());
    // When the write was not taken on, no callback will end the busy state announced above. It
    // falls back to whether an earlier change is still running, so refusing a second one does not
    // free the page too soon.
    if (!m_sending)
        emit busyChanged(m_tasks->isBusy(Change));
}

QString ProductVariantsTab::attributesKey() const
{
    // A product not saved yet has no key of its own: its changes are this tab's draft's, never
    // those of every new product.
    return m_data.productId ? api::inventory::productKey(*m_data.productId) : api::draftKey(m_writes->draft());
}

// Without a product id the write is tied to the same draft that attributesKey() uses. If the two
// differed, an unresolved change would be kept under one key and looked for under another.
api::Write<std::optional<QString>> ProductVariantsTab::attributeWrite(Json body) const
{
    api::Write<std::optional<QString>> write = api::inventory::attributeWrite(std::move(body));
    if (!m_data.productId)
        write.forDraft(m_writes->draft());
    return write;
}

// Three answers are told apart: no message ends the busy state and nothing more; an empty message
// counts as accepted, so changed() is emitted silently; a text is shown first and then changed()
// is emitted.
std::function<void(std::optional<QString>)> ProductVariantsTab::changeDone()
{
    // An answer without a message (a refusal) changes nothing and says nothing.
    return [this](std::optional<QString> message) {
        m_sending = false;
        emit busyChanged(false);
        if (!message)
            return;
        if (!message->isEmpty())
            MessageBar::show(this, *message);
        emit changed();
    };
}

// A failure ends the busy state and shows the error without emitting changed(), so the page is not
// asked to reload.
std::function<void(const std::exception &)> ProductVariantsTab::changeFailed()
{
    return [this](const std::exception &e) {
        m_sending = false;
        emit busyChanged(false);
        MessageBar::showError(this, api::withHostWords(tr("Error: ") + errorText(e), e));
    };
}

// Opens the dialog and returns at once. Picking an existing attribute just fills in the name,
// which the Add button then sends; the create button sends the typed name straight away.
void ProductVariantsTab::_showAttributeDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addAttributeDialog"));
    dialog->setWindowTitle(tr("Add Attribute"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    QList<DropdownEntry> entries;
    for (const inventory::GlobalAttribute &g : m_data.globals)
        entries << DropdownEntry{g.id, g.attributeName};
    // Shared between the handlers, which run after this function has returned, so a local string
    // would be gone by then.
    auto name = std::make_shared<QString>();
    m_attributeDialog = dialog;
    auto create = [this](const QString &typed) { _createAttribute(typed); };
    auto *search = new SearchableDropdown(
        entries, std::nullopt,
        [this, name](const QString &value) {
            // Cleared first, so a value that matches no global attribute leaves the name empty and
            // the Add button does nothing. An earlier choice cannot be sent by mistake.
            name->clear();
            for (const inventory::GlobalAttribute &g : m_data.globals)
                if (g.id == value) {
                    *name = g.attributeName;
                    break;
                }
        },
        tr("Search Attributes"), tr("Search existing attributes..."),
        [name, create](const QString &typed, QWidget *parent) -> QWidget * {
            QPushButton *button = createButton(typed, parent);
            QObject::connect(button, &QPushButton::clicked, button, [name, create, typed, button] {
                *name = typed;
                // The popup is closed before create(), which closes the dialog that owns the
                // dropdown.
                if (auto *dropdown = button->window()->findChild<SearchableDropdown *>(QStringLiteral("attributeSearch")))
                    dropdown->closePopup();
                create(typed);
            });
            return button;
        },
        dialog);
    search->setObjectName(QStringLiteral("attributeSearch"));
    search->setAccessibleName(tr("Search Attributes"));
    layout->addWidget(plainLabel(tr("Search Attributes"), dialog));
    layout->addWidget(search);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(tr("Cancel"));
    QPushButton *add = buttons->addButton(tr("Add"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("addAttributeConfirm"));
    add->setAccessibleName(tr("Add"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(add, &QPushButton::clicked, dialog, [name, create] {
        if (!name->isEmpty())
            create(*name);
    });
    layout->addWidget(buttons);
    dialog->open();
}

// The name is taken by value, so it does not depend on the string the dialog's handlers share.
// m_attributeDialog is a QPointer and turns null once the dialog is deleted, so this also works
// with no dialog open.
void ProductVariantsTab::_createAttribute(QString name)
{
    send(api::inventory::createAttributeBody(api::Session::current(), name, m_data.productId));
    // Accepted or not, the dialog has done its work.
    if (m_attributeDialog)
        m_attributeDialog->close();
}

// Waits for the dialog without blocking. The attribute is a parameter by value, since a reference
// could dangle once the coroutine is suspended. Unlike the attribute dialog, picking an existing
// value accepts at once, so there is no button row.
QCoro::Task<void> ProductVariantsTab::_showValueDialog(inventory::ProductAttribute attribute)
{
    QPointer<ProductVariantsTab> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addValueDialog"));
    dialog->setWindowTitle(tr("Add Value to ") + attribute.attributeName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    QList<DropdownEntry> entries;
    // Suggestions come from the matching global attribute. Without a match the list is empty, and
    // a new value can still be typed.
    if (const inventory::GlobalAttribute *parent = inventory::parentOf(m_data.globals, attribute))
        for (const QString &value : parent->values)
            entries << DropdownEntry{value, value};
    auto answer = std::make_shared<QString>();
    auto *search = new SearchableDropdown(
        entries, std::nullopt,
        [answer, dialog](const QString &value) {
            *answer = value;
            dialog->accept();
        },
        tr("Search Values"), tr("Search existing values..."),
        [answer, dialog](const QString &typed, QWidget *parent) -> QWidget * {
            QPushButton *button = createButton(typed, parent);
            // The answer is stored before accept(), because accepting is what lets the waiting
            // coroutine go on and read it.
            QObject::connect(button, &QPushButton::clicked, dialog, [answer, dialog, typed] {
                *answer = typed;
                if (auto *dropdown = dialog->findChild<SearchableDropdown *>(QStringLiteral("valueSearch")))
                    dropdown->closePopup();
                dialog->accept();
            });
            return button;
        },
        dialog);
    search->setObjectName(QStringLiteral("valueSearch"));
    search->setAccessibleName(tr("Search Values"));
    layout->addWidget(plainLabel(tr("Search Values"), dialog));
    layout->addWidget(search);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // The tab may have been destroyed while the dialog was open, so self is tested before any
    // member is used. Cancelling or an empty answer sends nothing.
    if (!self || result != QDialog::Accepted || answer->isEmpty())
        co_return;
    const QString value = *answer;
    send(api::inventory::addValueBody(api::Session::current(), attribute.attributeName, value, m_data.productId));
}

// Removes one value, found by the attribute's id, whereas adding a value goes by the attribute's
// name. The chip stays until the page supplies fresh data.
void ProductVariantsTab::_deleteAttribute(QString attributeId, QString value)
{
    send(api::inventory::removeValueBody(api::Session::current(), attributeId, value, m_data.productId));
}
