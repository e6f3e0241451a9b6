#include "screens/partials/FieldIcons.h"
#include "screens/partials/list/RecordList.h"
#include "screens/partials/LoadStates.h"
#include "core/AppError.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/ListPager.h"
#include "screens/partials/list/RowActivation.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>
#include <unordered_set>

namespace {
enum Panel { RowsPanel, LoadingPanel, EmptyPanel, ErrorPanel };

QLabel *messageLabel()
{
    QLabel *label = plainLabel(QString());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A state panel: its content in the middle, and a button under it when there is one.
QWidget *centredPanel(QWidget *content, QPushButton *button, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    // A wrapping message takes the whole width; anything else sits in the middle.
    layout->addWidget(content, 0, qobject_cast<QLabel *>(content) ? Qt::Alignment() : Qt::AlignHCenter);
    if (button)
        layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

QAbstractItemView *makeView(RecordList::Presentation presentation, RecordTableModel *model, QWidget *parent)
{
    QAbstractItemView *view = nullptr;
    if (presentation == RecordList::Presentation::Table) {
        auto *table = new QTableView(parent);
        table->setModel(model);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->setHighlightSections(false);
        // No section sorted at first: the rows keep the order the server gave them.
        table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        table->horizontalHeader()->setSortIndicatorClearable(true);
        table->setSortingEnabled(true);
        table->setAlternatingRowColors(true);
        table->setWordWrap(false);
        view = table;
    } else {
        auto *cards = new QListView(parent);
        cards->setModel(model);
        cards->setResizeMode(QListView::Adjust);
        cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        cards->setMouseTracking(true);
        view = cards;
    }
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAccessibleName(QObject::tr("Records"));
    return view;
}
} // namespace

RecordList::RecordList(std::vector<list::Column> columns, Presentation presentation, QWidget *parent)
    : QWidget(parent), m_model(new RecordTableModel(std::move(columns), this)), m_pageSizes(list::defaultPageSizes())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search"));
    m_search->setAccessibleName(tr("Search"));
    clearableField(m_search);
    layout->addWidget(m_search);

    m_filterBar = new QWidget(this);
    m_filterLayout = new QHBoxLayout(m_filterBar);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_filterLayout->addStretch(1);
    m_filterBar->hide();
    layout->addWidget(m_filterBar);

    m_stack = new QStackedWidget(this);
    m_view = makeView(presentation, m_model, m_stack);
    m_stack->insertWidget(RowsPanel, m_view);

    m_loadingPanel = centredPanel(new LoadingIndicator(palette().color(QPalette::Highlight), 48), nullptr, m_stack);
    m_stack->insertWidget(LoadingPanel, m_loadingPanel);

    m_emptyMessage = messageLabel();
    m_emptyAction = new QPushButton;
    m_emptyAction->hide();
    QWidget *emptyPanel = centredPanel(m_emptyMessage, m_emptyAction, m_stack);
    emptyPanel->setProperty(loadstates::emptyMark, true);
    m_stack->insertWidget(EmptyPanel, emptyPanel);

    m_error = messageLabel();
    m_error->setAccessibleName(tr("Error"));
    m_retry = new QPushButton(tr("Retry"));
    m_retry->setAccessibleName(tr("Retry"));
    QWidget *errorPanel = centredPanel(m_error, m_retry, m_stack);
    errorPanel->setProperty(loadstates::errorMark, true);
    m_stack->insertWidget(ErrorPanel, errorPanel);
    layout->addWidget(m_stack, 1);

    m_pager = new ListPager(this);
    m_pager->setPageSizes(m_pageSizes, m_model->query().pageSize);
    layout->addWidget(m_pager);

    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(defaultSearchDelay);
    m_reloadTimer.setInterval(defaultReloadInterval);
    setEmptyState(tr("Nothing here yet"));
    onPageChanged();

    connect(m_search, &QLineEdit::textChanged, &m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_searchTimer.stop();
        m_model->setSearchText(m_search->text());
    });
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_model->setSearchText(m_search->text()); });
    connect(&m_reloadTimer, &QTimer::timeout, this, &RecordList::reload);
    connect(m_retry, &QPushButton::clicked, this, &RecordList::reload);
    connect(m_emptyAction, &QPushButton::clicked, this, [this] {
        if (m_emptyActionHandler)
            m_emptyActionHandler();
    });
    connect(m_pager, &ListPager::pageRequested, m_model, &RecordTableModel::setPageIndex);
    connect(m_pager, &ListPager::pageSizeChosen, m_model, &RecordTableModel::setPageSize);
    connect(m_model, &RecordTableModel::pageChanged, this, &RecordList::onPageChanged);
    onRowActivated(m_view, [this](const QModelIndex &index) { emit rowActivated(m_model->rowAt(index.row())); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordList::selectionChanged);
    // New rows, however they came, have ids of their own; a search or a sort keeps them.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->allRows().identity() != m_rowIdsOf || m_model->allRows().size() != m_rowIds.size())
            m_rowIdsRead = false;
    });
    // The ids are read when the first selection is made; a reload then finds them ready.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_rowIdsRead && m_view->selectionModel()->hasSelection() && m_model->rowCount() > 0)
            rowId(0);
    });
    setState(State::Idle);
}

