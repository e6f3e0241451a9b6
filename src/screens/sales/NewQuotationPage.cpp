/*
 * Fills, edits and saves one quotation, new or stored, with m_header as the state shared by the
 * fields, the loads and the save. _initializeData applies the page's arguments and then starts
 * three loads, for the session, the accounts and the quotation, whose callbacks update that state
 * and render. collectFields copies the typed text into m_header and so has to run before a request
 * is built from it. A save goes through m_writes; while its outcome is unknown no other save is
 * offered, and it is shown again after the quotation has loaded.
 */
#include "screens/sales/NewQuotationPage.h"

#include "core/list/RecordTableModel.h"  // declares Json as a QVariant type before any use here

#include "api/WriteCatalog.h"
#include "api/accounting/ChartOfAccounts.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/sales/QuotationEditor.h"
#include "api/sales/Quotations.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/sales/DecimalTextInputFormatter.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/invoicing/InvoiceTotals.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QLineEdit>

namespace {
QString todayText() { return invoicing::dateText(QDate::currentDate()); }

// The session refresh as one task: its reply, or a failure when there is none (a 403 has
// already ended the session by then).
QCoro::Task<Json> refreshSession(QPointer<QObject> origin)
{
    StandardOrg org(origin);
    const std::optional<Json> reply = co_await org.loadUserData();
    // A missing reply is turned into an exception so that it reaches the failure callback of
    // loadOrganisations like other errors.
    if (!reply)
        throw AppError(QStringLiteral("No reply from the session refresh"));
    co_return *reply;
}
} // namespace

// The empty draft makes the other constructor ask for a new one. Passing the draft of an earlier
// unresolved save instead brings back what that save sent.
NewQuotationPage::NewQuotationPage(std::optional<Json> quotation, std::optional<Json> customer,
                                   std::optional<Json> product, QWidget *parent)
    : NewQuotationPage(std::move(quotation), std::move(customer), std::move(product), QString(), parent)
{
}

NewQuotationPage::NewQuotationPage(std::optional<Json> quotation, std::optional<Json> customer,
                                   std::optional<Json> product, const QString &draft, QWidget *parent)
    : DocumentEditor(invoicing::DocumentKind::Quotation, parent), m_argQuotation(std::move(quotation)),
      m_argCustomer(std::move(customer)), m_argProduct(std::move(product)),
      m_draft(draft.isEmpty() ? api::newDraft() : draft), m_tasks(new PageTasks(this)),
      m_writes(new CheckedWrites(m_tasks))
{
    m_header.date = todayText();
    m_header.expiry = todayText();
    connect(m_tasks, &PageTasks::busyChanged, this, [this] { afterTask(); });
    // A write decided, here or elsewhere, offers its action anew; one unresolved withholds it.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        render();
        fillStatusCard();
    });
    // The screen is built before the loads start, since they render and read its fields, and the
    // connections above are in place before the first task can report.
    buildScreen();
    _initializeData();
}

NewQuotationPage::~NewQuotationPage() = default;

// m_starting covers the time before the loads are started, when no task is busy yet, and
// m_actionBusy the work that reports through setActionBusy. saveOffered relies on this answer, so
// new work that must hold back a save has to be counted here.
bool NewQuotationPage::isLoading() const
{
    return m_starting || m_tasks->isBusy(Organisation) || m_tasks->isBusy(Accounts) || m_tasks->isBusy(Order)
        || m_tasks->isBusy(Save) || m_tasks->isBusy(EditPartner) || m_actionBusy;
}

// The prefix follows the argument the page was opened with, not whether the quotation has an id.
QString NewQuotationPage::title() const
{
    return (m_argQuotation ? QStringLiteral("Edit ") : QStringLiteral("New ")) + m_header.number;
}

void NewQuotationPage::afterTask()
{
    render();
    // idle means that neither a task nor a line update is running. Either can be the last to end,
    // so setUpdatingLines makes a check of its own.
    if (!m_tasks->isBusy() && !m_isUpdatingLines)
        emit idle();
}

