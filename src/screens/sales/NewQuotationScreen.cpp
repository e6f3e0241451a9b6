// The quotation editor's own parts of the screen: its texts, the view-mode buttons of the app
// bar, "Valid Until" with its chips, and how each follows the page's state (mode, status, loads
// and line requests).
#include "screens/sales/NewQuotationPage.h"

#include "core/invoicing/DueDates.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kQuoteGlyph = 0xF15C;
} // namespace

// The shell is built first because the rest of the method reaches into m_save, m_barRow and
// m_termsBody; the closing render() comes last because it uses m_viewButtons and m_chips.
void NewQuotationPage::buildScreen()
{
    Shell shell;
    shell.objectName = "NewQuotationPage";
    shell.appBarName = "quotationAppBar";
    shell.titleName = "quotationTitle";
    shell.formName = "quotationForm";
    shell.loadingName = "quotationLoading";
    shell.loadingGlyph = kQuoteGlyph;
    shell.loadingText = tr("Loading...");
    shell.saveName = tr("Save Quotation");
    shell.addLineName = tr("Add Line Item");
    shell.dateLabel = tr("Date");
    shell.referenceLabel = tr("Reference");
    shell.termsTitle = tr("Payment Terms & Expiry");
    shell.termsLabel = tr("Payment Terms");
    shell.sideLabel = tr("Valid Until");
    shell.sideName = "expiryField";
    shell.sidePickTip = tr("Pick the expiry date");
    shell.optionalNote = tr("Optional");
    shell.commentsTitle = tr("Additional Comments");
    shell.commentsHint = tr("Enter any additional notes or comments");
    shell.notLoaded = tr("The quotation did not load, so it cannot be saved. Open it again.");
    shell.sessionNotRefreshed = tr("The session could not be refreshed, so the quotation cannot be saved. Open it again.");
    buildShell(shell, CustomerCardWords::quotation());

    struct Output {
        char32_t glyph;
        const char *name;
        const char *objectName;
    };
    // The order of the rows carries meaning: a button hands its index to runOutput(), so "Print
    // Quotation" is 0 and "Edit Quotation" is 3. Moving a row changes what its button does, and a
    // new row needs the loop's limit of 4 raised too.
    const Output outputs[] = {
        {0xF02F, "Print Quotation", "printButton"},
        {0xF1E0, "Share Quotation", "shareButton"},
        {Icons::FilePdf, "Download PDF", "pdfButton"},
        {Icons::Pen, "Edit Quotation", "editButton"},
    };
    QWidget *bar = m_save->parentWidget();
    for (int i = 0; i < 4; ++i) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(outputs[i].objectName));
        button->setIcon(Icons::icon(outputs[i].glyph));
        button->setToolTip(tr(outputs[i].name));
        // The button shows only an icon, so its tooltip also serves as the name a screen reader
        // speaks.
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(true);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, i] { runOutput(i); });
        m_viewButtons << button;
        m_barRow->addWidget(button);
    }

    m_chips = new QWidget(this);
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    // Each number is at once the chip's label, the end of its object name (expiryChip7) and the
    // days added to the quotation date: for 2025-01-28 the 7 chip gives 2025-02-04.
    for (const int days : {7, 30, 90}) {
        auto *chip = new QPushButton(tr("%1 Days").arg(days), m_chips);
        chip->setObjectName(QStringLiteral("expiryChip%1").arg(days));
        chip->setAccessibleName(chip->text());
        connect(chip, &QPushButton::clicked, this, [this, days] { applyExpiryChip(days); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    // The chips take the card's whole width, so a narrow window does not scroll sideways for them.
    m_termsBody->addWidget(m_chips);
    render();
}

void NewQuotationPage::render()
{
    // Until the shell has a body there is nothing to fill, so an early call returns before it
    // touches m_chips, which starts as null.
    if (!m_body)
        return;
    // This weighs the mode and the quotation's status together, while m_isEditing below is the
    // mode alone: the save button can therefore be shown and still be disabled.
    const bool editable = canEdit();
    ShellState state;
    state.title = title();
    state.saveShown = m_isEditing;
    // A save carries the totals of the lines, so it waits while a line request is changing them.
    state.saveEnabled = editable && !m_isUpdatingLines && !saveUnresolved();
    state.loading = isLoading();
    state.shareShown = !m_isEditing && !shareLink().isEmpty();
    state.statusShown = !m_isEditing;
    state.partner = m_header.partner;
    state.editable = editable;
    state.date = m_header.date;
    state.reference = m_header.reference;
    state.side = m_header.expiry;
    state.currency = currency();
    state.items = m_header.items;
    state.comments = m_header.comments;
    state.commentsEnabled = m_isEditing;
    state.addShown = editable;
    showShell(state);
    for (QToolButton *b : m_viewButtons)
        b->setVisible(!m_isEditing);
    m_chips->setVisible(editable);
    fillStatusCard();
    // The term shown is the one that will be saved: the chosen or loaded one, else the customer's.
    showTerms(m_paymentTerms, m_header.terms.value_or(invoicing::partnerTermCode(m_header.partner)));
}

// Only the date changes here: an expiry already set stays as it is, even one that a chip counted
// from the old date.
void NewQuotationPage::dateChosen(const QString &date)
{
    m_header.date = date;
    render();
}

QCoro::Task<void> NewQuotationPage::pickExpiry()
{
    collectFields();
    // An empty date or one in another format parses to an invalid QDate, and then no picker opens.
    const QDate base = QDate::fromString(m_header.date, QStringLiteral("yyyy-MM-dd"));
    if (!canEdit() || !base.isValid())
        co_return;
    // A quotation dated at the end of the range still gets a day to pick.
    const QDate first = base.addDays(1);
    // The page can be closed while the picker is open, so no member is touched after the wait
    // until this pointer has been checked.
    QPointer<NewQuotationPage> self(this);
    // For 2025-03-10 the range runs from 2025-03-11 to 2100-01-01; for 2100-01-01 both ends are
    // 2100-01-02.
    const std::optional<QDate> picked = co_await pickDate(this, first, first, std::max(first, QDate(2100, 1, 1)));
    if (!self || !picked)
        co_return;
    m_header.expiry = invoicing::dateText(*picked);
    render();
}
