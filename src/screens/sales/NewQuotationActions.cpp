// The quotation editor's status bar and app-bar output actions. They run the quotation actions
// in the editor's own words, on the editor's current record, and follow up in the editor: a
// conversion or rejection reloads the editor, a delete reloads the quotation, a duplicate opens
// in a further editor. A change whose answer never came is read again before any is offered.
#include "screens/sales/NewQuotationPage.h"

#include "core/list/RecordTableModel.h"  // declares Json as a QVariant type before any use here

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
invoicing::ActionScreen editorScreen(NewQuotationPage *page, const Json &organisation, CheckedWrites *writes,
                                     std::optional<sales::QuotationAction> action = std::nullopt)
{
    QPointer<NewQuotationPage> self(page);
    invoicing::ActionScreen screen = sales::quotationListScreen(
        page, [self](bool busy) { if (self) self->setActionBusy(busy); },
        [self] { return self && self->isLoading(); },
        [self] { if (self) self->_initializeData(); },
        [self] { if (self) self->_loadOrder(); },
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
    QPointer<CheckedWrites> checked(writes);
    screen.unanswered = [checked, self, action](const std::exception &failure, const Json &) {
        // A conversion whose answer never came: the quotation as read again tells whether the
        // invoice was made.
        if (self && action == sales::QuotationAction::Invoice && api::isNoAnswer(failure))
            self->markConversionUnanswered();
        if (checked)
            checked->unanswered(failure);
    };
    return screen;
}
} // namespace

void NewQuotationPage::fillStatusCard()
{
    const QString status = m_header.status.toLower();
    const bool unsettled = isUnsettled();
    QHBoxLayout *row = beginStatusButtons(status, status + (unsettled ? QStringLiteral("|unsettled") : QString()), 16);
    if (!row)
        return;
    const sales::EditorBar bar = sales::editorBar(status);
    if (bar.leadingGap)
        row->addSpacing(16);
    const bool open = status == u"draft" || status == u"sent";
    for (const sales::QuotationMenuEntry &entry : bar.buttons) {
        // A confirmed or invoiced quotation's invoice exists already: it is never converted again.
        if (entry.action == sales::QuotationAction::Invoice && !open)
            continue;
        // Until the quotation has been read again after an unanswered change, nothing changes it.
        if (unsettled && sales::changesQuotation(entry.action))
            continue;
        const bool brand = entry.icon == sales::ActionIcon::WhatsApp;
        QToolButton *button = invoicing::statusBarButton(brand ? kWhatsAppBrand : sales::actionGlyph(entry.icon),
                                                         entry.label,
                                                         QStringLiteral("statusAction_") + sales::actionValue(entry.action),
                                                         m_statusButtons);
        if (brand)
            button->setIcon(Icons::icon(kWhatsAppBrand, Icons::Style::Brands, Theme::color(Theme::Role::Primary)));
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
    const invoicing::ActionScreen screen = editorScreen(this, m_organisation, m_writes, action);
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

void NewQuotationPage::tellConversionReread()
{
    if (!std::exchange(m_conversionUnanswered, false))
        return;
    if (m_header.status.toLower() == QLatin1String("invoiced"))
        MessageBar::showSuccess(this, QStringLiteral("The quotation is invoiced: its invoice was created"));
    else
        MessageBar::showError(this, QStringLiteral("The quotation was not invoiced: it can be invoiced again"));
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