void NewQuotationPage::setEditing(bool editing)
{
    m_isEditing = editing;
    render();
}

void NewQuotationPage::setActionBusy(bool busy)
{
    m_actionBusy = busy;
    render();
}

void NewQuotationPage::setLines(std::vector<invoicing::InvoiceLine> lines)
{
    m_header.items = std::move(lines);
    render();
}

void NewQuotationPage::setUpdatingLines(bool updating)
{
    m_isUpdatingLines = updating;
    render();
    if (updating)
        return;
    // The flag is already cleared here, which matters because saveNow returns at once while it is
    // set. idle is weighed only after this call, so that a save still waiting or just started
    // holds it back.
    linesSettled();
    if (!m_tasks->isBusy() && !isWaitingToSave())
        emit idle();
}

inventory::DecimalRule NewQuotationPage::linePriceRule() const
{
    return &sales::DecimalTextInputFormatter::formatEditUpdate;
}

// Built anew at each call, so it picks up the id that a new quotation gets with its first save.
api::invoicing::LineTarget NewQuotationPage::lineTarget() const
{
    return {api::invoicing::LineTarget::Kind::Quotation, m_header.quotationId};
}

QCoro::Task<std::vector<invoicing::InvoiceLine>> NewQuotationPage::readLines() const
{
    return api::sales::loadQuotationLines(m_header.quotationId);
}

// Runs at construction and again when a status action asks for a reload, so the editing state is
// set anew each time.
void NewQuotationPage::_initializeData()
{
    m_starting = true;
    if (!m_argQuotation) {
        if (m_argCustomer)
            m_header.partner = *m_argCustomer;
        m_isEditing = true;
        // A draft opened again shows what its save sent, not a blank quotation.
        if (const std::optional<api::Pending> draft = unresolvedDraft()) {
            // The partner comes from the context that saveWrite kept with the write.
            sales::applyDraft(m_header, draft->sent, json::at(draft->context, "partner"));
            render();
        }
    } else {
        try {
            sales::applyArgument(m_header, *m_argQuotation);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error initializing data:" << errorText(e);
            // Cleared before rendering, or the page would still count as loading. No load is
            // started after a bad argument, and the document stays marked as failed.
            m_starting = false;
            setDocumentFailed(true);
            render();
            MessageBar::showError(this, tr("Error initializing data"));
            return;
        }
        m_isEditing = false;
        if (m_argProduct)
            m_header.items.push_back(invoicing::lineFromProduct(*m_argProduct));
    }
    m_starting = false;
    loadOrganisations();
    loadAccounts();
    _loadOrder();
}

void NewQuotationPage::loadOrganisations()
{
    m_tasks->latest<Json>(
        Organisation, refreshSession(this),
        [this](Json reply) {
            setSessionFailed(false);
            const Json &organisation = json::at(reply, "organisation");
            // Anything but an object becomes an empty object, so m_organisation can be read as one
            // in either case.
            m_organisation = organisation.is_object() ? organisation : Json::object();
            // Emptied before it is filled, or a reload would list each term twice. A reply without
            // a list of terms leaves it empty.
            m_paymentTerms.clear();
            if (const Json &terms = json::at(reply, "paymentterms"); terms.is_array())
                for (const Json &term : terms)
                    if (term.is_object())
                        m_paymentTerms.push_back(term);
            render();
        },
        [this](const std::exception &e) {
            // Without the session nothing the editor shows can be trusted enough to save, whatever
            // the other loads bring.
            qDebug().noquote() << "Error initializing data:" << errorText(e);
            setSessionFailed(true);
            render();
            MessageBar::showError(this, tr("Error initializing data"));
        });
}

void NewQuotationPage::loadAccounts()
{
    // Unlike the other two loads, a failure here sets neither the session nor the document as
    // failed; chartFailed deals with it.
    m_tasks->latest<api::accounting::ChartOfAccounts>(
        Accounts, api::accounting::loadChart(api::sales::quotationLimits()),
        [this](api::accounting::ChartOfAccounts chart) {
            render();
            takeChart(chart);
        },
        [this](const std::exception &e) { chartFailed(e); });
}

