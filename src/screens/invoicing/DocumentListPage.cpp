/*
 * Builds and drives the shared list page for invoices and quotations, leaving what is specific to
 * one kind to the subclass hooks. Control runs from start() to refresh(), which renews the
 * organisation, and on to reload(), which awaits loadRows() and hands the rows to the model; the
 * model's pageChanged then sets the row stack and pagination bar. render() derives the visible
 * panels from the loading and failure flags and the unfiltered rows. Selection lives in
 * m_selection, which reports back through updateSelectionView() to the painter and the title bar.
 * A subclass has to finish its own construction and set its delegate before it calls start().
 */
#include "screens/invoicing/DocumentListPage.h"
#include "screens/partials/list/RowPainting.h"

#include "core/AppError.h"
#include "core/Money.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/invoicing/InvoicePaginationBar.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/EmptyListView.h"
#include "screens/partials/list/RowGestures.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/partials/FloatingButton.h"

#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Both refresh() and reload() run under this one task id, so they count as the same load to
// PageTasks.
enum DocumentListTask { DocumentListLoad = 1 };
// The values double as page indexes of m_body, so the pages have to be inserted in this order.
enum DocumentBody { DocumentLoadingBody, DocumentContentBody };
// Likewise the indexes of m_listArea: empty view first, then rows, then the failure view.
enum DocumentListPanel { DocumentEmptyList, DocumentRowsList, DocumentFailedList };
// Compared with two different widths: the row viewport's in followWidth(), and the whole window's
// on the first show.
constexpr int kWideDocuments = 600;  // tiles from this width, cards below it
// The first entry is also the starting size, given to both the model and the pagination bar so
// that they agree before the user chooses one.
const std::vector<int> kDocumentPageSizes{10, 25, 50, 100};

// The words the two lists share, as keys of the invoice list and in the quotation screens' English.
const DocumentListPage::Text kSelectAll{"invoices.select_all", "Select all"};
const DocumentListPage::Text kDeselectAll{"invoices.deselect_all", "Deselect all"};
const DocumentListPage::Text kExitSelection{"invoices.exit_selection", "Exit selection"};
const DocumentListPage::Text kSelectionMode{"invoices.selection_mode", "Selection Mode"};
const DocumentListPage::Text kRefresh{"invoices.refresh", "Refresh"};
const DocumentListPage::Text kShowSearch{"invoices.show_search", "Show search"};
const DocumentListPage::Text kHideSearch{"invoices.hide_search", "Hide search"};
const DocumentListPage::Text kFilter{"invoices.filter", "Filter"};
const DocumentListPage::Text kSort{"invoices.sort", "Sort"};
const DocumentListPage::Text kConfirm{"invoices.confirm", "Confirm"};
const DocumentListPage::Text kConfirmAction{"invoices.confirm_action", "Are you sure you want to"};
const DocumentListPage::Text kNo{"invoices.cancel", "CANCEL"};

// Raises the first letter only and keeps the rest, so "delete" becomes "Delete"; an empty word
// comes back as it is.
QString capitalized(const QString &word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }

// Sets the hint and the screen-reader name together, so a button whose meaning switches, such as
// select all, does not keep one of them stale.
void nameButton(QToolButton *button, const QString &text)
{
    button->setToolTip(text);
    button->setAccessibleName(text);
}
} // namespace

namespace {
// A new document's draft as its list shows it: its customer, what it holds and when it was sent.
QString describeDraft(const QString &word, const api::Pending &pending)
{
    // The customer comes from the context kept beside the write, while the reference and total
    // below come from the sent body. The three name fields are tried in order and the first
    // non-empty one wins.
    const Json &partner = json::at(pending.context, "partner");
    QString name = json::str(partner, "partnername");
    if (name.isEmpty())
        name = json::str(partner, "display_name");
    if (name.isEmpty())
        name = json::str(partner, "name");
    // With the word "New quotation" and a customer called Acme this gives "New quotation for
    // Acme"; with no name it stays "New quotation".
    QString text = name.isEmpty() ? word : DocumentListPage::tr("%1 for %2").arg(word, name);
    // The keys of both document kinds are tried, so one function describes either draft; a
    // reference of blanks alone is skipped.
    for (const char *key : {"quotereference", "invoicereference"})
        if (const QString reference = json::str(pending.sent, key).trimmed(); !reference.isEmpty())
            text += QStringLiteral(", ") + reference;
    // A total without text is left out, so a draft lacking one is not shown with an amount.
    for (const char *key : {"quotetotal", "invoicetotal"})
        if (const Json &total = json::at(pending.sent, key); !json::textOrEmpty(total).isEmpty())
            text += QStringLiteral(", ") + money::formatCurrency(Money::fromJson(total));
    return UnresolvedDrafts::sentText(text, pending);
}
} // namespace

