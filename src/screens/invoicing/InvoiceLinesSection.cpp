/*
 * Keeps the rows of a document's lines in step with the lines its host holds, and sends adds,
 * changes and removals one at a time. Typed edits gather per line key in m_pending and fall due at
 * once or when the line's timer ends; adds and removals queue in m_jobs. dispatch() takes jobs
 * first, then due changes, and starts nothing while m_running or m_held is set or the host is
 * updating lines. A request runs between begin() and end(), and accepted results return through
 * the host's setLines(). Work is tied to keys because positions shift while it waits.
 */
#include "screens/invoicing/InvoiceLinesSection.h"

#include "api/WriteCatalog.h"
#include "api/invoicing/InvoiceLines.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "core/invoicing/InvoiceTotals.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/ProductSelector.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kRefreshGlyph = 0xF021;

QString lineFailureText(const std::exception &e)
{
    // A refusal shows the host's own words; other failures the text of their kind.
    if (const auto *api = dynamic_cast<const api::ApiError *>(&e))
        return api->message();
    return errorText(e);
}

// The edit carries just the one field that was typed in, so it can be laid over other edits of the
// same line without disturbing their fields.
invoicing::LineEdit editFor(InvoiceLineRow::Field field, const QString &text, bool wide)
{
    invoicing::LineEdit edit;
    switch (field) {
    case InvoiceLineRow::Field::Description:
        edit.description = text;
        break;
    case InvoiceLineRow::Field::Quantity:
        // Decimals count as typed (2.5 kg); a text without a digit changes nothing.
        edit.quantity = invoicing::parseTypedQuantity(text);
        break;
    case InvoiceLineRow::Field::Price:
        edit.price = invoicing::parseUserAmount(text);
        break;
    case InvoiceLineRow::Field::Discount:
        edit.discount = invoicing::parseUserDecimal(text);
        break;
    }
    Q_UNUSED(wide);
    return edit;
}
} // namespace

