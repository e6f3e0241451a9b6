#pragma once
// The quotation editor: creates a quotation or shows and edits one handed in. It opens in edit
// mode for a new quotation and in view mode for an existing one, loads the quotation, the
// organisation's settings and payment terms and its accounts side by side, and saves the header
// with the totals of its lines (the lines travel one by one, through the line requests, as the
// invoice editor's do).
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/Writes.h"
#include "core/sales/QuotationDocument.h"
#include "screens/invoicing/DocumentEditor.h"

class CheckedWrites;
class PageTasks;

class NewQuotationPage : public DocumentEditor {
    Q_OBJECT
public:
    // The route's three optional maps: an existing quotation, the customer of a new one, and a
    // product whose line is shown with the quotation until the load brings the stored lines.
    NewQuotationPage(std::optional<Json> quotation, std::optional<Json> customer, std::optional<Json> product,
                     QWidget *parent = nullptr);
    // A new quotation's draft opened again (its save went out without an answer): the editor
    // shows the header as it was sent and the save's outcome as it was left. A draft with nothing
    // unresolved opens as a new quotation of its own.
    NewQuotationPage(std::optional<Json> quotation, std::optional<Json> customer, std::optional<Json> product,
                     const QString &draft, QWidget *parent = nullptr);
    ~NewQuotationPage() override;

    const sales::QuotationHeader &header() const { return m_header; }
    // The draft a new quotation's save is kept under until the host names the quotation.
    const QString &draft() const { return m_draft; }
    // The map the editor was opened with, with the loaded partner and every saved key written
    // into it: what the opener shows for the quotation afterwards.
    const std::optional<Json> &openerQuotation() const { return m_argQuotation; }
    bool isEditing() const { return m_isEditing; }
    bool isLoading() const;
    bool canEdit() const { return sales::canEdit(m_isEditing, m_header.status); }
    QString title() const;
    QString currency() const { return json::str(m_organisation, "currency"); }

    // What the line items card asks of the editor.
    std::vector<invoicing::InvoiceLine> lines() const override { return m_header.items; }
    void setLines(std::vector<invoicing::InvoiceLine> lines) override;
    bool isUpdatingLines() const override { return m_isUpdatingLines; }
    void setUpdatingLines(bool updating) override;
    api::invoicing::LineTarget lineTarget() const override;
    QCoro::Task<std::vector<invoicing::InvoiceLine>> readLines() const override;
    QString pickerType() const override { return {}; }
    void _addLineItem() override;
    // A typed value waits 800 ms: quick edits of one line go out together.
    std::chrono::milliseconds wideLineDelay() const override { return std::chrono::milliseconds(800); }
    inventory::DecimalRule linePriceRule() const override;

    void _initializeData();
    void _loadOrder();
    void _saveQuotation() { requestSave(); }
    void _selectCustomer();
    void setEditing(bool editing);
    // A status or output action's request runs: the page shows its loading view.
    void setActionBusy(bool busy);
    // The record the status and output actions act on: the opened quotation as handed in or
    // saved, with the editor's current header and totals under the keys the actions send.
    Json actionRecord() const;
    // Sets "Valid Until" to the quotation date plus `days` calendar days.
    void applyExpiryChip(int days);
    // The quotation was deleted here: nothing more is offered for it.
    void markDeleted()
    {
        m_deleted = true;
        fillStatusCard();
    }
    bool isDeleted() const { return m_deleted; }

protected:
    bool saveOffered() const override;
    // A save whose outcome is not known yet is looked for ("Check again"), not offered again.
    bool saveUnresolved() const override;
    void saveNow() override;
    void dateChosen(const QString &date) override;
    void dateEdited(const QString &date) override { m_header.date = date; }
    void referenceEdited(const QString &reference) override { m_header.reference = reference; }
    void commentsEdited(const QString &comments) override { m_header.comments = comments; }
    void termChosen(const QString &code) override { m_header.terms = code; }
    void sidePickRequested() override { pickExpiry(); }
    void takePartner(const Json &partner) override;
    void pickCustomer() override { _selectCustomer(); }
    void editCustomer() override { editPartner(); }
    QString shareLink() const override { return json::str(m_argQuotation.value_or(Json::object()), "share_link"); }
    bool canEditNow() const override { return canEdit(); }

private:
    enum Kind { Organisation, Accounts, Order, Save, EditPartner };
    void loadOrganisations();
    void loadAccounts();
    void editPartner();
    void collectFields();
    void afterTask();
    void runBarAction(int action);
    // Shows the quotation's unresolved write, if one stands, as it was left.
    void showUnresolved();
    // The saved quotation as the editor takes it, answered or found after no answer.
    void takeSaved(Json record);
    static std::function<QString(api::Told)> saveTexts();
    // The save of the header as `body` holds it, kept under the quotation or this editor's draft.
    api::Write<Json> saveWrite(const Json &body) const;
    // This editor's draft has a save whose outcome is not known: what it sent, and the customer.
    std::optional<api::Pending> unresolvedDraft() const;
    void runOutput(int which);

    // The quotation's own parts of the screen (NewQuotationScreen.cpp).
    void buildScreen();
    void render();
    void fillStatusCard();
    QCoro::Task<void> pickExpiry();

    std::optional<Json> m_argQuotation;
    std::optional<Json> m_argCustomer;
    std::optional<Json> m_argProduct;
    QString m_draft;
    PageTasks *m_tasks;
    // The writes' outcomes after no answer are told, and an unresolved one shown, on this page.
    CheckedWrites *m_writes;
    bool m_deleted = false;

    sales::QuotationHeader m_header;
    // The quotation as the host last showed it (loaded or saved): what a save is judged against.
    Json m_loadedRecord = Json::object();
    Json m_organisation = Json::object();
    std::vector<Json> m_paymentTerms;
    bool m_isEditing = false;
    bool m_isUpdatingLines = false;
    bool m_starting = true;
    bool m_actionBusy = false;

    QList<QToolButton *> m_viewButtons;
    QWidget *m_chips = nullptr;
};