// Members initialise in declaration order, so m_tasks exists for CheckedWrites and m_setup is
// filled before the model reads its columns. The parameter has been moved from, so the body reads
// m_setup instead. Loading waits for start(), because the pure virtual hooks cannot reach the
// subclass while this constructor runs.
DocumentListPage::DocumentListPage(Setup setup, QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)), m_setup(std::move(setup)),
      m_writes(new CheckedWrites(m_tasks)),
      m_model(new RecordTableModel(m_setup.columns, this))
{
    setObjectName(QLatin1String(m_setup.objectName));
    // Has to precede the first text() call below, which looks its translations up in m_t.
    m_t.loadCurrent();
    m_model->setPageSize(kDocumentPageSizes.front());
    // Rows are identified by their id's text, not by position, so a selection can span pages and
    // reloads. The callback touches the view and title-bar buttons built further down, so the
    // selection must not change before they exist.
    m_selection.bind(m_model, [idOf = m_setup.idOf](const Json &row) { return idOf(row).text(); },
                     [this] { updateSelectionView(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 6, 6);
    buildAppBar(bar);
    layout->addLayout(bar);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading), 0, Qt::AlignCenter);
    m_body->insertWidget(DocumentLoadingBody, loading);

    auto *content = new QWidget(m_body);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Without a draft write m_drafts stays null, which start() checks for.
    if (m_setup.draftWrite) {
        const QString word = text(m_setup.draftWord);
        // The lambdas call virtual hooks; start() refreshes this panel once the subclass exists,
        // so its overrides are reached. The word is captured by value because the lambda outlives
        // this block.
        m_drafts = new UnresolvedDrafts(
            *m_setup.draftWrite, [word](const api::Pending &pending) { return describeDraft(word, pending); },
            [this](const api::Pending &pending) { return listsDraft(pending); }, [this](const QString &draft) { openDraft(draft); }, content);
        contentLayout->addWidget(m_drafts);
    }
    // Left empty here for the subclass to fill with its search and filters, above whichever list
    // panel is showing.
    m_controls = new QVBoxLayout;
    m_controls->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(m_controls);

    m_listArea = new QStackedWidget(content);
    QStringList emptyLines;
    for (const Text &line : m_setup.emptyLines)
        emptyLines << text(line);
    m_listArea->insertWidget(DocumentEmptyList, emptyListView(Icons::FileInvoice, 64, emptyLines, "emptyState", m_listArea));
    auto *rows = new QWidget(m_listArea);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(16, 8, 16, 0);
    m_rowsHeader = new QVBoxLayout;
    m_rowsHeader->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addLayout(m_rowsHeader);
    // Page 0 holds the rows and page 1 the no-match view; the pageChanged handler below switches
    // by these numbers.
    m_rowStack = new QStackedWidget(rows);
    m_view = new QListView(m_rowStack);
    m_view->setObjectName(QLatin1String(m_setup.rowsObjectName));
    m_view->setAccessibleName(text(m_setup.rowsName));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    // The view assumes one size for all items, so the delegate has to give every row the same
    // height within a layout, and a switch between tiles and cards needs a fresh layout.
    m_view->setUniformItemSizes(true);
    // This is only the view's own current row; the rows picked for bulk actions are kept in
    // m_selection.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tiles or cards follow the rows' own width, also when it changed while the page was covered.
    m_view->viewport()->installEventFilter(this);
    // Needs m_view to exist already, since the gestures attach to it.
    connectGestures();
    m_rowStack->addWidget(m_view);
    m_rowStack->addWidget(emptyListView(Icons::Filter, 48, {text(m_setup.noMatch)}, "noMatchView", m_rowStack));
    rowsLayout->addWidget(m_rowStack, 1);
    m_listArea->insertWidget(DocumentRowsList, rows);
    m_failed = new LoadFailedView(m_listArea);
    // Trying again repeats the full load, organisation included, under the loading view.
    connect(m_failed, &LoadFailedView::retryRequested, this, &DocumentListPage::refresh);
    m_listArea->insertWidget(DocumentFailedList, m_failed);
    contentLayout->addWidget(m_listArea, 1);

    m_pagination = new InvoicePaginationBar(
        [this](const QString &key) {
            static const QHash<QString, QString> english{{QStringLiteral("invoices.items_count"), QStringLiteral("items")},
                                                         {QStringLiteral("invoices.show"), QStringLiteral("Show:")},
                                                         {QStringLiteral("invoices.first_page"), QStringLiteral("First Page")},
                                                         {QStringLiteral("invoices.previous_page"), QStringLiteral("Previous Page")},
                                                         {QStringLiteral("invoices.next_page"), QStringLiteral("Next Page")},
                                                         {QStringLiteral("invoices.last_page"), QStringLiteral("Last Page")}};
            // Quotations take the fixed English, and a key absent from the table is shown as the
            // key itself; invoices go through the translations.
            return m_setup.kind == invoicing::DocumentKind::Quotation ? english.value(key, key) : translate(key);
        },
        kDocumentPageSizes, kDocumentPageSizes.front(), content);
    // The bar only asks. The model changes its page and emits pageChanged, and that handler tells
    // the bar what to show, so the model stays the one source of the page state.
    connect(m_pagination, &InvoicePaginationBar::pageRequested, m_model, &RecordTableModel::setPageIndex);
    connect(m_pagination, &InvoicePaginationBar::pageSizeChosen, m_model, &RecordTableModel::setPageSize);
    m_pagination->showPage(0, 0, kDocumentPageSizes.front());
    contentLayout->addWidget(m_pagination);
    m_body->insertWidget(DocumentContentBody, content);
    layout->addWidget(m_body, 1);
    // rowCount() covers the current page and filteredCount() all matches: with 23 matches at 10 a
    // page, the last page has 3 rows while the bar still receives 23. The title bar is updated
    // too, as its select-all wording depends on the model's rows.
    connect(m_model, &RecordTableModel::pageChanged, this, [this] {
        m_rowStack->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
        m_pagination->showPage(m_model->pageIndex(), m_model->filteredCount(), m_model->query().pageSize);
        updateAppBar();
    });

    m_menu = new BottomMenuBar(m_setup.menuIndex, this);
    connect(m_menu, &BottomMenuBar::tapped, m_menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(m_menu);

    // Belongs to no layout; resizeEvent() places it and raises it above the other widgets.
    m_add = floatingButton(this, Icons::Plus, text(m_setup.addName), QLatin1String(m_setup.addObjectName));
    connect(m_add, &QToolButton::clicked, this, [this] { newDocument(); });

    // Reloads from opening until the page goes, also while a dialog or another page covers it.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_refreshTimer->setInterval(m_setup.reloadInterval);
    // Connected to reload() and not refresh(), so a timed load leaves the rows on screen instead
    // of covering them with the loading view.
    connect(m_refreshTimer, &QTimer::timeout, this, &DocumentListPage::reload);
    // A row whose write is unresolved offers its actions again once it is decided, here or on
    // another page.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] { m_view->viewport()->update(); });
}

DocumentListPage::~DocumentListPage() = default;

// Chooses between the fixed English and a translation. A lookup that returns its own key counts as
// missing: if "invoices.filter" comes back unchanged, "Filter" is used. A text with no English
// form then shows the key.
QString DocumentListPage::text(const Text &t) const
{
    if (m_setup.kind == invoicing::DocumentKind::Quotation || !*t.key)
        return QString::fromUtf8(t.english);
    const QString key = QLatin1String(t.key);
    const QString translated = translate(key);
    return translated == key && *t.english ? QString::fromUtf8(t.english) : translated;
}

// The view does not take ownership of an item delegate, so the caller has to keep it alive. Until
// this is called m_delegate is null, and the width and selection code checks for that.
void DocumentListPage::setRowDelegate(DocumentRowDelegate *delegate)
{
    m_delegate = delegate;
    m_view->setItemDelegate(delegate);
    auto *avatars = new PictureCache(QSize(40, 40), m_view);
    // The whole viewport is repainted when a picture arrives, since several visible rows may use
    // the same one.
    connect(avatars, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    delegate->setPictures(avatars);
}

// Renders once before loading; as _isLoading starts true, the page opens on the loading view.
// refresh() reaches the subclass hooks, so calling this before the subclass is ready would run
// them on unfinished parts.
void DocumentListPage::start()
{
    if (m_drafts)
        m_drafts->refresh();
    m_refreshTimer->start();
    render();
    refresh();
}

void DocumentListPage::buildAppBar(QHBoxLayout *bar)
{
    m_title = new TitleLabel(text(m_setup.title), this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    setTitleFont(m_title);
    bar->addWidget(m_title, 1);

    m_selectAll = titleBarButton(Icons::Check, text(kSelectAll), "selectAllButton", this);
    connect(m_selectAll, &QToolButton::clicked, this, &DocumentListPage::toggleSelectAll);
    bar->addWidget(m_selectAll);
    // Buttons are added in the order of m_setup.bulkActions, and updateAppBar() pairs the two
    // lists by index, so neither may be reordered or filtered alone.
    for (const BulkAction &action : m_setup.bulkActions) {
        QToolButton *button = titleBarButton(action.glyph, text(action.name), action.objectName, this);
        // QLatin1String only points at the characters, so a BulkAction's word has to outlive the
        // page, as a string literal does.
        connect(button, &QToolButton::clicked, this, [this, word = QLatin1String(action.word)] { handleBulkAction(word); });
        m_bulkButtons.push_back(button);
        bar->addWidget(button);
    }
    m_exitSelection = titleBarButton(Icons::Xmark, text(kExitSelection), "exitSelectionButton", this);
    connect(m_exitSelection, &QToolButton::clicked, this, &DocumentListPage::exitSelection);
    m_selectionMode = titleBarButton(0xF14A, text(kSelectionMode), "selectionModeButton", this);  // square-check
    connect(m_selectionMode, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    m_refresh = titleBarButton(Icons::RotateRight, text(kRefresh), "refreshButton", this);
    connect(m_refresh, &QToolButton::clicked, this, &DocumentListPage::refresh);
    m_searchToggle = titleBarButton(Icons::MagnifyingGlass, text(kShowSearch), "searchToggle", this);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchShownFlag(!_showSearch); });
    m_filter = titleBarButton(Icons::Filter, text(kFilter), "filterButton", this);
    connect(m_filter, &QToolButton::clicked, this, [this] { showFilterMenu(); });
    m_sortButton = titleBarButton(Icons::Sort, text(kSort), "sortButton", this);
    connect(m_sortButton, &QToolButton::clicked, this, [this] { showSortMenu(); });
    // Added after the bulk buttons, so those sit between select all and the rest of the bar.
    for (QToolButton *b : {m_exitSelection, m_selectionMode, m_refresh, m_searchToggle, m_filter, m_sortButton})
        bar->addWidget(b);
}

// Recomputes button visibility and wording from the current state, so it can be called after any
// change and as often as needed.
void DocumentListPage::updateAppBar()
{
    const bool selecting = m_selection.isOn();
    m_selectAll->setVisible(selecting);
    nameButton(m_selectAll, text(allSelected() ? kDeselectAll : kSelectAll));
    // Bulk buttons depend on there being selected ids, not on the mode: selection mode with
    // nothing ticked shows none of them. An action without an offered function has no further
    // condition.
    const bool any = !m_selection.ids().isEmpty();
    for (size_t i = 0; i < m_bulkButtons.size(); ++i) {
        const std::function<bool()> &offered = m_setup.bulkActions[i].offered;
        m_bulkButtons[i]->setVisible(any && (!offered || offered()));
    }
    m_exitSelection->setVisible(selecting);
    m_selectionMode->setVisible(!selecting);
    m_searchToggle->setIcon(Icons::icon(_showSearch ? Icons::Ban : Icons::MagnifyingGlass));
    nameButton(m_searchToggle, text(_showSearch ? kHideSearch : kShowSearch));
}

// The flag is set before the hook runs, so isSearchShown() already gives the new value inside it.
void DocumentListPage::setSearchShownFlag(bool shown)
{
    _showSearch = shown;  // hiding keeps the search text (and the other filters) in force
    searchShownChanged(shown);
    updateAppBar();
}

void DocumentListPage::setLoading(bool loading)
{
    _isLoading = loading;
    render();
}

// The loading view goes up first and stays through both steps; reload() takes it down on success
// or failure. The organisation is stored before the rows are requested, so loadRows() can read it.
// An empty result is stored as well, and the rows are still loaded.
void DocumentListPage::refresh()
{
    setLoading(true);
    fullLoadStarted();
    m_tasks->latest<std::optional<Json>>(DocumentListLoad, StandardOrg::refreshedOrganisation(QPointer<QObject>(this)),
                                         [this](std::optional<Json> organisation) {
                                             _organisation = std::move(organisation);
                                             reload();
                                         });
}

// Does not raise the loading view itself, yet both outcomes lower it, which is how refresh() ends.
void DocumentListPage::reload()
{
    m_tasks->latest<DocumentRows>(
        DocumentListLoad, loadRows(),
        [this](DocumentRows loaded) {
            // Unreadable entries are counted, not dropped silently: 48 rows and 2 unreadable show
            // the 48 with a message about 2, while 0 rows and 2 unreadable count as a failed load.
            // An empty reply with none unreadable is a normal empty list.
            const QString unreadable = loaded.unreadable > 0 ? text(m_setup.unreadable).arg(loaded.unreadable) : QString();
            // Nothing but entries that could not be read: the load failed, as an unreadable reply does.
            if (loaded.rows.empty() && loaded.unreadable > 0) {
                loadFailed(unreadable);
                return;
            }
            // Cleared on success, so a later failure is announced again.
            m_loadFailing = false;
            m_loadedOnce = true;
            // What the page changes in its filters for this load applies to these rows alone.
            m_model->deferQueryUntilRows();
            // The hook has to run before the rows are moved into the model, after which
            // loaded.rows no longer holds them.
            rowsLoaded(loaded.rows);
            // The model keeps the one copy of the rows.
            m_model->setRows(std::move(loaded.rows));
            // Comes after setRows(), because render() picks the panel from the rows the model
            // holds now.
            setLoading(false);
            if (!unreadable.isEmpty())
                MessageBar::showError(this, unreadable);
        },
        [this](const std::exception &e) { loadFailed(errorText(e)); });
}

// For loads that go well, fail, fail, go well, fail, a message appears at the second and fifth
// only. The failure view's text is renewed each time, but render() shows that view only while no
// load has ever succeeded.
void DocumentListPage::loadFailed(const QString &why)
{
    // Rows loaded before stay; a reload that keeps failing says so once. Before any rows came,
    // the list shows the failure and a way to try again, not its empty state.
    if (!m_loadFailing)
        MessageBar::showError(this, text(m_setup.loadFailed));
    m_loadFailing = true;
    m_failed->setError(text(m_setup.loadFailed) + QStringLiteral(": ") + why);
    setLoading(false);
}

// Copies the rows of the current page only, in display order; rows on other pages are not
// included.
std::vector<Json> DocumentListPage::shownRows() const
{
    std::vector<Json> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows.push_back(m_model->rowAt(r));
    return rows;
}

int DocumentListPage::filteredCount() const { return m_model->filteredCount(); }

// Follows the same order of checks as render() and the pageChanged handler, so a new panel or
// condition has to be added here too. Loading outranks failure, and failure counts only before the
// first successful load.
QString DocumentListPage::bodyState() const
{
    if (_isLoading)
        return QStringLiteral("loading");
    if (!m_loadedOnce && m_loadFailing)
        return QStringLiteral("failed");
    if (m_model->allRows().empty())
        return QStringLiteral("empty");
    return m_model->rowCount() > 0 ? QStringLiteral("rows") : QStringLiteral("nomatch");
}

void DocumentListPage::render()
{
    m_body->setCurrentIndex(_isLoading ? DocumentLoadingBody : DocumentContentBody);
    const bool failed = !m_loadedOnce && m_loadFailing;
    // Emptiness is judged on the unfiltered rows, so filters that match nothing lead to the rows
    // panel with its no-match view, and the pagination bar stays visible.
    m_listArea->setCurrentIndex(failed ? DocumentFailedList : m_model->allRows().empty() ? DocumentEmptyList : DocumentRowsList);
    m_pagination->setVisible(!m_model->allRows().empty());
    // Hidden after a failed first load, so nobody starts a document believing the list is empty.
    m_add->setVisible(!failed);
    followWidth();
    updateSelectionView();
    updateAppBar();
}

// A viewport 599 wide gives cards and 600 gives tiles. Items are laid out again only when that
// limit is crossed, as the view keeps its old item positions until told.
void DocumentListPage::followWidth()
{
    if (!m_delegate)
        return;
    const bool tiles = m_view->viewport()->width() >= kWideDocuments;
    if (tiles != m_delegate->tiles()) {
        m_delegate->setTiles(tiles);
        m_view->doItemsLayout();
    }
}

bool DocumentListPage::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so that the layout switch happens after the resize has been handled, not in the
    // middle of it. The event itself is passed on.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &DocumentListPage::followWidth, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void DocumentListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With a page 400 wide and a 56 by 56 button, x is 400 - 56 - 16 = 328; with the menu at 740
    // and a 48 high pagination bar, y is 740 - 56 - 16 - 48 = 620. The bar's height is subtracted
    // even while it is hidden.
    m_add->move(width() - m_add->width() - 16, m_menu->y() - m_add->height() - 16 - m_pagination->height());
    m_add->raise();
    render();
    // Rows follow the new width.
    m_view->doItemsLayout();
}

void DocumentListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followWidth();
    // Only the first show picks the mode; returning to the page keeps what the user chose since.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // Wide windows open in selection mode, decided once the first layout has its width.
    QTimer::singleShot(0, this, [this] {
        if (window()->width() >= kWideDocuments)
            setSelectionMode(true);
    });
}

