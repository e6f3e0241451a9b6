#pragma once
// One customer or supplier: its details (viewed, edited or new), its extra addresses, and the
// shortcuts that start documents and appointments for it. A new partner opens in edit mode; an
// opened one in view mode unless its opener asks for edit mode.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>
#include "api/crm/PartnerDraft.h"
#include "models/Partner.h"

class ExpandingActionButton;
class PageTasks;
class PartnerDetailsForm;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

class PartnerFormPage : public QWidget {
    Q_OBJECT
public:
    PartnerFormPage(std::optional<Partner> partner, bool editing, QWidget *parent = nullptr);

    bool isEditing() const { return _isEditing; }
    bool isLoading() const { return _isLoading; }
    const crm::PartnerDraft &draft() const { return m_draft; }
    // The partner the shortcuts and related lists use: the opened one, or a new one once saved.
    const Partner *partner() const { return m_partner ? &*m_partner : nullptr; }
    QString title() const;
    QStringList tabNames() const;
    QStringList floatingActions() const;
    QStringList menuEntries() const;

    void setEditing(bool editing);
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
    void _openMeetingForm(const std::optional<Json> &meeting = std::nullopt);
    // Leaves the page, asking first in edit mode.
    void goBack();

private:
    void loadOnOpening();
    void render();
    void rebuildTabs();
    void rebuildFloatingButton();
    void rebuildContactActions();
    void setBusy(bool busy);
    void showMenu();

    enum Request { PaymentTerms, Companies, Addresses, Save, AddressCreate, AddressDelete, Pick };
    PageTasks *m_tasks;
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
};
