// The invoice editor's side of the status and output actions: how the actions see the editor,
// the document they act on, the status card's chip and buttons, and the app bar's output hooks.
#include "screens/invoicing/NewInvoicePage.h"

#include "app/Navigator.h"
#include "core/invoicing/InvoiceTotals.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {
QToolButton *statusActionButton(invoicing::StatusAction action, QWidget *parent)
{
    const QString label = QString::fromUtf8(invoicing::statusActionEntry(action).editorLabel);
    return invoicing::statusBarButton(invoicing::statusActionGlyph(action), label,
                                      QStringLiteral("statusAction_") + QLatin1String(invoicing::statusActionEntry(action).value),
                                      parent);
}
} // namespace

// This is a plain flag, not a count like m_loads: one false ends the busy state however often true
// was set. isLoading() includes it, so saveOffered() turns false and the button's save is refused
// while it stands.
void NewInvoicePage::setActionBusy(bool busy)
{
    m_actionBusy = busy;
    render();
}

// An action's request can outlast the page, so each callback captures a QPointer and does nothing
// once the page is gone; isLoading then answers false.
invoicing::ActionScreen NewInvoicePage::actionScreen()
{
    invoicing::ActionScreen screen;
    QPointer<NewInvoicePage> self(this);
    screen.page = this;
    screen.isEditor = true;
    screen.setLoading = [self](bool busy) {
        if (self)
            self->setActionBusy(busy);
    };
    screen.isLoading = [self] { return self && self->isLoading(); };
    screen.afterChange = [self] {
        if (self)
            self->_initializeData();
    };
    screen.closeScreen = [self] {
        if (Navigator *navigator = self ? Navigator::of(self) : nullptr)
            navigator->popPage(self);
    };
    // m_orgSettings comes with _loadOrganisations(); until it has arrived, the organisation from
    // the first session refresh is used.
    screen.organisation = m_orgSettings ? m_orgSettings : m_organisation;
    screen.writes = m_writes;
    return screen;
}

// Only setLoading differs from actionScreen(): a print raises the line overlay instead of the
// loading view. Clearing it goes through setUpdatingLines(false), so a silent save that waited
// during the print is sent then.
invoicing::ActionScreen NewInvoicePage::printScreen()
{
    invoicing::ActionScreen screen = actionScreen();
    QPointer<NewInvoicePage> self(this);
    screen.setLoading = [self](bool busy) {
        if (self)
            self->setUpdatingLines(busy);
    };
    return screen;
}

Json NewInvoicePage::actionDocument() const
{
    return invoicing::actionDocument(m_myinvoice, m_header);
}

Json NewInvoicePage::shortDocument() const
{
    return invoicing::shortDocument(m_header);
}

invoicing::MessageFacts NewInvoicePage::messageFacts() const
{
    invoicing::MessageFacts facts;
    facts.partner = m_header.partner;
    facts.total = invoicing::documentTotals(m_header.items).total();
    facts.due = m_header.due;
    return facts;
}

void NewInvoicePage::fillStatusCard()
{
    const QString status = m_header.status.toLower();
    QString type = json::str(m_myinvoice, "invoicetype");
    if (type.isEmpty())
        type = QStringLiteral("invoiceout");
    const Json document = actionDocument();
    // An action whose write for the document is unresolved is withheld until it is decided.
    QString withheld;
    for (const invoicing::StatusAction action : invoicing::offeredStatusActions(status, type))
        if (invoicing::isWithheld(action, document))
            withheld += u'|' + QLatin1String(invoicing::statusActionEntry(action).value);
    // The key joins what decides the row's buttons: status draft, type invoiceout and one withheld
    // action x give draft|invoiceout|x. When no row comes back, nothing is built and
    // endStatusButtons() is not called.
    QHBoxLayout *row = beginStatusButtons(status, status + u'|' + type.toLower() + withheld, 0);
    if (!row)
        return;
    // In a row that starts empty, the second button finds a count of 1 and gets no gap, while the
    // third finds 2 and gets 16 pixels.
    bool first = true;
    for (const invoicing::StatusAction action : invoicing::offeredStatusActions(status, type)) {
        if (invoicing::isWithheld(action, document))
            continue;
        // Duplicate and the button after it stand together; the others keep their distance.
        if (!first && row->count() > 1)
            row->addSpacing(16);
        first = false;
        QToolButton *button = statusActionButton(action, m_statusButtons);
        // Screen and document are built at the click, so the action gets the header as it stands
        // then, not as it was when the button was made.
        connect(button, &QToolButton::clicked, this,
                [this, action] { invoicing::runStatusAction(actionScreen(), action, actionDocument()); });
        row->addWidget(button);
    }
    endStatusButtons();
}

// The hooks are shared by all editors, so the handlers capture nothing and work on the page they
// are handed.
void NewInvoicePage::installOutputActions()
{
    Actions &hooks = actions();
    hooks.print = [](NewInvoicePage *page) { invoicing::printDocument(page->printScreen(), page->shortDocument()); };
    // The e-mail names the amount and the date, so it gets the whole document.
    hooks.email = [](NewInvoicePage *page) { invoicing::showEmailDialog(page->actionScreen(), page->actionDocument()); };
    hooks.whatsapp = [](NewInvoicePage *page) {
        invoicing::sendMessage(page->actionScreen(), page->shortDocument(), page->messageFacts());
    };
    hooks.share = [](NewInvoicePage *page) { invoicing::shareDocument(page->actionScreen(), page->shortDocument()); };
    hooks.downloadPdf = [](NewInvoicePage *page) { invoicing::openPdf(page->actionScreen(), page->shortDocument()); };
}
