/*
 * Loads three lists in one request and shows each in its own tab. The tab number ties everything
 * together: it indexes the stacks, models, lists and failure views, and j::listKey() turns it into
 * the key that the search and the details need. _loadAccountingData() starts a load and render()
 * spreads the reply over the tabs. A row activated in a tab or picked in the search ends in
 * _openJournalDetails(), which pushes the details page.
 */
#include "screens/accounting/journals/JournalEntriesPage.h"
#include "screens/accounting/journals/AccountingSearchPage.h"
#include "screens/accounting/journals/JournalDetailsPage.h"
#include "screens/accounting/journals/JournalRows.h"

#include "api/accounting/ChartOfAccounts.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/RowActivation.h"

#include <QDebug>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace j = accounting::journals;

JournalEntriesPage::JournalEntriesPage(QWidget *parent) : QWidget(parent), _tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("JournalEntriesPage"));
    _translations.loadCurrent();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const TitleBar top = makeTitleBar(this, translate(QStringLiteral("accounting.title")));
    _refresh = addTitleAction(top, Icons::RotateRight, QStringLiteral("Refresh"));
    _search = addTitleAction(top, Icons::MagnifyingGlass, QStringLiteral("Search"));
    connect(_refresh, &QToolButton::clicked, this, &JournalEntriesPage::_loadAccountingData);
    connect(_search, &QToolButton::clicked, this, &JournalEntriesPage::_showSearch);
    layout->addWidget(top.bar);

    _tabBar = new QTabBar(this);
    _tabBar->setExpanding(true);
    _tabBar->setAccessibleName(translate(QStringLiteral("accounting.title")));
    _tabBar->setFocusPolicy(Qt::StrongFocus);
    // The order of these labels must match the numbering of j::listKey() and of the lists in
    // ChartTabs, because all are addressed by the same index.
    for (const char *tab : {"accounting.tabs.chart_of_accounts", "accounting.tabs.journals", "accounting.tabs.tax_accounts"})
        _tabBar->addTab(translate(QString::fromLatin1(tab)));
    layout->addWidget(_tabBar);

    _body = new QStackedWidget(this);
    _body->addWidget(loadingView(_body));
    _tabs = new QStackedWidget(_body);
    for (int tab = 0; tab < 3; ++tab) {
        // Each tab stacks the "no data" label at 0, the list at 1 and the failure view at 2.
        // showsRows() and render() rely on these numbers.
        _states[tab] = new QStackedWidget(_tabs);
        QLabel *none = plainLabel(translate(QStringLiteral("accounting.error.no_data")), _states[tab]);
        none->setAlignment(Qt::AlignCenter);
        none->setProperty(loadstates::emptyMark, true);
        _states[tab]->addWidget(none);
        _models[tab] = new journalrows::TabRows(j::listKey(tab), false, this);
        _lists[tab] = new QListView(_states[tab]);
        _lists[tab]->setModel(_models[tab]);
        _lists[tab]->setUniformItemSizes(true);
        _lists[tab]->setAccessibleName(_tabBar->tabText(tab));
        _lists[tab]->setIconSize(QSize(20, 20));
        // The handler below keeps this pointer, not a copy of the characters, so the key text has
        // to live as long as the page.
        const char *key = j::listKey(tab);
        onRowActivated(_lists[tab], [this, key](const QModelIndex &index) {
            _openJournalDetails(key, index.data(journalrows::RowRole).value<Json>());
        });
        _states[tab]->addWidget(_lists[tab]);
        _tabFailed[tab] = new LoadFailedView(_states[tab]);
        // A tab's retry reloads all three lists, since they come in one reply.
        connect(_tabFailed[tab], &LoadFailedView::retryRequested, this, &JournalEntriesPage::_loadAccountingData);
        _states[tab]->addWidget(_tabFailed[tab]);
        _tabs->addWidget(_states[tab]);
    }
    _body->addWidget(_tabs);
    _failed = new LoadFailedView(_body);
    connect(_failed, &LoadFailedView::retryRequested, this, &JournalEntriesPage::_loadAccountingData);
    _body->addWidget(_failed);
    layout->addWidget(_body, 1);
    connect(_tabBar, &QTabBar::currentChanged, _tabs, &QStackedWidget::setCurrentIndex);

    _menu = new BottomMenuBar(4, this);
    connect(_menu, &BottomMenuBar::tapped, _menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(_menu);
    _loadAccountingData();
}

