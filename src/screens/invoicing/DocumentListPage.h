#pragma once
// The page both document lists are, the invoices of one type and the quotations. It loads every
// document of the organisation in one request, filters them locally, sorts every filtered row,
// shows them a page at a time as tiles (wide) or cards (narrow), and reloads every minute while
// it is open. Selection mode takes rows across pages for bulk actions, run one after the other.
// A load that fails before any rows came shows its error and a way to try again, never the empty
// state that invites creating the documents again; a later reload that fails keeps the rows and
// says so once.
//
// What differs between the two (their texts, search and filters, row menus, actions, editor) a
// subclass gives through its Setup and the hooks below; it builds its own parts into
// controlsLayout() and rowsHeaderLayout(), sets its row painter, and calls start().
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "core/Id.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/list/RecordSet.h"
#include "screens/invoicing/DocumentRowDelegate.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/list/BoundSelection.h"

class BottomMenuBar;
class CheckedWrites;
class UnresolvedDrafts;
class InvoicePaginationBar;
class LoadFailedView;
class PageTasks;
class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class RecordTableModel;

class DocumentListPage : public QWidget {
    Q_OBJECT
public:
    // A text of the page: its translation key (the invoice list's words) and its fixed English
    // form (the quotation screens' words, and the invoice list's where a language lacks the key).
    // Both start empty, so a text a page leaves unset reads as nothing, never as stray memory.
    struct Text {
        const char *key = "";
        const char *english = "";
    };
    // A bulk action's button in the title bar, shown while rows are selected (and `offered`).
    struct BulkAction {
        const char *word = "";  // "delete", "cancel", "reject", "invoice": the question names it
        char32_t glyph = 0;
        Text name;
        const char *objectName = "";
        std::function<bool()> offered;
    };
    // A load's documents, and how many entries of the reply were not documents (left out, and
    // said so: a list never loses rows without a word).
    using DocumentRows = api::RecordRows;
    struct Setup {
        invoicing::DocumentKind kind = invoicing::DocumentKind::Invoice;
        const char *objectName = "";
        std::vector<list::Column> columns;
        std::function<Id(const Json &row)> idOf;
        Text title;
        int menuIndex = 0;
        const char *rowsObjectName = "";
        Text rowsName;
        std::vector<Text> emptyLines;
        Text noMatch;
        Text addName;
        const char *addObjectName = "";
        Text loadFailed;
        Text unreadable;  // "%1 quotation(s) could not be read"
        std::vector<BulkAction> bulkActions;
        // Invoices hold the loading view over a whole bulk run; each quotation action holds its own.
        bool bulkShowsLoading = false;
        std::chrono::milliseconds reloadInterval{60000};
        // A new document's save: its drafts whose outcome is not known are offered above the
        // rows, each opening its editor again (draftWord names one: "New quotation").
        const api::WriteDecl *draftWrite = nullptr;
        Text draftWord;
    };

    ~DocumentListPage() override;

    // The loading view replaces the body while set (actions hold it during their request).
    void setLoading(bool loading);
    bool isLoading() const { return _isLoading; }
    // Loads the list again, keeping filters, sort, page and selection.
    void reload();
    // The full load: session refresh, then the list, under the loading view.
    void refresh();

    // The organisation of the last session refresh (templates for output and messages).
    const std::optional<Json> &organisation() const { return _organisation; }
    QString translate(const QString &key) const { return m_t.translateValue(key); }
    // A text in the list's language: the key's translation for invoices, the English for quotations.
    QString text(const Text &t) const;

    std::vector<Json> shownRows() const;
    int filteredCount() const;
    InvoicePaginationBar *pagination() const { return m_pagination; }
    QListView *view() const { return m_view; }
    // The body shown: "loading", "failed", "empty", "nomatch" or "rows".
    QString bodyState() const;
    LoadFailedView *loadFailedView() const { return m_failed; }

    // Selection (ids as text, in the order chosen).
    bool isSelectionMode() const { return m_selection.isOn(); }
    const QStringList &selectedIds() const { return m_selection.ids(); }
    void setSelectionMode(bool on);
    void setRowSelected(const Json &row, bool selected);
    void longPressRow(const Json &row);
    void tapRow(const Json &row);
    bool allSelected() const;
    void toggleSelectAll();
    void exitSelection();
    // Asks once, then runs the action over every selected row, one after the other, and reloads once.
    void handleBulkAction(const QString &action);

