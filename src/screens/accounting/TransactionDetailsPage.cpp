/*
 * Lets the user match one bank transaction with invoices and counterpart entries until nothing
 * remains, then sends the match for validation. The constructor builds the widgets and loads the
 * detail; loaded() turns the answer into _match, which holds the chosen partner and lines. Each
 * edit changes _match first and then calls showLines(), which redraws the form from it. Searches
 * look through the loaded detail before asking the host. Submitting goes through _writes, and
 * while an earlier validation has no known outcome the reconcile button stays disabled and a check
 * is offered instead.
 */
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/accounting/CounterpartDialog.h"
#include "screens/accounting/ReconciliationParts.h"

#include "api/accounting/Reconciliation.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using accounting::CounterpartMatch;
using accounting::InvoiceMatch;

namespace {
// Holds the whole Json record on a result item, so an activated row gives back its record without
// a lookup. Items also carry reconciliation::badgeRole, so the two role numbers must differ.
constexpr int kRecordRole = Qt::UserRole + 1;
} // namespace

using reconciliation::linesTable;
using reconciliation::removeButton;
using reconciliation::resultList;

// Builds the page around a two-page stack and starts the load last, when the widgets that loaded()
// fills exist. The given transaction mainly supplies the id; the amount, status and texts shown
// come from the loaded detail.
TransactionDetailsPage::TransactionDetailsPage(Json transaction, QList<Json> accounts, QList<Json> taxes, QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks)),
      _transaction(std::move(transaction)), _accounts(std::move(accounts)),
      _taxes(std::move(taxes))
{
    setObjectName(QStringLiteral("TransactionDetailsPage"));
    // Comes before the first translate call, because the translated texts are stored in the
    // widgets once, while they are built.
    _translations.loadCurrent();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBar(this, translate(QStringLiteral("banking.transaction_details"))).bar);

    _body = new QStackedWidget(this);
    // The order of adding fixes the numbers used in the rest of the class: index 0 is the loading
    // view, index 1 the scrolled content.
    _body->addWidget(loadingView(_body));
    auto *scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    _summary = plainLabel(QString(), content);
    _summary->setObjectName(QStringLiteral("transactionSummary"));
    _summary->setWordWrap(true);
    // The labels are bold; the values from the host are escaped, never read as markup.
    _summary->setTextFormat(Qt::RichText);
    column->addWidget(_summary);
    _form = buildForm();
    column->addWidget(_form);
    column->addStretch(1);
    scroll->setWidget(content);
    _body->addWidget(scroll);
    layout->addWidget(_body, 1);

    layout->addWidget(divider(this));
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(12, 8, 12, 8);
    auto *cancel = new QPushButton(translate(QStringLiteral("common.cancel")), this);
    cancel->setAccessibleName(cancel->text());
    cancel->setFlat(true);
    // Closes the page without a result, whereas validated() passes true, so the opener can tell
    // the two apart.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    actions->addWidget(cancel);
    actions->addStretch(1);
    _reconcile = new QPushButton(Icons::icon(Icons::Check, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                 translate(QStringLiteral("banking.reconcile")), this);
    _reconcile->setAccessibleName(_reconcile->text());
    _reconcile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 16px; font-weight: bold; } QPushButton:focus { border: 2px solid palette(text); }")
                                  .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary)));
    connect(_reconcile, &QPushButton::clicked, this, &TransactionDetailsPage::_submitReconciliation);
    actions->addWidget(_reconcile);
    layout->addLayout(actions);
    // A message stands above the page's own buttons, never over them.
    for (QWidget *kept : {static_cast<QWidget *>(cancel), static_cast<QWidget *>(_reconcile)})
        MessageBar::keepClear(kept);

    // A validation of this transaction whose outcome is not known is looked for, never sent again.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // While a validation or the load is running the loading view has to stay; otherwise the
        // content is brought back, so that the form is visible again.
        if (!_tasks->isBusy(Validate) && !_tasks->isBusy(Load))
            _body->setCurrentIndex(1);
        offerValidation();
    });
    _body->setCurrentIndex(0);
    // A failed load also ends in loaded(), with no detail. Without that call the page would stay
    // on the loading view; with it the user gets the content page along with the error message.
    _tasks->latest<std::optional<Json>>(
        Load, api::accounting::loadTransactionDetail(json::at(_transaction, "id")), [this](std::optional<Json> d) { loaded(std::move(d)); },
        [this](const std::exception &e) {
            qDebug().noquote() << "Error loading transaction details:" << errorText(e);
            MessageBar::showError(this, translate(QStringLiteral("banking.error_loading_transaction_details")));
            loaded(std::nullopt);
        });
}

