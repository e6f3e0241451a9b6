#pragma once
// The four-step organisation wizard: create the organisation by its name, then complete its
// contact information, address and logo. After every step the API host accepts, the page lists
// what is still missing and offers the chart-of-accounts set-up. Opened with an organisation
// map, the same page completes that organisation.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/organisation/OrganisationWizard.h"
#include "core/CountryData.h"
#include "models/User.h"
#include "screens/partials/PageTasks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ChooserField;
class CheckedWrites;

class NewOrganisationPage : public QWidget {
    Q_OBJECT
public:
    explicit NewOrganisationPage(std::optional<Json> organisation = std::nullopt, QWidget *parent = nullptr);

    enum Step { BasicInformation, ContactInformation, Address, Logo };
    int currentStep() const { return m_step; }
    void setCurrentStep(int step);
    bool nameLocked() const { return m_nameLocked; }
    bool isSaving() const { return m_saving; }
    const std::optional<Json> &organisation() const { return m_organisation; }
    const Country &phoneCountry() const { return m_phone.country; }
    const Country &mobileCountry() const { return m_mobile.country; }
    const std::optional<QString> &logoFile() const { return m_logoFile; }

    // The Save (or Finish) of the current step.
    void save();
    // Takes up a new organisation of an earlier wizard whose creation is not known yet (its head
    // row on the organisations page): the name as sent, and the check of it.
    void takeUpDraft(const QString &draft);
    // This wizard's creation is not known yet: its Save is withheld until it is decided.
    bool createUnresolved() const;
    // Takes a logo file as the picker would hand it; false when it was refused.
    bool takeLogoFile(const QString &path);
    // The country, state and city choices of the address step.
    void chooseCountry(const Json &country);
    void chooseState(int index);

private:
    struct PhoneRow {
        Country country;
        QToolButton *code = nullptr;
        QLineEdit *field = nullptr;
        QLabel *error = nullptr;
    };

    QWidget *buildNameStep();
    QWidget *buildContactStep();
    QWidget *buildAddressStep();
    QWidget *buildLogoStep();
    QWidget *buildPhoneRow(PhoneRow &row, const QString &label, const QString &objectName, QWidget *parent);
    void setPhoneCountry(PhoneRow &row, const Country &country);
    void onPhoneEdited(PhoneRow &row);
    void pickPhoneCountry(PhoneRow &row);
    void openCountrySheet();
    QCoro::Task<void> pickLogo();
    void renderLogo();
    void renderSteps();
    void renderSaving();

    void initializeControllers(bool onOpening);
    bool validateContactStep();
    QCoro::Task<void> runSave();
    QCoro::Task<bool> submitName();
    // Steps 1 and 2: the info body made from the organisation's id, and the step's name.
    QCoro::Task<bool> submitInfo(std::function<Json(const Json &)> body, QString stepName);
    QCoro::Task<bool> submitContactInfo();
    QCoro::Task<bool> submitAddress();
    QCoro::Task<bool> uploadLogo();
    // A step's write through the write routine: told as answered, or as the routine found it.
    QCoro::Task<bool> submitStep(api::Write<api::organisation::StepReply> write);
    // What follows each outcome of the wizard's writes, for a write sent now or one shown again.
    std::function<void(api::organisation::StepReply)> stepSaved();
    std::function<void(Json)> organisationMade(QString name);
    PageTasks::ErrorHandler stepFailed();
    PageTasks::ErrorHandler createFailed();
    // A write the wizard left unresolved for this organisation (or the creation) is shown again.
    void showUnresolvedWrite();
    // The organisation made: it becomes the current one and the wizard goes on with it.
    QCoro::Task<bool> adoptOrganisation(Json id, QString name);
    api::organisation::WizardFields currentFields() const;
    void showChartOfAccountsPrompt();

    std::optional<Json> m_organisation;
    User m_currentUser;
    int m_step = BasicInformation;
    bool m_saving = false;
    bool m_nameLocked = false;
    PageTasks *m_tasks;
    CheckedWrites *m_writes;

    QLineEdit *m_name, *m_taxNumber, *m_email, *m_website;
    QLineEdit *m_street, *m_street2, *m_city, *m_stateText, *m_zip;
    ChooserField *m_country;
    QComboBox *m_stateChoice;
    QStackedWidget *m_stateStack;
    QCheckBox *m_tax;
    QLabel *m_nameError, *m_emailError;
    PhoneRow m_phone, m_mobile;
    QWidget *m_taxRow;
    std::vector<StateEntry> m_states;
    std::optional<StateEntry> m_chosenState;

    std::optional<QString> m_logoFile;
    std::optional<QString> m_logoAddress;
    QLabel *m_logoPreview;
    QPushButton *m_removeLogo;

    std::array<QPushButton *, 4> m_headers{};
    std::array<QWidget *, 4> m_contents{};
    std::array<QPushButton *, 4> m_saveButtons{};
    QWidget *m_savingLayer;
    QWidget *m_nameSavingLayer;
};
