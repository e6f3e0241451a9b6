/*
 * Runs the stock count screen: a history of stock moves, counting by scanned barcode, counting of
 * picked products and a full count. _loadData() fills the history and the full count's sheet,
 * _filterProducts() narrows that sheet, and each counting tab builds its lines and hands them on
 * to submitCount(), which opens a StockMoveDialog and reloads once it is accepted. Loads, look-ups
 * and dialog answers run in m_tasks under a CountTask key, and refreshChrome() derives what is
 * visible from those keys, the current tab and _isSearching. Edits on the two sheet tabs go to
 * SavedCounts and are offered again when the tab is next shown.
 */
#include "screens/inventory/StockCountsPage.h"
#include "api/inventory/StockCounting.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "core/StandardOrg.h"
#include "core/inventory/SavedCounts.h"
#include "core/list/RecordTableModel.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/inventory/CountingTabs.h"
#include "screens/inventory/ProductSelectionPage.h"
#include "screens/inventory/StockHistoryView.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/BarcodeInput.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace {
// Separate keys let a barcode look-up, a load and a submit be tracked on their own. Only
// LoadCounts and LookUpCode count as loading for the page; the dialog and saved-count tasks leave
// the tabs visible.
enum CountTask { LoadCounts, SubmitCount, ConfirmCount, ReadSaved, OfferResume, LookUpCode };

// Microseconds since 1970, a thousand times the millisecond value: 1,700,000,000,000 ms is
// 1,700,000,000,000,000 here, far inside the range of qint64. It follows the system clock, so it
// can step back when that is set.
qint64 epochMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The page's load: the session refresh, then the history and the products, each failing alone.
struct CountsData {
    // Empty when the load failed or was never sent; the page then keeps the moves it already
    // shows.
    std::optional<api::inventory::MoveHistory> history;
    QString historyFailure;
    // An empty list can be a real answer, so productsFailure, not the row count, tells whether the
    // load worked.
    list::Rows products;
    QString productsFailure;
};

// A free coroutine that holds only a QPointer, so it can outlive the page; origin is checked
// before the second and the third request. Failures are put in the result rather than thrown,
// which lets the products load after the history failed.
QCoro::Task<CountsData> fetchCountsData(QPointer<QObject> origin)
{
    CountsData data;
    try {
        StandardOrg org(origin);
        // A refresh that answers nothing leaves the preferences as they are; the page still loads.
        co_await org.loadUserData();
    } catch (const std::exception &e) {
        qDebug() << "Error refreshing the session for stock counts:" << errorText(e);
    }
    // A page closed meanwhile wants nothing more: its next requests are not sent.
    if (!origin)
        co_return data;
    try {
        data.history = co_await api::inventory::loadStockMoves();
    } catch (const std::exception &e) {
        data.historyFailure = errorText(e);
    }
    if (!origin)
        co_return data;
    try {
        data.products = co_await api::inventory::loadCountProducts();
    } catch (const std::exception &e) {
        data.productsFailure = errorText(e);
    }
    co_return data;
}

// A question with two answers. The resume question must be answered: Escape and the window's
// close button do nothing there.
class CountQuestion : public QDialog {
public:
    CountQuestion(const QString &title, const QString &text, const QString &no, const QString &yes, bool dismissable,
                  QWidget *parent)
        : QDialog(parent), m_dismissable(dismissable)
    {
        setWindowTitle(title);
        setAttribute(Qt::WA_DeleteOnClose);
        auto *l = new QVBoxLayout(this);
        QLabel *heading = plainLabel(title, this);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        l->addWidget(heading);
        l->addWidget(plainLabel(text, this));
        auto *buttons = new QDialogButtonBox(this);
        QPushButton *reject = buttons->addButton(no, QDialogButtonBox::RejectRole);
        reject->setAccessibleName(no);
        QPushButton *accept = buttons->addButton(yes, QDialogButtonBox::AcceptRole);
        accept->setAccessibleName(yes);
        accept->setDefault(true);
        // done() is called directly because reject() below ignores the call when the question
        // cannot be dismissed, and this button must still answer it.
        connect(reject, &QPushButton::clicked, this, [this] { done(Rejected); });
        connect(accept, &QPushButton::clicked, this, [this] { done(Accepted); });
        l->addWidget(buttons);
    }
    void reject() override
    {
        if (m_dismissable)
            QDialog::reject();
    }

private:
    bool m_dismissable;
};

