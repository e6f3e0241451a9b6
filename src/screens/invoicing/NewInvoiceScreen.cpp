// The invoice editor's own parts of the screen: its texts, the output buttons of the app bar, the
// due date, the advanced section, and how each follows the page's state (mode, status, loads
// and line requests).
#include "screens/invoicing/NewInvoicePage.h"

#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceTotals.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kPrintGlyph = 0xF02F;
constexpr char32_t kShareGlyph = 0xF1E0;
constexpr char32_t kWhatsAppBrand = 0xF232;
constexpr char32_t kInvoiceGlyph = 0xF570;
} // namespace

// Describes the texts and object names to the common shell, then adds what only an invoice has.
// The order matters: addOutputButtons works on m_save and m_barRow, so it follows buildShell, and
// render dereferences m_advanced, so the section must exist before the first render.
void NewInvoicePage::buildScreen()
{
    Shell shell;
    shell.objectName = "NewInvoicePage";
    shell.appBarName = "invoiceAppBar";
    shell.titleName = "invoiceTitle";
    shell.formName = "invoiceForm";
    shell.loadingName = "invoiceLoading";
    shell.loadingGlyph = kInvoiceGlyph;
    shell.loadingText = translate(QStringLiteral("common.loading"));
    shell.saveName = tr("Save invoice");
    shell.addLineName = translate(QStringLiteral("invoicing.add_line_item"));
    shell.dateLabel = translate(QStringLiteral("invoices.date"));
    shell.referenceLabel = translate(QStringLiteral("invoices.reference"));
    shell.termsTitle = translate(QStringLiteral("invoices.payment_terms_and_due_date"));
    shell.termsLabel = translate(QStringLiteral("invoices.payment_terms"));
    shell.sideLabel = translate(QStringLiteral("invoices.due_date"));
    shell.sideName = "dueField";
    shell.sidePickTip = tr("Pick the due date");
    shell.optionalNote = translate(QStringLiteral("invoices.optional"));
    shell.commentsTitle = translate(QStringLiteral("invoices.additional_comments"));
    shell.commentsHint = translate(QStringLiteral("invoices.enter_additional_notes"));
    shell.notLoaded = tr("The invoice did not load, so it cannot be saved. Open it again.");
    buildShell(shell, CustomerCardWords::invoice(m_texts));
    addOutputButtons();

    m_advanced = new InvoiceAdvancedSection(m_texts, this);
    // The choices go into the header before render runs, because render fills the section from the
    // header again and would otherwise put the old choices back.
    connect(m_advanced, &InvoiceAdvancedSection::choicesChanged, this, [this](const invoicing::AdvancedChoices &c) {
        m_header.account = c.account;
        m_header.journal = c.journal;
        m_header.tradeAccount = c.tradeAccount;
        render();
    });
    // Below the comments, above the room kept for the add button.
    m_formLayout->insertWidget(m_formLayout->count() - 1, m_advanced);
    render();
}

// Builds the buttons once, in table order with the edit button last. Which of them can be seen is
// left to render, so nothing here depends on the page's mode.
void NewInvoicePage::addOutputButtons()
{
    struct Output {
        char32_t glyph;
        Icons::Style style;
        const char *name;
        const char *objectName;
        // A pointer to member names the callback without fetching it, so one table row serves both
        // the test made while building and the lookup made at each click.
        Action Actions::*handler;
    };
    const Output outputs[] = {
        {kPrintGlyph, Icons::Style::Solid, "Print invoice", "printButton", &Actions::print},
        {Icons::Envelope, Icons::Style::Solid, "Email invoice", "emailButton", &Actions::email},
        {kWhatsAppBrand, Icons::Style::Brands, "Share via WhatsApp", "whatsappButton", &Actions::whatsapp},
        {kShareGlyph, Icons::Style::Solid, "Share invoice", "shareButton", &Actions::share},
        {Icons::FilePdf, Icons::Style::Solid, "Download PDF", "pdfButton", &Actions::downloadPdf},
    };
    QWidget *bar = m_save->parentWidget();
    for (const Output &o : outputs) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(o.objectName));
        button->setIcon(Icons::icon(o.glyph, o.style));
        button->setToolTip(tr(o.name));
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(true);
        // Remembers whether a callback was set at build time. render hides a button whose flag is
        // false, and the flag is not refreshed, so a callback set later would not bring its button
        // up.
        button->setProperty("hasHandler", bool(actions().*(o.handler)));
        // The member pointer is copied into the lambda because the table is local and gone by the
        // time of a click. An empty callback is skipped.
        connect(button, &QToolButton::clicked, this, [this, handler = o.handler] {
            if (const Action &run = actions().*handler)
                run(this);
        });
        m_outputButtons << button;
        m_barRow->addWidget(button);
    }
    m_editButton = new QToolButton(bar);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setIcon(Icons::icon(Icons::Pen));
    m_editButton->setToolTip(tr("Edit invoice"));
    m_editButton->setAccessibleName(m_editButton->toolTip());
    m_editButton->setAutoRaise(true);
    connect(m_editButton, &QToolButton::clicked, this, [this] { setEditing(true); });
    m_barRow->addWidget(m_editButton);
}

