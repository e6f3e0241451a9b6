#pragma once
// What was posted to one journal, account or tax: its entries and its items in two tabs, for a
// date range the user may pick. An entry opens a sheet with its lines and attached invoices; an
// invoice opens in the invoice list and the page reloads when it comes back.
#include <QDate>
#include <QWidget>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/Translations.h"
#include "core/list/Rows.h"

class LoadFailedView;
class PageTasks;
class QDialog;
class QListView;
class RecordTableModel;
class QStackedWidget;
class QTabBar;
class QToolButton;
struct JournalLoad;

class JournalDetailsPage : public QWidget {
    Q_OBJECT
public:
    // "name" and one of "id", "coa_id", "taxid".
    explicit JournalDetailsPage(Json details, QWidget *parent = nullptr);

    QString translate(const QString &key) const { return _translations.translateValue(key); }
    void _loadEntries();
    void _showDateFilter();
    void setDateRange(QDate from, QDate to);
    void _showEntryDetails(const Json &entry);
    void _viewInvoice(const Json &invoice);

    bool isLoading() const { return _loading; }
    const list::Rows &entries() const;
    const list::Rows &items() const;
    QTabBar *tabBar() const { return _tabBar; }
    QListView *entryList() const { return _entryList; }
    QListView *itemList() const { return _itemList; }
    QToolButton *dateButton() const { return _dateButton; }
    QToolButton *refreshButton() const { return _refresh; }
    QDialog *entrySheet() const { return _sheet; }
    LoadFailedView *loadFailedView() const { return _failed; }

private:
    enum Task { Load };
    void loaded(JournalLoad load);
    void render();

    PageTasks *_tasks;
    Translations _translations;
    Json _details;
    bool _loading = true;
    bool _loaded = false;  // the entries came at least once
    std::optional<std::pair<QDate, QDate>> _range;
    QToolButton *_dateButton, *_refresh;
    QTabBar *_tabBar;
    QStackedWidget *_body;
    QStackedWidget *_entryState, *_itemState;
    QListView *_entryList, *_itemList;
    RecordTableModel *_entryModel, *_itemModel;
    QDialog *_sheet = nullptr;
    LoadFailedView *_failed;
};