void NewQuotationPage::_loadOrder()
{
    // The request below carries the document date, which may have been edited in its field since
    // m_header was last filled.
    collectFields();
    const Id argumentId = m_argQuotation ? Id::fromJson(json::at(*m_argQuotation, "id")) : Id();
    // The argument's id comes first; without one, the header's is used, which a quotation made
    // here has once it is saved. Before that both are empty, and the load still runs.
    const Id id = argumentId.isNull() ? m_header.quotationId : argumentId;
    const Json body = api::sales::editorLoadBody(api::Session::current(), id, m_header.partnerId(), m_header.date);
    m_tasks->latest<Json>(
        Order, api::sales::loadQuotation(body),
        [this](Json record) {
            setDocumentFailed(false);
            sales::applyLoaded(m_header, record);
            // The draft goes on after the loaded record, which could otherwise cover what the
            // unresolved save sent.
            if (const std::optional<api::Pending> draft = unresolvedDraft())
                sales::applyDraft(m_header, draft->sent, json::at(draft->context, "partner"));
            m_loadedRecord = record;
            // actionRecord builds on the argument when there is one, so the argument has to carry
            // the partner that the header now has.
            if (m_argQuotation)
                (*m_argQuotation)["partner"] = m_header.partner;
            render();
            // A write of this quotation whose outcome is still unknown shows as it was left.
            showUnresolved();
        },
        [this](const std::exception &e) {
            // Nothing is shown; the fields keep what they had. An existing quotation that did not
            // load may be stale, so it is not saved over the stored one.
            qDebug().noquote() << "Error loading quotation:" << errorText(e);
            if (m_argQuotation)
                setDocumentFailed(true);
        });
}

bool NewQuotationPage::saveUnresolved() const
{
    // A new quotation has no id to be looked up by, so its save is found under the draft; once
    // there is an id, the save is found under that.
    return m_header.quotationId.isEmpty()
        ? CheckedWrites::isUnresolved(api::declared::createQuotation, api::draftKey(m_draft))
        : CheckedWrites::isUnresolved(api::declared::saveQuotation, api::sales::quotationKey(m_header.quotationId));
}

std::optional<api::Pending> NewQuotationPage::unresolvedDraft() const
{
    // A quotation opened from an argument, or one that already has an id, is no longer a draft,
    // even if m_draft still holds a value.
    if (m_argQuotation || !m_header.quotationId.isEmpty())
        return std::nullopt;
    return api::PendingWrites::instance().pending(api::declared::createQuotation, api::draftKey(m_draft));
}

api::Write<Json> NewQuotationPage::saveWrite(const Json &body) const
{
    Json context = Json::object();
    // The partner travels with the write so that applyDraft can put the customer back when the
    // draft is opened again.
    context["partner"] = m_header.partner.is_object() ? m_header.partner : Json::object();
    api::Write<Json> write = api::sales::saveQuotationWrite(body, m_draft).keptWith(std::move(context));
    // A stored quotation's save is judged against the quotation as the host last showed it here.
    if (!json::textOrEmpty(json::at(body, "id")).isEmpty() && !m_loadedRecord.empty())
        write.judgedAgainst(m_loadedRecord);
    return write;
}

bool NewQuotationPage::saveOffered() const { return !isLoading() && canEdit() && !saveUnresolved(); }

// Refuses by itself only while lines are being updated; the further conditions for a save are in
// saveOffered.
void NewQuotationPage::saveNow()
{
    if (m_isUpdatingLines)
        return;
    collectFields();
    const Json body = api::sales::editorSaveBody(api::Session::current(), m_header,
                                                 invoicing::documentTotals(m_header.items));
    // A failure leaves m_header and the editing state as they are, so what was entered is still
    // there for another try.
    const auto failed = [this](const std::exception &e) {
        qDebug().noquote() << "Error saving quotation:" << errorText(e);
        render();
        MessageBar::showError(this, api::withHostWords(tr("Error saving quotation"), e));
    };
    m_writes->setTexts(saveTexts());
    m_writes->send<Json>(Save, saveWrite(body), [this](Json record) { takeSaved(std::move(record)); }, failed);
    render();
}