// Everything but SelectTab maps to Full, the history and scan tabs too, so callers must sort those
// out first, as _loadSavedState() does.
inventory::SavedCounts::Kind savedKind(int tab)
{
    return tab == StockCountsPage::SelectTab ? inventory::SavedCounts::Selective : inventory::SavedCounts::Full;
}
} // namespace

StockCountsPage::StockCountsPage(QWidget *parent) : QWidget(parent), m_tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("StockCountsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildTitleBar());

    m_body = new QStackedWidget(this);
    auto *busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, busy);
    indicator->setAccessibleName(tr("Loading"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    m_body->addWidget(busy);
    auto *tabsPage = new QWidget(m_body);
    auto *tabsLayout = new QVBoxLayout(tabsPage);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(tabsPage);
    m_tabs->setObjectName(QStringLiteral("countTabs"));
    m_tabs->setAccessibleName(tr("Stock count views"));
    m_tabs->setExpanding(true);
    // Names and pages must be added in the same order: the tab index is used unchanged as the
    // index into m_pages.
    for (const QString &name : {tr("History"), tr("Scan Item"), tr("Select Products"), tr("Full Count")})
        m_tabs->addTab(name);
    tabsLayout->addWidget(m_tabs);
    m_pages = new QStackedWidget(tabsPage);
    m_history = new StockHistoryView(m_pages);
    m_scan = new ScanItemTab(m_pages);
    m_select = new CountSheetTab(CountSheetTab::Kind::Selective, m_pages);
    m_full = new CountSheetTab(CountSheetTab::Kind::Full, m_pages);
    for (QWidget *page : {static_cast<QWidget *>(m_history), static_cast<QWidget *>(m_scan), static_cast<QWidget *>(m_select),
                          static_cast<QWidget *>(m_full)})
        m_pages->addWidget(page);
    tabsLayout->addWidget(m_pages, 1);
    m_body->addWidget(tabsPage);
    layout->addWidget(m_body, 1);

    // Connected after the tabs are in, since adding the first one already changes the current
    // index and would run this against a half-built page.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_pages->setCurrentIndex(tab);
        refreshChrome();
        if (tab == ScanTab)
            m_scan->focusBarcode();
        _loadSavedState(tab);
    });
    connect(m_history, &StockHistoryView::moveActivated, this, &StockCountsPage::showMoveDetails);
    connect(m_scan, &ScanItemTab::codeEntered, this, &StockCountsPage::_processBarcode);
    connect(m_scan, &ScanItemTab::submitRequested, this, &StockCountsPage::_submitScannedProducts);
    connect(m_select, &CountSheetTab::selectRequested, this, [this] { _selectProductsForCount(); });
    connect(m_select, &CountSheetTab::submitRequested, this, &StockCountsPage::_submitSelectedProducts);
    connect(m_select->model(), &CountSheetModel::countEdited, this, [this] { _saveCountState(SelectTab); });
    connect(m_full, &CountSheetTab::searchChanged, this, &StockCountsPage::_filterProducts);
    connect(m_full, &CountSheetTab::submitRequested, this, &StockCountsPage::_submitFullCount);
    // Typed counts are kept as they are typed, so a count broken off resumes where it was.
    connect(m_full->model(), &CountSheetModel::countEdited, this, [this] { _saveCountState(FullTab); });
    connect(m_tasks, &PageTasks::busyChanged, this, [this] { refreshChrome(); });

    refreshChrome();
    // Started from the event loop, after the constructor has returned; with this as context the
    // call is dropped if the page is destroyed before.
    QTimer::singleShot(0, this, [this] { _loadData(); });
}

