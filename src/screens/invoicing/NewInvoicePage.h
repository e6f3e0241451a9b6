#pragma once
// The invoice editor: creates, shows and edits customer invoices, supplier bills and credit
// notes. It opens in edit mode for a new document and in view mode for one handed in, loads the
// document, the organisation's settings and payment terms and its accounts side by side, and
// saves the header with the totals computed from its lines (the lines themselves travel one by
// one, through the line requests).
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/Writes.h"
#include "core/invoicing/EditorRules.h"
#include "core/invoicing/InvoiceDocument.h"
#include "screens/invoicing/DocumentEditor.h"

namespace invoicing {
struct ActionScreen;
struct MessageFacts;
}
class CheckedWrites;
class InvoiceAdvancedSection;
class PageTasks;
class PartnerSheet;

class NewInvoicePage : public DocumentEditor {
    Q_OBJECT
public:
    // The route's values: the document type and the optional invoice, partner and product maps.
    NewInvoicePage(const QString &type, std::optional<Json> invoice, std::optional<Json> partner,
                   std::optional<Json> product, QWidget *parent = nullptr);
    // A new document's draft opened again (its save went out without an answer): the editor shows
    // the header as it was sent and the save's outcome as it was left. A draft with nothing
    // unresolved opens as a new document of its own.
    NewInvoicePage(const QString &type, std::optional<Json> invoice, std::optional<Json> partner,
                   std::optional<Json> product, const QString &draft, QWidget *parent = nullptr);
    ~NewInvoicePage() override;

    // Hooks for the actions other parts of the program provide: the output actions of a saved
    // document (print, e-mail, share, PDF) and adding a line. An action without a handler is not
    // offered. Handlers get the page, whose document() they read.
    using Action = std::function<void(NewInvoicePage *)>;
    struct Actions {
        Action print, email, whatsapp, share, downloadPdf;
        Action addLine;
    };
    static Actions &actions();

    const invoicing::InvoiceHeader &header() const { return m_header; }
    // The draft a new document's save is kept under until the host names the document.
    const QString &draft() const { return m_draft; }
    // The document as handed in or as last saved.
    const Json &document() const { return m_myinvoice; }
    // The "invoice" map the editor was opened with, with the loaded partner and every saved key
    // written into it: what an opener shows for the document afterwards.
    const std::optional<Json> &openerInvoice() const { return m_argInvoice; }
    bool isEditing() const { return m_isEditing; }
    bool isLoading() const { return m_loads > 0 || m_actionBusy; }
    bool canEdit() const { return modes().canEdit; }
    invoicing::EditorModes modes() const;
    QString title() const;
    QString translate(const QString &key) const { return m_texts.translateValue(key); }

    // The editor as the status and output actions see it (NewInvoiceActions.cpp): its busy
    // flag (the print's is the line overlay), its reload, its closing, its organisation.
    invoicing::ActionScreen actionScreen();
    invoicing::ActionScreen printScreen();
    // The document the actions act on: the document as handed in or saved, with the header the
    // editor shows (dates, reference, terms, totals, partner, type) under the keys the actions send.
    Json actionDocument() const;
    // Just "id" and "invoicenumber": what the output actions need to name the document.
    Json shortDocument() const;
    invoicing::MessageFacts messageFacts() const;
    // Installs the app bar's output actions (print, e-mail, message, share, PDF).
    static void installOutputActions();
    // An action's request is running: the page shows its loading view.
    void setActionBusy(bool busy);

    // Line requests switch this on while they run: saving waits and the page is covered.
    void setUpdatingLines(bool updating) override;
    bool isUpdatingLines() const override { return m_isUpdatingLines; }
    // The lines after a line request changed them.
    void setItems(std::vector<invoicing::InvoiceLine> items);

    // What the line items card asks of the editor.
    std::vector<invoicing::InvoiceLine> lines() const override { return m_header.items; }
    void setLines(std::vector<invoicing::InvoiceLine> lines) override { setItems(std::move(lines)); }
    api::invoicing::LineTarget lineTarget() const override;
    QCoro::Task<std::vector<invoicing::InvoiceLine>> readLines() const override;
    QString pickerType() const override { return m_header.type; }
    // Typed values wait five seconds, so a price is rarely sent half typed.
    std::chrono::milliseconds wideLineDelay() const override { return std::chrono::milliseconds(5000); }