RecordList::~RecordList() = default;

void RecordList::setCardDelegate(CardDelegate *delegate)
{
    delegate->setParent(this);
    m_view->setItemDelegate(delegate);
    if (auto *cards = qobject_cast<QListView *>(m_view))
        cards->setUniformItemSizes(delegate->hasUniformHeight());
}

void RecordList::setSearchDelay(std::chrono::milliseconds delay)
{
    m_searchTimer.setInterval(delay);
}

void RecordList::setReloadInterval(std::chrono::milliseconds interval)
{
    m_reloadTimer.setInterval(interval);
    if (interval.count() <= 0)
        m_reloadTimer.stop();
    else if (isVisible())
        m_reloadTimer.start();
}

void RecordList::setPageSizes(std::vector<int> sizes, int current)
{
    m_pageSizes = std::move(sizes);
    m_pager->setPageSizes(m_pageSizes, current);
    m_model->setPageSize(current);
}

void RecordList::setEmptyState(const QString &message, const QString &actionText, std::function<void()> action)
{
    m_emptyText = message;
    m_emptyActionHandler = std::move(action);
    m_emptyAction->setText(actionText);
    m_emptyAction->setAccessibleName(actionText);
    if (m_state == State::Empty)
        refreshState();
}

void RecordList::addFilterWidget(QWidget *widget)
{
    // Before the stretch, and next in the tab order after the search box or the last filter.
    QWidget *before = m_filterLayout->count() > 1 ? m_filterLayout->itemAt(m_filterLayout->count() - 2)->widget() : m_search;
    m_filterLayout->insertWidget(m_filterLayout->count() - 1, widget);
    QWidget::setTabOrder(before, widget);
    m_filterBar->show();
}

QString RecordList::errorText() const
{
    return m_state == State::Error ? m_error->text() : QString();
}

QString RecordList::emptyText() const
{
    return m_state == State::Empty ? m_emptyMessage->text() : QString();
}

void RecordList::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Idle:
    case State::Rows:
        m_stack->setCurrentIndex(RowsPanel);
        break;
    case State::Loading:
        m_stack->setCurrentIndex(LoadingPanel);
        break;
    case State::Empty:
        m_stack->setCurrentIndex(EmptyPanel);
        break;
    case State::Error:
        m_stack->setCurrentIndex(ErrorPanel);
        break;
    }
    m_pager->setVisible(state == State::Rows);
}

void RecordList::reload()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> RecordList::load()
{
    if (!m_loader)
        co_return;
    const quint64 generation = ++m_generation;
    m_sinceLoad.start();
    // Kept in this frame: a coroutine lambda's captures live in its function object, which must
    // outlive the load even if the page sets another loader or the list goes away meanwhile.
    const Loader loader = m_loader;
    const bool showing = m_hasLoaded && (m_state == State::Rows || m_state == State::Empty);
    if (!showing)
        setState(State::Loading);
    QPointer<RecordList> self(this);
    std::vector<Json> rows;
    QString failure;
    bool failed = false;
    try {
        rows = co_await loader();
    } catch (const std::exception &error) {
        failed = true;
        failure = ::errorText(error);
    } catch (...) {
        failed = true;
        failure = tr("Something went wrong");
    }
    if (!self || generation != m_generation)
        co_return;  // gone, or overtaken by a newer load
    if (failed) {
        // A periodic reload that fails keeps the rows on screen; only a list with nothing to show
        // turns to the error and its Retry.
        if (!(m_hasLoaded && (m_state == State::Rows || m_state == State::Empty))) {
            m_error->setText(failure);
            setState(State::Error);
        }
        emit loadFailed(failure);
        co_return;
    }
    showRows(std::move(rows));
}

void RecordList::showRows(std::vector<Json> rows)
{
    const std::vector<Json> ids = selectedIds();
    const int scroll = m_view->verticalScrollBar()->value();
    m_hasLoaded = true;
    m_model->setRows(std::move(rows));
    refreshState();
    selectIds(ids);
    m_view->verticalScrollBar()->setValue(scroll);
    emit loaded();
}

void RecordList::onPageChanged()
{
    m_pager->showPage(m_model->pageIndex(), m_model->pageCount(), m_model->filteredCount());
    if (m_state == State::Rows || m_state == State::Empty)
        refreshState();
}

