/*
 * Runs the invoice editor's loading, saving and partner picking around one working document,
 * m_header. _initializeData() refreshes the session, fills the header from the opener's values and
 * then starts three loads, of which _loadOrder() brings the stored record. A save gathers the
 * fields into m_header, goes out through m_writes, comes back in takeSaved() and is closed by
 * saveEnded(). m_loads counts running work, while m_saving and m_isUpdatingLines keep saves and
 * line requests apart. Coroutines that go on using the page after a wait hold a QPointer to it and
 * stop if it is gone.
 */
#include "screens/invoicing/NewInvoicePage.h"

#include "core/list/RecordTableModel.h"  // declares Json as a QVariant type before any use here

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/accounting/ChartOfAccounts.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/inventory/Products.h"
#include "api/invoicing/Invoices.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceTotals.h"
#include "models/Partner.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/invoicing/PartnerSelector.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"

#include <QDebug>
#include <QPointer>

namespace {
// The exception is thrown again only to read its text, so failure must not be null; callers test
// it first. The last return is not reached, because rethrow_exception does not return.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

QString todayText() { return invoicing::dateText(QDate::currentDate()); }

// The session refresh as the editor uses it: the reply, or the text of why there is none.
struct SessionRefresh {
    // Empty when the refresh failed; failure then holds the reason.
    std::optional<Json> reply;
    QString failure;
};

// Exceptions end here, so callers need only test reply.
QCoro::Task<SessionRefresh> refreshSession(QObject *origin)
{
    SessionRefresh result;
    try {
        result.reply = co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &e) {
        result.failure = errorText(e);
    }
    // A refresh can also end without an exception and without a reply. It needs a text too,
    // because _initializeData() takes an empty text from _loadOrganisations() as success.
    if (!result.reply && result.failure.isEmpty())
        result.failure = AppError(QStringLiteral("No reply from the session refresh")).displayText();
    co_return result;
}

// The kind the page's tasks run the save's "Check again" and "Send again" under.
constexpr int SaveWrite = 1;

Json newPartnerArgument(const QString &type)
{
    Json argument = Json::object();
    argument["type"] = invoicing::picksSuppliers(type) ? "supplier" : "customer";
    return argument;
}
} // namespace

// One set for the whole program, created at the first call. Handlers therefore take the page as
// their argument.
NewInvoicePage::Actions &NewInvoicePage::actions()
{
    static Actions installed;
    return installed;
}

NewInvoicePage::NewInvoicePage(const QString &type, std::optional<Json> invoice, std::optional<Json> partner,
                               std::optional<Json> product, QWidget *parent)
    : NewInvoicePage(type, std::move(invoice), std::move(partner), std::move(product), QString(), parent)
{
}

// The order matters: m_writes is built on m_tasks, and the screen must exist before
// _initializeData(), which calls render() through beginLoad() before its first wait. An empty
// draft gets a fresh key, so two new documents do not share a pending save.
NewInvoicePage::NewInvoicePage(const QString &type, std::optional<Json> invoice, std::optional<Json> partner,
                               std::optional<Json> product, const QString &draft, QWidget *parent)
    : DocumentEditor(invoicing::DocumentKind::Invoice, parent), m_type(type), m_argInvoice(std::move(invoice)),
      m_argPartner(std::move(partner)), m_argProduct(std::move(product)),
      m_draft(draft.isEmpty() ? api::newDraft() : draft)
{
    m_header.type = m_type;
    m_header.date = todayText();
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    buildScreen();
    // An action whose write was decided, here or elsewhere, is offered anew; one unresolved is not.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] { render(); });
    // However the save ends (answered, refused, found, left unknown), once its outcome is told
    // the editor is given back and a silent save that waited goes.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // The queued call lets the current signal finish first, so the outcome is told before the
        // editor is released. m_saveOut keeps out a check of an earlier save, which runs under the
        // same kind but was not started by save().
        if (kind == SaveWrite && !busy && m_saveOut)
            QMetaObject::invokeMethod(this, [this] { saveEnded(); }, Qt::QueuedConnection);
    });
    _initializeData();
}

NewInvoicePage::~NewInvoicePage() = default;

invoicing::EditorModes NewInvoicePage::modes() const
{
    return invoicing::editorModes(m_isEditing, m_header.status, m_isUpdatingLines);
}