// Creates the form's widgets and their connections but leaves them empty. Which boxes, chips and
// lists are visible is decided later by showLines() and showResults(), so a new widget that
// depends on the match needs its line in showLines() too.
QWidget *TransactionDetailsPage::buildForm()
{
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);

    QFrame *remainingCard = card(form);
    auto *remainingRow = new QHBoxLayout(remainingCard);
    remainingRow->addWidget(plainLabel(translate(QStringLiteral("banking.balance_remaining")), remainingCard), 1);
    _remaining = plainLabel(QString(), remainingCard);
    _remaining->setObjectName(QStringLiteral("remaining"));
    remainingRow->addWidget(_remaining);
    column->addWidget(remainingCard);

    const QString invoiceWord = translate(QStringLiteral("banking.invoice"));
    // Each column is a heading, a function that makes the cell text from a line, and an optional
    // alignment. The functions run long after this method has returned, which is why invoiceWord
    // is captured by value.
    _invoiceModel = new LineModel<InvoiceMatch>(
        {{invoiceWord, [invoiceWord](const InvoiceMatch &l) { return invoiceWord + QStringLiteral(" #") + json::str(l.invoice, "invoicenumber"); }},
         {translate(QStringLiteral("banking.date")), [this](const InvoiceMatch &l) { return formatDate(json::at(l.invoice, "invoicedatetime")); }},
         {translate(QStringLiteral("banking.tax")), [](const InvoiceMatch &l) { return money::formatCurrency(l.tax); }, Qt::AlignRight | Qt::AlignVCenter},
         {translate(QStringLiteral("banking.amount")), [](const InvoiceMatch &l) { return money::formatCurrency(l.amount); },
          Qt::AlignRight | Qt::AlignVCenter}},
        form);
    _noLines = plainLabel(translate(QStringLiteral("banking.no_items_selected")), form);
    _noLines->setAlignment(Qt::AlignCenter);
    column->addWidget(_noLines);
    _invoiceBox = new QWidget(form);
    auto *invoiceColumn = new QVBoxLayout(_invoiceBox);
    invoiceColumn->setContentsMargins(0, 0, 0, 0);
    _invoiceTable = linesTable(_invoiceModel, invoiceWord, _invoiceBox);
    invoiceColumn->addWidget(_invoiceTable);
    QPushButton *removeInvoiceButton = removeButton(QStringLiteral("Remove invoice"), _invoiceBox);
    // The row is that of the table's current cell, and Qt gives -1 when there is none;
    // removeInvoice() passes the number on unchanged, so the match has to cope with -1.
    connect(removeInvoiceButton, &QPushButton::clicked, this, [this] { removeInvoice(_invoiceTable->currentIndex().row()); });
    invoiceColumn->addWidget(removeInvoiceButton, 0, Qt::AlignRight);
    column->addWidget(_invoiceBox);

    _counterpartBox = new QWidget(form);
    auto *counterpartColumn = new QVBoxLayout(_counterpartBox);
    counterpartColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *counterpartTitle = plainLabel(translate(QStringLiteral("banking.counterpart_entries")), _counterpartBox);
    counterpartTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    counterpartColumn->addWidget(counterpartTitle);
    // The amount column shows signedAmount(), not the plain amount as in the invoice table, so the
    // direction of an entry can be seen from its sign.
    _counterpartModel = new LineModel<CounterpartMatch>(
        {{translate(QStringLiteral("accounting.table.account")), [](const CounterpartMatch &l) { return l.journalName; }},
         {translate(QStringLiteral("banking.memo")), [](const CounterpartMatch &l) { return l.memo; }},
         {translate(QStringLiteral("banking.tax")), [](const CounterpartMatch &l) { return money::formatCurrency(l.tax); }, Qt::AlignRight | Qt::AlignVCenter},
         {translate(QStringLiteral("banking.amount")), [](const CounterpartMatch &l) { return money::formatCurrency(l.signedAmount()); },
          Qt::AlignRight | Qt::AlignVCenter}},
        form);
    _counterpartTable = linesTable(_counterpartModel, translate(QStringLiteral("banking.counterpart_entries")), _counterpartBox);
    counterpartColumn->addWidget(_counterpartTable);
    QPushButton *removeCounterpartButton = removeButton(QStringLiteral("Remove counterpart"), _counterpartBox);
    connect(removeCounterpartButton, &QPushButton::clicked, this, [this] { removeCounterpart(_counterpartTable->currentIndex().row()); });
    counterpartColumn->addWidget(removeCounterpartButton, 0, Qt::AlignRight);
    column->addWidget(_counterpartBox);
    _totals = plainLabel(QString(), form);
    _totals->setObjectName(QStringLiteral("totals"));
    _totals->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(_totals);

    _invoiceSearch = new QLineEdit(form);
    _invoiceSearch->setPlaceholderText(translate(QStringLiteral("banking.search_invoices")));
    _invoiceSearch->setAccessibleName(_invoiceSearch->placeholderText());
    decorateField(_invoiceSearch, Icons::icon(Icons::MagnifyingGlass));
    column->addWidget(_invoiceSearch);
    _invoiceFound = new QStandardItemModel(this);
    _invoiceResults = resultList(_invoiceFound, translate(QStringLiteral("banking.search_invoices")), form);
    column->addWidget(_invoiceResults);
    // textEdited is emitted for the user's typing and not for clear(), so emptying the field in
    // _addInvoice() does not start another search.
    connect(_invoiceSearch, &QLineEdit::textEdited, this, &TransactionDetailsPage::searchInvoices);
    onRowActivated(_invoiceResults, [this](const QModelIndex &index) { _addInvoice(index.data(kRecordRole).value<Json>()); });

    _partnerSearch = new QLineEdit(form);
    _partnerSearch->setPlaceholderText(translate(QStringLiteral("banking.search_partners")));
    _partnerSearch->setAccessibleName(translate(QStringLiteral("banking.search_partners")));
    decorateField(_partnerSearch, Icons::icon(Icons::Users));
    column->addWidget(_partnerSearch);
    // A thin bar runs while the host is asked for partners.
    _partnerSearching = new QProgressBar(form);
    _partnerSearching->setObjectName(QStringLiteral("partnerSearching"));
    // An equal minimum and maximum makes Qt draw a moving busy bar without a percentage, as the
    // length of a search is not known.
    _partnerSearching->setRange(0, 0);
    _partnerSearching->setMaximumHeight(4);
    _partnerSearching->setTextVisible(false);
    _partnerSearching->setAccessibleName(QStringLiteral("Searching partners"));
    _partnerSearching->hide();
    column->addWidget(_partnerSearching);
    // The signal carries the kind of task, so the bar has to pick out PartnerSearch; otherwise the
    // load, an invoice search or a validation would switch it too.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        if (kind == PartnerSearch)
            _partnerSearching->setVisible(busy);
    });
    _partnerFound = new QStandardItemModel(this);
    _partnerResults = resultList(_partnerFound, translate(QStringLiteral("banking.search_partners")), form);
    column->addWidget(_partnerResults);
    connect(_partnerSearch, &QLineEdit::textEdited, this, &TransactionDetailsPage::searchPartners);
    onRowActivated(_partnerResults,
                   [this](const QModelIndex &index) { _updatePartnerSelection(index.data(kRecordRole).value<Json>()); });
    auto *chipRow = new QHBoxLayout;
    _partnerChip = plainLabel(QString(), form);
    _partnerChip->setObjectName(QStringLiteral("partnerChip"));
    _partnerChip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; font-weight: bold; }")
                                    .arg(Theme::css(Theme::Role::InfoSurface), Theme::css(Theme::Role::Text)));
    chipRow->addWidget(_partnerChip);
    _removePartner = new QPushButton(Icons::icon(Icons::Xmark), QStringLiteral("Remove partner"), form);
    _removePartner->setAccessibleName(_removePartner->text());
    // An empty optional means no partner, so removing takes the same path as choosing one,
    // including the reset of the loaded invoices.
    connect(_removePartner, &QPushButton::clicked, this, [this] { _updatePartnerSelection(std::nullopt); });
    chipRow->addWidget(_removePartner);
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    _counterpart = new QPushButton(Icons::icon(Icons::BuildingColumns), translate(QStringLiteral("banking.choose_counterpart")), form);
    _counterpart->setAccessibleName(_counterpart->text());
    _counterpart->setMinimumHeight(48);
    connect(_counterpart, &QPushButton::clicked, this, &TransactionDetailsPage::_showCounterpartDialog);
    column->addWidget(_counterpart);
    // Called at the end, when both search fields are already children of the form.
    outlineFields(form);
    return form;
}

