#pragma once
// The point of sale's sales summary over a range of whole days: total sales, the number of orders
// and the average order. It opens on today; picking days does not ask the host until "Generate
// Report" is pressed, and a second press while a report is on its way sends nothing.
#include <QWidget>
#include <optional>
#include "core/pos/SalesReport.h"
#include "screens/partials/DateTimePickers.h"

class PageTasks;
class QLabel;
class LoadFailedView;
class QPushButton;

class PosReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosReportsScreen(QWidget *parent = nullptr);

    void chooseRange();
    void setRange(DayRange range);
    void generate();

    DayRange range() const { return m_range; }
    const std::optional<pos::SalesReport> &report() const { return m_report; }

private:
    void showRange();
    void showReport();
    void showBusy(bool busy);

    enum Request { Pick, Generate };
    PageTasks *m_tasks = nullptr;
    DayRange m_range;
    std::optional<pos::SalesReport> m_report;

    QPushButton *m_rangeButton = nullptr;
    QPushButton *m_generate = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_totalSales = nullptr;
    QLabel *m_totalOrders = nullptr;
    QWidget *m_averageRow = nullptr;
    QLabel *m_average = nullptr;
    LoadFailedView *m_failed = nullptr;
};
