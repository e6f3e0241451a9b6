/*
 * Puts together the page for one customer or supplier and switches it between viewing and editing.
 * The constructor builds the bar, tabs and details form, copies an opened partner into m_draft,
 * and only then draws, since tabs, buttons and title are worked out from that draft. A change of
 * mode or name goes through render(), which redraws from m_draft and _isEditing. Floating button
 * and menu are driven by lists of labels, which double as the keys that choose the action. Leaving
 * in edit mode is refused at first and repeated once the user chooses to discard.
 */
#include "screens/crm/PartnerFormPage.h"
#include "api/WriteCatalog.h"
#include "api/crm/PartnerRecords.h"
#include "api/crm/Partners.h"
#include "app/LeaveGuard.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "platform/ImagePicker.h"
#include "platform/UrlLauncher.h"
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PartnerDetailsForm.h"
#include "screens/crm/PartnerRelatedTabs.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/ExpandingActionButton.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/Theme.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace {


// When no application can take the link, the click does nothing and shows no message.
void openLink(const QUrl &url)
{
    if (Urls::instance().canLaunch(url))
        Urls::instance().launch(url);
}

// Asks before an edit is left: every edit mode, changed or not.
class DiscardGuard : public LeaveGuard {
public:
    DiscardGuard(PartnerFormPage *page) : LeaveGuard(page), m_page(page) {}
    // Answers at once, while the user's answer comes later: the first attempt returns false and
    // opens the question, and "Discard" sets m_leaving and goes back again, this time getting
    // true.
    bool mayLeave() override
    {
        if (m_leaving || !m_page->isEditing())
            return true;
        // A second attempt while the question is still open is refused without stacking another
        // box on it.
        if (m_question)
            return false;
        auto *q = m_page->askDiscard([this] {
            m_leaving = true;
            // If going back did not happen, the flag is dropped again; left set, it would let a
            // later attempt through without asking.
            if (!BackControl::goBack(m_page))
                m_leaving = false;
        });
        m_question = q;
        return false;
    }

private:
    PartnerFormPage *m_page;
    // The box deletes itself on closing, which sets this pointer to null, so the next attempt to
    // leave can ask afresh.
    QPointer<QMessageBox> m_question;
    bool m_leaving = false;
};
} // namespace

// Returns while the box is still open, so a caller must not read an answer from it. The pointer is
// good only until the box closes and deletes itself; keep it in a QPointer.
QMessageBox *PartnerFormPage::askDiscard(std::function<void()> onDiscard)
{
    auto *q = new QMessageBox(QMessageBox::Question, QStringLiteral("Discard Changes?"),
                              QStringLiteral("You have unsaved changes. Are you sure you want to discard them?"),
                              QMessageBox::NoButton, this);
    q->setObjectName(QStringLiteral("discardQuestion"));
    q->setTextFormat(Qt::PlainText);
    q->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = q->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("keepEditingButton"));
    QPushButton *discard = q->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    discard->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Enter and Escape both land on "Cancel", so a stray key keeps the edit.
    q->setDefaultButton(cancel);
    q->setEscapeButton(cancel);
    connect(discard, &QPushButton::clicked, this, std::move(onDiscard));
    q->open();
    return q;
}