// The pending snapshot callbacks read m_select and m_full. In this body the tabs still exist; they
// are deleted later, by the QWidget destructor, so the counts have to be taken here.
StockCountsPage::~StockCountsPage()
{
    // A count typed just now is kept although the page goes before the typing pause ends.
    inventory::SavedCounts::instance().takeNow(inventory::SavedCounts::Selective);
    inventory::SavedCounts::instance().takeNow(inventory::SavedCounts::Full);
}

QWidget *StockCountsPage::buildTitleBar()
{
    auto *bar = new QWidget(this);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(4, 4, 8, 0);
    auto *back = titleBarButton(Icons::ArrowLeft, tr("Back"), "backButton", bar);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    l->addWidget(back);
    m_title = plainLabel(tr("Stock Counts"), bar);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    m_title->setFont(f);
    l->addWidget(m_title, 1);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("historySearchField"));
    m_search->setPlaceholderText(tr("Search by document or product..."));
    m_search->setAccessibleName(tr("Search by document or product"));
    clearableField(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query.search = text;
        _filterAndSortMoves();
    });
    l->addWidget(m_search, 1);
    m_searchToggle = titleBarButton(Icons::MagnifyingGlass, tr("Search"), "searchToggle", bar);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearching(!_isSearching); });
    l->addWidget(m_searchToggle);

    m_filter = titleBarButton(0xF0B0, tr("Filter by status"), "filterButton", bar);  // filter
    m_filter->setPopupMode(QToolButton::InstantPopup);
    auto *filterMenu = new QMenu(m_filter);
    // Filled on each opening, because a load can replace _statusOptions and the check mark depends
    // on the current query.
    connect(filterMenu, &QMenu::aboutToShow, this, [this, filterMenu] {
        filterMenu->clear();
        for (const QString &entry : _statusOptions) {
            QAction *action = filterMenu->addAction(entry, this, [this, entry] { chooseStatus(entry); });
            action->setCheckable(true);
            // The query's status is compared in lower case, so an entry "Done" is checked when it
            // holds "done"; with no status set, "All" is.
            action->setChecked(m_query.status ? entry.toLower() == *m_query.status : entry == QLatin1String("All"));
        }
    });
    m_filter->setMenu(filterMenu);
    l->addWidget(m_filter);

    m_sort = titleBarButton(0xF0DC, tr("Sort moves"), "sortButton", bar);  // sort
    m_sort->setPopupMode(QToolButton::InstantPopup);
    auto *sortMenu = new QMenu(m_sort);
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortMenu] {
        sortMenu->clear();
        const std::pair<QString, QString> entries[] = {{QStringLiteral("date"), tr("Sort by Date")},
                                                       {QStringLiteral("status"), tr("Sort by Status")}};
        for (const auto &[key, text] : entries) {
            QAction *action = sortMenu->addAction(text, this, [this, key] { chooseSort(key); });
            if (key == m_query.sortBy)
                action->setIcon(Icons::icon(m_query.ascending ? 0xF062 : 0xF063));  // arrow up / down
        }
    });
    m_sort->setMenu(sortMenu);
    l->addWidget(m_sort);

    m_refresh = titleBarButton(Icons::RotateRight, tr("Refresh"), "refreshButton", bar);
    connect(m_refresh, &QToolButton::clicked, this, &StockCountsPage::_loadData);
    l->addWidget(m_refresh);
    return bar;
}

const list::Rows &StockCountsPage::moves() const { return m_history->model()->allRows(); }
int StockCountsPage::shownMoveCount() const { return m_history->model()->rowCount(); }

// A look-up counts as loading too, so the tabs give way to the indicator while a scanned code is
// resolved.
bool StockCountsPage::isLoading() const { return m_tasks->isBusy(LoadCounts) || m_tasks->isBusy(LookUpCode); }