// The opener's map decides the word, so a new document is still titled "New " plus its number
// after its first save.
QString NewInvoicePage::title() const
{
    return (m_argInvoice ? QStringLiteral("Edit ") : QStringLiteral("New ")) + m_header.number;
}

// Loads nest: _initializeData() holds one count and its three loads add one each, so isLoading()
// stays true until the last of the four has ended. Every beginLoad() needs its endLoad() on each
// path where the page still lives.
void NewInvoicePage::beginLoad()
{
    ++m_loads;
    render();
}

// idle() is emitted only when no load, save or line request is left, so code that ends a save must
// clear m_saving before it calls this.
void NewInvoicePage::endLoad()
{
    m_loads = std::max(0, m_loads - 1);
    render();
    if (m_loads == 0 && !m_saving && !m_isUpdatingLines)
        emit idle();
}

void NewInvoicePage::setEditing(bool editing)
{
    m_isEditing = editing;
    render();
}

// The flag is cleared before runPendingSilentSave(), which would otherwise still see a running
// line request and keep the save waiting.
void NewInvoicePage::setUpdatingLines(bool updating)
{
    m_isUpdatingLines = updating;
    render();
    if (!updating) {
        runPendingSilentSave();
        linesSettled();
    }
}

api::invoicing::LineTarget NewInvoicePage::lineTarget() const
{
    return {api::invoicing::LineTarget::Kind::Invoice, m_header.invoiceId};
}

QCoro::Task<std::vector<invoicing::InvoiceLine>> NewInvoicePage::readLines() const
{
    return api::invoicing::loadInvoiceLines(
        api::invoicing::loadBody(api::Session::current(), m_header.partnerId(), m_header.date, m_header.invoiceId, m_type));
}

void NewInvoicePage::setItems(std::vector<invoicing::InvoiceLine> items)
{
    m_header.items = std::move(items);
    render();
}

QCoro::Task<void> NewInvoicePage::_initializeData()
{
    QPointer<NewInvoicePage> self(this);
    // A reload may start while an older one waits for its refresh. If the older took 1 and the
    // newer 2, the older finds 1 != 2, gives back its load count and leaves the document to the
    // newer.
    const int generation = ++m_generation;
    beginLoad();
    const SessionRefresh refresh = co_await refreshSession(this);
    if (!self)
        co_return;
    if (generation != m_generation) {
        endLoad();
        co_return;
    }
    if (!refresh.reply) {
        // Nothing loaded: the document asked for is shown as it came, in view mode, and a save is
        // refused (it would post an empty new document).
        MessageBar::showError(this, tr("Error initializing data: ") + refresh.failure);
        setSessionFailed(true);
        if (m_argInvoice) {
            m_isEditing = false;
            invoicing::applyArgument(m_header, invoicing::InvoiceRecord::fromJson(*m_argInvoice));
            m_myinvoice = *m_argInvoice;
        }
        endLoad();
        co_return;
    }
    const Json &organisation = json::at(*refresh.reply, "organisation");
    m_organisation = organisation.is_object() ? organisation : Json::object();
    setSessionFailed(false);

    if (!m_argInvoice) {
        if (m_argPartner)
            invoicing::takePartner(m_header, *m_argPartner);
        // The partner handed in is applied first, so that an unresolved draft, which carries the
        // partner its save was sent with, wins over it.
        m_isEditing = true;
        // A draft opened again shows what its save sent, not a blank document.
        if (const std::optional<api::Pending> draft = unresolvedDraft())
            invoicing::applyDraft(m_header, draft->sent, json::at(draft->context, "partner"));
    } else {
        m_isEditing = false;
        invoicing::applyArgument(m_header, invoicing::InvoiceRecord::fromJson(*m_argInvoice));
        if (m_argProduct)
            m_header.items.push_back(invoicing::lineFromProduct(*m_argProduct));
        m_myinvoice = *m_argInvoice;
    }
    // Shows the opener's values at once, before the stored record arrives.
    render();

    // The three loads run side by side; each reports its own failure.
    auto organisationTask = _loadOrganisations();
    auto accountsTask = _loadAccounts();
    auto orderTask = _loadOrder();
    // All three loads have already started, since a QCoro task runs from its call to its first
    // wait; awaiting them in turn only collects their ends. The organisation's failure is returned
    // as text and shown after the other two have finished.
    const QString organisationFailure = co_await std::move(organisationTask);
    co_await std::move(accountsTask);
    co_await std::move(orderTask);
    if (!self)
        co_return;
    if (!organisationFailure.isEmpty())
        MessageBar::showError(this, tr("Error initializing data: ") + organisationFailure);
    endLoad();
}