// m_partner is copied from m_opened, which works because the header declares m_opened first:
// members are initialised in the order of declaration, not of this list. m_opened without a value
// is what marks a new partner throughout the page.
PartnerFormPage::PartnerFormPage(std::optional<Partner> partner, bool editing, QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)), m_opened(std::move(partner)), m_partner(m_opened)
{
    m_writes = new CheckedWrites(m_tasks);
    setObjectName(QStringLiteral("PartnerFormPage"));
    new DiscardGuard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    auto *back = titleBarButton(Icons::ArrowLeft, QStringLiteral("Back"), "backButton", this);
    connect(back, &QToolButton::clicked, this, &PartnerFormPage::goBack);
    BackControl::showWhilePageBelow(back, this);
    bar->addWidget(back);
    m_title = new TitleLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    setTitleFont(m_title);
    bar->addWidget(m_title, 1);
    // Left empty here; rebuildContactActions fills and empties this row inside the bar, so its
    // buttons keep their place before "Edit".
    m_contactActions = new QHBoxLayout;
    bar->addLayout(m_contactActions);
    m_editButton = titleBarButton(Icons::Pen, QStringLiteral("Edit"), "editButton", this);
    connect(m_editButton, &QToolButton::clicked, this, [this] { setEditing(true); });
    bar->addWidget(m_editButton);
    m_saveButton = titleBarButton(0xF0C7, QStringLiteral("Save"), "saveButton", this);  // floppy disk
    connect(m_saveButton, &QToolButton::clicked, this, &PartnerFormPage::_submitPartner);
    bar->addWidget(m_saveButton);
    m_menuButton = titleBarButton(0xF142, QStringLiteral("More"), "menuButton", this);  // vertical ellipsis
    connect(m_menuButton, &QToolButton::clicked, this, &PartnerFormPage::showMenu);
    bar->addWidget(m_menuButton);
    layout->addLayout(bar);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("partnerTabs"));
    m_tabBar->setAccessibleName(QStringLiteral("Partner sections"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    layout->addWidget(m_tabBar);

    m_body = new QStackedWidget(this);
    m_tabs = new QStackedWidget(m_body);
    m_details = new PartnerDetailsForm(m_draft);
    auto *scroll = new QScrollArea(m_tabs);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_details);
    // The details must be the first page added: rebuildTabs finds them as m_tabs->widget(0), so
    // buildRelatedTabs may add its pages only afterwards.
    m_tabs->addWidget(scroll);
    buildRelatedTabs();
    m_body->addWidget(m_tabs);
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading), 0, Qt::AlignCenter);
    // Second page of m_body, after the tabs; setBusy switches between the two by index 0 and 1.
    m_body->addWidget(loading);
    layout->addWidget(m_body, 1);
    // A bar index is not a stack index, because the stack holds the pages of both partner types.
    // For a customer "Invoices" is tab 2 but page 3 of m_tabs, after details, purchase orders and
    // sales; m_tabPages translates. An empty bar reports -1, which the range check drops.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabPages.size())
            m_tabs->setCurrentWidget(m_tabPages[index]);
    });

    connect(m_details, &PartnerDetailsForm::nameEdited, this, [this] {
        // A new partner's display name follows its name as typed.
        if (!m_opened) {
            m_draft.displayName = m_draft.name;
            m_details->refresh(_isEditing);
        }
        // The title of a new partner is the name in the draft, so it has to be redrawn as the name
        // is typed.
        render();
    });
    // The type decides which actions the button offers. The tabs depend on it too, but the bar is
    // hidden during an edit and render() rebuilds them when the edit ends.
    connect(m_details, &PartnerDetailsForm::typeChanged, this, [this] { rebuildFloatingButton(); });
    connect(m_details, &PartnerDetailsForm::pickImageRequested, this, &PartnerFormPage::_pickImage);
    connect(m_details, &PartnerDetailsForm::removeImageRequested, this, &PartnerFormPage::_removeImage);
    connect(m_details, &PartnerDetailsForm::addAddressRequested, this, &PartnerFormPage::_showAddressForm);
    connect(m_details, &PartnerDetailsForm::deleteAddressRequested, this, &PartnerFormPage::_deleteAddress);

    auto *backKey = new QShortcut(QKeySequence::Back, this);
    // Works only while the focus is in this page or one of its children, so another page's Back
    // key is left alone.
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backKey, &QShortcut::activated, this, &PartnerFormPage::goBack);

    // Has to come before the rebuild calls below, which read the partner type and contact data
    // from m_draft.
    if (m_opened) {
        m_draft.loadFrom(*m_opened);
        m_draft.addresses = crm::addressesFromContacts(*m_opened);
    }
    // Without a partner there is nothing to view, so the page starts in edit mode even when
    // `editing` is false.
    _isEditing = editing || !m_opened;
    // Called directly because render() rebuilds the tabs only in view mode; a page opened for
    // editing would otherwise have no tab list.
    rebuildTabs();
    rebuildFloatingButton();
    render();
    loadOnOpening();
    // While the partner's create or save is unresolved the form takes nothing: what it shows stays
    // what was sent, and a look that finds it is never told over something else.
    m_writes->lockWhileUnresolved(m_details, {&api::declared::createPartner, &api::declared::savePartner});
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A write told, or left unresolved, no longer keeps the page busy.
        if (!m_tasks->isBusy(Save) && !m_tasks->isBusy(AddressCreate) && !m_tasks->isBusy(AddressDelete))
            setBusy(m_tasks->isBusy(PaymentTerms) || m_tasks->isBusy(Schedules));
        holdWrites();
    });
    takeUpAddressDraft();
    showUnresolved();
}