// The sheet only hosts the selector and two title buttons. A pick goes straight from the selector
// to the callback, and a refresh is merely signalled, since the section that opened the sheet has
// to replace it.
ProductSheet::ProductSheet(const Translations &texts, const QString &currency, const Json &taxes, const QString &type,
                           std::function<void(const Product &, const Json &)> picked, QWidget *page)
    : BottomSheet(QStringLiteral("productSheet"), texts.translateValue(QStringLiteral("invoices.add_product")), page)
{
    auto *refresh = new QToolButton(panel());
    refresh->setObjectName(QStringLiteral("refreshSheetButton"));
    refresh->setIcon(Icons::icon(kRefreshGlyph));
    refresh->setAccessibleName(tr("Refresh"));
    refresh->setToolTip(tr("Refresh"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &ProductSheet::refreshRequested);
    titleBar()->addWidget(refresh);
    auto *newProduct = new QPushButton(Icons::icon(Icons::Plus), texts.translateValue(QStringLiteral("invoices.new_product")),
                                       panel());
    newProduct->setObjectName(QStringLiteral("newProductButton"));
    newProduct->setFlat(true);
    connect(newProduct, &QPushButton::clicked, this, [this] {
        // Without a navigator around the sheet the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(QStringLiteral("/inventory/products/new"));
    });
    titleBar()->addWidget(newProduct);
    m_selector = new ProductSelector(std::move(picked), currency, taxes, type, panel());
    // The selector says when it is done, and that closes the sheet.
    connect(m_selector, &ProductSelector::finished, this, &ProductSheet::dismiss);
    body()->addWidget(m_selector, 1);
    present(m_selector);
}

InvoiceLinesSection::InvoiceLinesSection(LineEditorHost *host, const Translations &texts)
    : QFrame(nullptr), m_host(host), m_page(host->linePage()), m_texts(texts)
{
    // The order matters: the checked writes run on the page tasks, so those must exist first.
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // A line request that ends without being known done (not saved, or unresolved) still ends the
    // turn; what waits goes on. Queued: a request known done ends it in its own handler first.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool) {
        // By the time this queued call runs, end() may already have been called and the next
        // request begun. In that case the task is busy again and the new turn must not be ended,
        // hence the second look at isBusy().
        if (kind == LineRequest && m_running && !m_tasks->isBusy(LineRequest))
            end();
    }, Qt::QueuedConnection);
    // A line write decided, here or elsewhere: what was held for it goes on, and its line offers
    // its actions anew.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        m_add->setEnabled(!addWithheld());
        // Before any lines have come there are no rows to bring up to date. Otherwise the rows are
        // refreshed with the editability and currency of the last sync.
        if (!m_keys.keys().empty())
            sync(items(), m_editable, m_currency);
        // Cleared before dispatching, because dispatch() returns at once while it is set.
        if (m_held) {
            m_held = false;
            dispatchSoon();
        }
    });
    setObjectName(QStringLiteral("linesCard"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("QFrame#linesCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    auto *header = new QHBoxLayout;
    auto *title = plainLabel(texts.translateValue(QStringLiteral("invoices.line_items")), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    header->addWidget(title, 1);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addLineInCardButton"));
    m_add->setIcon(Icons::icon(Icons::CirclePlus, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)));
    m_add->setIconSize(QSize(22, 22));
    m_add->setToolTip(texts.translateValue(QStringLiteral("invoicing.add_line_item")));
    m_add->setAccessibleName(m_add->toolTip());
    m_add->setAutoRaise(true);
    // The click goes to the host, not directly to this section's method of the same name.
    connect(m_add, &QToolButton::clicked, this, [this] { m_host->_addLineItem(); });
    header->addWidget(m_add);
    layout->addLayout(header);
    // Holds nothing but line rows, so that an index in this layout can be compared with a line's
    // position in sync().
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);
}

// The host owns the lines. They are fetched anew on each call and no copy is kept here, so code
// that waits for an answer must ask again afterwards.
std::vector<invoicing::InvoiceLine> InvoiceLinesSection::items() const { return m_host->lines(); }

// Goes by the key list and not by the map, so the rows come in the order of the lines.
QList<InvoiceLineRow *> InvoiceLinesSection::rows() const
{
    QList<InvoiceLineRow *> shown;
    for (quint64 key : m_keys.keys())
        if (const auto it = m_rows.find(key); it != m_rows.end())
            shown << it->second;
    return shown;
}

// Typed text counts even when its timer has not run out or its change was put back after a
// failure.
bool InvoiceLinesSection::hasWaitingWork() const { return m_running || !m_jobs.empty() || !m_pending.isEmpty(); }

// Makes all typed changes due without waiting for their timers. Only one request can start here;
// the others follow as each turn ends, so work may still be waiting when this returns. Nothing
// starts while the section is held.
void InvoiceLinesSection::sendWaitingNow()
{
    for (const quint64 key : m_pending.keys()) {
        if (const auto it = m_waits.find(key); it != m_waits.end())
            it->second->stop();
        m_pending.markDue(key);
    }
    dispatch();
}

// Sends the typed changes without the section's turns, for when it is about to go. The request
// bodies are built now, while host and lines can still be read, and the sending is tied to the
// application object rather than to this widget. Queued adds and removals are not part of it.
void InvoiceLinesSection::sendWaitingOnLeave()
{
    const api::invoicing::LineTarget target = m_host->lineTarget();
    const std::vector<invoicing::InvoiceLine> lines = items();
    std::vector<api::invoicing::LineChangeSent> changes;
    for (const quint64 key : m_pending.keys()) {
        const std::optional<int> at = m_keys.positionOf(key);
        // The edit has to be read before the drop that follows, which removes it from the waiting
        // ones.
        const std::optional<invoicing::LineEdit> edit = m_pending.peek(key);
        m_pending.drop(key);
        if (const auto it = m_waits.find(key); it != m_waits.end())
            it->second->stop();
        // Skips edits whose line is gone. The position is checked against the host's list as well,
        // so position 3 in a list of 3 lines is passed over.
        if (!at || !edit || *at >= int(lines.size()))
            continue;
        if (const std::optional<invoicing::LineChange> change = invoicing::lineChange(lines[size_t(*at)], *edit))
            changes.push_back({api::invoicing::changeLineBody(api::Session::current(), target, lines[size_t(*at)], *change),
                               lines[size_t(*at)].raw()});
    }
    if (!changes.empty())
        QCoro::connect(api::invoicing::changeLinesInTurn(std::move(changes), target), qApp, [] {});
}

// Brings the rows in line with the given lines: closes rows whose key is gone, creates missing
// ones, puts them in order and fills them. It can be repeated with the same lines, as happens when
// an unresolved write is decided.
void InvoiceLinesSection::sync(const std::vector<invoicing::InvoiceLine> &lines, bool editable, const QString &currency)
{
    m_editable = editable;
    m_currency = currency;
    m_add->setVisible(editable);
    m_add->setEnabled(!addWithheld());
    // Must come first: from here on keys[i] stands for lines[i], and a row is found by its key
    // whatever its position was before.
    m_keys.follow(lines);
    const std::vector<quint64> &keys = m_keys.keys();
    // Rows of lines that went are closed, with whatever waited for them.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            m_pending.drop(it->first);
            // Erasing the entry destroys the timer, so it cannot fire for a line that no longer
            // exists.
            m_waits.erase(it->first);
            it->second->hide();
            // The row is hidden at once but deleted from the event loop, so that a handler of the
            // row that is still running can finish.
            it->second->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        // For a new key the map inserts a null pointer, and since this is a reference, the
        // assignment below stores the new row in the map.
        InvoiceLineRow *&row = m_rows[keys[i]];
        if (!row) {
            row = new InvoiceLineRow(keys[i], this, m_host->linePriceRule());
            row->setQuotationWords(m_host->documentKind() == invoicing::DocumentKind::Quotation);
            connect(row, &InvoiceLineRow::edited, this, &InvoiceLinesSection::onEdited);
            connect(row, &InvoiceLineRow::resendRequested, this, [this](InvoiceLineRow *r) {
                // The position is looked up at the time of the click, as the line may have moved
                // since the row was created.
                if (const auto at = m_keys.positionOf(r->key()))
                    resendLine(*at);
            });
            connect(row, &InvoiceLineRow::removeRequested, this, [this](InvoiceLineRow *r) {
                if (const auto at = m_keys.positionOf(r->key()))
                    _removeLineItem(*at);
            });
        }
        // Moving a row inside the layout keeps the row, its fields and the focus.
        if (m_rowsLayout->indexOf(row) != int(i)) {
            // New rows, with index -1, come through here too. If B goes from A, B, C, its hidden
            // row still sits at index 1, so C is found at 2 but wanted at 1; it is taken out and
            // inserted before B.
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(int(i), row);
        }
        row->fill(lines[i], editable, currency, i == 0);
        // A line whose change went unanswered and is not known to be saved yet takes nothing new
        // until it is (while a change is still out, what is typed waits its turn); one whose
        // removal is not known yet is not offered for removing again.
        const std::optional<api::Pending> change = api::PendingWrites::instance().pending(api::declared::changeInvoiceLine, lineKeyOf(lines[i]));
        row->setEnabled(!change || change->state == api::Pending::State::Out);
        if (row->removeButton())
            row->removeButton()->setEnabled(!CheckedWrites::isUnresolved(api::declared::removeInvoiceLine, lineKeyOf(lines[i])));
    }
    showUnresolved(lines);
    // Queued rather than direct, because a sync can happen in the middle of a finishing request,
    // before its end().
    dispatchSoon();
}

