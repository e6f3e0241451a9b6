#pragma once
// Invoice and quotation analytics in full: the user picks the data source, the chart type, the
// time frame (with a custom range), the grouping and the measure, and sees three summary
// figures and one chart of the rows in scope. The rows are the ones it was opened with.
#include <QWidget>
#include <vector>
#include "core/Json.h"
#include "core/invoicing/AnalyticsData.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class InvoiceAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    InvoiceAnalyticsPage(list::Rows invoices, list::Rows quotes, QWidget *parent = nullptr);

    const invoicing::analytics::Settings &settings() const { return m_settings; }
    void setSettings(const invoicing::analytics::Settings &settings);
    QComboBox *box(const QString &name) const;
    QPushButton *rangeButton() const { return m_range; }
    QChartView *chartView() const { return m_chart; }
    // "Total Amount", "Count" and "Average" as shown.
    QStringList summaryTexts() const;

private:
    void rebuild();
    void pickRange();

    list::Rows m_invoices, m_quotes;
    invoicing::analytics::Settings m_settings;
    QList<QComboBox *> m_boxes;
    QWidget *m_rangeColumn;
    QPushButton *m_range;
    QLabel *m_total, *m_count, *m_average;
    QVBoxLayout *m_chartHolder;
    QChartView *m_chart = nullptr;
};
