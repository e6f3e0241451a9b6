#pragma once
// The list a page places: a debounced search box, an optional row of the page's filters, the
// rows (a table, or cards drawn by a CardDelegate), a pager, and the loading, empty and error
// states. The page gives the columns and a loader; the list runs the loader, drops replies that
// a newer load has overtaken, and reloads periodically while it is visible, keeping the search,
// sort, page and the selection of rows that keep their id.
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>
#include "core/list/RecordTableModel.h"

class CardDelegate;
class ListPager;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class RecordList : public QWidget {
    Q_OBJECT
public:
    enum class Presentation { Table, Cards };
    enum class State { Idle, Loading, Rows, Empty, Error };
    using Loader = std::function<QCoro::Task<std::vector<Json>>()>;

    static constexpr std::chrono::milliseconds defaultSearchDelay{500};
    static constexpr std::chrono::milliseconds defaultReloadInterval{60000};

    // Cards need a delegate (setCardDelegate) before they show anything useful.
    explicit RecordList(std::vector<list::Column> columns, Presentation presentation = Presentation::Table,
                        QWidget *parent = nullptr);
    ~RecordList() override;

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // Runs the loader now; a load still out is overtaken and its reply dropped.
    void reload();

    void setCardDelegate(CardDelegate *delegate);  // the list takes it
    void setSearchDelay(std::chrono::milliseconds delay);
    // 0 stops the periodic reload; the timer only runs while the list is visible.
    void setReloadInterval(std::chrono::milliseconds interval);
    void setPageSizes(std::vector<int> sizes, int current);
    // The member that identifies a row across reloads ("id" unless the page says otherwise).
    void setIdKey(std::string key)
    {
        m_idKey = std::move(key);
        m_rowIdsRead = false;
    }
    // The message (and optional action) shown when the loader gives no rows.
    void setEmptyState(const QString &message, const QString &actionText = {}, std::function<void()> action = {});
    void setSelectionMode(QAbstractItemView::SelectionMode mode) { m_view->setSelectionMode(mode); }

    // The page's filter controls go in a row under the search box, shown once it holds one.
    void addFilterWidget(QWidget *widget);
    void setFilter(const QString &name, list::ListQuery::Filter filter) { m_model->setFilter(name, std::move(filter)); }
    void removeFilter(const QString &name) { m_model->removeFilter(name); }

    RecordTableModel *model() const { return m_model; }
    QAbstractItemView *view() const { return m_view; }
    QLineEdit *searchBox() const { return m_search; }
    ListPager *pager() const { return m_pager; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *emptyActionButton() const { return m_emptyAction; }
    State state() const { return m_state; }
    bool isReloadScheduled() const { return m_reloadTimer.isActive(); }
    QString errorText() const;
    QString emptyText() const;

    std::vector<Json> selectedRows() const;

signals:
    void rowActivated(const Json &row);
    void selectionChanged();
    // A load finished and its rows are shown (state Rows or Empty).
    void loaded();
    // A load failed; when rows were already shown (a periodic reload) they stay and only this says so.
    void loadFailed(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<void> load();
    void setState(State state);
    void showRows(std::vector<Json> rows);
    void onPageChanged();
    void refreshState();
    std::vector<int> selectedRowNumbers() const;
    // The selected rows' ids as they came, in the rows' order (none for a row without one).
    std::vector<Json> selectedIds();
    // A row's id, from the ids of every row read in one pass once something is selected: a reload
    // keeping a large selection reads its rows' ids while they are fresh in memory, not from rows
    // loaded long before.
    const Json &rowId(int row);
    // Selects the rows with these ids; ids compare by text form (17 and "17" are one id).
    void selectIds(const std::vector<Json> &ids);

    RecordTableModel *m_model;
    QLineEdit *m_search;
    QWidget *m_filterBar;
    QHBoxLayout *m_filterLayout;
    QStackedWidget *m_stack;
    QAbstractItemView *m_view;
    QWidget *m_loadingPanel;
    QLabel *m_emptyMessage;
    QPushButton *m_emptyAction;
    QLabel *m_error;
    QPushButton *m_retry;
    ListPager *m_pager;
    QTimer m_searchTimer;
    QTimer m_reloadTimer;

    Loader m_loader;
    std::function<void()> m_emptyActionHandler;
    QString m_emptyText;
    std::string m_idKey = "id";
    std::vector<Json> m_rowIds;  // by the rows' places in allRows(), when read
    const void *m_rowIdsOf = nullptr;  // the rows they were read from (list::Rows::identity)
    bool m_rowIdsRead = false;
    std::vector<int> m_pageSizes;
    State m_state = State::Idle;
    quint64 m_generation = 0;
    bool m_hasLoaded = false;
    QElapsedTimer m_sinceLoad;  // started when a load begins
};