// The name under which a line's pending writes are looked up: the id 12 gives "line:12".
QString InvoiceLinesSection::lineKeyOf(const invoicing::InvoiceLine &line) { return QStringLiteral("line:") + line.id().text(); }

// An add is looked up by its document, since a line that is only being added has no id here yet.
bool InvoiceLinesSection::addWithheld() const
{
    return CheckedWrites::isUnresolved(api::declared::addInvoiceLine, api::invoicing::documentKey(m_host->lineTarget()));
}

// Looks for an add first, then goes through the lines in order, checking change before removal. It
// returns after the first one it shows, so with several unresolved writes the next has to wait for
// a later sync.
void InvoiceLinesSection::showUnresolved(const std::vector<invoicing::InvoiceLine> &lines)
{
    // Shown once, as it was left, when the lines come and nothing else is shown. A line request
    // still out is no unresolved write: its own answer (or look) tells what became of it.
    if (m_running || m_writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    const api::invoicing::LineTarget target = m_host->lineTarget();
    api::PendingWrites &store = api::PendingWrites::instance();
    // Holds for a write that is on record but no longer out.
    const auto left = [](const std::optional<api::Pending> &pending) { return pending && pending->state != api::Pending::State::Out; };
    // A line added: once found, the lines are read again to show it as the host holds it.
    if (const std::optional<api::Pending> added = store.pending(api::declared::addInvoiceLine, api::invoicing::documentKey(target));
        left(added)) {
        m_writes->setTexts([](api::Told told) { return told == api::Told::Found ? tr("The connection dropped, but the line was added") : QString(); });
        m_writes->showIfUnresolved<api::invoicing::AddedLine>(LineRequest, api::invoicing::addLineWrite(added->sent, target),
                                                              [this](api::invoicing::AddedLine) { QCoro::connect(showLinesAsHeld(), this, [] {}); });
        return;
    }
    for (const invoicing::InvoiceLine &line : lines) {
        if (const std::optional<api::Pending> changed = store.pending(api::declared::changeInvoiceLine, lineKeyOf(line)); left(changed)) {
            m_writes->setTexts({});
            m_writes->showIfUnresolved<QString>(LineRequest, api::invoicing::changeLineWrite(changed->sent, target),
                                                [this](QString) { QCoro::connect(showLinesAsHeld(), this, [] {}); });
            return;
        }
        if (!left(store.pending(api::declared::removeInvoiceLine, lineKeyOf(line))))
            continue;
        // Copied because the callback runs later, when the lines passed to this call may be gone.
        const Id id = line.id();
        m_writes->setTexts([](api::Told told) { return told == api::Told::Done ? tr("The connection dropped, but the line was removed") : QString(); });
        m_writes->showIfUnresolved<QString>(
            LineRequest, api::invoicing::removeLineWrite(api::invoicing::removeLineBody(api::Session::current(), target, line), target),
            [this, id](QString) {
                // A removal needs no new reading: the line is taken out of the host's current list
                // by its id. If it is no longer there, the list stays as it is.
                std::vector<invoicing::InvoiceLine> kept = items();
                std::erase_if(kept, [&id](const invoicing::InvoiceLine &l) { return l.id() == id; });
                m_host->setLines(std::move(kept));
            });
        return;
    }
}

QCoro::Task<void> InvoiceLinesSection::showLinesAsHeld()
{
    // The section may be destroyed while the lines are being read. After the wait no member may be
    // touched until this pointer has been checked, and the catch block touches none.
    QPointer<InvoiceLinesSection> self(this);
    std::vector<invoicing::InvoiceLine> lines;
    try {
        lines = co_await m_host->readLines();
    } catch (const std::exception &e) {
        // The line was told done; the lines shown stay as they were until the editor is opened again.
        qDebug().noquote() << "Error reading line items:" << errorText(e);
        co_return;
    }
    if (self)
        m_host->setLines(std::move(lines));
}

// Stores the edit under the line's key and decides when it is sent. In a wide row quantity, price
// and discount wait for the host's delay, in a narrow one only the quantity waits; the rest goes
// at once.
void InvoiceLinesSection::onEdited(InvoiceLineRow *row, InvoiceLineRow::Field field, const QString &text)
{
    const bool wide = row->isWide();
    const quint64 key = row->key();
    using Field = InvoiceLineRow::Field;
    const invoicing::LineEdit edit = editFor(field, text, wide);
    // A quantity without a digit yet ("", ".") is not a value: the line keeps its own.
    if (edit.empty())
        return;
    // New typing lifts the hold for another try. If the earlier write is still undecided,
    // runChange() puts the edit back and sets the hold again.
    m_held = false;
    if (wide && field != Field::Description) {
        // An emptied field of the wide row schedules nothing.
        if (text.isEmpty())
            return;
        m_pending.add(key, edit);
        schedule(key, m_host->wideLineDelay());
        return;
    }
    // The edit must be stored before scheduling, since a wait of zero dispatches within the call.
    m_pending.add(key, edit);
    if (!wide && field == Field::Quantity)
        schedule(key, narrowQuantityDelay);
    else
        schedule(key, std::chrono::milliseconds(0));
}

// Each line has one timer, created with its first edit and reused after that, so typing in one
// line does not delay another.
void InvoiceLinesSection::schedule(quint64 key, std::chrono::milliseconds wait)
{
    std::unique_ptr<QTimer> &timer = m_waits[key];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, key] {
            m_pending.markDue(key);
            dispatch();
        });
    }
    // A change restarts the line's wait; a change sent at once also takes what waited with it.
    if (wait.count() == 0) {
        // Stopped so that a wait already running does not mark the line due a second time.
        timer->stop();
        m_pending.markDue(key);
        dispatch();
        return;
    }
    // Starting a running timer begins its wait again. Typing 1, 12 and 125 faster than the wait
    // makes the line due once, after 125.
    timer->start(Timeouts::scale(wait));
}

