/*
 * Shows where a paged list stands and turns clicks into requests, without changing the page
 * itself. A click emits pageRequested or pageSizeChosen, and the bar moves on only when showPage
 * is called with the new state. showPage also stores the page index and page count that the button
 * handlers read later, so it has to run after a change of page, filter or size.
 */
#include "screens/invoicing/InvoicePaginationBar.h"

#include "core/invoicing/InvoiceListRules.h"
#include "screens/crm/TitleBarButton.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>


// translate is called only during construction, so the texts stay in the language of that moment;
// m_itemsText is kept because showPage needs it again.
InvoicePaginationBar::InvoicePaginationBar(const Translate &translate, const std::vector<int> &sizes, int current,
                                           QWidget *parent)
    : QFrame(parent), m_itemsText(translate(QStringLiteral("invoices.items_count")))
{
    setObjectName(QStringLiteral("invoicePagination"));
    setFixedHeight(48);
    setStyleSheet(QStringLiteral("#invoicePagination { background: %1; border-top: 1px solid %2; }")
                      .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);

    QLabel *show = plainLabel(translate(QStringLiteral("invoices.show")), this);
    layout->addWidget(show);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("pageSizeBox"));
    m_size->setAccessibleName(show->text());
    show->setBuddy(m_size);
    for (int size : sizes) {
        m_size->addItem(QString::number(size), size);
        // The item just added is the last one, hence count() - 1: with sizes 10, 25, 50 and
        // current 25, index 1 is selected.
        if (size == current)
            m_size->setCurrentIndex(m_size->count() - 1);
    }
    // activated fires for a user's choice and not for setCurrentIndex, so showPage can move the
    // box without sending out a new pageSizeChosen.
    connect(m_size, &QComboBox::activated, this, [this](int i) { emit pageSizeChosen(m_size->itemData(i).toInt()); });
    layout->addWidget(m_size);
    layout->addStretch(1);

    m_first = titleBarButton(0xF100, translate(QStringLiteral("invoices.first_page")), "firstPageButton", this);      // angles-left
    m_previous = titleBarButton(0xF104, translate(QStringLiteral("invoices.previous_page")), "previousPageButton", this);  // angle-left
    m_indicator = plainLabel(QString(), this);
    m_indicator->setObjectName(QStringLiteral("pageIndicator"));
    m_indicator->setMinimumWidth(60);
    m_indicator->setAlignment(Qt::AlignCenter);
    m_next = titleBarButton(0xF105, translate(QStringLiteral("invoices.next_page")), "nextPageButton", this);        // angle-right
    m_last = titleBarButton(0xF101, translate(QStringLiteral("invoices.last_page")), "lastPageButton", this);        // angles-right
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_indicator),
                       static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        layout->addWidget(w);
    // The targets are worked out at click time and not range-checked; showPage keeps them valid by
    // disabling buttons at either end.
    connect(m_first, &QToolButton::clicked, this, [this] { emit pageRequested(0); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit pageRequested(m_pageIndex - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit pageRequested(m_pageIndex + 1); });
    // With 5 pages this asks for index 4; with 0 pages the max gives 0 instead of -1.
    connect(m_last, &QToolButton::clicked, this, [this] { emit pageRequested(std::max(0, m_pages - 1)); });
    layout->addStretch(1);

    m_count = plainLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("itemsCount"));
    layout->addWidget(m_count);
}

void InvoicePaginationBar::showPage(int pageIndex, int filteredCount, int pageSize)
{
    m_pageIndex = pageIndex;
    m_pages = invoicing::totalPages(filteredCount, pageSize);
    m_indicator->setText(invoicing::pageIndicator(pageIndex, filteredCount, pageSize));
    m_first->setEnabled(pageIndex > 0);
    m_previous->setEnabled(pageIndex > 0);
    // Page index 2 of 3 pages gives 3 < 3, so next and last are off. With 0 or 1 pages at index 0
    // all four buttons are off.
    m_next->setEnabled(pageIndex + 1 < m_pages);
    m_last->setEnabled(pageIndex + 1 < m_pages);
    m_count->setText(QString::number(filteredCount) + QLatin1Char(' ') + m_itemsText);
    // A size that is not among the items gives -1, which would clear the box, so the selection is
    // then left as it was.
    const int sizeIndex = m_size->findData(pageSize);
    if (sizeIndex >= 0)
        m_size->setCurrentIndex(sizeIndex);
}

QString InvoicePaginationBar::indicatorText() const { return m_indicator->text(); }
QString InvoicePaginationBar::countText() const { return m_count->text(); }
