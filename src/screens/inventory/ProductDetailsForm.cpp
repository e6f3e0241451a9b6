/*
 * Builds the editable fields of one product and keeps them in step with a plain value record.
 * Choices and values may arrive in either order, so a selection that a box cannot show is
 * remembered beside it and still handed back when the values are read. The picture, the barcode
 * and a new category's details are fetched in coroutines that can outlive the form, which is why a
 * guarded pointer is tested after the wait. Creating a category locks the whole form until the
 * write is answered or left unresolved; unlocking also reapplies view mode.
 */
#include "screens/inventory/ProductDetailsForm.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/form/FieldLayout.h"

#include "api/inventory/Products.h"
#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "platform/BarcodeScanner.h"
#include "platform/ImagePicker.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/HeldDrafts.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/DecimalField.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/SearchableDropdown.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace {
// Side of the square picture area in pixels; the placeholder icon is drawn at half of it, so 100.
constexpr int kPictureSize = 200;

using forms::labelledField;

QWidget *row(QWidget *a, QWidget *b, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    return box;
}

void fillChoices(ChoiceBox *box, const QList<DropdownEntry> &entries)
{
    box->clear();
    for (const DropdownEntry &e : entries)
        box->addItem(e.text, e.value);
}

// Shows the value's entry; a value no entry holds shows an empty box (and is kept by the caller).
void selectValue(ChoiceBox *box, const std::optional<QString> &value)
{
    // No value is looked up as empty data, which is what the "select an option" entry carries.
    // findData() gives -1 when nothing matches, and index -1 is the empty box that chosen() later
    // recognises.
    box->setCurrentIndex(box->findData(value.value_or(QString())));
}

// The chosen value; the given one while the box shows none of its entries.
std::optional<QString> chosen(const ChoiceBox *box, const std::optional<QString> &kept)
{
    // An entry that is chosen but carries empty data gives an optional holding an empty string,
    // not an absent one; the kept value comes back only for index -1.
    return box->currentIndex() < 0 ? kept : std::optional<QString>(box->currentData().toString());
}
} // namespace

ProductDetailsForm::ProductDetailsForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productDetailsForm"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A category told, or left unresolved, gives the form back; one not known yet is not offered again.
        if (!m_tasks->isBusy(CategoryCreate) && !isEnabled()) {
            // Enabling only undoes the lock set by sendCategory(); setEditable() then puts the
            // remembered view or edit mode back over the fields.
            setEnabled(true);
            setEditable(m_editable);
        }
        offerCategoryCreation();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(buildImageSection());

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("productNameField"));
    m_nameError = errorLabel(this);
    m_nameError->setObjectName(QStringLiteral("productNameError"));
    layout->addWidget(labelledField(tr("Product Name *"), m_name, m_nameError, this));

    m_sku = new QLineEdit(this);
    m_sku->setObjectName(QStringLiteral("skuField"));
    auto *barcodeBox = new QWidget(this);
    auto *barcodeRow = new QHBoxLayout(barcodeBox);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    m_barcode = new QLineEdit(barcodeBox);
    m_barcode->setObjectName(QStringLiteral("barcodeField"));
    m_scan = new QToolButton(barcodeBox);
    m_scan->setObjectName(QStringLiteral("scanBarcodeButton"));
    m_scan->setIcon(Icons::icon(Icons::Barcode));
    m_scan->setAccessibleName(tr("Scan barcode"));
    m_scan->setToolTip(tr("Scan barcode"));
    connect(m_scan, &QToolButton::clicked, this, [this] { scanBarcode(); });
    barcodeRow->addWidget(m_barcode, 1);
    barcodeRow->addWidget(m_scan);
    layout->addWidget(row(labelledField(tr("SKU"), m_sku, nullptr, this),
                          labelledField(tr("Barcode"), barcodeBox, nullptr, this, m_barcode), this));

    // Prices take digits, "." and "," only; the decimal rule then keeps one point.
    auto priceField = [this](const char *name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        // The pattern also matches empty text, so a missing price is not stopped while typing;
        // validate() reports it at save. A QLineEdit validator restricts typing, not setText(), so
        // loaded values are not filtered by it.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        inventory::attachDecimalFormatter(field);
        return field;
    };
    m_cost = priceField("costPriceField");
    m_selling = priceField("sellingPriceField");
    m_costError = errorLabel(this);
    m_sellingError = errorLabel(this);
    layout->addWidget(row(labelledField(tr("Cost Price *"), m_cost, m_costError, this),
                          labelledField(tr("Selling Price *"), m_selling, m_sellingError, this), this));

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(labelledField(tr("Description"), m_description, nullptr, this));

    m_variantSettings = new QWidget(this);
    auto *settings = new QVBoxLayout(m_variantSettings);
    settings->setContentsMargins(0, 0, 0, 0);
    m_showAdvanced = new QCheckBox(tr("Show Advanced Settings"), m_variantSettings);
    m_showAdvanced->setObjectName(QStringLiteral("showAdvancedSwitch"));
    m_showAdvanced->setAccessibleName(tr("Show Advanced Settings"));
    settings->addWidget(m_showAdvanced);
    auto *subtitle = plainLabel(tr("Tax, Accounting, and Inventory Settings"), m_variantSettings);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    settings->addWidget(subtitle);
    m_advanced = buildAdvanced();
    // The box starts unchecked and toggled() fires only on a change, so the first state has to be
    // set by hand to agree with it.
    m_advanced->hide();
    settings->addWidget(m_advanced);
    connect(m_showAdvanced, &QCheckBox::toggled, m_advanced, &QWidget::setVisible);
    m_hasVariantsSwitch = new QCheckBox(tr("Has Variants"), m_variantSettings);
    m_hasVariantsSwitch->setObjectName(QStringLiteral("hasVariantsSwitch"));
    m_hasVariantsSwitch->setAccessibleName(tr("Has Variants"));
    // The flag is stored before the signal goes out because the page answers it by reading
    // values() at once, and would otherwise see the old state.
    onToggled(m_hasVariantsSwitch, this, [this](bool on) {
        m_hasVariants = on;
        emit hasVariantsChanged(on);
    });
    settings->addWidget(m_hasVariantsSwitch);
    layout->addWidget(m_variantSettings);
    layout->addStretch();
}

