// The quotation editor's status bar and app-bar output actions. They run the quotation actions
// in the editor's own words, on the editor's current record, and follow up in the editor: a
// conversion or rejection reloads the editor, a delete reloads the quotation, a duplicate opens
// in a further editor. A change whose answer never came is read again before any is offered.
#include "screens/sales/NewQuotationPage.h"

#include "core/list/RecordTableModel.h"  // declares Json as a QVariant type before any use here

#include "api/sales/QuotationEditor.h"
#include "app/Navigator.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/sales/QuotationStatusActions.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "api/ApiError.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/sales/QuotationActions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr char32_t kWhatsAppBrand = 0xF232;
// The app bar's view-mode buttons, in their order.
enum QuotationOutputButton { PrintButton, ShareButton, DownloadButton, EditButton };
} // namespace

Json NewQuotationPage::actionRecord() const
{
    return sales::actionRecord(m_argQuotation.value_or(Json::object()), m_header, invoicing::documentTotals(m_header.items));
}

namespace {
invoicing::ActionScreen editorScreen(NewQuotationPage *page, const Json &organisation, CheckedWrites *writes)
{
    QPointer<NewQuotationPage> self(page);
    invoicing::ActionScreen screen = sales::quotationListScreen(
        page, [self](bool busy) { if (self) self->setActionBusy(busy); },
        [self] { return self && self->isLoading(); },
        [self] { if (self) self->_initializeData(); },
        // A deletion known done: nothing more is offered, and the editor reads what the host
        // answers for the quotation.
        [self] {
            if (!self)
                return;
            self->markDeleted();
            self->_loadOrder();
        },
        [self](Json quotation) {
            if (!self)
                return;
            Json argument = Json::object();
            argument["quotation"] = std::move(quotation);
            if (Navigator *navigator = Navigator::of(self))
                navigator->pushNamed(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(argument));
        },
        organisation);
    screen.isEditor = true;
    screen.writes = writes;
    return screen;
}
} // namespace

void NewQuotationPage::showUnresolved()
{
    // Its save first (a new quotation's, whose record is the one to come), then its actions'.
    if (saveUnresolved()) {
        collectFields();
        const Json body = api::sales::editorSaveBody(api::Session::current(), m_header, invoicing::documentTotals(m_header.items));
        m_writes->setTexts(saveTexts());
        m_writes->showIfUnresolved<Json>(Save, saveWrite(body), [this](Json record) { takeSaved(std::move(record)); });
        return;
    }
    if (m_header.quotationId.isEmpty())
        return;
    sales::showUnresolved(editorScreen(this, m_organisation, m_writes), actionRecord());
}

void NewQuotationPage::fillStatusCard()
{
    const QString status = m_header.status.toLower();
    const sales::EditorBar bar = sales::editorBar(status);
    const Json record = actionRecord();
    // Withheld: every action of a deleted quotation, and any whose write is unresolved.
    const auto withheld = [this, &record](sales::QuotationAction action) { return m_deleted || sales::isWithheld(action, record); };
    QString shownFor = status;
    for (const sales::QuotationMenuEntry &entry : bar.buttons)
        if (withheld(entry.action))
            shownFor += u'|' + sales::actionValue(entry.action);
    QHBoxLayout *row = beginStatusButtons(status, shownFor, 16);
    if (!row)
        return;
    if (bar.leadingGap)
        row->addSpacing(16);
    const bool open = status == u"draft" || status == u"sent";
    for (const sales::QuotationMenuEntry &entry : bar.buttons) {
        // A confirmed or invoiced quotation's invoice exists already: it is never converted again.
        if (entry.action == sales::QuotationAction::Invoice && !open)
            continue;
        if (withheld(entry.action))
            continue;
        const bool brand = entry.icon == sales::ActionIcon::WhatsApp;
        QToolButton *button = invoicing::statusBarButton(brand ? kWhatsAppBrand : sales::actionGlyph(entry.icon),
                                                         entry.label,
                                                         QStringLiteral("statusAction_") + sales::actionValue(entry.action),
                                                         m_statusButtons);
        if (brand)
            button->setIcon(Icons::icon(kWhatsAppBrand, Icons::Style::Brands, Theme::color(Theme::Role::PrimaryText)));
        connect(button, &QToolButton::clicked, this, [this, action = int(entry.action)] { runBarAction(action); });
        row->addWidget(button);
    }
    endStatusButtons();
}

void NewQuotationPage::runBarAction(int which)
{
    // A quotation made in this editor and not yet known to the host has nothing to act on.
    if (m_header.quotationId.isEmpty())
        return;
    const auto action = sales::QuotationAction(which);
    const invoicing::ActionScreen screen = editorScreen(this, m_organisation, m_writes);
    Json record = actionRecord();
    switch (action) {
    case sales::QuotationAction::Email:
        invoicing::showEmailDialog(screen, std::move(record));
        return;
    case sales::QuotationAction::WhatsApp:
        invoicing::sendQuotationMessage(screen, std::move(record));
        return;
    default:
        // "Confirm Sale" is the editor's conversion: the quotation saved as invoiced.
        sales::runQuotationAction(screen, action, std::move(record));
        return;
    }
}

void NewQuotationPage::runOutput(int which)
{
    if (which == EditButton) {
        setEditing(true);
        return;
    }
    if (m_header.quotationId.isEmpty())
        return;
    const invoicing::ActionScreen screen = editorScreen(this, m_organisation, m_writes);
    switch (which) {
    case PrintButton:
        invoicing::printQuotation(screen, actionRecord());
        return;
    case ShareButton:
        sales::runQuotationAction(screen, sales::QuotationAction::Share, actionRecord());
        return;
    case DownloadButton:
        invoicing::openPdf(screen, actionRecord());
        return;
    default:
        return;
    }
}
