#include "screens/sales/QuotationsPage.h"

#include "api/sales/Quotations.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/invoicing/InvoicePaginationBar.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/EmptyListView.h"
#include "screens/sales/QuotationFilterBar.h"
#include "screens/sales/QuotationRowDelegate.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum QuotationListTask { QuotationLoad = 1 };
enum QuotationBody { QuotationLoadingBody, QuotationContentBody };
enum QuotationListPanel { QuotationEmptyList, QuotationRowsList };
constexpr int kWideQuotations = 600;  // tiles and chip labels from this width
constexpr int kQuotesMenuIndex = 2;
const std::vector<int> kQuotationPageSizes{10, 25, 50, 100};

// The pagination bar's texts, in the quotation screens' fixed English.
QString paginationText(const QString &key)
{
    static const QHash<QString, QString> texts{{QStringLiteral("invoices.items_count"), QStringLiteral("items")},
                                               {QStringLiteral("invoices.show"), QStringLiteral("Show:")},
                                               {QStringLiteral("invoices.first_page"), QStringLiteral("First Page")},
                                               {QStringLiteral("invoices.previous_page"), QStringLiteral("Previous Page")},
                                               {QStringLiteral("invoices.next_page"), QStringLiteral("Next Page")},
                                               {QStringLiteral("invoices.last_page"), QStringLiteral("Last Page")}};
    return texts.value(key, key);
}