// A missing or empty date gives an empty string instead of being handed to the formatter; other
// text is shown in the organisation's date pattern.
QString TransactionDetailsPage::formatDate(const Json &value) const
{
    const QString text = json::textOrEmpty(value);
    return text.isEmpty() ? QString() : dates::formatIsoText(text, dates::organisationPattern());
}

// Takes the load's answer, or nothing after a failure, and sets up the page's state from it. The
// order counts: showLines() reads _match and offerValidation() reads _reconciled, so both are set
// before those calls.
void TransactionDetailsPage::loaded(std::optional<Json> detail)
{
    _detail = std::move(detail);
    const Json transaction = _detail ? json::at(*_detail, "transaction") : Json();
    // Starts a fresh match from the loaded amount, so lines or a partner held before are dropped.
    _match = accounting::Reconciliation(Money::fromJson(json::at(transaction, "amount")));
    const Json &partners = _detail ? json::at(*_detail, "partners") : Json();
    // A single proposed partner is chosen at once. With none or with two or more the choice is
    // left to the user.
    if (partners.is_array() && partners.size() == 1 && partners[0].is_object())
        _match.setPartner(partners[0]);
    if (transaction.is_object()) {
        // One list feeds two texts: an escaped one with bold labels for the screen and a plain one
        // for screen readers, which would otherwise read out markup.
        const std::pair<QString, QString> parts[] = {{QStringLiteral("ID: "), json::str(transaction, "id")},
                                                     {QStringLiteral("Memo: "), json::str(transaction, "description")},
                                                     {QStringLiteral("Amount: "), money::formatCurrency(json::at(transaction, "amount"))},
                                                     {QStringLiteral("Status: "), json::str(transaction, "trans_status")},
                                                     {QStringLiteral("Ref: "), json::str(transaction, "reference")}};
        QStringList shown, spoken;
        for (const auto &[label, value] : parts) {
            // Both values go into one arg call, which fills the two places in a single pass. With
            // chained calls, a memo that itself contains %2 would have its own text replaced.
            shown << QStringLiteral("<b>%1</b>%2").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
            spoken << label + value;
        }
        _summary->setText(shown.join(QStringLiteral(" • ")));
        _summary->setAccessibleName(spoken.join(QStringLiteral(" • ")));
    }
    _summary->setVisible(transaction.is_object());
    // A transaction that is already reconciled keeps its summary, but its form is hidden here and
    // offerValidation() disables the button.
    _reconciled = json::str(transaction, "trans_status") == u"reconciled";
    _form->setVisible(!_reconciled);
    _loading = false;
    _body->setCurrentIndex(1);
    showLines();
    offerValidation();
}

