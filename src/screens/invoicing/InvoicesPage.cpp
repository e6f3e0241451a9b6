#include "screens/invoicing/InvoicesPage.h"

#include "api/invoicing/InvoiceList.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/invoicing/InvoicePaginationBar.h"
#include "screens/invoicing/InvoiceRowDelegate.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/EmptyListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum InvoiceListTask { ListLoad = 1 };
enum BodyPanel { LoadingBody, ContentBody };
enum ListPanel { EmptyList, RowsList, NoMatchList };
constexpr int kWideList = 600;  // tiles from this width, cards below it
const std::vector<int> kInvoicePageSizes{10, 25, 50, 100};

QString titleKeyFor(const QString &type)
{
    if (type == QLatin1String("invoicein")) return QStringLiteral("invoices.supplier_invoices");
    if (type == QLatin1String("creditin")) return QStringLiteral("invoices.supplier_credit_notes");
    if (type == QLatin1String("creditout")) return QStringLiteral("invoices.customer_credit_notes");
    if (type == QLatin1String("invoiceout")) return QStringLiteral("invoices.customer_invoices");
    return QStringLiteral("invoices.invoices");
}

} // namespace

InvoicesPage::StatusActionHandler &InvoicesPage::statusActionHandler()
{
    static StatusActionHandler handler;
    return handler;
}

std::chrono::milliseconds &InvoicesPage::reloadInterval()
{
    static std::chrono::milliseconds interval{60000};
    return interval;
}

QString InvoicesPage::formatDate(const Json &value)
{
    if (value.is_null())
        return {};
    return dates::formatIsoText(json::textOrEmpty(value), dates::organisationPattern());
}

