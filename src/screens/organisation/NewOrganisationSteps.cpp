// The fields of the wizard's four steps: the name, the contact information with its telephone
// numbers and calling codes, the address with its country, state and city choices, and the logo.
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/form/FieldLayout.h"
#include "core/AppError.h"
#include "platform/ImagePicker.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/partials/CountryPicker.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

using namespace api::organisation;

namespace {
// The label serves as placeholder and as accessible name, so the field stays named for assistive
// tools once typed text hides the placeholder.
QLineEdit *wizardField(const QString &label, const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setPlaceholderText(label);
    return field;
}

} // namespace

// Sets m_name and m_nameError, which hold no valid pointer before. The other step builders do the
// same for their own widgets, so all of them must have run before initializeControllers writes an
// organisation into the fields.
QWidget *NewOrganisationPage::buildNameStep()
{
    auto *step = new QWidget(this);
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    m_name = wizardField(QStringLiteral("Company Name*"), QStringLiteral("companyName"), step);
    m_nameError = errorLabel(step);
    m_nameError->setObjectName(QStringLiteral("companyNameError"));
    column->addWidget(forms::labelledField(QStringLiteral("Company Name*"), m_name, m_nameError, step));
    return step;
}

QWidget *NewOrganisationPage::buildContactStep()
{
    auto *step = new QWidget(this);
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    m_tax = new QCheckBox(QStringLiteral("Tax Enabled"), step);
    m_tax->setObjectName(QStringLiteral("taxEnabled"));
    // The row's visibility follows the box through this signal alone, also when
    // initializeControllers sets it from code. m_taxRow is assigned only further down; the box
    // starts unchecked and the row hidden, so nothing must toggle the box in between.
    connect(m_tax, &QCheckBox::toggled, this, [this](bool on) { m_taxRow->setVisible(on); });
    column->addWidget(m_tax);
    m_taxNumber = wizardField(QStringLiteral("VAT / TIN Number"), QStringLiteral("taxNumber"), step);
    m_taxRow = forms::labelledField(QStringLiteral("VAT / TIN Number"), m_taxNumber, nullptr, step);
    m_taxRow->hide();
    column->addWidget(m_taxRow);
    column->addWidget(buildPhoneRow(m_phone, QStringLiteral("Phone"), QStringLiteral("phone"), step));
    column->addWidget(buildPhoneRow(m_mobile, QStringLiteral("Mobile"), QStringLiteral("mobile"), step));
    m_email = wizardField(QStringLiteral("Email"), QStringLiteral("email"), step);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_emailError = errorLabel(step);
    column->addWidget(forms::labelledField(QStringLiteral("Email"), m_email, m_emailError, step));
    m_website = wizardField(QStringLiteral("Website"), QStringLiteral("website"), step);
    column->addWidget(forms::labelledField(QStringLiteral("Website"), m_website, nullptr, step));
    return step;
}

// Creates the calling-code button, number field and error label and stores them in the row. The
// handlers keep a pointer to that row, so it must live as long as the page; m_phone and m_mobile
// do, being members.
QWidget *NewOrganisationPage::buildPhoneRow(PhoneRow &row, const QString &label, const QString &objectName, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *fields = new QHBoxLayout(line);
    fields->setContentsMargins(0, 0, 0, 0);
    row.code = new QToolButton(line);
    row.code->setObjectName(objectName + QStringLiteral("Code"));
    row.code->setAccessibleName(label + QStringLiteral(" calling code"));
    row.code->setFocusPolicy(Qt::StrongFocus);
    row.field = wizardField(label, objectName, line);
    row.field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields->addWidget(row.code);
    fields->addWidget(row.field, 1);
    row.error = errorLabel(parent);
    // Hands the row its own country: the country stays the same, but the button, which has no text
    // yet, gets its calling code.
    setPhoneCountry(row, row.country);
    PhoneRow *target = &row;
    connect(row.code, &QToolButton::clicked, this, [this, target] { pickPhoneCountry(*target); });
    connect(row.field, &QLineEdit::textChanged, this, [this, target] { onPhoneEdited(*target); });
    return forms::labelledField(label, line, row.error, parent);
}

// Changes country and button text together so that they cannot drift apart. The calling code is
// held without its plus sign: 27 is shown as +27.
void NewOrganisationPage::setPhoneCountry(PhoneRow &row, const Country &country)
{
    row.country = country;
    row.code->setText(QStringLiteral("+") + country.callingCode);
}