void StockCountsPage::refreshChrome()
{
    const bool loading = isLoading();
    m_body->setCurrentIndex(loading ? 0 : 1);
    m_refresh->setEnabled(!loading);
    const bool history = m_tabs->currentIndex() == HistoryTab;
    m_searchToggle->setVisible(history);
    m_filter->setVisible(history);
    m_sort->setVisible(history);
    m_search->setVisible(history && _isSearching);
    m_title->setVisible(!m_search->isVisible());
    m_searchToggle->setIcon(Icons::icon(_isSearching ? 0xF00D : Icons::MagnifyingGlass));  // xmark while searching
}

void StockCountsPage::_loadData()
{
    // A reload asked for while one runs is dropped, not queued.
    if (m_tasks->isBusy(LoadCounts))
        return;
    m_tasks->exclusive<CountsData>(LoadCounts, [this] { return fetchCountsData(this); }, [this](CountsData data) {
        if (data.history) {
            // The moves go into the history's list as they came, and stay there.
            _summary = data.history->summary;
            m_history->showMoves(std::move(data.history->moves), _summary);
            // Read back from the model, because the moves have just been moved out of data.
            _statusOptions = inventory::statusOptions(m_history->model()->allRows());
        }
        if (!data.historyFailure.isEmpty())
            MessageBar::showError(this, tr("Failed to load stock moves: ") + data.historyFailure);
        if (data.productsFailure.isEmpty())
            _allProducts = data.products;  // a failed load keeps the products shown before
        // A load starts the full count again at the current stock; what was typed stays saved.
        inventory::CountSheet sheet;
        // The search text still in the field is applied, so the new sheet matches what the field
        // says; after a failed load it is built from the older products.
        sheet.show(inventory::matchProducts(_allProducts, m_full->searchField()->text()));
        m_full->model()->setSheet(sheet);
        m_full->refresh();
        if (!data.productsFailure.isEmpty())
            MessageBar::showError(this, tr("Failed to load products: ") + data.productsFailure);
    });
    refreshChrome();
}

void StockCountsPage::_filterAndSortMoves()
{
    m_history->setQuery(m_query);
}

void StockCountsPage::setSearching(bool searching)
{
    _isSearching = searching;
    if (!searching) {
        // clear() would fire textChanged and filter a second time; with signals held, the query is
        // emptied by hand and filtered once.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
        m_query.search.clear();
        _filterAndSortMoves();
    }
    refreshChrome();
    if (searching)
        m_search->setFocus();
}

void StockCountsPage::chooseStatus(const QString &entry)
{
    m_query.chooseStatus(entry);
    _filterAndSortMoves();
}

void StockCountsPage::chooseSort(const QString &key)
{
    m_query.chooseSort(key);
    _filterAndSortMoves();
}

void StockCountsPage::showMoveDetails(const Json &move)
{
    auto *dialog = new MoveDetailsDialog(move, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &MoveDetailsDialog::productChosen, this, [this, dialog](const Json &map) {
        // Closed first, so the details do not stay open over the product page.
        dialog->accept();
        openProduct(map);
    });
    dialog->open();
}

void StockCountsPage::openProduct(const Json &productMap)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/inventory/products/new"), QVariant::fromValue(productMap));
}

void StockCountsPage::_processBarcode(const QString &code)
{
    if (code.isEmpty())
        return;
    // Every code scanned counts: one that arrives while another is looked up waits its turn.
    if (m_tasks->isBusy(LookUpCode)) {
        // While A is looked up, B and C are queued as [B, C]; lookUpNext() takes B when A ends and
        // C when B ends. The same code scanned twice is queued twice.
        m_queuedCodes << code;
        return;
    }
    m_tasks->exclusive<api::inventory::BarcodeLookup>(
        LookUpCode, [&] { return api::inventory::lookUpBarcode(code); },
        [this](api::inventory::BarcodeLookup lookup) {
            using Outcome = api::inventory::BarcodeLookup::Outcome;
            if (lookup.outcome == Outcome::Found)
                m_scan->addScanned(lookup.product);
            else if (lookup.outcome == Outcome::NotFound)
                MessageBar::show(this, tr("Product not found"));
            // Runs on this path and in the error handler, so one failed code does not hold up
            // those behind it.
            lookUpNext();
        },
        [this](const std::exception &e) {
            // A reply that could not be read is told, never taken for "not found".
            MessageBar::showError(this, tr("Error looking up a barcode: %1").arg(errorText(e)));
            lookUpNext();
        });
    refreshChrome();
}