InvoicesPage::InvoicesPage(const QString &invoiceType, const QString &invoiceId, QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)), _invoiceType(invoiceType), m_invoiceId(invoiceId),
      m_model(new RecordTableModel(invoicing::invoiceListColumns(), this))
{
    setObjectName(QStringLiteral("InvoicesPage"));
    m_t.loadCurrent();
    m_model->setPageSize(kInvoicePageSizes.front());
    m_selection.bind(m_model, [](const Json &row) { return invoicing::InvoiceRecord::idOf(row).text(); },
                     [this] { updateSelectionView(); });
    m_model->setFilter(QStringLiteral("type"), [type = _invoiceType](const Json &row) { return invoicing::passesTypeFilter(row, type); });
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
    m_body->insertWidget(LoadingBody, loading);

    auto *content = new QWidget(m_body);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_searchRow = new QWidget(content);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(16, 4, 16, 4);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(translate(QStringLiteral("invoices.search_hint")));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->addAction(Icons::icon(Icons::MagnifyingGlass), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Filtering is local and cheap: every change refilters at once.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setSearchText(text); });
    searchLayout->addWidget(m_search);
    m_searchRow->hide();
    contentLayout->addWidget(m_searchRow);

    m_listArea = new QStackedWidget(content);
    m_listArea->insertWidget(EmptyList, emptyListView(Icons::FileInvoice, 64,
                                                  {translate(QStringLiteral("invoices.no_invoices_found")),
                                                   translate(QStringLiteral("invoices.create_first_invoice"))},
                                                  "emptyState", m_listArea));
    auto *rows = new QWidget(m_listArea);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(16, 8, 16, 0);
    auto *analytics = new ClickableFrame(rows);
    analytics->setObjectName(QStringLiteral("analyticsCard"));
    analytics->setAccessibleName(translate(QStringLiteral("invoices.analytics")));
    makeCard(analytics);
    auto *analyticsLayout = new QHBoxLayout(analytics);
    auto *chartIcon = new QLabel(analytics);
    chartIcon->setPixmap(Icons::pixmap(Icons::ChartBar, Icons::Style::Solid, 18, Theme::color(Theme::Role::Primary)));
    analyticsLayout->addWidget(chartIcon);
    analyticsLayout->addWidget(plainLabel(translate(QStringLiteral("invoices.analytics")), analytics), 1);
    auto *arrow = new QLabel(analytics);
    arrow->setPixmap(Icons::pixmap(Icons::ArrowRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    analyticsLayout->addWidget(arrow);
    connect(analytics, &ClickableFrame::activated, this, &InvoicesPage::showAnalyticsDialog);
    rowsLayout->addWidget(analytics);

    auto *rowStack = new QStackedWidget(rows);
    m_view = new QListView(rowStack);
    m_view->setObjectName(QStringLiteral("invoiceRows"));
    m_view->setAccessibleName(translate(titleKeyFor(_invoiceType)));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_delegate = new InvoiceRowDelegate([this](const QString &key) { return translate(key); }, m_view);
    m_view->setItemDelegate(m_delegate);
    auto *avatars = new PictureCache(QSize(40, 40), m_view);
    connect(avatars, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    m_delegate->setPictures(avatars);
    m_model->setAccessibleText([delegate = QPointer<InvoiceRowDelegate>(m_delegate)](const list::RecordSet &records, int record) {
        return delegate ? delegate->spokenText(records, record) : records.wholeText(record);
    });
    connectGestures();
    rowStack->addWidget(m_view);
    rowStack->addWidget(emptyListView(Icons::Filter, 48, {translate(QStringLiteral("invoices.no_match_filter"))}, "noMatchView", rowStack));
    rowsLayout->addWidget(rowStack, 1);
    m_listArea->insertWidget(RowsList, rows);
    contentLayout->addWidget(m_listArea, 1);

    m_pagination = new InvoicePaginationBar([this](const QString &key) { return translate(key); }, kInvoicePageSizes,
                                            kInvoicePageSizes.front(), content);
    connect(m_pagination, &InvoicePaginationBar::pageRequested, m_model, &RecordTableModel::setPageIndex);
    connect(m_pagination, &InvoicePaginationBar::pageSizeChosen, m_model, &RecordTableModel::setPageSize);
    m_pagination->showPage(0, 0, kInvoicePageSizes.front());
    contentLayout->addWidget(m_pagination);
    m_body->insertWidget(ContentBody, content);
    layout->addWidget(m_body, 1);
    connect(m_model, &RecordTableModel::pageChanged, this, [this, rowStack] {
        rowStack->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
        m_pagination->showPage(m_model->pageIndex(), m_model->filteredCount(), m_model->query().pageSize);
        updateAppBar();
    });

    m_menu = new BottomMenuBar(1, this);
    connect(m_menu, &BottomMenuBar::tapped, m_menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(m_menu);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addInvoiceButton"));
    m_add->setIcon(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    m_add->setIconSize(QSize(22, 22));
    m_add->setAccessibleName(translate(QStringLiteral("invoices.add_invoice")));
    m_add->setToolTip(m_add->accessibleName());
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(Theme::css(Theme::Role::Primary)));
    connect(m_add, &QToolButton::clicked, this, [this] {
        Json argument = Json::object();
        argument["type"] = _invoiceType.toStdString();
        openEditor(argument);
    });

    // Reloads from opening until the page goes, also while a dialog or another page covers it.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_refreshTimer->setInterval(reloadInterval());
    connect(m_refreshTimer, &QTimer::timeout, this, &InvoicesPage::reload);
    m_refreshTimer->start();

    render();
    refresh();
}

InvoicesPage::~InvoicesPage() = default;

void InvoicesPage::setLoading(bool loading)
{
    _isLoading = loading;
    render();
}

void InvoicesPage::refresh()
{
    setLoading(true);
    m_tasks->latest<std::optional<Json>>(
        ListLoad, StandardOrg::refreshedOrganisation(QPointer<QObject>(this)),
        [this](std::optional<Json> organisation) {
            _organisation = std::move(organisation);
            reload();
        });
}

void InvoicesPage::reload()
{
    m_tasks->latest<std::vector<Json>>(
        ListLoad, api::invoicing::loadInvoiceList(m_search->text(), _invoiceType, m_invoiceId),
        [this](std::vector<Json> rows) {
            m_loadFailing = false;
            // The model keeps the one copy of the rows.
            m_model->setRows(std::move(rows));
            setLoading(false);
        },
        [this](const std::exception &) {
            // The rows loaded before stay; a reload that keeps failing says so once.
            if (!m_loadFailing)
                MessageBar::showError(this, translate(QStringLiteral("invoices.error_loading")));
            m_loadFailing = true;
            setLoading(false);
        });
}

void InvoicesPage::applyQuery()
{
    const QString status = _statusFilter;
    m_model->setFilter(QStringLiteral("status"), [status](const Json &row) { return invoicing::passesStatusFilter(row, status); });
    m_model->sort(invoicing::sortColumn(m_sort.key), m_sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void InvoicesPage::setStatusFilter(const QString &status)
{
    _statusFilter = status;
    applyQuery();
}

void InvoicesPage::chooseSort(invoicing::InvoiceSort key)
{
    m_sort.choose(key);
    applyQuery();
}

void InvoicesPage::setSearchShown(bool shown)
{
    _showSearch = shown;  // hiding keeps the text, which goes on filtering
    m_searchRow->setVisible(shown);
    updateAppBar();
    if (shown)
        m_search->setFocus();
}

std::vector<Json> InvoicesPage::shownRows() const
{
    std::vector<Json> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows.push_back(m_model->rowAt(r));
    return rows;
}

const std::vector<Json> &InvoicesPage::invoices() const { return m_model->allRows(); }

int InvoicesPage::filteredCount() const { return m_model->filteredCount(); }

QString InvoicesPage::bodyState() const
{
    if (_isLoading)
        return QStringLiteral("loading");
    if (m_model->allRows().empty())
        return QStringLiteral("empty");
    return m_model->rowCount() > 0 ? QStringLiteral("rows") : QStringLiteral("nomatch");
}

void InvoicesPage::render()
{
    m_body->setCurrentIndex(_isLoading ? LoadingBody : ContentBody);
    m_listArea->setCurrentIndex(m_model->allRows().empty() ? EmptyList : RowsList);
    m_pagination->setVisible(!m_model->allRows().empty());
    const bool tiles = m_view->viewport()->width() >= kWideList;
    if (tiles != m_delegate->tiles()) {
        m_delegate->setTiles(tiles);
        m_view->doItemsLayout();
    }
    updateSelectionView();
    updateAppBar();
}

void InvoicesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 16, m_menu->y() - m_add->height() - 16 - m_pagination->height());
    m_add->raise();
    render();
    // Rows follow the new width.
    m_view->doItemsLayout();
}

void InvoicesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // Wide windows open in selection mode, decided once the first layout has its width.
    QTimer::singleShot(0, this, [this] {
        if (window()->width() >= kWideList)
            setSelectionMode(true);
    });
}