// Runs on every text change, including setText from code, not just on typing. When
// takeTypedCallingCode returns nothing, the row is left as it is.
void NewOrganisationPage::onPhoneEdited(PhoneRow &row)
{
    // An international number typed or pasted hands its calling code to the country.
    if (const auto typed = takeTypedCallingCode(row.field->text(), row.country)) {
        // The country goes first because setText emits textChanged and re-enters this method at
        // once; that nested call must judge the shortened text against the new country, not the
        // old one.
        setPhoneCountry(row, typed->country);
        row.field->setText(typed->text);
    }
}

// The row changes only when the picker is accepted with a country chosen; otherwise number and
// calling code stay as they were.
void NewOrganisationPage::pickPhoneCountry(PhoneRow &row)
{
    auto *picker = new CountryPicker({QStringLiteral("ZA"), QStringLiteral("US")}, QStringLiteral("Select Country"),
                                     QStringLiteral("Search country..."), this);
    picker->setObjectName(QStringLiteral("callingCodePicker"));
    PhoneRow *target = &row;
    connect(picker, &QDialog::accepted, this, [this, picker, target] {
        if (const std::optional<Country> chosen = picker->chosen()) {
            // The number already in the field is reworked for the chosen country instead of being
            // dropped. Country before text again, since setText triggers onPhoneEdited.
            const PhoneField field = withChosenCountry(target->field->text(), *chosen);
            setPhoneCountry(*target, field.country);
            target->field->setText(field.text);
        }
    });
    openSheet(picker, 500);
}

QWidget *NewOrganisationPage::buildAddressStep()
{
    auto *step = new QWidget(this);
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    m_street = wizardField(QStringLiteral("Street Address"), QStringLiteral("street"), step);
    column->addWidget(forms::labelledField(QStringLiteral("Street Address"), m_street, nullptr, step));
    m_street2 = wizardField(QStringLiteral("Street Address 2"), QStringLiteral("street2"), step);
    column->addWidget(forms::labelledField(QStringLiteral("Street Address 2"), m_street2, nullptr, step));
    m_country = new ChooserField(step);
    m_country->setObjectName(QStringLiteral("country"));
    m_country->setAccessibleName(QStringLiteral("Country"));
    m_country->setPlaceholderText(QStringLiteral("Country"));
    decorateField(m_country, Icons::icon(OrganisationGlyph::Flag));
    decorateField(m_country, Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition);
    connect(m_country, &ChooserField::activated, this, &NewOrganisationPage::openCountrySheet);
    column->addWidget(forms::labelledField(QStringLiteral("Country"), m_country, nullptr, step));

    m_stateStack = new QStackedWidget(step);
    m_stateText = wizardField(QStringLiteral("State/Province"), QStringLiteral("stateText"), m_stateStack);
    decorateField(m_stateText, Icons::icon(OrganisationGlyph::MapLocation));
    m_stateChoice = new QComboBox(m_stateStack);
    m_stateChoice->setObjectName(QStringLiteral("stateChoice"));
    m_stateChoice->setAccessibleName(QStringLiteral("State/Province"));
    // QComboBox emits activated only for a choice made by the user, so the clearing and refilling
    // in chooseCountry does not call chooseState.
    connect(m_stateChoice, &QComboBox::activated, this, &NewOrganisationPage::chooseState);
    // The order counts: page 0 is free text and page 1 the list, and chooseCountry switches by
    // these numbers. Page 0 shows until a country with known states is chosen.
    m_stateStack->addWidget(m_stateText);
    m_stateStack->addWidget(m_stateChoice);
    // One fixed height, taken from the text field, keeps the form from shifting when the stack
    // changes between field and list.
    m_stateStack->setFixedHeight(m_stateText->sizeHint().height() + 4);
    column->addWidget(forms::labelledField(QStringLiteral("State/Province"), m_stateStack, nullptr, step));

    m_city = wizardField(QStringLiteral("City"), QStringLiteral("city"), step);
    decorateField(m_city, Icons::icon(OrganisationGlyph::City));
    column->addWidget(forms::labelledField(QStringLiteral("City"), m_city, nullptr, step));
    m_zip = wizardField(QStringLiteral("ZIP/Postal Code"), QStringLiteral("zip"), step);
    decorateField(m_zip, Icons::icon(OrganisationGlyph::LocationDot));
    column->addWidget(forms::labelledField(QStringLiteral("ZIP/Postal Code"), m_zip, nullptr, step));
    return step;
}