// Looks up the write by its key; a transaction with id 42 gives "transaction:42". The id comes
// from the transaction given to the constructor and not from the detail, so the answer does not
// depend on a successful load. The key has to stay the same as the one the validation is sent
// under.
bool TransactionDetailsPage::validationUnresolved() const
{
    return CheckedWrites::isUnresolved(api::declared::validateTransaction, QStringLiteral("transaction:") + json::text(json::at(_transaction, "id")));
}

// Brings the button and the check view in line with the stored outcome; it runs after the load and
// whenever the unresolved writes change. The check is started only when no validation is running
// and the view shows nothing, so one already on screen is not replaced.
void TransactionDetailsPage::offerValidation()
{
    const bool unresolved = validationUnresolved();
    _reconcile->setEnabled(!_reconciled && !unresolved);
    if (unresolved && !_tasks->isBusy(Validate) && _writes->view()->shows() == WriteCheckView::Shows::Nothing)
        _writes->showIfUnresolved<api::Nothing>(Validate, validation(), validated(), validationFailed());
}

// Built anew on each call from the current _match, for sending as well as for checking. A caller
// therefore gets the lines as they are at that moment.
api::Write<api::Nothing> TransactionDetailsPage::validation() const
{
    return api::accounting::validationWrite(_match, json::at(_transaction, "id"),
                                            translate(QStringLiteral("banking.failed_to_reconcile_transaction")));
}

