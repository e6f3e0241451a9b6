#pragma once
// The organisation's chart of accounts, journals and taxes in three tabs, each searchable by name
// or code; a row opens the entries and items posted to it. A failed reload keeps what was shown.
#include <QWidget>
#include "api/accounting/ChartOfAccounts.h"
#include "core/Json.h"
#include "core/Translations.h"

class BottomMenuBar;
class LoadFailedView;
class PageTasks;
class QListView;
class QStackedWidget;
namespace journalrows {
class TabRows;
}
class QTabBar;
class QToolButton;

class JournalEntriesPage : public QWidget {
    Q_OBJECT
public:
    explicit JournalEntriesPage(QWidget *parent = nullptr);

    QString translate(const QString &key) const { return _translations.translateValue(key); }
    void _loadAccountingData();
    void _showSearch();
    // `key` is "coa", "journals" or "taxes".
    void _openJournalDetails(const char *key, const Json &row);

    bool isLoading() const { return _loading; }
    QTabBar *tabBar() const { return _tabBar; }
    QListView *list(int tab) const { return _lists[tab]; }
    // The tab shows its rows (true), that it has no data, or that its rows could not be read.
    bool showsRows(int tab) const;
    LoadFailedView *tabFailedView(int tab) const { return _tabFailed[tab]; }
    QToolButton *refreshButton() const { return _refresh; }
    QToolButton *searchButton() const { return _search; }
    LoadFailedView *loadFailedView() const { return _failed; }

private:
    enum Task { Load };
    void render(api::accounting::ChartTabs tabs);

    PageTasks *_tasks;
    Translations _translations;
    bool _loading = true;
    bool _loaded = false;  // the chart came at least once
    QToolButton *_refresh = nullptr, *_search = nullptr;
    QTabBar *_tabBar = nullptr;
    QStackedWidget *_body = nullptr;
    QStackedWidget *_tabs = nullptr;
    QStackedWidget *_states[3] = {nullptr, nullptr, nullptr};
    // A tab whose list held nothing but entries that could not be read: its failure, not "No data".
    LoadFailedView *_tabFailed[3] = {nullptr, nullptr, nullptr};
    QListView *_lists[3] = {nullptr, nullptr, nullptr};
    journalrows::TabRows *_models[3] = {nullptr, nullptr, nullptr};
    BottomMenuBar *_menu = nullptr;
    LoadFailedView *_failed = nullptr;
};
