#pragma once
// The row under a list: previous and next page, "Page X of Y", and the page size.
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class ListPager : public QWidget {
    Q_OBJECT
public:
    explicit ListPager(QWidget *parent = nullptr);

    void setPageSizes(const std::vector<int> &sizes, int current);
    // pageIndex counts from 0; the label counts from 1.
    void showPage(int pageIndex, int pageCount, int rowCount);

    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QComboBox *pageSizeBox() const { return m_pageSize; }
    QString pageText() const;

signals:
    void pageRequested(int pageIndex);
    void pageSizeChosen(int size);

private:
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_page;
    QLabel *m_count;
    QComboBox *m_pageSize;
    QLabel *m_sizeLabel;
    int m_pageIndex = 0;
};