// False before the first reply too, because a QStackedWidget starts on the page added first, here
// the label.
bool JournalEntriesPage::showsRows(int tab) const { return _states[tab]->currentIndex() == 1; }

// Used for the first load, the refresh button and every retry. The loading view covers the tabs
// while the request runs, but the models keep their rows.
void JournalEntriesPage::_loadAccountingData()
{
    _loading = true;
    _body->setCurrentIndex(0);
    _tasks->latest<api::accounting::ChartTabs>(
        Load, api::accounting::loadChartTabs(),
        [this](api::accounting::ChartTabs tabs) {
            _loading = false;
            // Stays true from the first success on; the failure handler uses it to choose between
            // the old tabs and the failure view.
            _loaded = true;
            render(std::move(tabs));
        },
        [this](const std::exception &e) {
            // The lists shown before stay; before any came, the failure shows with a way to try
            // again, never "No data".
            const QString failure =
                _translations.translate(QStringLiteral("accounting.error.loading"), {{QStringLiteral("error"), errorText(e)}});
            MessageBar::showError(this, failure);
            _loading = false;
            _failed->setError(failure);
            // The cast gives both arms of the conditional a common pointer type.
            _body->setCurrentWidget(_loaded ? static_cast<QWidget *>(_tabs) : _failed);
        });
}

// Decides for each tab what it shows and adds up the unreadable entries for one message. For
// example, 12 rows with 1 unreadable show the list, no rows with 2 unreadable show the failure
// view, and a list that was not given shows "no data"; the message then counts 3.
void JournalEntriesPage::render(api::accounting::ChartTabs tabs)
{
    int unreadable = 0;
    for (int tab = 0; tab < 3; ++tab) {
        j::TabList &list = tabs[size_t(tab)];
        const int unreadableHere = list.unreadable;
        // Must be read before the rows are moved into the model below, since a moved-from list no
        // longer tells whether it held any.
        const bool none = list.rows.empty();
        const bool given = list.given;
        _models[tab]->setRows(std::move(list.rows));
        if (none && unreadableHere > 0) {
            // Nothing but entries that could not be read: the tab could not be read, never "No data".
            _tabFailed[tab]->setError(_translations.translate(QStringLiteral("accounting.error.unreadable"),
                                                              {{QStringLiteral("count"), QString::number(unreadableHere)}}));
            _states[tab]->setCurrentIndex(2);
        } else {
            // The label depends on whether the list was given, not on its length: a given list
            // without rows still gets the list page.
            _states[tab]->setCurrentIndex(given ? 1 : 0);
        }
        unreadable += unreadableHere;
    }
    _body->setCurrentIndex(1);
    // Entries that are not records are left out, never without a word.
    if (unreadable > 0)
        MessageBar::showError(this, _translations.translate(QStringLiteral("accounting.error.unreadable"),
                                                            {{QStringLiteral("count"), QString::number(unreadable)}}));
}

void JournalEntriesPage::_showSearch()
{
    // The search covers the tab in front when the button is clicked, with the rows its model holds
    // at that moment.
    const int tab = _tabBar->currentIndex();
    const char *key = j::listKey(tab);
    qDebug().noquote() << "Opening search for type:" << key;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A result goes through the same method as a row in the tab, so both open the details with the
    // same arguments.
    auto *search = new AccountingSearchPage(_models[tab]->rows(), key, [this, key](const Json &row) { _openJournalDetails(key, row); });
    navigator->push(search);
}

void JournalEntriesPage::_openJournalDetails(const char *key, const Json &row)
{
    // The key takes part in building the arguments because the details page expects a different id
    // field for each kind of row.
    const Json args = j::detailsArguments(key, row);
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->push(new JournalDetailsPage(args));
        return;
    }
    // Reached only when the page sits under no Navigator, so the user gets a message instead of a
    // click without effect.
    MessageBar::showError(this, QStringLiteral("Error opening details"));
}