// The timer delays the step until the finished task no longer counts as busy. Called directly,
// _processBarcode() would see LookUpCode busy and put the code back in the queue with nothing left
// to take it out. The scan field gets the focus back only when the queue is empty, as it was
// hidden during the look-up.
void StockCountsPage::lookUpNext()
{
    // Called from the end of a look-up, while it still counts as running.
    QTimer::singleShot(0, this, [this] {
        if (!m_queuedCodes.isEmpty())
            _processBarcode(m_queuedCodes.takeFirst());
        else if (m_tabs->currentIndex() == ScanTab)
            m_scan->focusBarcode();
    });
}

QCoro::Task<void> StockCountsPage::_selectProductsForCount()
{
    QPointer<StockCountsPage> self(this);
    // An empty answer leaves the current sheet alone; the page may also be gone by the time the
    // picker returns, which self shows.
    const QList<Json> picked = co_await ProductSelectionPage::pick(this);
    if (!self || picked.isEmpty())
        co_return;
    m_select->model()->clear();
    m_select->model()->showProducts(std::vector<Json>(picked.begin(), picked.end()), QStringLiteral("0"));
    m_select->refresh();
    _saveCountState(SelectTab);
}

// Saves as well as filters, because the search term is part of a full count's saved state.
// resume() relies on this to fill in the products for the counts it has set.
void StockCountsPage::_filterProducts()
{
    m_full->model()->showProducts(inventory::matchProducts(_allProducts, m_full->searchField()->text()));
    m_full->refresh();
    _saveCountState(FullTab);
}

// The callback does not copy the sheet here but reads it when it is run, so the snapshot holds the
// counts as they are at that time. The search term belongs to the full count alone.
void StockCountsPage::_saveCountState(Tab tab)
{
    // Kept once typing pauses, off the window's thread: a keystroke costs no more with 100,000
    // products than with ten.
    inventory::SavedCounts::instance().changed(savedKind(tab), [this, tab] {
        const CountSheetTab *sheetTab = tab == SelectTab ? m_select : m_full;
        const std::optional<QString> term = tab == FullTab ? std::optional<QString>(m_full->searchField()->text()) : std::nullopt;
        return inventory::CountSnapshot{sheetTab->model()->sheet(), QDateTime::currentDateTime(), term};
    });
}

void StockCountsPage::_loadSavedState(int tab)
{
    if (tab != SelectTab && tab != FullTab)
        return;
    m_tasks->latest<std::optional<inventory::SavedCount>>(
        ReadSaved, inventory::SavedCounts::instance().read(savedKind(tab)), [this, tab](std::optional<inventory::SavedCount> saved) {
            // Offered on the tab it was read for, while it is still the one shown.
            if (!saved || m_tabs->currentIndex() != tab)
                return;
            auto *dialog = new CountQuestion(tr("Resume Previous Count?"), inventory::resumeQuestion(saved->timestamp),
                                             tr("Start New"), tr("Resume"), false, this);
            dialog->setObjectName(QStringLiteral("resumeDialog"));
            dialog->open();
            m_tasks->latest<int>(OfferResume, dialogResult(dialog), [this, tab, saved = std::move(*saved)](int result) {
                // Any result but Accepted removes the saved count. As the question cannot be
                // dismissed, Escape does not reach this point and cannot delete a count by
                // accident.
                if (result == QDialog::Accepted)
                    resume(Tab(tab), saved);
                else
                    inventory::SavedCounts::instance().remove(savedKind(tab));
            });
        });
}

