#pragma once
// The quotation editor: creates a quotation or shows and edits one handed in. It opens in edit
// mode for a new quotation and in view mode for an existing one, loads the quotation, the
// organisation's settings and payment terms and its accounts side by side, and saves the header
// with the totals of its lines (the lines travel one by one, through the line requests, as the
// invoice editor's do).
#include <QWidget>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/DropdownEntries.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "core/sales/QuotationDocument.h"
#include "screens/invoicing/LineEditorHost.h"

class InvoiceCustomerSection;
class InvoiceLinesSection;
class InvoiceTotalsSection;
class PageTasks;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

class NewQuotationPage : public QWidget, public LineEditorHost {
    Q_OBJECT
public:
    // The route's three optional maps: an existing quotation, the customer of a new one, and a
    // product whose line is shown with the quotation until the load brings the stored lines.
    NewQuotationPage(std::optional<Json> quotation, std::optional<Json> customer, std::optional<Json> product,
                     QWidget *parent = nullptr);
    ~NewQuotationPage() override;

    const sales::QuotationHeader &header() const { return m_header; }
    // The map the editor was opened with, with the loaded partner and every saved key written
    // into it: what the opener shows for the quotation afterwards.
    const std::optional<Json> &openerQuotation() const { return m_argQuotation; }
    bool isEditing() const { return m_isEditing; }
    bool isLoading() const;
    bool canEdit() const { return sales::canEdit(m_isEditing, m_header.status); }
    QString title() const;
    QString currency() const { return json::str(m_organisation, "currency"); }

    // What the line items card asks of the editor.
    QWidget *linePage() override { return this; }
    std::vector<invoicing::InvoiceLine> lines() const override { return m_header.items; }
    void setLines(std::vector<invoicing::InvoiceLine> lines) override;
    bool isUpdatingLines() const override { return m_isUpdatingLines; }
    void setUpdatingLines(bool updating) override;
    api::invoicing::LineTarget lineTarget() const override;
    const Json &taxes() const override { return m_taxes; }
    QString pickerType() const override { return {}; }
    void _addLineItem() override;
    // A typed value waits 800 ms: quick edits of one line go out together.
    std::chrono::milliseconds wideLineDelay() const override { return std::chrono::milliseconds(800); }
    inventory::DecimalRule linePriceRule() const override;

    void _initializeData();
    void _loadOrder();
    void _saveQuotation();
    void _selectCustomer();
    void setEditing(bool editing);
    // A status or output action's request runs: the page shows its loading view.
    void setActionBusy(bool busy);
    // The record the status and output actions act on: the opened quotation as handed in or
    // saved, with the editor's current header and totals under the keys the actions send.
    Json actionRecord() const;
    // Sets "Valid Until" to the quotation date plus `days` calendar days.
    void applyExpiryChip(int days);

signals:
    // Every load and save has ended (tests wait for it).
    void idle();

private:
    enum Kind { Organisation, Accounts, Order, Save, EditPartner };
    void loadOrganisations();
    void loadAccounts();
    void editPartner();
    void takePartner(const Json &partner);
    void collectFields();
    void afterTask();
    void runBarAction(int action);
    void runOutput(int which);

    // Building and refreshing the screen (NewQuotationScreen.cpp).
    void buildScreen();
    QWidget *buildAppBar();
    QWidget *buildLoadingView();
    QWidget *buildForm();
    QWidget *buildDatesRow();
    QWidget *buildTermsCard();
    void render();
    void fillTerms();
    void fillStatusCard();
    void placeFloating();
    QCoro::Task<void> selectDate();
    QCoro::Task<void> pickExpiry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<Json> m_argQuotation;
    std::optional<Json> m_argCustomer;
    std::optional<Json> m_argProduct;
    Translations m_texts;
    PageTasks *m_tasks;

    sales::QuotationHeader m_header;
    Json m_organisation = Json::object();
    std::vector<Json> m_paymentTerms;
    Json m_coa = Json::array();
    Json m_journals = Json::array();
    Json m_taxes = Json::array();
    bool m_isEditing = false;
    bool m_isUpdatingLines = false;
    bool m_starting = true;
    bool m_actionBusy = false;
    // The quotation or the session could not be had: a save would post a blank quotation.
    bool m_loadFailed = false;

    QLabel *m_title = nullptr;
    QToolButton *m_save = nullptr;
    QList<QToolButton *> m_viewButtons;
    QStackedWidget *m_body = nullptr;
    QFrame *m_shareStrip = nullptr;
    QFrame *m_statusCard = nullptr;
    QLabel *m_statusChip = nullptr;
    QWidget *m_statusButtons = nullptr;
    QString m_statusButtonsFor;
    InvoiceCustomerSection *m_customer = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_reference = nullptr;
    QComboBox *m_terms = nullptr;
    QLineEdit *m_expiry = nullptr;
    QWidget *m_chips = nullptr;
    InvoiceLinesSection *m_linesSection = nullptr;
    InvoiceTotalsSection *m_totals = nullptr;
    QWidget *m_updatingLayer = nullptr;
    QPushButton *m_addButton = nullptr;
    QString m_termsShownFor;
    QList<DropdownEntry> m_termEntries;
};