void InvoiceLinesSection::dispatchSoon()
{
    // Several calls before the event loop runs lead to one dispatch. While a request runs nothing
    // needs queuing, because end() calls this again.
    if (m_dispatchQueued || m_running)
        return;
    m_dispatchQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Reset before dispatching, because dispatch() can itself ask for another round when a
        // change turns out to need no request.
        m_dispatchQueued = false;
        dispatch();
    }, Qt::QueuedConnection);
}

// Starts at most one request. Adds and removals go in the order they were made and before any
// typed change.
void InvoiceLinesSection::dispatch()
{
    // One line request at a time, and none while the page holds the lines for something else.
    if (m_running || m_held || m_host->isUpdatingLines())
        return;
    if (!m_jobs.empty()) {
        // The job is taken off the queue before it runs, because runAdd() may put it back at the
        // front.
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (job.kind == Job::Kind::Add)
            runAdd(std::move(job));
        else
            runRemove(job.key);
        return;
    }
    // Edits whose line has gone are taken and forgotten until one is found that still has a line.
    while (auto next = m_pending.takeDue()) {
        const auto position = m_keys.positionOf(next->first);
        if (!position)
            continue;
        runChange(next->first, next->second);
        return;
    }
}

// Must be matched by end() on success and on failure alike, or no further work is dispatched.
// m_running is set before the host is told, so that a sync set off by the host cannot start a
// second request.
void InvoiceLinesSection::begin()
{
    m_running = true;
    m_host->setUpdatingLines(true);
}

