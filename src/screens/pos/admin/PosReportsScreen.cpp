/*
 * Lets the user choose a span of days, ask for the sales figures over it and read either the
 * figures or the error. The chosen days live in m_range and the latest answer in m_report, and
 * showRange and showReport redraw the widgets from these two. chooseRange hands its pick to
 * setRange; generate reads m_range, then stores the report or clears it and shows the failure
 * view, whose retry signal runs generate again. The constructor creates the widgets before it
 * calls the show methods, because those use them without a null check.
 */
#include "screens/pos/admin/PosReportsScreen.h"

#include "api/ApiError.h"
#include "api/pos/Reports.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/admin/PosAdminParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace reportsScreen {

// A label at the left and its value at the right, larger and bold.
QLabel *summaryRow(const QString &label, QVBoxLayout *into, QWidget *parent, QWidget **row = nullptr)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(plainLabel(label, line), 1);
    QLabel *value = posadmin::heading(QString(), line, 1.3);
    value->setWordWrap(false);
    // The value label starts empty and later holds a bare figure, so assistive technology gets the
    // row's label as its name.
    value->setAccessibleName(label);
    layout->addWidget(value);
    into->addWidget(line);
    // Handed out so that a caller can hide label and value together; callers that pass nothing
    // always keep the row.
    if (row)
        *row = line;
    return value;
}

} // namespace reportsScreen

PosReportsScreen::PosReportsScreen(QWidget *parent) : QWidget(parent)
{
    using namespace reportsScreen;
    setObjectName(QStringLiteral("PosReportsScreen"));
    m_tasks = new PageTasks(this);
    const QDate today = QDate::currentDate();
    // Both ends start on the same day, so generate has a usable range before anything is picked.
    m_range = {today, today};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("POS Reports")).bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);

    QFrame *picker = card(body);
    auto *pickerLayout = new QVBoxLayout(picker);
    pickerLayout->addWidget(posadmin::heading(QStringLiteral("Select Date Range"), picker, 1.3));
    m_rangeButton = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), picker);
    m_rangeButton->setObjectName(QStringLiteral("dateRange"));
    m_rangeButton->setFlat(true);
    m_rangeButton->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    connect(m_rangeButton, &QPushButton::clicked, this, &PosReportsScreen::chooseRange);
    pickerLayout->addWidget(m_rangeButton);
    m_generate = posadmin::filledButton(Icons::ChartLine, QStringLiteral("Generate Report"), Theme::Role::InfoFill, picker);
    m_generate->setObjectName(QStringLiteral("generateReport"));
    connect(m_generate, &QPushButton::clicked, this, &PosReportsScreen::generate);
    pickerLayout->addWidget(m_generate);
    column->addWidget(picker);

    QFrame *summary = card(body);
    m_summary = summary;
    m_summary->setObjectName(QStringLiteral("salesSummary"));
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(posadmin::heading(QStringLiteral("Sales Summary"), summary, 1.3));
    m_totalSales = summaryRow(QStringLiteral("Total Sales"), summaryLayout, summary);
    m_totalSales->setObjectName(QStringLiteral("totalSales"));
    m_totalOrders = summaryRow(QStringLiteral("Total Orders"), summaryLayout, summary);
    m_totalOrders->setObjectName(QStringLiteral("totalOrders"));
    m_average = summaryRow(QStringLiteral("Average Order"), summaryLayout, summary, &m_averageRow);
    m_average->setObjectName(QStringLiteral("averageOrder"));
    column->addWidget(summary);
    m_failed = failedView(QString(), body);
    m_failed->setObjectName(QStringLiteral("reportFailed"));
    m_failed->setVisible(false);
    // Retry reads m_range afresh: if the days were changed after the failure, the new days are
    // asked for, not the failed ones.
    connect(m_failed, &LoadFailedView::retryRequested, this, &PosReportsScreen::generate);
    column->addWidget(m_failed);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // The date picker runs through the same PageTasks as Pick. Without the check on kind, opening
    // it would also switch "Generate Report" to its busy look.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool on) {
        if (kind == Generate)
            showBusy(on);
    });
    showBusy(false);
    showRange();
    showReport();
}

void PosReportsScreen::showRange()
{
    // Both ends are written even for a single day, so that day appears twice with a dash between.
    // The trailing arrow goes only into the visible text and is left out of the accessible name.
    const QString pattern = dates::organisationPattern();
    const QString text = dates::formatDate(m_range.start, pattern) + QStringLiteral(" - ") + dates::formatDate(m_range.end, pattern);
    m_rangeButton->setText(text + QStringLiteral("  ›"));
    m_rangeButton->setAccessibleName(QStringLiteral("Date range ") + text);
}

void PosReportsScreen::showBusy(bool busy)
{
    m_generate->setEnabled(!busy);
    m_generate->setIcon(Icons::icon(busy ? 0xF110 : Icons::ChartLine, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
}

void PosReportsScreen::showReport()
{
    // With no report the whole card is hidden and the method stops here, before m_report is
    // dereferenced.
    m_summary->setVisible(m_report.has_value());
    if (!m_report)
        return;
    m_totalSales->setText(money::formatCurrency(m_report->totalSales));
    m_totalOrders->setText(m_report->ordersText());
    // A report may have no average. Its row then disappears instead of showing a zero, and the
    // text is cleared so that no earlier average stays behind.
    const std::optional<Money> average = m_report->average();
    m_averageRow->setVisible(average.has_value());
    m_average->setText(average ? money::formatCurrency(*average) : QString());
}

void PosReportsScreen::chooseRange()
{
    // Read at each opening, so a page left open past midnight offers the new day as the latest
    // choice.
    const QDate today = QDate::currentDate();
    m_tasks->exclusive<std::optional<DayRange>>(
        Pick, [&] { return pickDateRange(this, m_range, QDate(2020, 1, 1), today); },
        [this](std::optional<DayRange> picked) {
            // An empty result leaves the range and its button text as they were.
            if (picked)
                setRange(*picked);
        });
}

void PosReportsScreen::setRange(DayRange range)
{
    m_range = range;
    showRange();
}

void PosReportsScreen::generate()
{
    const pos::ReportRange range = pos::ReportRange::days(m_range.start, m_range.end);
    m_tasks->exclusive<pos::SalesReport>(
        Generate, [&] { return api::pos::loadSalesReport(range); },
        [this](pos::SalesReport report) {
            // Stored before showReport, which reads m_report. Hiding the failure view clears away
            // the error of an earlier attempt.
            m_report = std::move(report);
            m_failed->setVisible(false);
            showReport();
        },
        [this](const std::exception &e) {
            // The figures of another range, or none, must not stand for this one: the failure
            // takes their place, with Retry.
            m_report.reset();
            showReport();
            m_failed->setError(QStringLiteral("Error: ") + errorText(e));
            m_failed->setVisible(true);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
        });
}