// Returns the handler instead of running it, because a fresh send and a later check of an
// unresolved one must end alike: with the message, then the page closing with the result true. The
// message comes first, while the page is still in place.
std::function<void(api::Nothing)> TransactionDetailsPage::validated()
{
    return [this](api::Nothing) {
        MessageBar::show(this, translate(QStringLiteral("banking.transaction_reconciled_successfully")));
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    };
}

// Shared by the send and the check. It goes back to the content page, since
// _submitReconciliation() has switched to the loading view; _match is not touched, so the user's
// lines are still there for another try.
PageTasks::ErrorHandler TransactionDetailsPage::validationFailed()
{
    return [this](const std::exception &e) {
        qDebug().noquote() << "Error reconciling transaction:" << errorText(e);
        MessageBar::showError(this, translate(QStringLiteral("banking.error_reconciling_transaction")) + QStringLiteral(": ") + errorText(e));
        _body->setCurrentIndex(1);
    };
}

// Redraws the form from _match. The widgets keep no amounts of their own, so a method that changes
// _match has to call this afterwards, or the tables, the remaining balance and the buttons show
// the old state.
void TransactionDetailsPage::showLines()
{
    _invoiceModel->setLines(std::vector<InvoiceMatch>(_match.invoices().begin(), _match.invoices().end()));
    _counterpartModel->setLines(std::vector<CounterpartMatch>(_match.counterparts().begin(), _match.counterparts().end()));
    const Money remaining = _match.remaining();
    _remaining->setText(money::formatCurrency(remaining));
    _remaining->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                                  .arg(Theme::css(remaining.isZero() ? Theme::Role::Success : Theme::Role::Error)));
    _totals->setText(translate(QStringLiteral("banking.total_amount")) + QStringLiteral(": ") + money::formatCurrency(_match.allocated())
                     + QStringLiteral("   ") + translate(QStringLiteral("banking.total_tax")) + QStringLiteral(": ")
                     + money::formatCurrency(_match.taxTotal()));
    // The totals line, the invoice table and the "no items" text follow the invoices alone. With
    // counterpart entries but no invoice, the entries are listed while "no items" stays visible
    // and the totals stay hidden.
    _totals->setVisible(!_match.invoices().isEmpty());
    _noLines->setVisible(_match.invoices().isEmpty());
    _invoiceBox->setVisible(!_match.invoices().isEmpty());
    _counterpartBox->setVisible(!_match.counterparts().isEmpty());
    // At a zero balance there is nothing left for a counterpart entry to take up, so the dialog
    // cannot be opened; removing a line that makes the balance nonzero enables it again.
    _counterpart->setEnabled(!remaining.isZero());
    const std::optional<Json> &partner = _match.partner();
    _partnerChip->setText(partner ? json::str(*partner, "partnername") : QString());
    _partnerChip->setVisible(partner.has_value());
    _removePartner->setVisible(partner.has_value());
    _partnerSearch->setPlaceholderText(partner ? json::str(*partner, "partnername") : translate(QStringLiteral("banking.search_partners")));
}