// The term on show changes only when the partner's own code does. If that code stays "A" and the
// user picks "B", the test is false and "B" stays through each render; once the partner's code
// becomes "C", both fields move to "C".
void NewInvoicePage::fillTerms()
{
    const QString partnerCode = invoicing::partnerTermCode(m_header.partner);
    // A user's choice stays shown until another partner brings another term.
    if (partnerCode != m_termsShownFor) {
        m_termsShownFor = partnerCode;
        m_termShown = partnerCode;
    }
    showTerms(m_paymentTerms, m_termShown);
}

// Redraws the whole page from the header, the loads and modes(). Handlers therefore change the
// fields first and call this last. It does nothing while there is no body to draw into.
void NewInvoicePage::render()
{
    if (!m_body)
        return;
    const invoicing::EditorModes m = modes();
    ShellState state;
    state.title = title();
    state.saveShown = m.saveShown;
    state.saveEnabled = m.saveEnabled && !saveUnresolved();
    state.loading = isLoading();
    // The share link is offered only outside editing, and only when the invoice carries a
    // non-empty one.
    state.shareShown = !m_isEditing && !json::str(m_myinvoice, "share_link").isEmpty();
    state.statusShown = m.statusCard;
    state.partner = m_header.partner;
    state.editable = m.canEdit;
    state.date = m_header.date;
    state.reference = m_header.reference;
    state.side = m_header.due;
    // Settings that have not arrived are read as an empty object, so a render before that load
    // finishes does not touch an empty optional.
    state.currency = json::str(m_orgSettings.value_or(Json::object()), "currency");
    state.items = m_header.items;
    state.comments = m_header.comments;
    state.commentsEnabled = m.commentsEnabled;
    state.addShown = m.addLineButton;
    showShell(state);
    for (QToolButton *b : m_outputButtons)
        b->setVisible(m.outputActions && b->property("hasHandler").toBool());
    m_editButton->setVisible(m.outputActions);
    fillStatusCard();
    fillTerms();

    // The section needs the accounts, the journals and the settings together. Until all three are
    // there it is hidden and the header's choices are left alone, which also keeps the dereference
    // of m_orgSettings below within bounds.
    const bool advanced = !m_coa.empty() && !m_journals.empty() && m_orgSettings.has_value();
    m_advanced->setVisible(advanced);
    if (advanced) {
        invoicing::AdvancedChoices choices{m_header.account, m_header.journal, m_header.tradeAccount};
        // Defaults are filled in only while editing; a viewed invoice shows the choices it has.
        // The result is written back so the header holds what the section shows.
        if (m_isEditing)
            invoicing::fillDefaultChoices(choices, m_type, m_coa, m_journals, *m_orgSettings);
        m_header.account = choices.account;
        m_header.journal = choices.journal;
        m_header.tradeAccount = choices.tradeAccount;
        m_advanced->fill(invoicing::advancedLists(m_type, m_coa, m_journals), choices, m.choicesEnabled);
    }
}

// Brings the typed texts into the header. render passes these same header fields to the shell, so
// the header and not the widgets is what a redraw goes by.
void NewInvoicePage::collectFields()
{
    m_header.date = m_date->text();
    m_header.reference = m_reference->text();
    m_header.due = m_side->text();
    m_header.comments = m_totals->comments()->toPlainText();
}

// Both fields are set before the due date is worked out: _updateDueDate reads m_header.terms, and
// the render it ends with shows m_termShown.
void NewInvoicePage::termChosen(const QString &code)
{
    m_header.terms = code;
    m_termShown = code;
    _updateDueDate();
}

void NewInvoicePage::dateEdited(const QString &date)
{
    m_header.date = date;
    _updateDueDate();
}

// Unlike a typed date, a picked one is rendered at once, since _updateDueDate returns without
// drawing when the date is empty or no due date can be worked out.
void NewInvoicePage::dateChosen(const QString &date)
{
    m_header.date = date;
    render();
    _updateDueDate();
}

// Works out the due date from the invoice date and the chosen term. With an empty date, or when
// the calculation fails, the due date already in the header is kept; only the failure is reported.
void NewInvoicePage::_updateDueDate()
{
    if (m_header.date.isEmpty())
        return;
    const std::optional<QDate> due = invoicing::dueDate(m_header.date, m_paymentTerms, m_header.terms);
    if (!due) {
        MessageBar::showError(this, tr("Error calculating due date"));
        return;
    }
    m_header.due = invoicing::dateText(*due);
    render();
}

// Lets the user pick a due date from the invoice date up to 1 January 2100. It needs an editable
// page and a readable invoice date, since that date is the lower limit.
QCoro::Task<void> NewInvoicePage::pickDueDate()
{
    if (!canEdit())
        co_return;
    const std::optional<QDate> date = invoicing::readDocumentDate(m_header.date);
    if (!date) {
        MessageBar::showError(this, tr("Error calculating due date"));
        co_return;
    }
    // The page can be destroyed while the picker is open, so it is checked after the wait, before
    // any member is touched.
    QPointer<NewInvoicePage> self(this);
    // The picker opens on the day the term gives, not on the due date now in the header. With an
    // invoice date of 10 March and 30 days it opens on 9 April; with -5 days the sum is 5 March
    // and std::max below moves it back to 10 March.
    const QDate start = date->addDays(invoicing::termDays(m_paymentTerms, m_header.terms));
    // A negative term would start before the first day offered; the picker then starts on it.
    const std::optional<QDate> picked = co_await pickDate(this, std::max(start, *date), *date, QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    m_header.due = invoicing::dateText(*picked);
    render();
}
