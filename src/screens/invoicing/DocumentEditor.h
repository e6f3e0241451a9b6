#pragma once
// The editor both documents are opened in, the invoice and the quotation: its app bar (back,
// title, save, the document's output buttons), the loading view, the form (status card, customer
// card, date and reference, the terms card, the line items, the totals and comments), the overlay
// of a running line request and the add-line button. And the rules both keep:
//  - loads: a document that did not load, or a session that could not be refreshed, is never
//    saved (it would post a blank document), whatever order the loads end in;
//  - lines: a save first sends the values still waiting to go to the host and waits for them;
//    leaving the editor sends them as well, never drops them;
//  - the organisation's chart of accounts: without accounts, journals and taxes the user is sent
//    to set the organisation up first.
// A document builds its own parts into the shell (the terms card's second column, its output
// buttons, the invoice's advanced section) and answers the hooks below.
#include <QWidget>
#include <functional>
#include <vector>
#include "api/accounting/ChartOfAccounts.h"
#include "core/DropdownEntries.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "core/invoicing/DocumentTexts.h"
#include "screens/invoicing/LineEditorHost.h"

struct CustomerCardWords;
class InvoiceCustomerSection;
class InvoiceLinesSection;
class InvoiceTotalsSection;
class PartnerSheet;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class DocumentEditor : public QWidget, public LineEditorHost {
    Q_OBJECT
public:
    ~DocumentEditor() override;

    // What the line items card asks of the editor (the rest is the document's).
    QWidget *linePage() override { return this; }
    const Json &taxes() const override { return m_taxes; }
    invoicing::DocumentKind documentKind() const override { return m_kind; }

    // Saves the document once the line values still waiting have reached the host; refused while
    // the document or the session could not be loaded.
    void requestSave();

signals:
    // Every load and save has ended (tests wait for it).
    void idle();

protected:
    // The texts and object names of one document's editor.
    struct Shell {
        const char *objectName;
        const char *appBarName;
        const char *titleName;
        const char *formName;
        const char *loadingName;
        char32_t loadingGlyph;
        QString loadingText;
        QString saveName;
        QString addLineName;
        QString dateLabel;
        QString referenceLabel;
        QString termsTitle;
        QString termsLabel;
        QString sideLabel;        // the terms card's second column: due date or "Valid Until"
        const char *sideName;
        QString sidePickTip;
        QString optionalNote;
        QString commentsTitle;
        QString commentsHint;
        QString notLoaded;        // why a save is refused after a failed load
        QString sessionNotRefreshed;  // the same after a failed session refresh (notLoaded when empty)
    };
    // What the shell shows, set by the document at each render.
    struct ShellState {
        QString title;
        bool saveShown = false;
        bool saveEnabled = false;
        bool loading = false;
        bool shareShown = false;
        bool statusShown = false;
        Json partner;
        bool editable = false;
        QString date, reference, side;
        QString currency;
        std::vector<invoicing::InvoiceLine> items;
        QString comments;
        bool commentsEnabled = false;
        bool addShown = false;
    };

    DocumentEditor(invoicing::DocumentKind kind, QWidget *parent);
    // Builds the shell with the document's texts; the document adds its own parts afterwards.
    void buildShell(const Shell &shell, const CustomerCardWords &words);
    void showShell(const ShellState &state);
    // The payment terms of the organisation, the one shown chosen by its code.
    void showTerms(const std::vector<Json> &paymentTerms, const QString &code);
    // The status card's buttons are made again only when `shownFor` changed; answers the row to
    // fill then (nullptr otherwise), and endStatusButtons() fits the card to them.
    QHBoxLayout *beginStatusButtons(const QString &status, const QString &shownFor, int spacing);
    void endStatusButtons();

    // The organisation's chart: kept, and without it the user is sent to set it up.
    void takeChart(const api::accounting::ChartOfAccounts &chart);
    void chartFailed(const std::exception &failure);

    // Load failures that keep a save from going out; a later successful load of the same kind
    // clears its own flag only.
    void setSessionFailed(bool failed) { m_sessionFailed = failed; }
    void setDocumentFailed(bool failed) { m_documentFailed = failed; }
    bool loadFailed() const { return m_sessionFailed || m_documentFailed; }

    // A new document the host made, taken from records it lists without their ids (the user chose
    // it among them): the editor cannot name it, and a save from here would make it again. The
    // user is told `text`, after the outcome's own words, and the editor closes: the document is
    // opened from its list.
    void leaveUnnamed(const QString &text);

    // The document's line requests ended: a save that waited for them goes now.
    void linesSettled();
    // A line's change was refused: a save that waited for the lines is given up, so it does not
    // fire by itself at the next edit of a line.
    void lineChangeRefused() override { m_saveAfterLines = false; }
    bool isWaitingToSave() const { return m_saveAfterLines; }
    bool linesHaveWaitingWork() const;

    // Opens the partner picker over the page for a document type ("" for the sales side).
    PartnerSheet *openPartnerSheet(const CustomerCardWords &words, const QString &type);

    // The document's answers.
    virtual bool saveOffered() const = 0;  // the save button is shown and enabled
    virtual void saveNow() = 0;
    virtual void dateChosen(const QString &date) = 0;
    virtual void dateEdited(const QString &date) = 0;
    virtual void referenceEdited(const QString &reference) = 0;
    virtual void commentsEdited(const QString &comments) = 0;
    virtual void termChosen(const QString &code) = 0;
    virtual void sidePickRequested() = 0;
    virtual void takePartner(const Json &partner) = 0;
    virtual void pickCustomer() = 0;
    virtual void editCustomer() = 0;
    virtual QString shareLink() const = 0;
    virtual bool canEditNow() const = 0;
    // The document's save went out and its outcome is not known: the form takes nothing until it is.
    virtual bool saveUnresolved() const = 0;

    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    Translations m_texts;
    Json m_coa = Json::array();
    Json m_journals = Json::array();
    Json m_taxes = Json::array();

    QLabel *m_title = nullptr;
    QToolButton *m_save = nullptr;
    QHBoxLayout *m_barRow = nullptr;
    QStackedWidget *m_body = nullptr;
    QFrame *m_shareStrip = nullptr;
    QFrame *m_statusCard = nullptr;
    QLabel *m_statusChip = nullptr;
    QWidget *m_statusButtons = nullptr;
    InvoiceCustomerSection *m_customer = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_reference = nullptr;
    QComboBox *m_terms = nullptr;
    QLineEdit *m_side = nullptr;
    QVBoxLayout *m_sideColumn = nullptr;
    QVBoxLayout *m_termsBody = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    InvoiceLinesSection *m_linesSection = nullptr;
    InvoiceTotalsSection *m_totals = nullptr;
    QWidget *m_updatingLayer = nullptr;
    QPushButton *m_addButton = nullptr;

private:
    QWidget *buildAppBar(const Shell &shell);
    QWidget *buildLoadingView(const Shell &shell);
    QWidget *buildForm(const Shell &shell, const CustomerCardWords &words);
    QWidget *buildDatesRow(const Shell &shell);
    QWidget *buildTermsCard(const Shell &shell);
    void placeFloating();
    void openDatePicker();

    invoicing::DocumentKind m_kind;
    QString m_notLoaded;
    QString m_sessionNotRefreshed;
    bool m_sessionFailed = false;
    bool m_documentFailed = false;
    bool m_saveAfterLines = false;
    QString m_statusButtonsFor;
    QList<DropdownEntry> m_termEntries;
};
