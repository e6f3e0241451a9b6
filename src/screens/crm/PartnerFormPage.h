#pragma once
// One customer or supplier: its details (viewed, edited or new), its extra addresses, and the
// shortcuts that start documents and appointments for it. A new partner opens in edit mode; an
// opened one in view mode unless its opener asks for edit mode.
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>
#include "api/crm/PartnerDraft.h"
#include "api/crm/Partners.h"
#include "models/Partner.h"
#include "screens/partials/PageTasks.h"

class AppointmentsTab;
class CheckedWrites;
class DocumentHistoryTab;
class ExpandingActionButton;
class PageTasks;
class PartnerDetailsForm;
class QHBoxLayout;
class QLabel;
class QMessageBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

class PartnerFormPage : public QWidget {
    Q_OBJECT
public:
    PartnerFormPage(std::optional<Partner> partner, bool editing, QWidget *parent = nullptr);

    // The appointment forms and the payment page belong to other areas, which install their
    // factories here; until one is installed the entries that open it do nothing.
    using MeetingFormFactory = std::function<QWidget *(QList<Json> partners, QDateTime start,
                                                       std::optional<Json> meeting, QStringList presetPartnerIds)>;
    using TaskFormFactory = std::function<QWidget *(QList<Json> partners, QDateTime start, std::optional<Json> task)>;
    using ReminderFormFactory = std::function<QWidget *(QDateTime start, std::optional<Json> reminder)>;
    using PaymentScreenFactory = std::function<QWidget *(const Json &partner)>;
    static MeetingFormFactory &meetingFormFactory();
    static TaskFormFactory &taskFormFactory();
    static ReminderFormFactory &reminderFormFactory();
    static PaymentScreenFactory &paymentScreenFactory();

    bool isEditing() const { return _isEditing; }
    bool isLoading() const { return _isLoading; }
    const crm::PartnerDraft &draft() const { return m_draft; }
    // The partner the shortcuts and related lists use: the opened one, or a new one once saved;
    // after each save it carries the values saved.
    const Partner *partner() const { return m_partner ? &*m_partner : nullptr; }
    QString title() const;
    QStringList tabNames() const;
    QStringList floatingActions() const;
    QStringList menuEntries() const;

    void setEditing(bool editing);
    // A new partner's form takes up a draft left unresolved (opened again from the partners list's
    // head row): it holds what was sent, and shows the create's outcome as it was left.
    void takeUpDraft(const QString &draft);
    void _submitPartner();
    void _pickImage();
    void _removeImage();
    void _submitAddress(const Json &address, QPointer<QDialog> sheet = {});
    void _deleteAddress(const ContactAddress &address);
    void _showAddressForm();
    void _pickContact();
    void _createInvoice();
    void _createQuotation();
    void _createPayment();
    void _createPurchaseOrder();
    void _createAppointment();
    QCoro::Task<void> _openMeetingForm(std::optional<Json> meeting = std::nullopt);
    QCoro::Task<void> _openTaskForm(Json task);
    QCoro::Task<void> _openReminderForm(Json reminder);
    void _loadSchedules();
    // Opens the form an appointment's tile asks for (tap, "Edit" or "Reschedule").
    void openAppointment(const Json &event, int action);
    DocumentHistoryTab *invoicesTab() const { return m_invoicesTab; }
    DocumentHistoryTab *salesTab() const { return m_salesTab; }
    AppointmentsTab *appointmentsTab() const { return m_appointmentsTab; }
    // "Discard Changes?": `onDiscard` runs only when the user chooses "Discard".
    QMessageBox *askDiscard(std::function<void()> onDiscard);
    // Leaves the page, asking first in edit mode.
    void goBack();

private:
    void loadOnOpening();
    void buildRelatedTabs();
    // Loads the related lists the partner has not had loaded yet (once per opening).
    void loadRelated();
    std::optional<QString> partnerId() const;
    // Puts the stored partner's values back into the form.
    void refillFromStored();
    // Waits for a pushed form to close, then reloads the appointments.
    QCoro::Task<void> pushThenReloadSchedules(QWidget *form);
    void render();
    void rebuildTabs();
    void rebuildFloatingButton();
    void rebuildContactActions();
    void setBusy(bool busy);
    void showMenu();

    // The partner's write: its save (a new partner's creation until it is stored).
    api::Write<api::crm::StoredRecord> partnerWrite(const Json &sent) const;
    std::function<void(api::crm::StoredRecord)> saved();
    void saved(const api::crm::StoredRecord &stored);
    std::function<void(api::crm::StoredRecord)> addressAdded();
    std::function<void(api::Nothing)> addressDeleted(const ContactAddress &address);
    // Writes whose outcome is not known yet are withheld, and the page shows the one it is for.
    void holdWrites();
    void showUnresolved();
    bool saveUnresolved() const;
    bool addressUnresolved() const;
    PageTasks::ErrorHandler addressFailed();
    // The partner's address not known yet that no other open form of it shows: this form's to show.
    void takeUpAddressDraft();

    enum Request { PaymentTerms, Companies, Addresses, Save, AddressCreate, AddressDelete, Pick, Schedules };
    PageTasks *m_tasks;
    CheckedWrites *m_writes = nullptr;
    // The address sheet open while its address goes out: closed once it is told.
    QPointer<QDialog> m_addressSheet;
    // The draft this form's new addresses are kept under until they are decided: its own, or an
    // unresolved one of the same partner that no other open form holds.
    QString m_addressDraft = api::newDraft();
    std::optional<Partner> m_opened;
    std::optional<Partner> m_partner;
    crm::PartnerDraft m_draft;
    bool _isEditing = false;
    bool _isLoading = false;
    QString m_selectedImage;

    QLabel *m_title;
    QHBoxLayout *m_contactActions;
    QToolButton *m_editButton, *m_saveButton, *m_menuButton;
    QTabBar *m_tabBar;
    QStackedWidget *m_body;   // 0: tabs, 1: loading
    QStackedWidget *m_tabs;
    PartnerDetailsForm *m_details;
    ExpandingActionButton *m_fab = nullptr;
    QStringList m_tabKeys;
    QList<QWidget *> m_tabPages;  // by tab-bar index
    DocumentHistoryTab *m_invoicesTab = nullptr;
    DocumentHistoryTab *m_salesTab = nullptr;
    QWidget *m_purchaseOrdersTab = nullptr;
    AppointmentsTab *m_appointmentsTab = nullptr;
    // The partner id each related list was last loaded for.
    std::optional<QString> m_invoicesLoadedFor, m_salesLoadedFor, m_schedulesLoadedFor;
};