QWidget *salesIntelligenceCard(QWidget *parent)
{
    auto *card = new ClickableFrame(parent);
    card->setObjectName(QStringLiteral("salesIntelligenceCard"));
    card->setAccessibleName(QStringLiteral("Sales Intelligence"));
    makeCard(card);
    auto *layout = new QHBoxLayout(card);
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(Icons::ChartLine, Icons::Style::Solid, 18, Theme::color(Theme::Role::Primary)));
    layout->addWidget(icon);
    layout->addWidget(plainLabel(QStringLiteral("Sales Intelligence"), card), 1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(Icons::pixmap(Icons::ArrowRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    layout->addWidget(arrow);
    return card;
}
} // namespace

std::chrono::milliseconds &QuotationsPage::reloadInterval()
{
    static std::chrono::milliseconds interval{60000};
    return interval;
}

QuotationsPage::QuotationsPage(QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)), m_model(new RecordTableModel(sales::quotationListColumns(), this))
{
    setObjectName(QStringLiteral("QuotationsPage"));
    m_model->setPageSize(kQuotationPageSizes.front());
    m_selection.bind(m_model, [](const Json &row) { return sales::QuotationRecord::idOf(row).text(); },
                     [this] { updateSelectionView(); });
    applyQuery();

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
    m_body->insertWidget(QuotationLoadingBody, loading);

    auto *content = new QWidget(m_body);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *intelligence = salesIntelligenceCard(content);
    connect(static_cast<ClickableFrame *>(intelligence), &ClickableFrame::activated, this, &QuotationsPage::showSalesAnalyticsDialog);
    auto *intelligenceRow = new QHBoxLayout;
    intelligenceRow->setContentsMargins(16, 8, 16, 0);
    intelligenceRow->addWidget(intelligence);
    contentLayout->addLayout(intelligenceRow);

    m_filters = new QuotationFilterBar(content);
    // Filtering is local and cheap: every change refilters at once.
    connect(m_filters, &QuotationFilterBar::searchChanged, m_model, &RecordTableModel::setSearchText);
    connect(m_filters, &QuotationFilterBar::statusChosen, this, &QuotationsPage::setStatusFilter);
    connect(m_filters, &QuotationFilterBar::dateRangeChosen, this, &QuotationsPage::setDateRange);
    connect(m_filters, &QuotationFilterBar::amountWindowChanged, this, &QuotationsPage::setAmountWindow);
    contentLayout->addWidget(m_filters);

    m_listArea = new QStackedWidget(content);
    m_listArea->insertWidget(QuotationEmptyList,
                             emptyListView(Icons::FileInvoice, 64,
                                           {QStringLiteral("No quotations yet"), QStringLiteral("Create your first quotation")},
                                           "emptyState", m_listArea));
    m_rowStack = new QStackedWidget(m_listArea);
    m_view = new QListView(m_rowStack);
    m_view->setObjectName(QStringLiteral("quotationRows"));
    m_view->setAccessibleName(QStringLiteral("Quotations"));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContentsMargins(16, 0, 16, 0);
    m_delegate = new QuotationRowDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    auto *avatars = new PictureCache(QSize(40, 40), m_view);
    connect(avatars, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    m_delegate->setPictures(avatars);
    m_model->setAccessibleText(&QuotationRowDelegate::spokenText);
    connectGestures();
    m_rowStack->addWidget(m_view);
    m_rowStack->addWidget(emptyListView(Icons::Filter, 48, {QStringLiteral("No quotations match the filter")}, "noMatchView", m_rowStack));
    auto *rows = new QWidget(m_listArea);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(16, 0, 16, 0);
    rowsLayout->addWidget(m_rowStack);
    m_listArea->insertWidget(QuotationRowsList, rows);
    contentLayout->addWidget(m_listArea, 1);

    m_pagination = new InvoicePaginationBar(&paginationText, kQuotationPageSizes,
                                            kQuotationPageSizes.front(), content);
    m_pagination->setObjectName(QStringLiteral("quotationPagination"));
    connect(m_pagination, &InvoicePaginationBar::pageRequested, m_model, &RecordTableModel::setPageIndex);
    connect(m_pagination, &InvoicePaginationBar::pageSizeChosen, m_model, &RecordTableModel::setPageSize);
    m_pagination->showPage(0, 0, kQuotationPageSizes.front());
    contentLayout->addWidget(m_pagination);
    m_body->insertWidget(QuotationContentBody, content);
    layout->addWidget(m_body, 1);
    connect(m_model, &RecordTableModel::pageChanged, this, [this] {
        m_rowStack->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
        m_pagination->showPage(m_model->pageIndex(), m_model->filteredCount(), m_model->query().pageSize);
        updateAppBar();
    });

    m_menu = new BottomMenuBar(kQuotesMenuIndex, this);
    connect(m_menu, &BottomMenuBar::tapped, m_menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(m_menu);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addQuotationButton"));
    m_add->setIcon(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    m_add->setIconSize(QSize(22, 22));
    m_add->setAccessibleName(QStringLiteral("New Quotation"));
    m_add->setToolTip(m_add->accessibleName());
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(Theme::css(Theme::Role::Primary)));
    connect(m_add, &QToolButton::clicked, this, [this] { openEditor(Json()); });

    // Reloads from opening until the page goes, also while a dialog or another page covers it.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_refreshTimer->setInterval(reloadInterval());
    connect(m_refreshTimer, &QTimer::timeout, this, &QuotationsPage::reload);
    m_refreshTimer->start();

    render();
    refresh();
}

QuotationsPage::~QuotationsPage() = default;

void QuotationsPage::setLoading(bool loading)
{
    _isLoading = loading;
    render();
}

void QuotationsPage::refresh()
{
    setLoading(true);
    m_ceilingDue = true;
    m_tasks->latest<std::optional<Json>>(QuotationLoad, StandardOrg::refreshedOrganisation(QPointer<QObject>(this)),
                                         [this](std::optional<Json> organisation) {
                                             _organisation = std::move(organisation);
                                             reload();
                                         });
}

void QuotationsPage::reload()
{
    m_tasks->latest<std::vector<Json>>(
        QuotationLoad, api::sales::loadQuotations(m_filters->searchField()->text()),
        [this](std::vector<Json> rows) {
            m_loadFailing = false;
            // A full load sets the slider's ceiling; a reload keeps it, and the window's open
            // ends keep new quotations in sight.
            if (m_ceilingDue) {
                m_filters->setAmountCeiling(sales::amountCeiling(rows));
                m_ceilingDue = false;
                setAmountWindow(m_filters->amountWindow());
            }
            m_filters->setCounts(sales::statusCounts(rows));
            m_model->setRows(std::move(rows));
            setLoading(false);
        },
        [this](const std::exception &) {
            // The quotations loaded before stay; a reload that keeps failing says so once.
            if (!m_loadFailing)
                MessageBar::show(this, QStringLiteral("Error loading quotations"));
            m_loadFailing = true;
            setLoading(false);
        });
}

void QuotationsPage::applyQuery()
{
    const QString status = _selectedStatus;
    m_model->setFilter(QStringLiteral("status"), [status](const Json &row) { return sales::passesStatusFilter(row, status); });
    m_model->sort(sales::sortColumn(m_sort.key), m_sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void QuotationsPage::setStatusFilter(const QString &status)
{
    _selectedStatus = status;
    m_filters->setSelectedStatus(status);
    applyQuery();
}

void QuotationsPage::setDateRange(const sales::DateRange &range)
{
    m_dateRange = range;
    m_filters->setDateRange(range);
    m_model->setFilter(QStringLiteral("dates"), [range](const Json &row) { return range.contains(row); });
}

void QuotationsPage::setAmountWindow(const sales::AmountWindow &window)
{
    // An untouched slider filters nothing: no quotation is hidden by amount until it is moved.
    if (!window.isNarrowed()) {
        m_model->removeFilter(QStringLiteral("amount"));
        return;
    }
    m_model->setFilter(QStringLiteral("amount"),
                       [window](const Json &row) { return window.passes(sales::QuotationRecord::totalOf(row)); });
}

void QuotationsPage::chooseSort(sales::QuotationSort key)
{
    m_sort.choose(key);
    applyQuery();
}

void QuotationsPage::setSearchShown(bool shown)
{
    _showSearch = shown;  // hiding keeps the text, the dates and the amounts in force
    m_filters->setSearchShown(shown);
    updateAppBar();
    if (shown)
        m_filters->searchField()->setFocus();
}

std::vector<Json> QuotationsPage::shownRows() const
{
    std::vector<Json> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows.push_back(m_model->rowAt(r));
    return rows;
}

const std::vector<Json> &QuotationsPage::quotations() const { return m_model->allRows(); }

int QuotationsPage::filteredCount() const { return m_model->filteredCount(); }

QString QuotationsPage::bodyState() const
{
    if (_isLoading)
        return QStringLiteral("loading");
    if (m_model->allRows().empty())
        return QStringLiteral("empty");
    return m_model->rowCount() > 0 ? QStringLiteral("rows") : QStringLiteral("nomatch");
}

void QuotationsPage::render()
{
    m_body->setCurrentIndex(_isLoading ? QuotationLoadingBody : QuotationContentBody);
    m_listArea->setCurrentIndex(m_model->allRows().empty() ? QuotationEmptyList : QuotationRowsList);
    m_pagination->setVisible(!m_model->allRows().empty());
    const bool tiles = m_view->viewport()->width() >= kWideQuotations;
    if (tiles != m_delegate->tiles()) {
        m_delegate->setTiles(tiles);
        m_view->doItemsLayout();
    }
    m_filters->setWide(width() >= kWideQuotations);
    updateSelectionView();
    updateAppBar();
}

void QuotationsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 16, m_menu->y() - m_add->height() - 16 - m_pagination->height());
    m_add->raise();
    render();
    m_view->doItemsLayout();
}

void QuotationsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // Wide windows open in selection mode, decided once the first layout has its width.
    QTimer::singleShot(0, this, [this] {
        if (window()->width() >= kWideQuotations)
            setSelectionMode(true);
    });
}