void ProductDetailsForm::takeUpHeldCategory()
{
    // A category left unresolved by a form now gone is taken up by the next new product's form, and
    // shows what its look found (a stored product's form never takes it: found, it would change
    // that product's category without the user choosing it); a new category of this form is kept
    // under its own draft.
    m_writes->adoptDraft(helddrafts::takeUp(api::declared::createCategory, {}, this, m_writes->draft()));
    // The handlers are the ones sendCategory() uses, so a category found later is added to the
    // list and chosen in the same way as one answered directly.
    if (categoryUnresolved())
        m_writes->showIfUnresolved<std::optional<QList<Json>>>(CategoryCreate, api::inventory::categoryWrite(QString(), std::nullopt),
                                                               categoryCreated(), categoryFailed());
}

// Both picture widgets sit in the same column at the same size, one for a local file or the
// placeholder and one for a stored address; showPicture() keeps exactly one of them visible.
QWidget *ProductDetailsForm::buildImageSection()
{
    auto *frame = card(this);
    frame->setObjectName(QStringLiteral("imageSection"));
    auto *layout = new QVBoxLayout(frame);
    m_picture = new QLabel(frame);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_remotePicture = new NetworkImage(QSize(kPictureSize, kPictureSize), frame);
    m_remotePicture->setObjectName(QStringLiteral("productRemotePicture"));
    m_remotePicture->hide();
    layout->addWidget(m_remotePicture, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    m_upload = new QPushButton(Icons::icon(Icons::Upload), tr("Upload Image"), frame);
    m_upload->setObjectName(QStringLiteral("uploadImageButton"));
    m_upload->setAccessibleName(tr("Upload Image"));
    connect(m_upload, &QPushButton::clicked, this, [this] { pickImage(); });
    m_removeImage = new QPushButton(Icons::icon(Icons::TrashCan), tr("Remove Image"), frame);
    m_removeImage->setObjectName(QStringLiteral("removeImageButton"));
    m_removeImage->setAccessibleName(tr("Remove Image"));
    // Both sources are cleared, since showPicture() falls back from the picked file to the
    // address. values() then carries an empty image address.
    connect(m_removeImage, &QPushButton::clicked, this, [this] {
        m_pickedImage.reset();
        m_imageUrl.clear();
        showPicture();
    });
    buttons->addStretch();
    buttons->addWidget(m_upload);
    buttons->addWidget(m_removeImage);
    buttons->addStretch();
    layout->addLayout(buttons);
    showPicture();
    return frame;
}

QWidget *ProductDetailsForm::buildAdvanced()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("advancedSettings"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(divider(box));
    auto *heading = plainLabel(tr("Advanced Settings"), box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    m_unit = new ChoiceBox(box);
    m_unit->setObjectName(QStringLiteral("unitField"));
    // activated() is sent for the user's choice and not for changes made in code, so refilling the
    // box in setUnits() leaves m_uom alone and the unit can be selected again afterwards.
    connect(m_unit, &QComboBox::activated, this, [this] { m_uom = m_unit->currentData().toString(); });
    layout->addWidget(labelledField(tr("Unit"), m_unit, nullptr, box));

    // Makes the button for a searched text, which becomes the proposed name in the dialog. The
    // button gets its enabled state at creation, and offerCategoryCreation() finds it by object
    // name to change it later, so the name must stay the same in both places.
    auto createButton = [this](const QString &search, QWidget *parent) -> QWidget * {
        auto *button = new QPushButton(tr("Create \"%1\"").arg(search), parent);
        button->setObjectName(QStringLiteral("createCategoryButton"));
        button->setAccessibleName(button->text());
        button->setEnabled(!categoryUnresolved());
        connect(button, &QPushButton::clicked, this, [this, search] {
            m_category->closePopup();
            createNewCategory(search);
        });
        return button;
    };
    // The dropdown starts with no categories. Its callback records the choice in m_categoryId,
    // which setCategories() uses to select it again once the list is loaded.
    m_category = new SearchableDropdown(inventory::categoryEntries({}), std::nullopt,
                                        [this](const QString &value) { m_categoryId = value; }, tr("Category"),
                                        tr("Search category..."), createButton, box);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_type = new ChoiceBox(box);
    m_type->setObjectName(QStringLiteral("productTypeField"));
    m_type->addItems(inventory::productTypes());
    m_typeError = errorLabel(box);
    layout->addWidget(row(labelledField(tr("Category"), m_category, nullptr, box),
                          labelledField(tr("Product Type"), m_type, m_typeError, box), box));

    auto choice = [box](const char *name) {
        auto *c = new ChoiceBox(box);
        c->setObjectName(QLatin1String(name));
        c->addItem(inventory::SelectAnOption, QString());
        return c;
    };
    m_salesTax = choice("salesTaxField");
    m_purchaseTax = choice("purchaseTaxField");
    m_income = choice("incomeAccountField");
    m_expense = choice("expenseAccountField");
    layout->addWidget(row(labelledField(tr("Sales Tax"), m_salesTax, nullptr, box),
                          labelledField(tr("Purchase Tax"), m_purchaseTax, nullptr, box), box));
    layout->addWidget(row(labelledField(tr("Income Account"), m_income, nullptr, box),
                          labelledField(tr("Expense Account"), m_expense, nullptr, box), box));
    return box;
}

void ProductDetailsForm::setUnits(const QList<inventory::Unit> &units)
{
    m_units = units;
    fillChoices(m_unit, inventory::unitEntries(units));
    // A unit missing from the list leaves the box empty, yet values() still returns m_uom, so
    // saving does not lose it.
    selectValue(m_unit, m_uom);
}

void ProductDetailsForm::setCategories(const QList<Json> &categories)
{
    m_categories = categories;
    m_category->setEntries(inventory::categoryEntries(categories));
    m_category->setValue(m_categoryId);
}

void ProductDetailsForm::setAccounts(const Json &coa, const Json &taxes)
{
    // Must be read before the boxes are refilled: clearing them drops their selections, and each
    // value comes either from the current entry or from the "kept" property.
    const inventory::ProductForm kept = values();
    fillChoices(m_salesTax, inventory::taxEntries(taxes, QStringLiteral("Sales")));
    fillChoices(m_purchaseTax, inventory::taxEntries(taxes, QStringLiteral("Purchases")));
    fillChoices(m_income, inventory::accountEntries(coa, QStringLiteral("revenue")));
    fillChoices(m_expense, inventory::accountEntries(coa, QStringLiteral("direct_costs")));
    for (auto [box, value] : {std::pair{m_salesTax, kept.salesTax}, std::pair{m_purchaseTax, kept.purchaseTax},
                              std::pair{m_income, kept.incomeAccount}, std::pair{m_expense, kept.expenseAccount}}) {
        selectValue(box, value);
        // The property remembers a value the new list may lack. With a stored sales tax "T9" and a
        // list without it, the box shows nothing but values() still returns "T9". An absent value
        // sets an invalid QVariant, which removes a dynamic property, so values() reads it back as
        // absent.
        box->setProperty("kept", value ? QVariant(*value) : QVariant());
    }
}

void ProductDetailsForm::setValues(const inventory::ProductForm &v)
{
    m_name->setText(v.name);
    m_sku->setText(v.sku);
    m_barcode->setText(v.barcode);
    // The stock quantity has no field here; it is carried along so that values() returns what was
    // given.
    m_stockQuantity = v.stockQuantity;
    m_selling->setText(v.sellingPrice);
    m_description->setPlainText(v.description);
    m_cost->setText(v.costPrice);
    // Only the stored address is replaced. m_pickedImage is left alone, so a picture picked
    // earlier still takes precedence when showPicture() runs below.
    m_imageUrl = v.imageUrl;
    m_hasVariants = v.hasVariants;
    setCheckedQuietly(m_hasVariantsSwitch, v.hasVariants);
    m_categoryId = v.category;
    m_category->setValue(v.category);
    // A type that is not among the entries gives -1 and an empty box, which validate() reports as
    // a missing product type.
    m_type->setCurrentIndex(m_type->findText(v.productType));
    m_uom = v.uom;
    selectValue(m_unit, v.uom);
    for (auto [box, value] : {std::pair{m_salesTax, v.salesTax}, std::pair{m_purchaseTax, v.purchaseTax},
                              std::pair{m_income, v.incomeAccount}, std::pair{m_expense, v.expenseAccount}}) {
        selectValue(box, value);
        box->setProperty("kept", value ? QVariant(*value) : QVariant());
    }
    for (QLabel *error : {m_nameError, m_costError, m_sellingError, m_typeError})
        setFieldError(error, QString());
    showPicture();
}

inventory::ProductForm ProductDetailsForm::values() const
{
    // A valid property means a value was given; an invalid one becomes an absent value. chosen()
    // falls back on it only while the box shows no entry, so a choice the user made wins over it.
    auto kept = [](const ChoiceBox *box) {
        const QVariant k = box->property("kept");
        return chosen(box, k.isValid() ? std::optional<QString>(k.toString()) : std::nullopt);
    };
    inventory::ProductForm v;
    v.name = m_name->text();
    v.sku = m_sku->text();
    v.barcode = m_barcode->text();
    v.stockQuantity = m_stockQuantity;
    v.sellingPrice = m_selling->text();
    v.description = m_description->toPlainText();
    v.costPrice = m_cost->text();
    v.imageUrl = m_imageUrl;
    v.hasVariants = m_hasVariants;
    // Category and unit come from members rather than from their widgets, so they hold even before
    // the lists are loaded.
    v.category = m_categoryId;
    v.productType = m_type->currentText();
    v.uom = m_uom;
    v.salesTax = kept(m_salesTax);
    v.purchaseTax = kept(m_purchaseTax);
    v.incomeAccount = kept(m_income);
    v.expenseAccount = kept(m_expense);
    return v;
}

void ProductDetailsForm::applyDefaults(const Json &organisation)
{
    // The defaults are worked out on a copy of the current values, and only the tax and account
    // choices are written back; a default for another field would have to be added here to show.
    inventory::ProductForm v = values();
    v.applyDefaults(organisation);
    for (auto [box, value] : {std::pair{m_salesTax, v.salesTax}, std::pair{m_purchaseTax, v.purchaseTax},
                              std::pair{m_income, v.incomeAccount}, std::pair{m_expense, v.expenseAccount}}) {
        selectValue(box, value);
        box->setProperty("kept", value ? QVariant(*value) : QVariant());
    }
}

void ProductDetailsForm::setVariant(bool isVariant)
{
    m_isVariant = isVariant;
    // Two conditions fix the name, view mode and being a variant, so a change of either is worked
    // out from both; that is why setEditable() comes back through here.
    m_name->setReadOnly(!m_editable || isVariant);
    m_variantSettings->setVisible(!isVariant);
}

void ProductDetailsForm::setHasVariants(bool hasVariants)
{
    m_hasVariants = hasVariants;
    setCheckedQuietly(m_hasVariantsSwitch, hasVariants);
}

void ProductDetailsForm::setEditable(bool editable)
{
    m_editable = editable;
    forms::setEditable(this, editable);
    // The pass over the whole form is told nothing about variants, so a variant's name has to be
    // fixed again afterwards.
    setVariant(m_isVariant);
}

void ProductDetailsForm::setFieldError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

bool ProductDetailsForm::validate()
{
    // Each rule is worked out before they are combined, so one failed save marks all the failing
    // fields at once instead of stopping at the first. Prices are tested for being filled in, not
    // for being numbers.
    const bool name = !m_name->text().isEmpty();
    const bool cost = !m_cost->text().isEmpty();
    const bool selling = !m_selling->text().isEmpty();
    const bool type = m_type->currentIndex() >= 0;
    setFieldError(m_nameError, name ? QString() : tr("Required field"));
    setFieldError(m_costError, cost ? QString() : tr("Required"));
    setFieldError(m_sellingError, selling ? QString() : tr("Required"));
    setFieldError(m_typeError, type ? QString() : tr("Please select a product type"));
    return name && cost && selling && type;
}

void ProductDetailsForm::showPicture()
{
    const bool hasPicture = m_pickedImage || !m_imageUrl.isEmpty();
    m_removeImage->setVisible(hasPicture);
    const QPixmap placeholder = Icons::pixmap(Icons::Image, Icons::Style::Solid, kPictureSize / 2,
                                              Theme::color(Theme::Role::Neutral));
    if (m_pickedImage) {
        m_remotePicture->hide();
        m_picture->show();
        // The picture fills the square and its longer side is cut: 800 by 400 becomes 400 by 200,
        // and the centred label of 200 by 200 shows the middle part.
        m_picture->setPixmap(QPixmap(*m_pickedImage).scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatioByExpanding,
                                                             Qt::SmoothTransformation));
    } else if (!m_imageUrl.isEmpty()) {
        m_picture->hide();
        m_remotePicture->show();
        m_remotePicture->load(m_imageUrl, placeholder,
                              Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, kPictureSize / 2,
                                            Theme::color(Theme::Role::Neutral)));
    } else {
        m_remotePicture->hide();
        m_picture->show();
        m_picture->setPixmap(placeholder);
    }
}