// A failed refresh leaves the settings and terms of an earlier load in place. A reply replaces
// both: the terms are emptied even if it brings no list, and entries that are not objects are
// skipped.
QCoro::Task<QString> NewInvoicePage::_loadOrganisations()
{
    QPointer<NewInvoicePage> self(this);
    beginLoad();
    const SessionRefresh refresh = co_await refreshSession(this);
    if (!self)
        co_return QString();
    if (refresh.reply) {
        const Json &organisation = json::at(*refresh.reply, "organisation");
        m_orgSettings = organisation.is_object() ? organisation : Json::object();
        m_paymentTerms.clear();
        if (const Json &terms = json::at(*refresh.reply, "paymentterms"); terms.is_array())
            for (const Json &term : terms)
                if (term.is_object())
                    m_paymentTerms.push_back(term);
    }
    endLoad();
    co_return refresh.failure;
}

QCoro::Task<void> NewInvoicePage::_loadAccounts()
{
    QPointer<NewInvoicePage> self(this);
    beginLoad();
    std::optional<api::accounting::ChartOfAccounts> accounts;
    std::exception_ptr failure;
    try {
        accounts = co_await api::accounting::loadChart(api::inventory::editorLimits());
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure was stored rather than handled in the catch, so this one check covers both
    // outcomes before either touches the page.
    if (!self)
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            chartFailed(e);
        }
        endLoad();
        co_return;
    }
    endLoad();
    takeChart(*accounts);
}