// Replaces the contents of either result list. The flag picks the text layout and the view, so it
// must fit the model passed in. An invoice 1001 of partner P reads "Invoice #1001 - P" on the
// first line and its total and due date on the second; a partner shows name and type.
void TransactionDetailsPage::showResults(QStandardItemModel *model, const QList<Json> &rows, bool invoices)
{
    model->clear();
    for (const Json &row : rows) {
        QString text;
        if (invoices) {
            const Json &partner = json::at(row, "partner");
            // An invoice that comes without its partner object is shown under the chosen partner's
            // name, or with no name when none is chosen.
            QString name = partner.is_object() ? json::str(partner, "partnername")
                                               : (_match.partner() ? json::str(*_match.partner(), "partnername") : QString());
            text = translate(QStringLiteral("banking.invoice")) + QStringLiteral(" #") + json::str(row, "invoicenumber") + QStringLiteral(" - ")
                   + name + u'\n' + money::formatCurrency(json::at(row, "invoicetotal")) + QStringLiteral(" • ")
                   + translate(QStringLiteral("banking.due")) + QStringLiteral(": ") + formatDate(json::at(row, "invoicedue"));
        } else {
            text = json::str(row, "partnername") + u'\n' + json::str(row, "partner_type");
        }
        auto *item = new QStandardItem(text);
        item->setData(QVariant::fromValue(row), kRecordRole);
        const QString status = invoices ? json::str(row, "invoicestatus") : QString();
        if (!status.isEmpty()) {
            // For a two-line text "A" and "B" with the status "open", the accessible text becomes
            // "A, B, open".
            item->setData(status, reconciliation::badgeRole);
            // Drawn as a badge, read out with the rest.
            item->setData(QString(text).replace(u'\n', QStringLiteral(", ")) + QStringLiteral(", ") + status, Qt::AccessibleTextRole);
        }
        model->appendRow(item);
    }
    QListView *view = invoices ? _invoiceResults : _partnerResults;
    // An empty result hides the list, so no blank box is left in the form.
    view->setVisible(!rows.isEmpty());
}

// Filters the invoices of the loaded detail by number or total and asks the host when none of them
// fits. The total is compared as the text in the record, not as formatted currency, so a typed
// currency sign or grouping mark may not match here.
void TransactionDetailsPage::searchInvoices(const QString &text)
{
    const QString query = text.toLower();
    QList<Json> local;
    const Json &invoices = _detail ? json::at(*_detail, "invoices") : Json();
    if (invoices.is_array())
        for (const Json &invoice : invoices)
            if (json::str(invoice, "invoicenumber").toLower().contains(query) || json::str(invoice, "invoicetotal").contains(query))
                local << invoice;
    // Every text contains the empty string, so an emptied field lists all the loaded invoices, or
    // hides the list if there are none, and sends no request.
    if (!local.isEmpty() || query.isEmpty()) {
        showResults(_invoiceFound, local, true);
        return;
    }
    // The chosen partner goes along with the query, so the host can take it into account; the
    // local filter above does not look at the partner.
    _tasks->latest<QList<Json>>(InvoiceSearch, api::accounting::searchInvoices(_match.partner(), query),
                                [this](QList<Json> found) { showResults(_invoiceFound, found, true); });
}

// Works like searchInvoices() but compares the name alone, and the host gets just the lower-cased
// query.
void TransactionDetailsPage::searchPartners(const QString &text)
{
    const QString query = text.toLower();
    QList<Json> local;
    const Json &partners = _detail ? json::at(*_detail, "partners") : Json();
    if (partners.is_array())
        for (const Json &partner : partners)
            if (json::str(partner, "partnername").toLower().contains(query))
                local << partner;
    if (!local.isEmpty() || query.isEmpty()) {
        showResults(_partnerFound, local, false);
        return;
    }
    _tasks->latest<QList<Json>>(PartnerSearch, api::accounting::searchPartners(query),
                                [this](QList<Json> found) { showResults(_partnerFound, found, false); });
}

