/*
 * Builds a scrolling form for one address of a partner and hands the finished map to a callback.
 * Choosing a country refills the state list, empties the state and city and resets the dial code;
 * choosing a state then offers its cities. The dial code can also be picked apart from the
 * country. draft() reads the widgets' current contents, and both the required-field check and the
 * submitted map come from it, so what was chosen must end up in a widget to count.
 */
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/CountryPicker.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit *textField(const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    return field;
}
} // namespace

// _selectedCountry belongs to the dial code button, not to the address. It starts as US with code
// 1, so the button shows "+1" while the country field has been given no text.
AddressFormScreen::AddressFormScreen(const QString &partnerId, SubmitHandler onSubmit, QWidget *parent)
    : QDialog(parent), m_partnerId(partnerId), m_onSubmit(std::move(onSubmit)),
      _selectedCountry{QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("1")}
{
    setObjectName(QStringLiteral("AddressFormScreen"));
    setWindowTitle(QStringLiteral("Add Address"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Add Address"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    bar->addWidget(title, 1);
    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveAddressButton"));
    saveButton->setAccessibleName(QStringLiteral("Save"));
    // Push buttons in a dialog are auto-default, so without this Enter in a text field would press
    // Save.
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &AddressFormScreen::save);
    bar->addWidget(saveButton);
    outer->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *form = new QVBoxLayout(body);
    form->setSpacing(16);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    m_contactName = textField(QStringLiteral("Contact Name *"), body);
    m_contactName->setObjectName(QStringLiteral("contactName"));
    form->addWidget(m_contactName);
    // save() looks this key up in missingRequired(), so it must be spelled as the draft spells it.
    // A mismatch would make Save refuse without showing which field is at fault.
    form->addWidget(addField(m_contactName, QStringLiteral("partnername")));

    m_country = new ChooserField(body);
    m_country->setObjectName(QStringLiteral("addressCountry"));
    m_country->setPlaceholderText(QStringLiteral("Country *"));
    m_country->setAccessibleName(QStringLiteral("Country *"));
    connect(m_country, &ChooserField::activated, this, &AddressFormScreen::openCountrySheet);
    form->addWidget(m_country);
    form->addWidget(addField(m_country, QStringLiteral("country")));

    // Two pages share one slot, and the order of the addWidget calls fixes their indexes: 0 is
    // free text, 1 is the list. chooseCountry() switches between them by those numbers.
    m_stateStack = new QStackedWidget(body);
    m_stateText = textField(QStringLiteral("State/Province"), m_stateStack);
    m_stateText->setObjectName(QStringLiteral("addressStateText"));
    m_stateChoice = new ChoiceBox(m_stateStack);
    m_stateChoice->setObjectName(QStringLiteral("addressStateChoice"));
    m_stateChoice->setAccessibleName(QStringLiteral("State/Province"));
    // activated is emitted for the user's own choice, not for changes made in code, so refilling
    // the box in chooseCountry() does not run chooseState().
    connect(m_stateChoice, &QComboBox::activated, this, &AddressFormScreen::chooseState);
    m_stateStack->addWidget(m_stateText);
    m_stateStack->addWidget(m_stateChoice);
    m_stateStack->setFixedHeight(m_stateText->sizeHint().height());
    form->addWidget(m_stateStack);

    m_street = textField(QStringLiteral("Street *"), body);
    m_street->setObjectName(QStringLiteral("addressStreet"));
    form->addWidget(m_street);
    form->addWidget(addField(m_street, QStringLiteral("street")));
    m_street2 = textField(QStringLiteral("Street 2"), body);
    form->addWidget(m_street2);
    m_city = textField(QStringLiteral("City *"), body);
    m_city->setObjectName(QStringLiteral("addressCity"));
    form->addWidget(m_city);
    form->addWidget(addField(m_city, QStringLiteral("city")));

    auto *phoneRow = new QHBoxLayout;
    m_dialCode = new QToolButton(body);
    m_dialCode->setObjectName(QStringLiteral("dialCodeButton"));
    m_dialCode->setAccessibleName(QStringLiteral("Dial code"));
    m_dialCode->setFocusPolicy(Qt::StrongFocus);
    connect(m_dialCode, &QToolButton::clicked, this, &AddressFormScreen::openDialCodePicker);
    phoneRow->addWidget(m_dialCode);
    m_phone = textField(QStringLiteral("Phone"), body);
    m_phone->setObjectName(QStringLiteral("addressPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(m_phone, 1);
    form->addLayout(phoneRow);
    // Must follow the creation of m_dialCode, whose text it sets. The argument is the very member
    // it assigns, so here the call just puts "+1" on the button.
    chooseDialCode(_selectedCountry);

    m_email = textField(QStringLiteral("Email"), body);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addWidget(m_email);
    m_taxId = textField(QStringLiteral("Tax ID or VAT #"), body);
    form->addWidget(m_taxId);

    auto *ticks = new QHBoxLayout;
    m_billing = new QCheckBox(QStringLiteral("Billing Address"), body);
    m_billing->setObjectName(QStringLiteral("billingTick"));
    m_shipping = new QCheckBox(QStringLiteral("Shipping Address"), body);
    m_shipping->setObjectName(QStringLiteral("shippingTick"));
    ticks->addWidget(m_billing);
    ticks->addWidget(m_shipping);
    form->addLayout(ticks);

    m_notes = new QPlainTextEdit(body);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_notes->setTabChangesFocus(true);
    // Room for three lines plus 16 pixels for the surroundings: a line spacing of 17 gives 3 * 17
    // + 16 = 67.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    form->addWidget(m_notes);
    form->addStretch(1);
}

// Creates the label and records it under its key for save(), but does not place it: the caller
// adds the returned label to the layout, right below its field.
QLabel *AddressFormScreen::addField(QWidget *field, const QString &key)
{
    QLabel *error = errorLabel(field->parentWidget());
    error->setObjectName(key + QStringLiteral("Error"));
    m_errors.append({key, error});
    return error;
}

crm::AddressDraft AddressFormScreen::draft() const
{
    crm::AddressDraft d;
    d.partnerId = m_partnerId;
    d.contactName = m_contactName->text();
    d.street = m_street->text();
    d.street2 = m_street2->text();
    d.city = m_city->text();
    // The text field holds the state even while the list is on show, because chooseState() copies
    // the choice into it.
    d.stateOrProvince = m_stateText->text();
    d.country = m_country->text();
    d.phone = m_phone->text();
    d.email = m_email->text();
    d.taxId = m_taxId->text();
    d.notes = m_notes->toPlainText();
    d.isBillingAddress = m_billing->isChecked();
    d.isShippingAddress = m_shipping->isChecked();
    return d;
}

Json AddressFormScreen::_getAddressData() const { return draft().addressData(); }

void AddressFormScreen::save()
{
    const QStringList missing = draft().missingRequired();
    // Goes through all labels on each press, so an error from an earlier press disappears once its
    // field is filled.
    for (const auto &[key, label] : m_errors) {
        const bool failed = missing.contains(key);
        label->setText(failed ? QStringLiteral("Required field") : QString());
        label->setVisible(failed);
    }
    if (!missing.isEmpty())
        return;
    if (m_onSubmit)
        m_onSubmit(_getAddressData());
}

// A country file that cannot be read is logged and no sheet opens, leaving the form as it was. The
// sheet's free function has this member's name, hence the leading :: in its call.
void AddressFormScreen::openCountrySheet()
{
    std::vector<Json> countries;
    try {
        countries = CountryData::list(CountryData::countriesFile);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading countries:" << QString::fromUtf8(e.what());
        return;
    }
    ::openCountrySheet(this, std::move(countries), [this](const Json &country) { chooseCountry(country); });
}

void AddressFormScreen::chooseCountry(const Json &country)
{
    m_country->setText(json::str(country, "name"));
    chooseDialCode(Country{json::str(country, "iso2"), json::str(country, "name"), json::str(country, "phone_code")});
    // The old state and city belong to the previous country. They go before the load is tried, so
    // a failed load cannot leave them standing beside the new country.
    _selectedState.reset();
    _states.clear();
    m_stateText->clear();
    m_city->clear();
    try {
        _states = CountryData::statesOf(CountryData::list(CountryData::statesFile), country, false);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading states:" << QString::fromUtf8(e.what());
        _states.clear();
    }
    m_stateChoice->clear();
    for (const StateEntry &s : _states)
        m_stateChoice->addItem(s.name);
    // QComboBox may select the first item added to an empty box. Index -1 undoes that, so the box
    // shows no state while m_stateText is empty.
    m_stateChoice->setCurrentIndex(-1);
    // A country without listed states, or a failed load, falls back to the free text field.
    m_stateStack->setCurrentIndex(_states.empty() ? 0 : 1);
}

void AddressFormScreen::chooseState(int index)
{
    // Box rows and _states share one order, so the index serves for both. With three states, 0 to
    // 2 pass, while -1 and 3 are ignored.
    if (index < 0 || size_t(index) >= _states.size())
        return;
    _selectedState = _states[size_t(index)];
    m_stateText->setText(_selectedState->name);
    // Emptied before the cities are loaded: if that fails, no sheet opens and the user can type a
    // city into the blank field.
    m_city->clear();
    QStringList cities;
    try {
        cities = CountryData::citiesOf(CountryData::list(CountryData::citiesFile), *_selectedState);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading cities:" << QString::fromUtf8(e.what());
        return;
    }
    // The sheet's answer arrives later, so the field is held through a QPointer and the choice is
    // dropped if the form has gone.
    openCitySheet(this, cities, [city = QPointer<QLineEdit>(m_city)](const QString &name) {
        if (city)
            city->setText(name);
    });
}

// Sets the stored country and the button's text together, which keeps dialCode() equal to what the
// button shows.
void AddressFormScreen::chooseDialCode(const Country &country)
{
    _selectedCountry = country;
    m_dialCode->setText(QStringLiteral("+") + country.callingCode);
}

void AddressFormScreen::openDialCodePicker()
{
    auto *picker = new CountryPicker({QStringLiteral("ZA"), QStringLiteral("US")}, QStringLiteral("Select Country"),
                                     QStringLiteral("Search country..."), this);
    picker->setObjectName(QStringLiteral("dialCodePicker"));
    connect(picker, &QDialog::accepted, this, [this, picker] {
        // An accepted picker without a choice changes nothing. The typed number is rewritten here
        // alone; a dial code that comes with a country choice leaves it untouched.
        if (const std::optional<Country> chosen = picker->chosen()) {
            chooseDialCode(*chosen);
            m_phone->setText(crm::AddressDraft::withoutDialCode(m_phone->text()));
        }
    });
    openSheet(picker, 500);
}