QString ProductDetailsForm::pickedImageBase64() const
{
    if (!m_pickedImage)
        return QString();
    // Checked again before reading: the file may have changed since it was picked.
    if (QFileInfo(*m_pickedImage).size() > maximumImageBytes)
        throw AppError(tr("Image must be less than 4MB"));
    QFile file(*m_pickedImage);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.errorString());
    // The read is capped at one byte over the limit, so a file growing after the size check cannot
    // bring in more than that. At 4 MiB the Base64 text has 5,592,408 characters (1,398,102 groups
    // of four). Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(file.read(maximumImageBytes + 1).toBase64());
}

QCoro::Task<void> ProductDetailsForm::pickImage()
{
    if (!m_editable)
        co_return;
    // The form can be closed while the picker is open. The guarded pointer turns null then, and
    // has to be tested before any member is touched.
    QPointer<ProductDetailsForm> self(this);
    std::optional<QString> picked;
    QString failure;
    try {
        // The original picture, unscaled: the only limit is the file size below.
        picked = co_await ImagePickers::instance().pickImage(this, INT_MAX, INT_MAX);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        MessageBar::showError(this, tr("Error picking image: ") + failure);
        co_return;
    }
    if (!picked)
        co_return;
    // A file of exactly 4,194,304 bytes passes; one byte more is refused, and the earlier picture
    // stays as it was.
    if (QFileInfo(*picked).size() > maximumImageBytes) {
        MessageBar::show(this, tr("Image must be less than 4MB"), MessageBar::Kind::Plain, 4000);
        co_return;
    }
    m_pickedImage = picked;
    m_imageUrl.clear();
    showPicture();
}