// If the country list cannot be loaded, the reason is only logged, no sheet opens and the field
// keeps its present value.
void NewOrganisationPage::openCountrySheet()
{
    std::vector<Json> countries;
    try {
        countries = CountryData::list(CountryData::countriesFile);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading countries:" << errorText(e);
        return;
    }
    auto *sheet = new CountrySheet(std::move(countries), this);
    // The handler may find the sheet already destroyed after chooseCountry has run; the guarded
    // pointer then reads as null and accept is skipped.
    QPointer<CountrySheet> guard(sheet);
    connect(sheet, &CountrySheet::countryChosen, this, [this, guard](const Json &country) {
        chooseCountry(country);
        if (guard)
            guard->accept();
    });
    // Four fifths of the window's height: a window 800 high gives a sheet of 640.
    openSheet(sheet, int(window()->height() * 0.8));
}

// State and city depend on the country, so both are emptied before the new states load, even when
// the same country is chosen again.
void NewOrganisationPage::chooseCountry(const Json &country)
{
    m_country->setText(json::str(country, "name"));
    m_chosenState.reset();
    m_states.clear();
    m_stateText->clear();
    m_city->clear();
    try {
        m_states = CountryData::statesOf(CountryData::list(CountryData::statesFile), country, false);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading states:" << errorText(e);
        // A failed load is treated like a country without states: the list is empty and the user
        // types the state by hand.
        m_states.clear();
    }
    // The list's rows must match m_states one for one, because chooseState uses the row number as
    // an index into it.
    m_stateChoice->clear();
    for (const StateEntry &s : m_states)
        m_stateChoice->addItem(s.name);
    // Adding the first item to an empty combo box selects it. Going back to -1 leaves no state
    // selected, in line with the empty m_chosenState.
    m_stateChoice->setCurrentIndex(-1);
    m_stateStack->setCurrentIndex(m_states.empty() ? 0 : 1);
}

// Also runs when the user picks the same state again, which empties the city and offers the cities
// once more.
void NewOrganisationPage::chooseState(int index)
{
    // The sign is tested before the cast, since -1 as size_t would become a huge number. With 9
    // states, 0 to 8 pass and 9 is turned away.
    if (index < 0 || size_t(index) >= m_states.size())
        return;
    m_chosenState = m_states[size_t(index)];
    // The hidden text field receives the name too, so m_stateText holds the state whether it was
    // typed or chosen.
    m_stateText->setText(m_chosenState->name);
    m_city->clear();
    QStringList cities;
    try {
        cities = CountryData::citiesOf(CountryData::list(CountryData::citiesFile), *m_chosenState);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading cities:" << errorText(e);
        return;
    }
    // Without known cities no sheet opens; the city field, just emptied, remains open for typing.
    if (cities.isEmpty())
        return;
    auto *sheet = new CitySheet(cities, this);
    connect(sheet, &CitySheet::cityChosen, m_city, &QLineEdit::setText);
    openSheet(sheet, 500);
}

QWidget *NewOrganisationPage::buildLogoStep()
{
    auto *step = new QWidget(this);
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    m_logoPreview = new QLabel(step);
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    m_logoPreview->setFixedSize(100, 100);
    m_logoPreview->setAlignment(Qt::AlignCenter);
    column->addWidget(m_logoPreview);
    auto *row = new QHBoxLayout;
    auto *select = new QPushButton(QStringLiteral("Select Logo"), step);
    select->setObjectName(QStringLiteral("selectLogo"));
    // The returned task is dropped and the coroutine runs on by itself, so pickLogo has to catch
    // its own exceptions: nobody awaits it.
    connect(select, &QPushButton::clicked, this, [this] { pickLogo(); });
    m_removeLogo = new QPushButton(QStringLiteral("Remove Logo"), step);
    m_removeLogo->setObjectName(QStringLiteral("removeLogo"));
    connect(m_removeLogo, &QPushButton::clicked, this, [this] {
        // Both sources are dropped; if only the file went, renderLogo would fall back to a stored
        // address.
        m_logoFile.reset();
        m_logoAddress.reset();
        renderLogo();
    });
    row->addWidget(select);
    row->addWidget(m_removeLogo);
    row->addStretch();
    column->addLayout(row);
    renderLogo();
    return step;
}

