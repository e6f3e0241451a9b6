/*
 * Shows a partner draft as a form and writes the user's edits straight back into it, field by
 * field. The constructor only builds the widgets; refresh() copies the draft into them and
 * switches between viewing and editing, so it has to be called before the form shows anything and
 * again after the draft is changed from outside. Edits are taken from signals that fire on user
 * action alone, which keeps refresh() from feeding its own values back. Picking images and adding
 * or deleting addresses are passed on as signals for the owner to carry out. Choosing a country
 * resets the state and city, and choosing a state resets the city, so the three stay consistent.
 */
#include "screens/crm/PartnerDetailsForm.h"
#include "screens/partials/form/FieldLayout.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by the local preview, the stored image and the placeholder icons, so swapping one for
// another leaves the layout where it is.
constexpr int kImageSize = 100;

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The label doubles as the placeholder, which is what the box shows while its index is -1, and as
// the accessible name, from which captioned() takes the caption.
QComboBox *choice(const QString &label, const char *name, QWidget *parent)
{
    auto *box = new ChoiceBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(label);
    box->setPlaceholderText(label);
    return box;
}

// The field under its caption (its accessible name, which the helpers that make it set).
QWidget *captioned(QWidget *field)
{
    // The caption is read from the field's accessible name, so that must be set before this call;
    // a widget without one would get an empty caption.
    return forms::labelledField(field->accessibleName(), field, nullptr, field->parentWidget());
}

void selectData(QComboBox *box, const std::optional<QString> &value)
{
    // Both a missing value and a value that is not among the items end at index -1, since
    // findData() returns -1 when nothing matches. An id whose item has not been loaded yet thus
    // shows as no selection, while the draft keeps it.
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}
} // namespace