// showUnresolved uses the same texts, so a save settled later is worded like one settled straight
// away. The returned function captures nothing and does not depend on the page being alive.
std::function<QString(api::Told)> NewQuotationPage::saveTexts()
{
    // A new quotation found after no answer is named as the one saved.
    return [](api::Told told) { return told == api::Told::Found ? tr("The connection dropped, but the quotation was saved") : QString(); };
}

void NewQuotationPage::takeSaved(Json record)
{
    const bool unnamed = json::textOrEmpty(json::at(record, "id")).isEmpty();
    // With no id in the reply and none known before, another save from here would create the
    // quotation a second time, so the editor does not go on with it.
    if (unnamed && m_header.quotationId.isEmpty()) {
        leaveUnnamed(tr("The quotation was saved, but the server did not say which one it is: open it from your quotations to go on."));
        return;
    }
    // The next save is judged against this reply; with the older record it would be compared with
    // a state that this save has already replaced.
    m_loadedRecord = record;
    if (m_argQuotation)
        invoicing::mergeInto(*m_argQuotation, record);
    // Taken before applySaved, which can overwrite the id with the missing one of the reply.
    const Id known = m_header.quotationId;
    sales::applySaved(m_header, record);
    // A stored quotation read back without its id is still that quotation: a later save never
    // makes it again.
    if (unnamed)
        m_header.quotationId = known;
    m_isEditing = false;
    render();
    MessageBar::showSuccess(this, tr("Quotation saved successfully"));
}

void NewQuotationPage::editPartner()
{
    Partner record;
    try {
        // A partner record that cannot be converted throws, and the form is then not opened.
        record = invoicing::partnerForEditing(m_header.partner);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error editing partner:" << errorText(e);
        MessageBar::showError(this, tr("Error editing partner"));
        return;
    }
    // The partner form gives no result: nothing is reloaded when it closes.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/crm/partners/edit"), QVariant::fromValue(record));
}

void NewQuotationPage::takePartner(const Json &partner)
{
    // The partner has to be in place first, because the term below is read from m_header.partner.
    sales::takePartner(m_header, partner);
    // A new customer brings its own payment term, saved unless the user picks another.
    m_header.terms = invoicing::partnerTermCode(m_header.partner);
    render();
}

void NewQuotationPage::_selectCustomer()
{
    if (!canEdit())
        return;
    PartnerSheet *sheet = openPartnerSheet(CustomerCardWords::quotation(), QString());
    if (!sheet)
        return;
    connect(sheet, &PartnerSheet::newPartnerRequested, this, [this] {
        Json argument = Json::object();
        argument["type"] = "customer";
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(QStringLiteral("/crm/partners/new"), QVariant::fromValue(argument));
    });
}

void NewQuotationPage::_addLineItem()
{
    if (canEdit())
        m_linesSection->_addLineItem();
}

void NewQuotationPage::applyExpiryChip(int days)
{
    // The days count from the date as it stands in the field, so that is collected first; this
    // also keeps other typed text through the render. If expiryAfter gives no result, the expiry
    // stays as it was.
    collectFields();
    if (const std::optional<QString> expiry = sales::expiryAfter(m_header.date, days)) {
        m_header.expiry = *expiry;
        render();
    }
}

void NewQuotationPage::collectFields()
{
    // Until the fields exist there is nothing to read, and m_header keeps its values.
    if (!m_date)
        return;
    m_header.date = m_date->text();
    m_header.reference = m_reference->text();
    m_header.expiry = m_side->text();
    m_header.comments = m_totals->comments()->toPlainText();
    // The term shown is the term saved: the customer's until the user picks another.
    if (!m_header.terms)
        m_header.terms = invoicing::partnerTermCode(m_header.partner);
}