    // The entries of a row's menu.
    virtual QMenu *buildRowMenu(const Json &row, QWidget *parent) = 0;

protected:
    DocumentListPage(Setup setup, QWidget *parent);
    // Called by the subclass once its parts are in place: the first render and the full load.
    void start();

    // What the subclass builds in: its search and filters (above the list) and the card over the
    // rows, and its own title-bar buttons.
    QVBoxLayout *controlsLayout() const { return m_controls; }
    QVBoxLayout *rowsHeaderLayout() const { return m_rowsHeader; }
    void setRowDelegate(DocumentRowDelegate *delegate);
    DocumentRowDelegate *rowDelegate() const { return m_delegate; }
    RecordTableModel *model() const { return m_model; }
    BoundSelection &selection() { return m_selection; }
    BottomMenuBar *menuBar() const { return m_menu; }
    QToolButton *filterButton() const { return m_filter; }
    QToolButton *sortButton() const { return m_sortButton; }
    bool isSearchShown() const { return _showSearch; }
    void setSearchShownFlag(bool shown);
    // Where the row actions' writes tell an outcome decided after no answer, and show one still
    // unresolved.
    CheckedWrites *writes() const { return m_writes; }
    void openRowMenu(const Json &row, const QPoint &globalPos);
    void updateAppBar();

    // The documents, as the list's search text narrows them on the host.
    virtual QCoro::Task<DocumentRows> loadRows() = 0;
    // The rows of a successful load, before the model takes them.
    virtual void rowsLoaded(const list::Rows &rows) { Q_UNUSED(rows); }
    // A full load begins (the session refresh first).
    virtual void fullLoadStarted() {}
    virtual void openRow(const Json &row) = 0;
    virtual void newDocument() = 0;
    // A tap on a row's share or PDF button.
    virtual void rowButton(DocumentRowDelegate::Part part, const Json &row) = 0;
    virtual void searchShownChanged(bool shown) = 0;
    virtual void showFilterMenu() = 0;
    virtual void showSortMenu() = 0;
    // Whether a new document's draft belongs on this list (its type); opens its editor again.
    virtual bool listsDraft(const api::Pending &pending) const
    {
        Q_UNUSED(pending);
        return true;
    }
    virtual void openDraft(const QString &draft) { Q_UNUSED(draft); }
    // One row of a bulk run: done, not done (passed over or failed), or its outcome not known yet.
    virtual QCoro::Task<invoicing::WriteEnd> runBulkItem(QString action, Json row) = 0;
    // The run has ended; `notDone` rows were passed over or failed, and the outcome of
    // `unresolved` rows is not known yet (each kept with its row, looked for before it is offered again).
    virtual void bulkEnded(const QString &action, int notDone, int unresolved) = 0;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Translations m_t;
    PageTasks *m_tasks;
    std::optional<Json> _organisation;

private:
    void buildAppBar(QHBoxLayout *bar);
    void render();
    void loadFailed(const QString &why);
    void followWidth();
    void updateSelectionView();
    void onRowClicked(const QModelIndex &index, const QPoint &pos);
    void connectGestures();
    QCoro::Task<void> runBulk(QString action, std::vector<Id> ids);

    Setup m_setup;
    CheckedWrites *m_writes;
    bool _isLoading = true;
    bool _showSearch = false;
    bool m_loadFailing = false;  // the last load failed: the next failure says nothing new
    bool m_loadedOnce = false;
    bool m_firstShow = true;
    bool m_bulkRunning = false;
    BoundSelection m_selection;

    QLabel *m_title;
    QToolButton *m_selectAll, *m_exitSelection, *m_selectionMode;
    QToolButton *m_refresh, *m_searchToggle, *m_filter, *m_sortButton, *m_add;
    std::vector<QToolButton *> m_bulkButtons;
    QVBoxLayout *m_controls;
    UnresolvedDrafts *m_drafts = nullptr;
    QVBoxLayout *m_rowsHeader;
    QStackedWidget *m_body;
    QStackedWidget *m_listArea;
    QStackedWidget *m_rowStack;
    LoadFailedView *m_failed;
    QListView *m_view;
    RecordTableModel *m_model;
    DocumentRowDelegate *m_delegate = nullptr;
    InvoicePaginationBar *m_pagination;
    BottomMenuBar *m_menu;
    QTimer *m_refreshTimer;
};