QCoro::Task<void> NewOrganisationPage::pickLogo()
{
    // The page may be closed while the picker is open. This pointer turns null then, and it is
    // checked after the wait before any member is used, in the error path as well.
    QPointer<NewOrganisationPage> self(this);
    try {
        // The logo is sent as picked: no scaling.
        const std::optional<QString> path = co_await ImagePickers::instance().pickImage(this, INT_MAX, INT_MAX);
        if (!self || !path)
            co_return;
        takeLogoFile(*path);
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, QStringLiteral("Error picking image: ") + errorText(e));
    }
}

// Every check comes before the first assignment, so a refused file leaves the earlier logo in
// place.
bool NewOrganisationPage::takeLogoFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        MessageBar::showError(this, QStringLiteral("Error picking image: ") + QStringLiteral("The file cannot be read"));
        return false;
    }
    // The limit itself is allowed: a file of exactly logoSizeLimit bytes passes, one byte more is
    // refused.
    if (info.size() > logoSizeLimit) {
        MessageBar::show(this, QStringLiteral("Logo must be less than 4MB"));
        return false;
    }
    m_logoFile = path;
    // The picked file replaces the stored logo, so its address is forgotten and cannot return
    // later.
    m_logoAddress.reset();
    renderLogo();
    return true;
}

// Must be called after each change of m_logoFile or m_logoAddress, as nothing else updates the
// preview here. The file is considered before the address, and the placeholder is used when
// neither is set.
void NewOrganisationPage::renderLogo()
{
    m_removeLogo->setVisible(m_logoFile || m_logoAddress);
    const QPixmap placeholder = Icons::pixmap(Icons::Image, Icons::Style::Solid, 100, Theme::color(Theme::Role::Neutral));
    if (m_logoFile) {
        QPixmap picture(*m_logoFile);
        // A file that does not decode as a picture gives the placeholder. Otherwise the
        // proportions are kept: 400 by 200 becomes 100 by 50.
        m_logoPreview->setPixmap(picture.isNull() ? placeholder : picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    if (m_logoAddress) {
        // The network image is made once as a child of the preview label and found again on later
        // calls, so repeated rendering does not stack up copies.
        auto *image = m_logoPreview->findChild<NetworkImage *>();
        if (!image) {
            image = new NetworkImage(QSize(100, 100), m_logoPreview);
            image->setObjectName(QStringLiteral("logoImage"));
        }
        m_logoPreview->clear();
        image->show();
        image->load(*m_logoAddress, placeholder,
                    Icons::pixmap(OrganisationGlyph::ImageBroken, Icons::Style::Solid, 100, Theme::color(Theme::Role::Error)));
        return;
    }
    // The network image lies on top of the label and would cover the placeholder, for instance
    // after Remove Logo.
    if (auto *image = m_logoPreview->findChild<NetworkImage *>())
        image->hide();
    m_logoPreview->setPixmap(placeholder);
}

// Copies the organisation into the fields of all steps, overwriting what they hold. Without an
// organisation it changes nothing.
void NewOrganisationPage::initializeControllers(bool onOpening)
{
    if (!m_organisation)
        return;
    const Json &o = *m_organisation;
    m_name->setText(json::str(o, "name"));
    m_taxNumber->setText(json::str(o, "taxnumber"));
    m_website->setText(json::str(o, "website"));
    m_email->setText(json::str(o, "email"));
    m_street->setText(json::str(o, "street"));
    // The second address line is stored under street1, the first under street.
    m_street2->setText(json::str(o, "street1"));
    m_city->setText(json::str(o, "city"));
    m_stateText->setText(json::str(o, "stateorprovince"));
    m_zip->setText(json::str(o, "zip"));
    m_country->setText(json::str(o, "country"));
    m_tax->setChecked(json::isTrue(json::at(o, "tax")));
    const Json &logo = json::at(o, "logo_url");
    // Only a non-empty string counts as a logo; null, another type or an empty text leaves the
    // address unset.
    const QString address = logo.is_string() ? json::qstr(logo.get<std::string>()) : QString();
    m_logoAddress = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    // The pairs carry pointers, so the loop changes m_phone and m_mobile themselves, not copies.
    for (auto [row, key] : {std::pair{&m_phone, "phone"}, std::pair{&m_mobile, "mobile"}}) {
        const PhoneField split = splitStoredNumber(json::str(o, key), row->country, onOpening);
        // The split text is set with its signals held: it is stored, not typed.
        const QSignalBlocker hold(row->field);
        setPhoneCountry(*row, split.country);
        row->field->setText(split.text);
    }
    renderLogo();
}