QCoro::Task<void> ProductDetailsForm::scanBarcode()
{
    QPointer<ProductDetailsForm> self(this);
    QString code;
    bool failed = false;
    try {
        // The leading :: picks the scanner function outside the class; without it the name would
        // resolve to this very method and call itself.
        code = co_await ::scanBarcode();
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        MessageBar::showError(this, tr("Failed to get barcode"), 4000);
        co_return;
    }
    if (code != ScanCancelled)
        m_barcode->setText(code);
}

// The name is taken by value because the coroutine is suspended while the dialog is open, and a
// reference to the caller's text could be gone by then.
QCoro::Task<void> ProductDetailsForm::createNewCategory(QString name)
{
    QPointer<ProductDetailsForm> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("createCategoryDialog"));
    dialog->setWindowTitle(tr("Create New Category"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *nameField = new QLineEdit(name, dialog);
    nameField->setObjectName(QStringLiteral("categoryNameField"));
    layout->addWidget(labelledField(tr("Category Name"), nameField, nullptr, dialog));
    auto *parent = new ChoiceBox(dialog);
    parent->setObjectName(QStringLiteral("parentCategoryField"));
    // This entry has no data, so currentData() is invalid for it and parentId stays absent below.
    parent->addItem(tr("No Parent"));
    for (const Json &category : m_categories)
        parent->addItem(json::str(category, "categoryname"), json::str(category, "id"));
    layout->addWidget(labelledField(tr("Parent Category (Optional)"), parent, nullptr, dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(tr("Cancel"));
    QPushButton *create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createCategoryConfirm"));
    create->setAccessibleName(tr("Create"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Read the answer before the dialog goes.
    QString typed;
    std::optional<QString> parentId;
    connect(dialog, &QDialog::accepted, this, [&typed, &parentId, nameField, parent] {
        typed = nameField->text();
        const QVariant id = parent->currentData();
        if (id.isValid())
            parentId = id.toString();
    });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // An accepted dialog with an empty name ends here like a cancelled one: nothing is sent and
    // the form is not locked.
    if (!self || result != QDialog::Accepted || typed.isEmpty())
        co_return;

    sendCategory(typed, parentId);
}

void ProductDetailsForm::sendCategory(const QString &name, const std::optional<QString> &parentId)
{
    // The lock goes on before sending, so the handlers, which take it off, cannot run ahead of it.
    setEnabled(false);
    const bool started = m_writes->send<std::optional<QList<Json>>>(CategoryCreate, api::inventory::categoryWrite(name, parentId),
                                                                    categoryCreated(), categoryFailed());
    // When nothing was started and nothing is running, no handler will come to unlock the form, so
    // it is done here. While a task is still running the lock is left in place.
    if (!started && !m_tasks->isBusy()) {
        setEnabled(true);
        setEditable(m_editable);
    }
}

std::function<void(std::optional<QList<Json>>)> ProductDetailsForm::categoryCreated()
{
    return [this](std::optional<QList<Json>> categories) {
        setEnabled(true);
        setEditable(m_editable);
        if (!categories || categories->isEmpty())
            return;
        // The category made is chosen; one found after its answer was lost is listed only once.
        // One found among categories listed without ids names none: nothing is chosen for it.
        const QString id = json::str(categories->first(), "id");
        if (id.isEmpty())
            return;
        // Works on a copy, since setCategories() replaces the stored list as a whole. With A and B
        // listed, an answer holding C gives A, B, C; an answer holding B adds nothing but still
        // chooses B.
        QList<Json> listed = m_categories;
        for (const Json &category : *categories)
            if (!recordWithId(listed, Id::fromJson(json::at(category, "id"))))
                listed << category;
        // Set first because setCategories() selects whatever m_categoryId holds after refilling
        // the dropdown.
        m_categoryId = id;
        setCategories(listed);
    };
}

bool ProductDetailsForm::categoryUnresolved() const { return m_writes->isUnresolvedHere(api::declared::createCategory); }

void ProductDetailsForm::offerCategoryCreation()
{
    // A category whose creation is not known yet is looked for, never created afresh.
    const bool held = categoryUnresolved();
    // Buttons already made are corrected here, while one made later asks categoryUnresolved() on
    // its own.
    for (QPushButton *button : m_category->findChildren<QPushButton *>(QStringLiteral("createCategoryButton")))
        button->setEnabled(!held);
}

std::function<void(const std::exception &)> ProductDetailsForm::categoryFailed()
{
    // A failure changes neither the list nor the chosen category; the form is unlocked just as
    // after a success.
    return [this](const std::exception &e) {
        setEnabled(true);
        setEditable(m_editable);
        MessageBar::showError(this, api::withHostWords(tr("Error creating category: ") + errorText(e), e));
    };
}