// The widgets are created empty and the draft is not read here. Companies and payment terms are
// filled in later through their own setters, which may run before or after refresh().
PartnerDetailsForm::PartnerDetailsForm(crm::PartnerDraft &draft, QWidget *parent) : QWidget(parent), m_draft(draft)
{
    setObjectName(QStringLiteral("partnerDetails"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildImageSection());

    auto *grid = new QGridLayout;
    m_name = text(QStringLiteral("Name *"), "partnerName", &crm::PartnerDraft::name);
    // text() has already connected its own handler to the same signal, and Qt calls handlers in
    // the order of connection, so the draft holds the new name by the time nameEdited is reached.
    connect(m_name, &QLineEdit::textEdited, this, &PartnerDetailsForm::nameEdited);
    m_nameError = errorLabel(this);
    grid->addWidget(captioned(m_name), 0, 0);
    grid->addWidget(captioned(text(QStringLiteral("Reference"), "partnerReference", &crm::PartnerDraft::reference)), 0, 1);
    grid->addWidget(m_nameError, 1, 0, 1, 2);
    layout->addLayout(grid);

    m_type = choice(QStringLiteral("Partner Type *"), "partnerType", this);
    m_type->addItem(QStringLiteral("Customer"), QStringLiteral("customer"));
    m_type->addItem(QStringLiteral("Supplier"), QStringLiteral("supplier"));
    // QComboBox emits activated when the user picks an item and not when code sets the index, so
    // refresh() can select the stored type without triggering this. The draft is updated first, so
    // that receivers of typeChanged read the new type.
    connect(m_type, &QComboBox::activated, this, [this] {
        m_draft.partnerType = m_type->currentData().toString();
        emit typeChanged();
    });
    layout->addWidget(captioned(m_type));

    auto *kind = new QHBoxLayout;
    m_business = new QRadioButton(QStringLiteral("Business"), this);
    m_business->setObjectName(QStringLiteral("businessRadio"));
    m_individual = new QRadioButton(QStringLiteral("Individual"), this);
    m_individual->setObjectName(QStringLiteral("individualRadio"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_business);
    group->addButton(m_individual);
    // Choosing one button in an exclusive group also unchecks the other, so two toggles arrive for
    // one click; the draft is written on the one that reports being on.
    for (QRadioButton *kindButton : {m_business, m_individual})
        onToggled(kindButton, this, [this, kindButton](bool on) {
            if (!on)
                return;  // the other one was chosen, and says so
            m_draft.isBusiness = kindButton == m_business;
            // Switching the kind just hides or shows rows. Values entered for the other kind stay
            // in the draft and reappear on switching back.
            syncVisibility();
        });
    kind->addWidget(m_business);
    kind->addWidget(m_individual);
    kind->addStretch(1);
    layout->addLayout(kind);

    m_salutation = choice(QStringLiteral("Salutation"), "salutation", this);
    for (const QString &s : crm::PartnerDraft::salutations())
        m_salutation->addItem(s, s);
    connect(m_salutation, &QComboBox::activated, this, [this] { m_draft.salutation = m_salutation->currentData().toString(); });
    m_salutationRow = captioned(m_salutation);
    layout->addWidget(m_salutationRow);
    m_company = choice(QStringLiteral("Company"), "company", this);
    connect(m_company, &QComboBox::activated, this, [this] {
        m_draft.companyId = m_company->currentData().toString();
        // The position row depends on whether a company is set, so the rows are re-evaluated as
        // soon as one is picked.
        syncVisibility();
    });
    m_companyRow = captioned(m_company);
    layout->addWidget(m_companyRow);
    m_position = text(QStringLiteral("Position"), "position", &crm::PartnerDraft::position);
    m_positionRow = captioned(m_position);
    layout->addWidget(m_positionRow);
    m_companyName = text(QStringLiteral("Company Name"), "companyName", &crm::PartnerDraft::companyName);
    m_companyNameRow = captioned(m_companyName);
    layout->addWidget(m_companyNameRow);

    m_displayName = text(QStringLiteral("Display Name"), "displayName", &crm::PartnerDraft::displayName);
    layout->addWidget(captioned(m_displayName));
    QLabel *hint = plainLabel(QStringLiteral("Name to be displayed on all documents"), this);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(hint);
    m_displayNameError = errorLabel(this);
    layout->addWidget(m_displayNameError);

    auto *phones = new QHBoxLayout;
    phones->addWidget(captioned(text(QStringLiteral("Business Phone"), "phone", &crm::PartnerDraft::phone)));
    phones->addWidget(captioned(text(QStringLiteral("Mobile"), "mobile", &crm::PartnerDraft::mobile)));
    layout->addLayout(phones);
    layout->addWidget(captioned(text(QStringLiteral("Email"), "email", &crm::PartnerDraft::email)));
    layout->addWidget(captioned(text(QStringLiteral("Website"), "website", &crm::PartnerDraft::website)));
    layout->addWidget(buildPrimaryAddress());

    m_paymentTerms = choice(QStringLiteral("Payment Terms"), "paymentTerms", this);
    connect(m_paymentTerms, &QComboBox::activated, this, [this] { m_draft.paymentTermId = m_paymentTerms->currentData().toString(); });
    layout->addWidget(captioned(m_paymentTerms));
    m_portal = new QCheckBox(QStringLiteral("Enable Customer Portal"), this);
    m_portal->setObjectName(QStringLiteral("portalSwitch"));
    m_portal->setToolTip(QStringLiteral("Allow customer to view quotes and invoices online"));
    onToggled(m_portal, this, [this](bool on) { m_draft.hasPortalAccess = on; });
    layout->addWidget(m_portal);

    QFrame *addresses = card(this);
    auto *addressLayout = new QVBoxLayout(addresses);
    auto *head = new QHBoxLayout;
    head->addWidget(boldLabel(QStringLiteral("Addresses"), addresses), 1);
    m_addAddress = new QPushButton(Icons::icon(Icons::Plus), QStringLiteral("Add Address"), addresses);
    m_addAddress->setObjectName(QStringLiteral("addAddressButton"));
    m_addAddress->setAccessibleName(QStringLiteral("Add Address"));
    m_addAddress->setFlat(true);
    connect(m_addAddress, &QPushButton::clicked, this, &PartnerDetailsForm::addAddressRequested);
    head->addWidget(m_addAddress);
    addressLayout->addLayout(head);
    // An empty layout kept as a member: buildAddresses() empties and refills it, while the heading
    // and the add button above it stay untouched.
    m_addressList = new QVBoxLayout;
    addressLayout->addLayout(m_addressList);
    layout->addWidget(addresses);
    layout->addStretch(1);
}

// Makes a line edit bound to one string member of the draft through a pointer to member. The pair
// is also recorded in m_texts, which lets refresh() update all such fields in one loop; a field
// made without this helper would have to be refreshed by hand.
QLineEdit *PartnerDetailsForm::text(const QString &label, const char *name, QString crm::PartnerDraft::*member)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setToolTip(label);
    // textEdited fires for typing and not for setText(), so loading values into the field does not
    // write to the draft.
    connect(field, &QLineEdit::textEdited, this, [this, member](const QString &t) { m_draft.*member = t; });
    m_texts.append({field, member});
    return field;
}

QWidget *PartnerDetailsForm::buildImageSection()
{
    QFrame *section = card(this);
    auto *layout = new QVBoxLayout(section);
    // Two widgets share the image's place: this label shows a newly picked file or the
    // placeholder, and the network image shows the stored one. refresh() makes exactly one of them
    // visible.
    m_preview = new QLabel(section);
    m_preview->setFixedSize(kImageSize, kImageSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_networkImage = new NetworkImage(QSize(kImageSize, kImageSize), section);
    m_networkImage->setObjectName(QStringLiteral("storedImage"));
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(m_networkImage, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    m_selectImage = new QPushButton(Icons::icon(Icons::Camera), QStringLiteral("Select Image"), section);
    m_selectImage->setObjectName(QStringLiteral("selectImageButton"));
    m_selectImage->setAccessibleName(QStringLiteral("Select Image"));
    // The form opens no file dialog itself. The result comes back through setPickedImage(),
    // followed by a refresh().
    connect(m_selectImage, &QPushButton::clicked, this, &PartnerDetailsForm::pickImageRequested);
    m_removeImage = new QPushButton(Icons::icon(Icons::TrashCan), QStringLiteral("Remove Image"), section);
    m_removeImage->setObjectName(QStringLiteral("removeImageButton"));
    m_removeImage->setAccessibleName(QStringLiteral("Remove Image"));
    connect(m_removeImage, &QPushButton::clicked, this, &PartnerDetailsForm::removeImageRequested);
    buttons->addStretch(1);
    buttons->addWidget(m_selectImage);
    buttons->addWidget(m_removeImage);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return section;
}

QWidget *PartnerDetailsForm::buildPrimaryAddress()
{
    QFrame *box = card(this);
    auto *layout = new QGridLayout(box);
    layout->addWidget(boldLabel(QStringLiteral("Primary Address"), box), 0, 0, 1, 2);
    m_country = new ChooserField(box);
    m_country->setObjectName(QStringLiteral("country"));
    m_country->setPlaceholderText(QStringLiteral("Country"));
    m_country->setAccessibleName(QStringLiteral("Country"));
    // The chooser is also disabled outside editing by refresh(); the check here keeps the sheet
    // closed if an activation arrives all the same.
    connect(m_country, &ChooserField::activated, this, [this] {
        if (m_editing)
            openCountrySheet();
    });
    layout->addWidget(captioned(m_country), 1, 0);
    // The state can be entered in two ways: page 0 is free text and page 1 a choice from the known
    // states. refresh() shows the choice as soon as m_states has entries.
    m_stateStack = new QStackedWidget(box);
    m_stateText = text(QStringLiteral("State/Province"), "stateText", &crm::PartnerDraft::stateOrProvince);
    // text() creates its fields as children of the form, so this one is moved under the stack that
    // holds it.
    m_stateText->setParent(m_stateStack);
    m_stateChoice = choice(QStringLiteral("State/Province"), "stateChoice", m_stateStack);
    connect(m_stateChoice, &QComboBox::activated, this, &PartnerDetailsForm::chooseState);
    m_stateStack->addWidget(m_stateText);
    m_stateStack->addWidget(m_stateChoice);
    // Pins the stack to the height of a line edit, so that it lines up with the text fields around
    // it whichever page is shown.
    m_stateStack->setFixedHeight(m_stateText->sizeHint().height());
    // captioned() cannot be used here because it reads the caption from the widget's accessible
    // name, and the stack has none; the caption is passed explicitly.
    layout->addWidget(forms::labelledField(QStringLiteral("State/Province"), m_stateStack, nullptr, box, m_stateText), 1, 1);
    layout->addWidget(captioned(text(QStringLiteral("Address 1"), "street", &crm::PartnerDraft::street)), 2, 0);
    layout->addWidget(captioned(text(QStringLiteral("Address 2"), "street2", &crm::PartnerDraft::street2)), 2, 1);
    layout->addWidget(captioned(text(QStringLiteral("City"), "city", &crm::PartnerDraft::city)), 3, 0);
    layout->addWidget(captioned(text(QStringLiteral("ZIP / Postal Code"), "zipCode", &crm::PartnerDraft::zipCode)), 3, 1);
    layout->addWidget(captioned(text(QStringLiteral("Tax ID or VAT #"), "taxId", &crm::PartnerDraft::taxId)), 4, 0, 1, 2);
    return box;
}

// Brings every widget in line with the draft and the given mode. It can be called repeatedly:
// apart from remembering the mode it changes no data, and the rows and address cards are rebuilt
// from the draft at the end.
void PartnerDetailsForm::refresh(bool editing)
{
    m_editing = editing;
    // In view mode the values stay as sharp as when editing: read-only, not disabled.
    for (const auto &[field, member] : m_texts) {
        // Compared first because setText() moves the cursor to the end and clears the undo history
        // even when the text is the same, which would disturb someone who is typing while a
        // refresh runs.
        if (field->text() != m_draft.*member)
            field->setText(m_draft.*member);
        field->setReadOnly(!editing);
    }
    m_country->setText(m_draft.country);
    m_country->setEnabled(editing);
    // A type that is not among the items gives -1 and leaves the box on its placeholder instead of
    // showing a wrong choice.
    m_type->setCurrentIndex(m_type->findData(m_draft.partnerType));
    m_salutation->setCurrentIndex(m_salutation->findData(m_draft.salutation));
    selectData(m_company, m_draft.companyId);
    selectData(m_paymentTerms, m_draft.paymentTermId);
    // Combo boxes and radio buttons have no read-only mode like that of a line edit, so they are
    // disabled for viewing. The casts give the braced list a single element type, which the loop
    // needs.
    for (QWidget *w : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_salutation),
                       static_cast<QWidget *>(m_company), static_cast<QWidget *>(m_paymentTerms),
                       static_cast<QWidget *>(m_stateChoice), static_cast<QWidget *>(m_business),
                       static_cast<QWidget *>(m_individual)})
        w->setEnabled(editing);
    // Setting one button is enough, since the exclusive group unchecks the other.
    setCheckedQuietly(m_draft.isBusiness ? m_business : m_individual, true);
    setCheckedQuietly(m_portal, m_draft.hasPortalAccess);
    m_portal->setVisible(editing);
    m_selectImage->setVisible(editing);
    // Offered only while editing and when there is something to remove, either a picked file or a
    // stored image.
    m_removeImage->setVisible(editing && (!m_pickedImage.isEmpty() || m_draft.imageUrl));
    m_addAddress->setVisible(editing);
    // Applied on each refresh, so a hold set through holdAddressWrites() survives switching
    // between viewing and editing.
    m_addAddress->setEnabled(!m_addingHeld);
    m_stateStack->setCurrentIndex(m_states.empty() ? 0 : 1);

    const QPixmap placeholder = Icons::pixmap(0xF03E, Icons::Style::Regular, kImageSize);  // image icon
    // A picked file takes precedence over the stored image, and the placeholder appears when there
    // is neither.
    m_networkImage->setVisible(m_pickedImage.isEmpty() && m_draft.imageUrl.has_value());
    // isVisible() would be false for as long as the form itself is not on screen. isVisibleTo()
    // answers as if the form were shown, so the result is right even when refresh() runs before
    // that.
    m_preview->setVisible(!m_networkImage->isVisibleTo(this));
    if (!m_pickedImage.isEmpty())
        m_preview->setPixmap(QPixmap(m_pickedImage).scaled(kImageSize, kImageSize, Qt::KeepAspectRatioByExpanding,
                                                           Qt::SmoothTransformation));
    else if (m_draft.imageUrl)
        m_networkImage->load(*m_draft.imageUrl, placeholder, Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, kImageSize));
    else
        m_preview->setPixmap(placeholder);
    syncVisibility();
    buildAddresses();
}