// Starts the loads side by side. The loading page goes away with the answer about payment terms,
// good or bad; companies and addresses fill in when they arrive, and their failures are only
// logged.
void PartnerFormPage::loadOnOpening()
{
    setBusy(true);
    m_tasks->latest<std::vector<Json>>(
        PaymentTerms, api::crm::loadPaymentTerms(),
        [this](std::vector<Json> terms) {
            m_details->setPaymentTerms(terms);
            setBusy(false);
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error loading organisation: ") + errorText(e));
            setBusy(false);
        });
    m_tasks->latest<std::vector<Json>>(
        Companies, api::crm::fetchCompanies(), [this](std::vector<Json> companies) { m_details->setCompanies(companies); },
        [](const std::exception &e) { qDebug().noquote() << "Error fetching companies:" << errorText(e); });
    if (!m_opened)
        return;
    // The billing and the shipping address are partner records of their own, fetched side by side.
    for (const QString &id : {m_draft.billingAddressId, m_draft.shippingAddressId}) {
        if (id.isEmpty())
            continue;
        // The request number keeps the two addresses apart from each other and from the plain
        // Request values. Addresses is 2, so with one address already in the draft the billing
        // request gets 201 and the shipping request 251.
        m_tasks->latest<std::optional<Json>>(
            Addresses * 100 + int(m_draft.addresses.size()) + (id == m_draft.shippingAddressId ? 50 : 0),
            api::crm::fetchPartnerRecord(id),
            [this](std::optional<Json> record) {
                if (!record)
                    return;
                // Addresses are appended in the order the answers arrive, so shipping may come
                // before billing. An opened partner without an id gives them an empty one.
                m_draft.addresses.push_back(crm::addressFromRecord(*record, m_opened->id.value_or(QString())));
                m_details->refresh(_isEditing);
            },
            [](const std::exception &e) { qDebug().noquote() << "Error fetching address:" << errorText(e); });
    }
}

// A new partner shows the name being typed, which may be empty. An opened one shows the display
// name from m_partner, not from the draft, so unsaved typing does not reach the title.
QString PartnerFormPage::title() const
{
    if (!m_opened)
        return m_draft.name;
    return _isEditing ? QStringLiteral("Edit Partner") : m_partner->displayName;
}

// This is one flag, not a count of running loads. The unresolvedChanged handler therefore asks
// m_tasks what is still running before it clears it.
void PartnerFormPage::setBusy(bool busy)
{
    _isLoading = busy;
    m_body->setCurrentIndex(busy ? 1 : 0);
}

// Changes only the mode and the drawing. The draft keeps its values, so leaving edit mode this way
// does not undo what was typed.
void PartnerFormPage::setEditing(bool editing)
{
    _isEditing = editing;
    render();
}

void PartnerFormPage::render()
{
    holdWrites();
    m_title->setText(title());
    m_editButton->setVisible(!_isEditing);
    m_saveButton->setVisible(_isEditing);
    m_tabBar->setVisible(!_isEditing);
    rebuildContactActions();
    // While editing, the tabs stay as they were, even if the type in the draft changes.
    if (!_isEditing)
        rebuildTabs();
    m_details->refresh(_isEditing);
}

QStringList PartnerFormPage::tabNames() const { return m_tabKeys; }

// Works out the tab names and their pages as two lists with matching positions. A supplier gets
// Details, Purchase Orders, Invoices and Appointments; a type that is neither supplier nor
// customer gets just Details, Invoices and Appointments. Pages not offered stay in m_tabs, merely
// out of reach of the bar.
void PartnerFormPage::rebuildTabs()
{
    QStringList keys{QStringLiteral("Details")};
    QList<QWidget *> pages{m_tabs->widget(0)};
    if (m_draft.partnerType == u"supplier") {
        keys << QStringLiteral("Purchase Orders");
        pages << m_purchaseOrdersTab;
    }
    if (m_draft.partnerType == u"customer") {
        keys << QStringLiteral("Sales");
        pages << m_salesTab;
    }
    keys << QStringLiteral("Invoices") << QStringLiteral("Appointments");
    pages << m_invoicesTab << m_appointmentsTab;
    // Render calls this often, and rebuilding the same tabs would be wasted work. The return also
    // skips loadRelated below, so unchanged tabs start no fetch from here.
    if (keys == m_tabKeys)
        return;
    // The tab that was showing stays when it is still offered.
    QWidget *showing = m_tabs->currentWidget();
    m_tabKeys = keys;
    m_tabPages = pages;
    // Removing and adding tabs moves the current index several times. Blocked signals keep the
    // stack from following those steps, which is why the page is set by hand below.
    const QSignalBlocker block(m_tabBar);
    while (m_tabBar->count())
        m_tabBar->removeTab(0);
    for (const QString &key : keys)
        m_tabBar->addTab(key);
    // indexOf gives -1 when the page is no longer offered, for example Sales after the partner
    // became a supplier; max turns that into 0, the details.
    const int index = std::max<qsizetype>(0, pages.indexOf(showing));
    m_tabBar->setCurrentIndex(int(index));
    m_tabs->setCurrentWidget(pages[index]);
    // Must follow the assignment of m_tabPages, which loadRelated uses to see which lists are
    // offered.
    loadRelated();
}