// The delegate paints the ticks from its own mode and ids, so both are handed over before the
// repaint is requested.
void DocumentListPage::updateSelectionView()
{
    if (m_delegate) {
        m_delegate->setSelectionMode(m_selection.isOn());
        m_delegate->setSelectedIds(m_selection.ids());
    }
    m_view->viewport()->update();
    updateAppBar();
}

// The selection calls here only change m_selection; the callback bound in the constructor brings
// the view and title bar up to date.
void DocumentListPage::setSelectionMode(bool on) { m_selection.setOn(on); }

void DocumentListPage::setRowSelected(const Json &row, bool selected) { m_selection.setSelected(row, selected); }

void DocumentListPage::longPressRow(const Json &row) { m_selection.longPress(row); }

void DocumentListPage::tapRow(const Json &row)
{
    // Cards in selection mode toggle; tiles always open the editor.
    if (!m_selection.tapToggles(row, m_delegate && !m_delegate->tiles()))
        openRow(row);
}

bool DocumentListPage::allSelected() const { return m_selection.allSelected(); }

void DocumentListPage::toggleSelectAll() { m_selection.toggleAll(); }

void DocumentListPage::exitSelection() { m_selection.exit(); }

// popup() returns at once, so the menu must live on the heap and deletes itself when closed.
// buildRowMenu() therefore has to return a new menu for each call, not one it keeps.
void DocumentListPage::openRowMenu(const Json &row, const QPoint &globalPos)
{
    QMenu *menu = buildRowMenu(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// Finds which part of the row was hit and acts on it. The row is copied, as the action may lead to
// a reload that replaces the model's rows. For hit testing the point is mirrored in right-to-left
// layouts, so the delegate reasons in one direction; the menu still opens at the real point.
void DocumentListPage::onRowClicked(const QModelIndex &index, const QPoint &pos)
{
    const Json row = m_model->rowAt(index.row());
    const DocumentRowDelegate::Part part =
        m_delegate ? m_delegate->hitPart(m_view->visualRect(index),
                                         rowpaint::Mirror{m_view->layoutDirection(), m_view->visualRect(index)}.logical(pos), row)
                   : DocumentRowDelegate::Part::Row;
    switch (part) {
    case DocumentRowDelegate::Part::SelectBox:
        // Toggles the tick directly, which also works on tiles, where a tap elsewhere opens the
        // row.
        m_selection.flip(row);
        break;
    case DocumentRowDelegate::Part::Menu:
        openRowMenu(row, m_view->viewport()->mapToGlobal(pos));
        break;
    case DocumentRowDelegate::Part::Share:
    case DocumentRowDelegate::Part::Pdf:
        rowButton(part, row);
        break;
    case DocumentRowDelegate::Part::CopyLink:
        invoicing::copyShareLink(this, json::str(row, "share_link"));
        break;
    case DocumentRowDelegate::Part::Row:
        tapRow(row);
        break;
    }
}

// Each signal carries a model index, which is turned into a row at once. The tap position is
// relative to the viewport and gets mapped later, while the menu request's point is passed on as a
// global one.
void DocumentListPage::connectGestures()
{
    auto *gestures = new RowGestures(m_view);
    connect(gestures, &RowGestures::tapped, this, &DocumentListPage::onRowClicked);
    connect(gestures, &RowGestures::longPressed, this, [this](const QModelIndex &index) { longPressRow(m_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { openRowMenu(m_model->rowAt(index.row()), at); });
    // Goes straight to openRow() and not through tapRow(), so it opens the row in selection mode
    // as well.
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { openRow(m_model->rowAt(index.row())); });
    // Space selects as a long press does, or toggles in selection mode.
    connect(gestures, &RowGestures::spacePressed, this, [this](const QModelIndex &index) {
        const Json row = m_model->rowAt(index.row());
        if (m_selection.isOn())
            m_selection.flip(row);
        else
            longPressRow(row);
    });
}

// Does nothing without a selection or while a run is in progress. For quotations and "delete" the
// title reads "Confirm Delete" and the question "Are you sure you want to delete the selected
// quotations?". The call returns while the question is still open; the work begins in the click
// handler.
void DocumentListPage::handleBulkAction(const QString &action)
{
    if (m_selection.ids().isEmpty() || m_bulkRunning)
        return;
    const QString kindWords = m_setup.kind == invoicing::DocumentKind::Quotation
        ? QStringLiteral("the selected quotations")
        : translate(QStringLiteral("invoices.selected_invoices"));
    auto *ask = new QMessageBox(QMessageBox::Question, text(kConfirm) + QLatin1Char(' ') + capitalized(action),
                                text(kConfirmAction) + QLatin1Char(' ') + action + QLatin1Char(' ') + kindWords + QLatin1Char('?'),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("bulkActionQuestion"));
    // Shows translated words literally, with no part read as markup.
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *no = ask->addButton(text(kNo), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("bulkNoButton"));
    QPushButton *yes = ask->addButton(action.toUpper(), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("bulkYesButton"));
    if (action == QLatin1String("delete"))
        yes->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Enter and Escape both decline, so the action needs a deliberate press of the other button.
    ask->setDefaultButton(no);
    ask->setEscapeButton(no);
    connect(yes, &QPushButton::clicked, this, [this, action] {
        // The ids of the moment the user said yes: later ticks do not change what is processed.
        std::vector<Id> ids;
        for (const QString &id : m_selection.ids())
            ids.push_back(Id::fromText(id));
        QCoro::connect(runBulk(action, std::move(ids)), this, [] {});
    });
    ask->open();
}

// The parameters are taken by value because the coroutine suspends and its caller's variables are
// gone by the time it resumes.
QCoro::Task<void> DocumentListPage::runBulk(QString action, std::vector<Id> ids)
{
    // The page may be destroyed during an await; this pointer then turns null and the run ends
    // without touching a member.
    QPointer<DocumentListPage> self(this);
    m_bulkRunning = true;
    if (m_setup.bulkShowsLoading)
        setLoading(true);
    int notDone = 0;
    int unresolved = 0;
    for (const Id &id : ids) {
        // Looked up afresh for each id, since a timed reload during an await can replace the rows
        // and leave earlier iterators dangling. The found row is passed by value, so the item's
        // own coroutine keeps a copy.
        const list::Rows &rows = m_model->allRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Json &row) { return m_setup.idOf(row) == id; });
        // Gone from the list: nothing is sent for it.
        if (found == rows.end()) {
            ++notDone;
            continue;
        }
        // One after the other, each answered before the next goes out; the list reloads once at the end.
        const invoicing::WriteEnd end = co_await runBulkItem(action, *found);
        if (!self)
            co_return;
        // Of five ids, one gone from the list, one failed and one unanswered give notDone 2 and
        // unresolved 1; the two that succeeded are not counted.
        if (end == invoicing::WriteEnd::NotDone)
            ++notDone;
        else if (end == invoicing::WriteEnd::Unresolved)
            ++unresolved;
    }
    // Released before the hook below, which therefore runs with the selection already cleared and
    // a new run permitted.
    m_bulkRunning = false;
    exitSelection();
    bulkEnded(action, notDone, unresolved);
    if (m_setup.bulkShowsLoading)
        setLoading(false);
    // Runs after the loading view is lowered, so the old rows stay visible until the fresh ones
    // arrive.
    reload();
}
