/*
 * Turns two sets of rows into a ring of status counts and a bar chart of monthly totals, both
 * built once in the constructor. The analytics functions reduce the rows to labelled points, the
 * points fill a chart series, and charts::makeView puts each series into a view of fixed size. The
 * rows stay in members after that because the detail button needs them again: openDetail hands
 * them to a new full page on the navigator. A change to the rows therefore needs a new card.
 */
#include "screens/invoicing/InvoiceAnalytics.h"

#include "app/Navigator.h"
#include "core/invoicing/AnalyticsData.h"
#include "screens/invoicing/InvoiceAnalyticsPage.h"
#include "screens/invoicing/InvoiceCharts.h"
#include "screens/partials/ChartViews.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QValueAxis>
#include <QVBoxLayout>

namespace an = invoicing::analytics;

// The parameters are moved into the members, so the body has to read m_invoices and m_quotes; the
// parameters may already be empty.
InvoiceAnalytics::InvoiceAnalytics(list::Rows invoices, list::Rows quotes, QWidget *parent)
    : QFrame(parent), m_invoices(std::move(invoices)), m_quotes(std::move(quotes))
{
    setObjectName(QStringLiteral("invoiceAnalyticsCard"));
    makeCard(this);
    auto *layout = new QVBoxLayout(this);
    QLabel *heading = plainLabel(QStringLiteral("Analytics"), this);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget(scroll);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(24);

    // The ring: a section per status, its share as the label, the total count in the middle.
    const std::vector<an::Point> counts = an::statusCounts(m_invoices, m_quotes);
    // The sum has to be complete before the first slice is made, since each label is a share of
    // it. Counts of 3 and 1 give a total of 4, which is also the number shown in the middle.
    double total = 0;
    for (const an::Point &p : counts)
        total += p.value;
    auto *ring = new QPieSeries;
    ring->setHoleSize(0.5);
    ring->setPieSize(0.95);
    for (const an::Point &p : counts) {
        // The slice shows its share, not the name of its status; p.label serves only to pick the
        // colour.
        QPieSlice *slice = ring->append(an::shareText(p.value, total), p.value);
        slice->setColor(invoiceCharts::toneColor(an::statusTone(p.label)));
        slice->setBorderColor(Theme::color(Theme::Role::Card));
        slice->setBorderWidth(2);
        slice->setLabelColor(Theme::color(Theme::Role::OnPrimary));
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelVisible(true);
    }
    m_ring = charts::makeView(ring, QSize(300, 200), row);
    m_ring->setObjectName(QStringLiteral("statusRing"));
    m_ring->setAccessibleName(QStringLiteral("Documents per status"));
    // The label is a child of the chart view and sits in no layout. Its geometry below repeats the
    // 300 by 200 given to makeView, so a new chart size has to be changed in both places to keep
    // the text centred.
    m_total = plainLabel(QStringLiteral("Total\n%1").arg(int(total)), m_ring);
    m_total->setObjectName(QStringLiteral("ringTotal"));
    QFont totalFont = m_total->font();
    totalFont.setPixelSize(16);
    totalFont.setBold(true);
    m_total->setFont(totalFont);
    m_total->setAlignment(Qt::AlignCenter);
    // The label covers the whole chart, so without this it would take the mouse events meant for
    // the view.
    m_total->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_total->setGeometry(0, 0, 300, 200);
    rowLayout->addWidget(m_ring);

    // The bars: one per month name, the axis a fifth above the largest month (100 without any).
    const std::vector<an::Point> months = an::monthlyTotals(m_invoices, m_quotes);
    auto *set = new QBarSet(QStringLiteral("Total"));
    set->setColor(Theme::color(Theme::Role::StatusBlue));
    QStringList labels;
    // One loop fills both the values and the labels, which keeps bar and axis label at the same
    // index. "January" is cut to "Jan".
    for (const an::Point &m : months) {
        *set << m.value;
        labels << m.label.left(3);
    }
    auto *bars = new QBarSeries;
    bars->append(set);
    m_bars = charts::makeView(bars, QSize(400, 200), row);
    m_bars->setObjectName(QStringLiteral("monthBars"));
    m_bars->setAccessibleName(QStringLiteral("Totals per month"));
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(labels);
    auto *yAxis = new QValueAxis;
    yAxis->setRange(0, an::monthlyAxisMax(months));
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    // The axes go onto the chart that makeView created, so the view has to exist first.
    charts::attachAxes(m_bars->chart(), bars, xAxis, yAxis);
    m_bars->chart()->setAnimationOptions(QChart::SeriesAnimations);
    m_bars->chart()->setAnimationDuration(150);
    rowLayout->addWidget(m_bars);
    scroll->setWidget(row);
    // The vertical scroll bar is off, so the area must be as tall as the row or the charts would
    // be cut. The hint is read only after both charts are in the row.
    scroll->setMinimumHeight(row->sizeHint().height() + 8);
    layout->addWidget(scroll);

    m_detail = new QPushButton(QStringLiteral("View in Detail"), this);
    m_detail->setObjectName(QStringLiteral("viewInDetailButton"));
    m_detail->setAccessibleName(m_detail->text());
    connect(m_detail, &QPushButton::clicked, this, &InvoiceAnalytics::openDetail);
    layout->addWidget(m_detail, 0, Qt::AlignRight);
}

QString InvoiceAnalytics::totalText() const { return m_total->text(); }

void InvoiceAnalytics::openDetail()
{
    // Looked up before anything is closed: without a navigator the card, and the dialog around it,
    // stay as they are.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A card shown in a dialog closes it first, so the page is not hidden under the dialog.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->accept();
    navigator->push(new InvoiceAnalyticsPage(m_invoices, m_quotes), QStringLiteral("/invoicing/analytics"));
}