// The match refuses an invoice it already holds, and the user is told so. The search is reset in
// both cases, as the activated row has been dealt with.
void TransactionDetailsPage::_addInvoice(const Json &invoice)
{
    if (!_match.addInvoice(invoice))
        MessageBar::show(this, translate(QStringLiteral("banking.invoice")) + QStringLiteral(" #") + json::str(invoice, "invoicenumber")
                                   + u' ' + translate(QStringLiteral("banking.already_selected")));
    _invoiceSearch->clear();
    // Clearing the field does not run the search, so the old results have to be hidden here.
    _invoiceResults->hide();
    showLines();
}

// An account is required, and without one the match stays as it was. Tax id and memo are passed on
// even when empty; the account and tax lists go along so that the match can look up the ids.
void TransactionDetailsPage::_addCounterpartTransaction(const QString &accountId, const QString &taxId, Money amount, const QString &memo)
{
    if (accountId.isEmpty()) {
        MessageBar::showError(this, translate(QStringLiteral("banking.select_journal")));
        return;
    }
    _match.addCounterpart(accountId, taxId, amount, memo, _accounts, _taxes);
    showLines();
}

// Serves both choosing and removing a partner. Emptying the loaded invoices makes the local filter
// in searchInvoices() find nothing, so the next typed query goes to the host; the loaded partners
// are kept, so another one can still be found locally.
void TransactionDetailsPage::_updatePartnerSelection(std::optional<Json> partner)
{
    _match.setPartner(std::move(partner));
    // Later invoice searches ask the host, for the new partner.
    if (_detail)
        (*_detail)["invoices"] = Json::array();
    _partnerSearch->clear();
    _partnerResults->hide();
    showLines();
}

void TransactionDetailsPage::removeInvoice(int row)
{
    _match.removeInvoice(row);
    showLines();
}

void TransactionDetailsPage::removeCounterpart(int row)
{
    _match.removeCounterpart(row);
    showLines();
}

// Proposes the remaining balance and the transaction's description as starting values. The dialog
// is opened without waiting, so this method returns at once and the entry is added later from the
// attached signal.
void TransactionDetailsPage::_showCounterpartDialog()
{
    const QString memo = _detail ? json::str(json::at(*_detail, "transaction"), "description") : QString();
    auto *dialog = new CounterpartDialog(_match.remaining(), memo, _accounts, _taxes, [this](const QString &k) { return translate(k); }, this);
    // The dialog deletes itself once closed, so its values are read inside the signal handler and
    // no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CounterpartDialog::attached, this, [this, dialog] {
        _addCounterpartTransaction(dialog->accountId(), dialog->taxId(), dialog->amount(), dialog->memo());
    });
    dialog->open();
}

// Checks the match, then sends it. The refusal test is skipped for an unresolved validation,
// because the current lines say nothing about one that was sent earlier.
void TransactionDetailsPage::_submitReconciliation()
{
    // A validation whose outcome is not known is looked for, whatever the lines are now.
    if (!validationUnresolved()) {
        // A refusal is a translation key, shown to the user as translated text; an unbalanced
        // match also has its remaining amount logged.
        if (const std::optional<QString> refusal = _match.refusal()) {
            if (*refusal == u"banking.transaction_must_be_balanced")
                qDebug().noquote() << "Transaction is not balanced:" << _match.remaining().toText();
            MessageBar::showError(this, translate(*refusal));
            return;
        }
    }
    // The loading view appears only when send() answers true. From there validated() closes the
    // page or validationFailed() brings the content back.
    if (_writes->send<api::Nothing>(Validate, validation(), validated(), validationFailed()))
        _body->setCurrentIndex(0);
}