void PartnerFormPage::rebuildContactActions()
{
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here.
    while (QLayoutItem *item = m_contactActions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Comes after the clearing, so that entering edit mode also removes the buttons of the view
    // before.
    if (_isEditing)
        return;
    auto add = [this](char32_t glyph, Icons::Style style, const QString &tip, const char *name, QUrl url) {
        auto *b = titleBarButton(glyph, tip, name, this);
        // Sets the icon again with its style, because the WhatsApp glyph is drawn from the Brands
        // style and the others from Solid.
        b->setIcon(Icons::icon(glyph, style));
        // The link is captured by value, so a button keeps the address or number it was drawn with
        // until the next render replaces it.
        connect(b, &QToolButton::clicked, this, [url] { openLink(url); });
        m_contactActions->addWidget(b);
    };
    if (!m_draft.address.isEmpty())
        add(0xF279, Icons::Style::Solid, QStringLiteral("Open Map"), "mapAction", crm::links::mapQuery(m_draft.address));
    if (!m_draft.phone.isEmpty()) {
        add(0xF095, Icons::Style::Solid, QStringLiteral("Call"), "callAction", crm::links::phoneCall(m_draft.phone));
        add(Icons::Comment, Icons::Style::Solid, QStringLiteral("SMS"), "smsAction", crm::links::sms(m_draft.phone));
        add(0xF232, Icons::Style::Brands, QStringLiteral("WhatsApp"), "whatsAppAction",
            crm::links::messagingApp(m_draft.phone));
    }
}

// These labels are matched again in rebuildFloatingButton. A label added here without a branch
// there would start a purchase order.
QStringList PartnerFormPage::floatingActions() const
{
    QStringList labels{QStringLiteral("Appointment")};
    if (m_draft.partnerType == u"customer")
        labels << QStringLiteral("Quote") << QStringLiteral("Invoice") << QStringLiteral("Payment");
    else if (m_draft.partnerType == u"supplier")
        labels << QStringLiteral("Purchase") << QStringLiteral("Bill") << QStringLiteral("Payment");
    return labels;
}

void PartnerFormPage::rebuildFloatingButton()
{
    QList<FloatingAction> actions;
    for (const QString &label : floatingActions()) {
        // "Invoice" and "Bill" share one action; the final else belongs to "Purchase".
        std::function<void()> run;
        if (label == u"Appointment")
            run = [this] { _openMeetingForm(); };
        else if (label == u"Quote")
            run = [this] { _createQuotation(); };
        else if (label == u"Invoice" || label == u"Bill")
            run = [this] { _createInvoice(); };
        else if (label == u"Payment")
            run = [this] { _createPayment(); };
        else
            run = [this] { _createPurchaseOrder(); };
        actions << FloatingAction{Icons::Plus, label, run};
    }
    delete m_fab;
    m_fab = new ExpandingActionButton(this, actions, QStringLiteral("Add New"));
    m_fab->setObjectName(QStringLiteral("addNewButton"));
    m_fab->mainButton()->setToolTip(QStringLiteral("Add New"));
    // A child made after its parent is on screen stays hidden until shown, and raise() puts it
    // above the tabs it floats over.
    m_fab->show();
    m_fab->raise();
}

QStringList PartnerFormPage::menuEntries() const
{
    QStringList entries{QStringLiteral("Import Contact")};
    if (!_isEditing)
        entries << QStringLiteral("+ Appointment") << QStringLiteral("+ Quotation") << QStringLiteral("+ Invoice")
                << QStringLiteral("+ Payment") << QStringLiteral("+ Purchase Order");
    return entries;
}

void PartnerFormPage::showMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("partnerMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &entry : menuEntries()) {
        // The separator belongs to the first shortcut, so in edit mode, with "Import Contact"
        // alone, none is drawn.
        if (entry == u"+ Appointment")
            menu->addSeparator();
        QAction *action = menu->addAction(entry);
        // The label is captured by value because the loop variable is gone when the user chooses.
        // It is the key here too: an entry without a branch of its own falls through to the
        // purchase order.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (entry == u"Import Contact")
                _pickContact();
            else if (entry == u"+ Appointment")
                _createAppointment();
            else if (entry == u"+ Quotation")
                _createQuotation();
            else if (entry == u"+ Invoice")
                _createInvoice();
            else if (entry == u"+ Payment")
                _createPayment();
            else
                _createPurchaseOrder();
        });
    }
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing. It
    // opens under the button, at its left edge.
    menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void PartnerFormPage::goBack() { BackControl::goBack(this); }