void InvoiceLinesSection::end()
{
    // Cleared before the host is told: a sync that follows from that call asks for a dispatch,
    // which is ignored as long as m_running is set.
    m_running = false;
    // The page's refresh that follows starts whatever waits.
    m_host->setUpdatingLines(false);
    dispatchSoon();
}

// The sheet is opened over the page, not inside this card, and a picked product comes back to
// _handleProductSelection().
void InvoiceLinesSection::_addLineItem()
{
    auto *sheet = new ProductSheet(
        m_texts, m_currency, m_host->taxes(), m_host->pickerType(),
        [this](const Product &product, const Json &line) { _handleProductSelection(product, line); }, m_page);
    // Refresh closes the sheet and opens a fresh one in its place.
    connect(sheet, &ProductSheet::refreshRequested, this, [this, sheet] {
        // The replacement is opened by the same method, so it has its own refresh connection and
        // asks the host for the taxes again.
        sheet->dismiss();
        _addLineItem();
    });
}

void InvoiceLinesSection::_handleProductSelection(const Product &product, const Json &line)
{
    m_held = false;
    Job job;
    job.kind = Job::Kind::Add;
    // Product and line are copied into the job, which may wait behind other requests long after
    // the sheet has closed.
    job.product = product;
    job.line = line;
    m_jobs.push_back(std::move(job));
    dispatch();
}