void RecordList::refreshState()
{
    const bool nothingLoaded = m_model->allRows().empty();
    if (!nothingLoaded && m_model->filteredCount() > 0) {
        setState(State::Rows);
        return;
    }
    // Rows that the search or a filter hide are not "nothing here": say so, without the action.
    m_emptyMessage->setText(nothingLoaded ? m_emptyText : tr("No matching records"));
    m_emptyAction->setVisible(nothingLoaded && m_emptyActionHandler && !m_emptyAction->text().isEmpty());
    setState(State::Empty);
}

std::vector<int> RecordList::selectedRowNumbers() const
{
    // One mark per row, from the selection's ranges: a whole list selected costs one pass, not
    // a search per selected cell.
    std::vector<char> marked(size_t(m_model->rowCount()), 0);
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection())
        for (int row = qMax(0, range.top()); row <= range.bottom() && row < m_model->rowCount(); ++row)
            marked[size_t(row)] = 1;
    std::vector<int> rows;
    for (size_t row = 0; row < marked.size(); ++row)
        if (marked[row])
            rows.push_back(int(row));
    return rows;
}

std::vector<Json> RecordList::selectedRows() const
{
    std::vector<Json> selected;
    for (int row : selectedRowNumbers())
        selected.push_back(m_model->rowAt(row));
    return selected;
}

namespace {
// Two ids as the host sent them name one record: the same value, or the same text form (17 and
// "17"). Compared as values first: a reload keeps thousands of rows selected, and a text made for
// each would cost more than the reload itself.
bool sameId(const Json &a, const Json &b)
{
    if (a.type() == b.type() && a == b)
        return true;
    return (a.is_number() || b.is_number()) && json::textOrEmpty(a) == json::textOrEmpty(b);
}

std::string idText(const Json &id) { return json::textOrEmpty(id).toStdString(); }
} // namespace

const Json &RecordList::rowId(int row)
{
    if (!m_rowIdsRead) {
        const list::Rows &all = m_model->allRows();
        m_rowIds.clear();
        m_rowIds.reserve(all.size());
        for (const Json &record : all)
            m_rowIds.push_back(json::at(record, m_idKey.c_str()));
        m_rowIdsOf = all.identity();
        m_rowIdsRead = true;
    }
    return m_rowIds[size_t(m_model->recordNumberAt(row))];
}

std::vector<Json> RecordList::selectedIds()
{
    std::vector<Json> ids;
    const std::vector<int> rows = selectedRowNumbers();
    ids.reserve(rows.size());
    for (int row : rows) {
        // A row without an id, or with an empty one, cannot be found again.
        const Json &id = rowId(row);
        if (!id.is_null() && !(id.is_string() && id.get_ref<const std::string &>().empty()))
            ids.push_back(id);
    }
    return ids;
}

void RecordList::selectIds(const std::vector<Json> &ids)
{
    if (ids.empty())
        return;
    // A reload mostly brings the same rows in the same order: each row is first compared with
    // the next id kept, and only a row out of that order is looked up among them all.
    std::unordered_set<std::string> all;
    size_t next = 0;
    const auto chosen = [&](const Json &id) {
        if (id.is_null() || (id.is_string() && id.get_ref<const std::string &>().empty()))
            return false;
        if (next < ids.size() && sameId(ids[next], id)) {
            ++next;
            return true;
        }
        if (all.empty())
            for (const Json &kept : ids)
                all.insert(idText(kept));
        return all.contains(idText(id));
    };
    // One range per run of selected rows, so that all rows selected make one range.
    QItemSelection selection;
    QModelIndex first;
    const int lastColumn = qMax(0, m_model->columnCount() - 1);
    int runStart = -1;
    const int rows = m_model->rowCount();
    for (int row = 0; row <= rows; ++row) {
        const bool selected = row < rows && chosen(rowId(row));
        if (selected && runStart < 0)
            runStart = row;
        if (!selected && runStart >= 0) {
            selection.append(QItemSelectionRange(m_model->index(runStart, 0), m_model->index(row - 1, lastColumn)));
            if (!first.isValid())
                first = m_model->index(runStart, 0);
            runStart = -1;
        }
    }
    if (!first.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void RecordList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_reloadTimer.interval() > 0)
        m_reloadTimer.start();
    // Never loaded, or hidden for longer than the reload interval: the rows are due now.
    if (m_loader && (m_generation == 0 || (m_reloadTimer.interval() > 0 && m_sinceLoad.isValid()
                                           && m_sinceLoad.elapsed() >= m_reloadTimer.interval())))
        reload();
}

void RecordList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_reloadTimer.stop();
}