void PartnerDetailsForm::syncVisibility()
{
    // A business shows just the company name of these rows. An individual shows salutation and
    // company, and the position once a company is set, because a position refers to a company.
    const bool individual = !m_draft.isBusiness;
    m_salutationRow->setVisible(individual);
    m_companyRow->setVisible(individual);
    m_positionRow->setVisible(individual && m_draft.companyId.has_value());
    m_companyNameRow->setVisible(!individual);
}

void PartnerDetailsForm::setCompanies(const std::vector<Json> &companies)
{
    m_company->clear();
    for (const Json &c : companies) {
        // The fallback to partnername applies when display_name is null; an empty display_name is
        // not null and is used as it is.
        const QString shown = json::at(c, "display_name").is_null() ? json::str(c, "partnername") : json::str(c, "display_name");
        m_company->addItem(shown, json::str(c, "id"));
    }
    // Clearing the box lost its selection, so it is restored from the draft. This makes it
    // irrelevant whether the companies arrive before or after the first refresh().
    selectData(m_company, m_draft.companyId);
}

void PartnerDetailsForm::setPaymentTerms(const std::vector<Json> &terms)
{
    m_paymentTerms->clear();
    for (const Json &t : terms)
        m_paymentTerms->addItem(json::str(t, "paylabel"), json::str(t, "code"));
    // Restores the selection after refilling, as for the companies; a term that is no longer in
    // the list shows as none selected, while its id stays in the draft.
    selectData(m_paymentTerms, m_draft.paymentTermId);
}