void InvoiceLinesSection::_removeLineItem(int position)
{
    m_held = false;
    // The position is turned into a key at once. If the lines at 0 and 2 are removed in quick
    // succession, the second has moved to 1 when its turn comes, and the key still finds it.
    const std::optional<quint64> key = m_keys.keyAt(position);
    if (!key)
        return;
    Job job;
    job.kind = Job::Kind::Remove;
    job.key = *key;
    m_jobs.push_back(std::move(job));
    dispatch();
}

// Sends the line in full even if nothing was typed, and without waiting for a timer.
void InvoiceLinesSection::resendLine(int position)
{
    m_held = false;
    const std::optional<quint64> key = m_keys.keyAt(position);
    const std::vector<invoicing::InvoiceLine> lines = items();
    if (!key || position >= int(lines.size()))
        return;
    // The stored line, with anything typed that has not reached the host yet on top.
    invoicing::LineEdit edit = invoicing::storedValues(lines[size_t(position)]);
    // Typed values win over stored ones: with quantity 2 and price 10 stored and a price of 12
    // waiting, quantity 2 and price 12 are sent.
    if (const std::optional<invoicing::LineEdit> waiting = m_pending.peek(*key))
        edit.mergeFrom(*waiting);
    // The merged edit replaces what was waiting, so the old entry goes first.
    m_pending.drop(*key);
    m_pending.add(*key, edit);
    if (const auto it = m_waits.find(*key); it != m_waits.end())
        it->second->stop();
    m_pending.markDue(*key);
    dispatch();
}

void InvoiceLinesSection::runAdd(Job job)
{
    const api::invoicing::LineTarget target = m_host->lineTarget();
    // An earlier add to the document whose outcome is not known yet is looked for first: this one
    // waits, so a line the host may have booked is not added twice.
    if (CheckedWrites::isUnresolved(api::declared::addInvoiceLine, api::invoicing::documentKey(target))) {
        // Put back at the front, the add keeps its turn. The hold then stops dispatch() from
        // picking it up again before the earlier add is decided or the user acts.
        m_jobs.push_front(std::move(job));
        m_held = true;
        MessageBar::showError(m_page, tr("An earlier line is not known to be added yet: check it first"));
        return;
    }
    begin();
    Json body;
    try {
        // Building the request can fail before anything is sent. None of the handlers below would
        // run then, so the turn is ended in the catch block.
        body = api::invoicing::addLineBody(api::Session::current(), target, Id::fromText(job.product.id), job.line);
    } catch (const std::exception &e) {
        end();
        MessageBar::showError(m_page, tr("Error adding line item: ") + lineFailureText(e));
        return;
    }
    m_writes->setTexts([](api::Told told) { return told == api::Told::Found ? tr("The connection dropped, but the line was added") : QString(); });
    m_writes->send<api::invoicing::AddedLine>(
        LineRequest, api::invoicing::addLineWrite(body, target),
        [this, job](api::invoicing::AddedLine added) {
            MessageBar::showSuccess(m_page, added.message.isEmpty() ? tr("Line Item Updated") : added.message);
            // The list is read again now that the answer is here, so changes made to it in the
            // meantime are kept.
            std::vector<invoicing::InvoiceLine> lines = items();
            // The new line is put together from the id in the answer and the values that were
            // sent, which saves reading the lines again.
            lines.push_back(invoicing::addedLine(added.id, Id::fromText(job.product.id), job.product.productname, job.line));
            m_host->setLines(std::move(lines));
            // Ended only after the host has the new list, so the work that follows sees the added
            // line.
            end();
        },
        [this](const std::exception &e) {
            end();
            MessageBar::showError(m_page, tr("Error adding line item: ") + lineFailureText(e));
        });
}

