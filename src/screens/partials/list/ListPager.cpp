/*
 * Shows a list's place among its pages and turns clicks into requests, without changing the page
 * itself. The label and buttons move only when the owner calls showPage, which also stores the
 * index that the next click counts from. In RecordList the requests go to the model, whose
 * pageChanged leads back to showPage.
 */
#include "screens/partials/list/ListPager.h"
#include "screens/partials/PlainWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

ListPager::ListPager(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_count = plainLabel(QString(), this);
    m_count->setAccessibleName(tr("Records"));
    m_previous = new QPushButton(tr("Previous"), this);
    m_previous->setAccessibleName(tr("Previous page"));
    m_page = plainLabel(QString(), this);
    m_page->setAccessibleName(tr("Page"));
    m_next = new QPushButton(tr("Next"), this);
    m_next->setAccessibleName(tr("Next page"));
    m_pageSize = new QComboBox(this);
    m_pageSize->setAccessibleName(tr("Rows per page"));
    m_sizeLabel = plainLabel(tr("Rows per page"), this);
    m_sizeLabel->setBuddy(m_pageSize);

    layout->addWidget(m_count);
    layout->addStretch(1);
    layout->addWidget(m_previous);
    layout->addWidget(m_page);
    layout->addWidget(m_next);
    layout->addSpacing(12);
    layout->addWidget(m_sizeLabel);
    layout->addWidget(m_pageSize);

    // No range check here: showPage disables the button that would step outside the pages.
    connect(m_previous, &QPushButton::clicked, this, [this] { emit pageRequested(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { emit pageRequested(m_pageIndex + 1); });
    // activated comes only from the user's choice, so setPageSizes never emits pageSizeChosen.
    connect(m_pageSize, &QComboBox::activated, this, [this](int i) { emit pageSizeChosen(m_pageSize->itemData(i).toInt()); });
}

void ListPager::setPageSizes(const std::vector<int> &sizes, int current)
{
    const QSignalBlocker block(m_pageSize);
    m_pageSize->clear();
    for (int size : sizes)
        m_pageSize->addItem(QString::number(size), size);
    // findData gives -1 for a size not offered, so the first is shown: 30 among 25 and 50 shows
    // 25.
    m_pageSize->setCurrentIndex(std::max(0, m_pageSize->findData(current)));
    m_pageSize->setVisible(sizes.size() > 1);
    m_sizeLabel->setVisible(sizes.size() > 1);
}

void ListPager::showPage(int pageIndex, int pageCount, int rowCount)
{
    m_pageIndex = pageIndex;
    m_page->setText(tr("Page %1 of %2").arg(pageIndex + 1).arg(pageCount));
    m_count->setText(rowCount == 1 ? tr("1 record") : tr("%1 records").arg(rowCount));
    m_previous->setEnabled(pageIndex > 0);
    // On index 2 of 3 pages, 3 < 3 fails and Next is off.
    m_next->setEnabled(pageIndex + 1 < pageCount);
}

QString ListPager::pageText() const
{
    return m_page->text();
}