// Just stores the path; the preview and the remove button follow at the next refresh(). An empty
// path means that no file is picked, and the stored image, if there is one, is shown again.
void PartnerDetailsForm::setPickedImage(const QString &path) { m_pickedImage = path; }

// Checks the name and the display name as they stand in the draft, and shows or hides both
// messages on each call, so an error that has been corrected disappears.
bool PartnerDetailsForm::validate()
{
    const auto nameError = crm::PartnerDraft::nameError(m_draft.name);
    const auto displayError = crm::PartnerDraft::displayNameError(m_draft.displayName);
    m_nameError->setText(nameError.value_or(QString()));
    m_nameError->setVisible(nameError.has_value());
    m_displayNameError->setText(displayError.value_or(QString()));
    m_displayNameError->setVisible(displayError.has_value());
    // When both are wrong, both messages are visible but the focus goes to the name, the upper of
    // the two fields.
    if (nameError)
        m_name->setFocus();
    else if (displayError)
        m_displayName->setFocus();
    return !nameError && !displayError;
}

void PartnerDetailsForm::openCountrySheet()
{
    ::openCountrySheet(this, CountryData::entries(CountryData::countriesFile),
                       [this](const Json &country) { chooseCountry(country); });
}

// Takes a new country and discards the state and city, which belonged to the previous one.
void PartnerDetailsForm::chooseCountry(const Json &country)
{
    m_draft.country = json::str(country, "name");
    m_draft.stateOrProvince.clear();
    m_draft.city.clear();
    m_selectedState.reset();
    // Emptied before the lookup: if loading throws, the assignment does not happen and the list
    // stays empty, so refresh() falls back to the free text field and the state can still be
    // typed.
    m_states.clear();
    try {
        m_states = CountryData::statesOf(CountryData::entries(CountryData::statesFile), country, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading states:" << QString::fromUtf8(e.what());
    }
    m_stateChoice->clear();
    // Filled in the order of m_states, so a box index is also an index into that vector.
    // chooseState() relies on this; sorting or filtering the box alone would select the wrong
    // state.
    for (const StateEntry &s : m_states)
        m_stateChoice->addItem(s.name);
    // Leaves no state chosen, whatever filling the box did to its index, to match the state just
    // cleared in the draft.
    m_stateChoice->setCurrentIndex(-1);
    refresh(m_editing);
}

void PartnerDetailsForm::chooseState(int index)
{
    // The index is checked against the vector before use; -1, the value for no selection, is
    // turned away too.
    if (index < 0 || size_t(index) >= m_states.size())
        return;
    // Copied by position and not looked up by name, so two entries with the same name remain
    // distinct when the cities are searched.
    m_selectedState = m_states[size_t(index)];
    m_draft.stateOrProvince = m_selectedState->name;
    m_draft.city.clear();
    // Shows the cleared city before the city sheet opens. If the sheet is closed without a choice,
    // the city simply stays empty.
    refresh(m_editing);
    const QStringList cities = CountryData::citiesOf(CountryData::entries(CountryData::citiesFile), *m_selectedState);
    openCitySheet(this, cities, [this](const QString &city) {
        m_draft.city = city;
        refresh(m_editing);
    });
}

// Withholds address actions: the flag blocks adding, and the function is asked for each address
// whether its deletion is blocked. An empty function blocks none. The answers are read while the
// cards are built, so this has to be called again when they change.
void PartnerDetailsForm::holdAddressWrites(bool addingHeld, std::function<bool(const ContactAddress &)> deleteHeld)
{
    m_addingHeld = addingHeld;
    m_deleteHeld = std::move(deleteHeld);
    m_addAddress->setEnabled(!m_addingHeld);
    buildAddresses();
}

// Replaces all address cards with new ones made from the draft. Pointers to earlier cards or their
// buttons are invalid afterwards.
void PartnerDetailsForm::buildAddresses()
{
    // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here; otherwise the old cards would stay visible under the new
    // ones.
    while (QLayoutItem *item = m_addressList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_draft.addresses.empty()) {
        // Created without a parent; adding it to the layout gives it to the surrounding card, and
        // the same goes for the address entries below.
        QLabel *none = plainLabel(QStringLiteral("No addresses added yet"));
        none->setObjectName(QStringLiteral("noAddresses"));
        none->setAlignment(Qt::AlignCenter);
        m_addressList->addWidget(none);
        return;
    }
    for (const ContactAddress &a : m_draft.addresses) {
        QFrame *entry = card();
        entry->setObjectName(QStringLiteral("addressCard"));
        auto *row = new QHBoxLayout(entry);
        auto *lines = new QVBoxLayout;
        lines->addWidget(boldLabel(a.partnername, entry));
        lines->addWidget(plainLabel(a.partnername, entry));
        if (a.phone)
            lines->addWidget(plainLabel(QStringLiteral("Phone: ") + *a.phone, entry));
        if (a.email)
            lines->addWidget(plainLabel(QStringLiteral("Email: ") + *a.email, entry));
        row->addLayout(lines, 1);
        // The two roles are independent, so an address can carry both symbols, one of them, or
        // neither.
        if (a.isBillingAddress) {
            auto *chip = new QLabel(entry);
            chip->setObjectName(QStringLiteral("billingChip"));
            chip->setPixmap(Icons::pixmap(Icons::Receipt, Icons::Style::Solid, 16));
            chip->setToolTip(QStringLiteral("Billing address"));
            row->addWidget(chip);
        }
        if (a.isShippingAddress) {
            auto *chip = new QLabel(entry);
            chip->setObjectName(QStringLiteral("shippingChip"));
            chip->setPixmap(Icons::pixmap(0xF0D1, Icons::Style::Solid, 16));  // truck
            chip->setToolTip(QStringLiteral("Shipping address"));
            row->addWidget(chip);
        }
        auto *remove = new QToolButton(entry);
        remove->setObjectName(QStringLiteral("deleteAddressButton"));
        remove->setIcon(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
        remove->setAccessibleName(QStringLiteral("Delete address"));
        remove->setToolTip(QStringLiteral("Delete address"));
        remove->setFocusPolicy(Qt::StrongFocus);
        // The address is captured by value: the question can stay open while the list is rebuilt,
        // and a reference into the draft's addresses could be dangling by then.
        connect(remove, &QToolButton::clicked, this, [this, a] {
            auto *ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete Address"),
                                        QStringLiteral("Are you sure you want to delete this address?"),
                                        QMessageBox::NoButton, this);
            ask->setObjectName(QStringLiteral("deleteAddressQuestion"));
            ask->setAttribute(Qt::WA_DeleteOnClose);
            ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            QPushButton *yes = ask->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
            yes->setObjectName(QStringLiteral("confirmDeleteAddress"));
            // Confirming just emits the request with the address. The card stays until the owner
            // changes the draft and the list is built again; Cancel emits nothing.
            connect(yes, &QPushButton::clicked, this, [this, a] { emit deleteAddressRequested(a); });
            // open() returns at once instead of blocking, and the box deletes itself when it is
            // closed.
            ask->open();
        });
        // The function is tested before it is called, because calling an empty std::function
        // throws. Until holdAddressWrites() supplies one, the delete buttons are enabled.
        remove->setEnabled(!(m_deleteHeld && m_deleteHeld(a)));
        row->addWidget(remove);
        m_addressList->addWidget(entry);
    }
}