// Works out the change against the line as it is now, not as it was when the user typed.
void InvoiceLinesSection::runChange(quint64 key, invoicing::LineEdit edit)
{
    const std::optional<int> position = m_keys.positionOf(key);
    const std::vector<invoicing::InvoiceLine> before = items();
    // The line is gone, so its edit is given up. Another dispatch is queued because no request
    // will end and bring one about.
    if (!position || *position >= int(before.size())) {
        dispatchSoon();
        return;
    }
    // A copy, since the success handler needs the line as it was when the change was sent.
    const invoicing::InvoiceLine line = before[size_t(*position)];
    const std::optional<invoicing::LineChange> change = invoicing::lineChange(line, edit);
    // A line whose tax cannot be read cannot be priced: nothing is sent for it.
    if (!change) {
        dispatchSoon();
        return;
    }
    const api::invoicing::LineTarget target = m_host->lineTarget();
    const Json body = api::invoicing::changeLineBody(api::Session::current(), target, line, *change);
    // Judged against the line as the editor holds it: as the host last showed it.
    const api::Write<QString> write = api::invoicing::changeLineWrite(body, target).judgedAgainst(line.raw());
    // The line's earlier change is not known to be saved: what was typed waits until it is decided.
    if (CheckedWrites::isUnresolved(write.decl(), write.record())) {
        // dispatch() has already taken the edit out of the waiting ones, so it must be put back
        // here or the typed text would never be sent.
        m_pending.restore(key, edit);
        m_held = true;
        return;
    }
    begin();
    // Replaces the texts that an earlier add or removal may have set for its own outcome.
    m_writes->setTexts({});
    m_writes->send<QString>(
        LineRequest, write,
        [this, key, line, change = *change](QString message) {
            std::vector<invoicing::InvoiceLine> lines = items();
            // The line may have moved or gone while the request was out, so its position is looked
            // up again; if it has gone, the list is left alone.
            if (const std::optional<int> now = m_keys.positionOf(key); now && *now < int(lines.size())) {
                lines[size_t(*now)] = invoicing::changedLine(line, change);
                m_host->setLines(std::move(lines));
            }
            // The quotation editor tells of each accepted change.
            if (m_host->documentKind() == invoicing::DocumentKind::Quotation)
                MessageBar::showSuccess(m_page, message.isEmpty() ? tr("Line Item Updated") : message);
            end();
        },
        [this, key, edit](const std::exception &e) {
            qDebug().noquote() << "Error updating line item:" << errorText(e);
            // What was typed stays waiting: the line's next change carries it to the host.
            m_pending.restore(key, edit);
            MessageBar::showError(m_page, api::withHostWords(tr("Error updating line item"), e));
            m_host->lineChangeRefused();
            end();
        });
}

// Like a change, a removal whose line has already gone sends nothing and lets the next work
// follow.
void InvoiceLinesSection::runRemove(quint64 key)
{
    const std::optional<int> position = m_keys.positionOf(key);
    const std::vector<invoicing::InvoiceLine> before = items();
    if (!position || *position >= int(before.size())) {
        dispatchSoon();
        return;
    }
    begin();
    const invoicing::InvoiceLine line = before[size_t(*position)];
    const api::invoicing::LineTarget target = m_host->lineTarget();
    const Json body = api::invoicing::removeLineBody(api::Session::current(), target, line);
    m_writes->setTexts([](api::Told told) { return told == api::Told::Done ? tr("The connection dropped, but the line was removed") : QString(); });
    m_writes->send<QString>(
        LineRequest, api::invoicing::removeLineWrite(body, target),
        [this, key](QString message) {
            std::vector<invoicing::InvoiceLine> lines = items();
            // Looked up afresh by key, so the right line is erased even if others before it went
            // in the meantime.
            if (const std::optional<int> now = m_keys.positionOf(key); now && *now < int(lines.size())) {
                lines.erase(lines.begin() + *now);
                m_host->setLines(std::move(lines));
            }
            end();
            MessageBar::showSuccess(m_page, message.isEmpty() ? tr("Line Item Updated") : message);
        },
        [this](const std::exception &e) {
            QString text = tr("Error removing line item");
            // Only an outright refusal is shown in the host's words; for other failures the
            // general text stays and a note goes to the debug output.
            if (const auto *refused = dynamic_cast<const api::ApiError *>(&e); refused && refused->kind() == api::Failure::Refused)
                text = refused->message();
            else
                qDebug().noquote() << "Error removing line item";
            end();
            MessageBar::showError(m_page, text);
        });
}
