#pragma once
// The bar under the invoice list: the page size, first / previous / "current/total" / next /
// last, and the count of filtered rows. Texts are the list's translation keys.
#include <QFrame>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

class InvoicePaginationBar : public QFrame {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &key)>;
    InvoicePaginationBar(const Translate &translate, const std::vector<int> &sizes, int current, QWidget *parent = nullptr);

    // pageIndex counts from 0; the indicator counts from 1.
    void showPage(int pageIndex, int filteredCount, int pageSize);

    QToolButton *firstButton() const { return m_first; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *lastButton() const { return m_last; }
    QComboBox *pageSizeBox() const { return m_size; }
    QString indicatorText() const;
    QString countText() const;

signals:
    void pageRequested(int pageIndex);
    void pageSizeChosen(int size);

private:
    QComboBox *m_size;
    QToolButton *m_first, *m_previous, *m_next, *m_last;
    QLabel *m_indicator;
    QLabel *m_count;
    QString m_itemsText;
    int m_pageIndex = 0;
    int m_pages = 0;
};
