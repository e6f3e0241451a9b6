#pragma once
// The sheet in which the user enters one extra address of a partner. It sends nothing itself:
// "Save" checks the four required fields and hands the address map to its opener, which posts
// it and closes the sheet.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>
#include "api/crm/AddressDraft.h"
#include "core/CountryCodes.h"
#include "core/CountryData.h"

class ChooserField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

class AddressFormScreen : public QDialog {
    Q_OBJECT
public:
    using SubmitHandler = std::function<void(const Json &address)>;
    AddressFormScreen(const QString &partnerId, SubmitHandler onSubmit, QWidget *parent = nullptr);

    void setOnSubmit(SubmitHandler onSubmit) { m_onSubmit = std::move(onSubmit); }
    // The map "Save" hands on, from what the fields hold now.
    Json _getAddressData() const;
    void save();
    // The country sheet's choice: country text, dial code, and the states of that country.
    void chooseCountry(const Json &country);
    void chooseState(int index);
    void chooseDialCode(const Country &country);
    void openCountrySheet();
    void openDialCodePicker();

    const std::vector<StateEntry> &states() const { return _states; }
    QString dialCode() const { return _selectedCountry.callingCode; }

private:
    crm::AddressDraft draft() const;
    QLabel *addField(QWidget *field, const QString &key);

    QString m_partnerId;
    SubmitHandler m_onSubmit;
    Country _selectedCountry;
    std::optional<StateEntry> _selectedState;
    std::vector<StateEntry> _states;

    QLineEdit *m_contactName, *m_street, *m_street2, *m_city, *m_stateText, *m_phone, *m_email, *m_taxId;
    ChooserField *m_country;
    QComboBox *m_stateChoice;
    QStackedWidget *m_stateStack;
    QToolButton *m_dialCode;
    QCheckBox *m_billing, *m_shipping;
    QPlainTextEdit *m_notes;
    QList<std::pair<QString, QLabel *>> m_errors;
};
