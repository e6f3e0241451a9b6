#pragma once
// The details tab of the partner page: the image, the partner's fields, the primary address with
// its country, state and city choices, and the extra addresses. It edits the page's draft in
// place; the page runs the requests (image picking, address creation and deletion) it asks for.
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include "api/crm/PartnerDraft.h"
#include "core/CountryData.h"

class ChooserField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class NetworkImage;

class PartnerDetailsForm : public QWidget {
    Q_OBJECT
public:
    PartnerDetailsForm(crm::PartnerDraft &draft, QWidget *parent = nullptr);

    // Shows the draft's values; `editing` enables the fields.
    void refresh(bool editing);
    void setCompanies(const std::vector<Json> &companies);
    void setPaymentTerms(const std::vector<Json> &terms);
    // The picked image file, shown in place of the stored one (empty: none).
    void setPickedImage(const QString &path);
    // Runs the name and display-name checks; false (with the messages shown) when one fails.
    bool validate();
    // Address writes whose outcome is not known yet are not offered again: adding one, and
    // deleting the addresses `deleteHeld` names.
    void holdAddressWrites(bool addingHeld, std::function<bool(const ContactAddress &)> deleteHeld);

    void chooseCountry(const Json &country);
    void chooseState(int index);
    const std::vector<StateEntry> &states() const { return m_states; }

signals:
    void nameEdited();
    void typeChanged();
    void pickImageRequested();
    void removeImageRequested();
    void addAddressRequested();
    void deleteAddressRequested(const ContactAddress &address);

private:
    QLineEdit *text(const QString &label, const char *name, QString crm::PartnerDraft::*member);
    QWidget *buildImageSection();
    QWidget *buildPrimaryAddress();
    void buildAddresses();
    void openCountrySheet();
    void syncVisibility();

    crm::PartnerDraft &m_draft;
    bool m_editing = false;
    bool m_addingHeld = false;
    std::function<bool(const ContactAddress &)> m_deleteHeld;
    QString m_pickedImage;
    std::vector<StateEntry> m_states;
    std::optional<StateEntry> m_selectedState;
    QList<std::pair<QLineEdit *, QString crm::PartnerDraft::*>> m_texts;

    QLabel *m_preview;
    NetworkImage *m_networkImage;
    QPushButton *m_selectImage, *m_removeImage;
    QLineEdit *m_name, *m_displayName, *m_position, *m_companyName, *m_stateText;
    QLabel *m_nameError, *m_displayNameError;
    QComboBox *m_type, *m_salutation, *m_company, *m_paymentTerms, *m_stateChoice;
    QRadioButton *m_business, *m_individual;
    QCheckBox *m_portal;
    ChooserField *m_country;
    QStackedWidget *m_stateStack;
    QPushButton *m_addAddress;
    QVBoxLayout *m_addressList;
    QWidget *m_salutationRow, *m_companyRow, *m_positionRow, *m_companyNameRow;  // each field under its caption
};
