#pragma once
// The analytics card of the invoice and quotation lists: documents per status as a ring with the
// total in its middle, and document totals per month as bars. "View in Detail" opens the full
// analytics page with the same rows. It charts what it is given and never asks the API host.
#include <QFrame>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

class QChartView;
class QLabel;
class QPushButton;

class InvoiceAnalytics : public QFrame {
    Q_OBJECT
public:
    InvoiceAnalytics(list::Rows invoices, list::Rows quotes, QWidget *parent = nullptr);

    QChartView *statusChart() const { return m_ring; }
    QChartView *monthChart() const { return m_bars; }
    QString totalText() const;
    QPushButton *detailButton() const { return m_detail; }

private:
    void openDetail();

    list::Rows m_invoices, m_quotes;
    QChartView *m_ring;
    QChartView *m_bars;
    QLabel *m_total;
    QPushButton *m_detail;
};