QCoro::Task<void> NewInvoicePage::_loadOrder()
{
    QPointer<NewInvoicePage> self(this);
    beginLoad();
    // The body below takes partner and date from m_header, so the fields have to be collected
    // first.
    collectFields();
    const Id argumentId = m_argInvoice ? invoicing::InvoiceRecord::idOf(*m_argInvoice) : Id();
    // The opener's id wins. Without one, the header's id is used, which a new document has once
    // its save named it, so a reload then fetches that stored document.
    const Id id = argumentId.isNull() ? m_header.invoiceId : argumentId;
    const Json body = api::invoicing::loadBody(api::Session::current(), m_header.partnerId(), m_header.date, id, m_type);
    std::optional<invoicing::InvoiceRecord> invoice;
    std::exception_ptr failure;
    try {
        invoice = co_await api::invoicing::loadInvoice(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The dates stay as they were: today's date must never replace a document's own.
        setDocumentFailed(true);
        MessageBar::showError(this, tr("Error loading invoice: ") + failureText(failure));
        endLoad();
        co_return;
    }
    setDocumentFailed(false);
    // Set before any save is rebuilt below, because saveWrite() judges a stored document's save
    // against this record.
    m_loadedRecord = invoice->raw;
    invoicing::applyLoaded(m_header, *invoice, QDate::currentDate());
    // applyLoaded() has just written the host's values into the header, so the unresolved draft is
    // put over them again.
    if (const std::optional<api::Pending> draft = unresolvedDraft())
        invoicing::applyDraft(m_header, draft->sent, json::at(draft->context, "partner"));
    if (m_argInvoice)
        (*m_argInvoice)["partner"] = m_header.partner;
    if (m_argInvoice)
        m_myinvoice["partner"] = m_header.partner;
    endLoad();
    // A write of this document whose outcome is still unknown shows as it was left: its save
    // first (a new invoice's, whose record is the one to come), then its actions'.
    if (saveUnresolved()) {
        // The body is built anew from the header, which for a new document holds the draft's
        // values again. If the save turns out to be done, takeSaved() treats it like one from the
        // button and leaves edit mode.
        const Json saveBody = api::invoicing::saveBody(api::Session::current(), m_header, invoicing::documentTotals(m_header.items));
        m_writes->setTexts(saveTexts());
        m_writes->showIfUnresolved<invoicing::InvoiceRecord>(SaveWrite, saveWrite(saveBody),
                                                             [this](invoicing::InvoiceRecord saved) { takeSaved(saved, false); });
    } else if (!m_header.invoiceId.isNull()) {
        invoicing::showUnresolved(actionScreen(), actionDocument());
    }
}

std::function<QString(api::Told)> NewInvoicePage::saveTexts()
{
    // A new invoice found after no answer is named as the one saved.
    return [](api::Told told) { return told == api::Told::Found ? tr("The connection dropped, but the invoice was saved") : QString(); };
}

void NewInvoicePage::_saveinvoice() { requestSave(); }

// A document without an id is looked up under this editor's draft, a stored one under its id, the
// two keys its save can be kept by. Null and empty ids both count as no id.
bool NewInvoicePage::saveUnresolved() const
{
    return m_header.invoiceId.isNull() || m_header.invoiceId.isEmpty()
        ? CheckedWrites::isUnresolved(api::declared::createInvoice, api::draftKey(m_draft))
        : CheckedWrites::isUnresolved(api::declared::saveInvoice, api::invoicing::invoiceKey(m_header.invoiceId));
}

// Once the document has an id the draft no longer applies, so later loads do not put old sent
// values over the stored record.
std::optional<api::Pending> NewInvoicePage::unresolvedDraft() const
{
    if (m_argInvoice || !(m_header.invoiceId.isNull() || m_header.invoiceId.isEmpty()))
        return std::nullopt;
    return api::PendingWrites::instance().pending(api::declared::createInvoice, api::draftKey(m_draft));
}

api::Write<invoicing::InvoiceRecord> NewInvoicePage::saveWrite(const Json &body) const
{
    // The partner travels with the pending save so that a draft opened again can show it;
    // applyDraft() gets it from this context.
    Json context = Json::object();
    context["partner"] = m_header.partner.is_object() ? m_header.partner : Json::object();
    api::Write<invoicing::InvoiceRecord> write = api::invoicing::saveInvoiceWrite(body, m_draft).keptWith(std::move(context));
    // A stored document's save is judged against the document as the host last showed it here.
    if (!json::textOrEmpty(json::at(body, "id")).isEmpty() && !m_loadedRecord.empty())
        write.judgedAgainst(m_loadedRecord);
    return write;
}

// A running line request is not tested here; save() itself turns the button down or lets a silent
// save wait.
bool NewInvoicePage::saveOffered() const { return !m_saving && !isLoading() && !saveUnresolved(); }

void NewInvoicePage::_saveinvoice_silent() { save(true); }

// The flag is a single bool, so several waiting requests become one save, which reads the header
// when it is sent and so carries all changes up to then. It is cleared before the call, so a
// request made during that save is remembered anew.
void NewInvoicePage::runPendingSilentSave()
{
    if (m_silentSavePending && !m_saving && !m_isUpdatingLines) {
        m_silentSavePending = false;
        save(true);
    }
}

void NewInvoicePage::takeSaved(const invoicing::InvoiceRecord &saved, bool silent)
{
    const bool unnamed = saved.id.isNull() || saved.id.isEmpty();
    // With no id on either side, another save could create the invoice a second time, so nothing
    // is taken over and the user is sent to the list.
    if (unnamed && (m_header.invoiceId.isNull() || m_header.invoiceId.isEmpty())) {
        leaveUnnamed(tr("The invoice was saved, but the server did not say which one it is: open it from your invoices to go on."));
        return;
    }
    m_loadedRecord = saved.raw;
    m_myinvoice = saved.raw;
    if (m_argInvoice)
        invoicing::mergeInto(*m_argInvoice, saved.raw);
    // A silent save runs while the user may still be typing, so it leaves edit mode as it is.
    if (!silent)
        m_isEditing = false;
    // Read before applySaved(), which may replace the id with the record's empty one.
    const Id known = m_header.invoiceId;
    invoicing::applySaved(m_header, saved);
    // A stored document read back without its id is still that document: a later save never
    // makes it again.
    if (unnamed)
        m_header.invoiceId = known;
    MessageBar::showSuccess(this, tr("Invoice saved successfully"));
    // Emitted after the merge above, so a slot reading openerInvoice() finds the saved keys.
    emit invoiceSaved(saved.raw);
    render();
}

void NewInvoicePage::save(bool silent)
{
    // Saves never overlap: a silent save waits for the running save or line request; a second
    // save from the button is refused.
    if (m_saving || m_isUpdatingLines) {
        if (silent)
            m_silentSavePending = true;
        return;
    }
    // Only the button's save is refused during a load; a silent one goes out regardless.
    if (!silent && isLoading())
        return;
    // The button's save has said why already; a silent one stays silent.
    if (loadFailed())
        return;
    collectFields();
    const Json body = api::invoicing::saveBody(api::Session::current(), m_header, invoicing::documentTotals(m_header.items));
    // Both flags are set before send(), because the busyChanged handler acts on the save's end
    // only if m_saveOut is set.
    m_saving = true;
    m_saveOut = true;
    m_savingSilently = silent;
    // The button's save shows the loading view; saveEnded() gives this count back, using
    // m_savingSilently to know whether it was taken.
    if (!silent)
        beginLoad();
    m_writes->setTexts(saveTexts());
    const bool sent = m_writes->send<invoicing::InvoiceRecord>(
        SaveWrite, saveWrite(body),
        [this, silent](invoicing::InvoiceRecord saved) {
            // Cleared first, so slots on invoiceSaved() already see the save as over. On failure
            // saveEnded() clears it.
            m_saving = false;
            takeSaved(saved, silent);
        },
        [this](const std::exception &e) {
            qDebug().noquote() << "Error saving invoice:" << errorText(e);
            MessageBar::showError(this, api::withHostWords(tr("Error saving invoice"), e));
        });
    // A check of the save still runs ("Check again"): nothing more goes until it ends.
    if (!sent)
        saveEnded();
}

// Can be reached directly from save() and through the queued call; the guard lets only the first
// through, so one beginLoad() is matched by one endLoad().
void NewInvoicePage::saveEnded()
{
    if (!m_saveOut)
        return;
    // Kept in a local because the member is reset before it is needed.
    const bool silent = m_savingSilently;
    m_saveOut = false;
    m_saving = false;
    m_savingSilently = false;
    if (!silent)
        endLoad();
    else
        render();
    runPendingSilentSave();
}

// The load count is held while the partner page is open, so this editor shows as loading until the
// user returns.
QCoro::Task<void> NewInvoicePage::_editPartner(Json partner)
{
    QPointer<NewInvoicePage> self(this);
    beginLoad();
    std::optional<Partner> record;
    try {
        record = invoicing::partnerForEditing(partner);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error editing partner:" << errorText(e);
        MessageBar::showError(this, tr("Error editing partner"));
        endLoad();
        co_return;
    }
    QVariant result;
    if (Navigator *navigator = Navigator::of(this))
        result = co_await navigator->pushNamedForResult(QStringLiteral("/crm/partners/edit"), QVariant::fromValue(*record));
    if (!self)
        co_return;
    // The type is tested before the value, since QVariant turns other types into true as well,
    // such as the text "yes". Without a navigator the result stays invalid and nothing is
    // reloaded.
    if (result.metaType() == QMetaType::fromType<bool>() && result.toBool()) {
        co_await _initializeData();
        if (!self)
            co_return;
        MessageBar::showSuccess(this, tr("Partner updated successfully"));
    }
    endLoad();
}

// Changes the header only; a stored document is saved when the partner sheet closes.
void NewInvoicePage::takePartner(const Json &partner)
{
    invoicing::takePartner(m_header, partner);
    render();
}

void NewInvoicePage::_selectCustomer()
{
    PartnerSheet *sheet = openPartnerSheet(CustomerCardWords::invoice(m_texts), m_type);
    if (!sheet)
        return;
    connect(sheet, &PartnerSheet::newPartnerRequested, this, [this, sheet] { pickNewPartner(sheet); });
    connect(sheet, &PartnerSheet::closed, this, [this] {
        // However the sheet closed, a document the host knows gets its header saved.
        if (!m_header.invoiceId.isNull())
            _saveinvoice_silent();
    });
}

// Page and sheet can each disappear while the new partner page is open, so both are tracked and
// checked after the wait.
QCoro::Task<void> NewInvoicePage::pickNewPartner(PartnerSheet *sheet)
{
    QPointer<NewInvoicePage> self(this);
    QPointer<PartnerSheet> open(sheet);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->pushNamedForResult(QStringLiteral("/crm/partners/new"),
                                                                   QVariant::fromValue(newPartnerArgument(m_type)));
    if (!self || !open || result.metaType() != QMetaType::fromType<Json>())
        co_return;
    const Json map = result.value<Json>();
    if (!map.is_object())
        co_return;
    // The partner is taken from any object that comes back, but the sheet closes only if "success"
    // is true: a map without that key fills the card and leaves the sheet open.
    takePartner(map);
    if (json::isTrue(json::at(map, "success")))
        open->dismiss();
}

void NewInvoicePage::_addLineItem()
{
    // An installed handler replaces the card's own way of adding a line; an empty one tests false
    // and the card does it.
    if (const Action &add = actions().addLine)
        add(this);
    else
        m_linesSection->_addLineItem();
}