    QCoro::Task<void> _initializeData();
    void _saveinvoice();
    void _saveinvoice_silent();
    QCoro::Task<void> _editPartner(Json partner);
    void _selectCustomer();
    void _addLineItem() override;
    void setEditing(bool editing);

signals:
    // The document was saved; the opener's map (openerInvoice) already holds the saved keys.
    void invoiceSaved(const Json &invoice);

protected:
    bool saveOffered() const override;
    // A save whose outcome is not known yet is looked for ("Check again"), not offered again.
    bool saveUnresolved() const override;
    void saveNow() override { save(false); }
    void dateChosen(const QString &date) override;
    void dateEdited(const QString &date) override;
    void referenceEdited(const QString &reference) override { m_header.reference = reference; }
    void commentsEdited(const QString &comments) override { m_header.comments = comments; }
    void termChosen(const QString &code) override;
    void sidePickRequested() override { pickDueDate(); }
    void takePartner(const Json &partner) override;
    void pickCustomer() override { _selectCustomer(); }
    void editCustomer() override { _editPartner(m_header.partner); }
    QString shareLink() const override { return json::str(m_myinvoice, "share_link"); }
    bool canEditNow() const override { return canEdit(); }

private:
    QCoro::Task<void> _loadOrder();
    QCoro::Task<void> _loadAccounts();
    // The reason the organisation's settings could not be had; empty when they came.
    QCoro::Task<QString> _loadOrganisations();
    // The header's save, sent through the page's checked writes.
    void save(bool silent);
    void saveEnded();
    // The saved document as the editor takes it, answered or found after no answer.
    void takeSaved(const invoicing::InvoiceRecord &saved, bool silent);
    static std::function<QString(api::Told)> saveTexts();
    // The save of the header as `body` holds it, kept under the document or this editor's draft.
    api::Write<invoicing::InvoiceRecord> saveWrite(const Json &body) const;
    // This editor's draft has a save whose outcome is not known: what it sent, and the partner.
    std::optional<api::Pending> unresolvedDraft() const;
    void runPendingSilentSave();
    QCoro::Task<void> pickNewPartner(PartnerSheet *sheet);
    void beginLoad();
    void endLoad();

    // The invoice's own parts of the screen (NewInvoiceScreen.cpp).
    void buildScreen();
    void addOutputButtons();
    void render();
    void fillStatusCard();
    void collectFields();
    void fillTerms();
    void _updateDueDate();
    QCoro::Task<void> pickDueDate();

    QString m_type;
    std::optional<Json> m_argInvoice;
    std::optional<Json> m_argPartner;
    std::optional<Json> m_argProduct;
    QString m_draft;

    invoicing::InvoiceHeader m_header;
    Json m_myinvoice = Json::object();
    // The document as the host last showed it (loaded or saved): what a save is judged against.
    Json m_loadedRecord = Json::object();
    std::vector<Json> m_paymentTerms;
    std::optional<Json> m_orgSettings;
    std::optional<Json> m_organisation;
    bool m_isEditing = true;
    bool m_isUpdatingLines = false;
    bool m_actionBusy = false;
    bool m_saving = false;
    // A save sent and not yet ended (its outcome told), and whether it was a silent one.
    bool m_saveOut = false;
    bool m_savingSilently = false;
    bool m_silentSavePending = false;
    int m_loads = 0;
    int m_generation = 0;

    // The writes' outcomes after no answer are told, and an unresolved one shown, on this page.
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;

    QList<QToolButton *> m_outputButtons;
    QToolButton *m_editButton = nullptr;
    InvoiceAdvancedSection *m_advanced = nullptr;
    QString m_termsShownFor;  // the partner's term the drop-down last started on
    QString m_termShown;      // the term the drop-down shows: the partner's, or the user's choice
};