// A selective count brings its own products back from the save. A full count restores only counts
// and search term; its products come from _allProducts, so the stock shown is that of the last
// load.
void StockCountsPage::resume(Tab tab, const inventory::SavedCount &saved)
{
    if (tab == SelectTab) {
        inventory::CountSheet sheet;
        sheet.products = list::Rows(std::vector<Json>(saved.products.begin(), saved.products.end()));
        sheet.counts = saved.quantities;
        m_select->model()->setSheet(sheet);
        m_select->refresh();
        return;
    }
    inventory::CountSheet sheet;
    sheet.counts = saved.quantities;
    m_full->model()->setSheet(sheet);
    const QSignalBlocker quiet(m_full->searchField());
    m_full->searchField()->setText(saved.searchTerm);
    _filterProducts();
}

// Shared by the three counting tabs. The lines go into a StockMoveDialog, and clearing runs only
// when that is accepted, so a cancelled submit keeps what was counted. A second call while the
// dialog is open does nothing.
void StockCountsPage::submitCount(const QList<Json> &lines, std::function<void()> clearing)
{
    if (m_tasks->isBusy(SubmitCount))
        return;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    auto *dialog = new StockMoveDialog(inventory::countDocument(ms, epochMicros()), lines, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    m_tasks->exclusive<int>(SubmitCount, [dialog] { return dialogResult(dialog); }, [this, clearing](int result) {
        if (result != QDialog::Accepted)
            return;
        clearing();
        MessageBar::show(this, tr("Stock count submitted successfully"));
        _loadData();
    });
}

void StockCountsPage::_submitScannedProducts()
{
    const std::optional<QString> userId = prefs::userId.read();
    const QString standIn = QString::number(QDateTime::currentMSecsSinceEpoch());
    QList<Json> lines;
    // Each line gets its own epochMicros() reading, while userId and the millisecond text are read
    // once and shared by all lines.
    for (const Json &item : m_scan->model()->tally().items())
        lines << inventory::countLine(item, json::toInt(json::at(item, "scanned_qty")), userId, epochMicros(), standIn);
    confirmScannedCount(lines);
}

// First of two steps: only after this question is accepted does submitCount() open its own dialog.
// The lines are captured by value, so what is submitted is what had been scanned when the button
// was pressed. The number shown is of distinct products, not of units: 2 products with 5 and 1
// scanned give 2.
void StockCountsPage::confirmScannedCount(QList<Json> lines)
{
    const QString text = tr("Submit count for ") + QString::number(m_scan->model()->tally().distinctCount()) + tr(" products?");
    auto *question = new CountQuestion(tr("Submit Stock Count"), text, tr("Cancel"), tr("Submit"), true, this);
    question->setObjectName(QStringLiteral("confirmDialog"));
    question->open();
    m_tasks->exclusive<int>(ConfirmCount, [question] { return dialogResult(question); }, [this, lines](int result) {
        if (result == QDialog::Accepted)
            submitCount(lines, [this] { m_scan->clearScanned(); });
    });
}

void StockCountsPage::_submitSelectedProducts()
{
    try {
        // lines() can throw, and then no dialog opens and the sheet stays. The try does not cover
        // the dialog's outcome, since submitCount() returns as soon as it is open.
        const QList<Json> lines = m_select->model()->sheet().lines(prefs::userId.read(), epochMicros());
        submitCount(lines, [this] {
            m_select->model()->clear();
            m_select->refresh();
        });
    } catch (const std::exception &e) {
        MessageBar::showError(this, tr("Failed to submit count: ") + errorText(e));
    }
}

void StockCountsPage::_submitFullCount()
{
    try {
        // No clearing is passed because the reload after an accepted submit puts a fresh sheet in
        // place anyway.
        submitCount(m_full->model()->sheet().lines(prefs::userId.read(), epochMicros()), [] {});
    } catch (const std::exception &e) {
        MessageBar::showError(this, tr("Failed to submit count: ") + errorText(e));
    }
}
