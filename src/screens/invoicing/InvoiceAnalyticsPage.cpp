/*
 * Keeps one settings value and draws the whole page from it. A choice in a box or a picked date
 * range changes a copy of the settings and passes it to setSettings, which stores it and calls
 * rebuild. That filters the rows, fills the summary figures, brings the boxes into line and puts a
 * new chart in place of the old one. The chart type is the exception: it lives only in its combo
 * box, where rebuild reads it.
 */
#include "screens/invoicing/InvoiceAnalyticsPage.h"

#include "core/Money.h"
#include "screens/partials/ChartViews.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QValueAxis>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace an = invoicing::analytics;

namespace {
// The name becomes the combo box's object name, by which both box() and the change handler
// recognise it, so a renamed control has to be renamed there too. The width is in pixels.
struct ControlBox {
    const char *name;
    const char *label;
    int width;
    QStringList choices;
};

QLabel *boldSmall(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The locale is fixed to English, so the text does not follow the system's language: 5 March 2024
// reads "Mar 5, 2024".
QString rangeDate(const QDate &date) { return QLocale(QLocale::English).toString(date, QStringLiteral("MMM d, yyyy")); }
} // namespace

InvoiceAnalyticsPage::InvoiceAnalyticsPage(list::Rows invoices, list::Rows quotes, QWidget *parent)
    : QWidget(parent), m_invoices(std::move(invoices)), m_quotes(std::move(quotes))
{
    setObjectName(QStringLiteral("InvoiceAnalyticsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const TitleBar top = makeTitleBar(this, QStringLiteral("Invoice & Quotation Analytics"));
    layout->addWidget(top.bar);

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);

    // The control panel: labelled boxes in a row that scrolls sideways on narrow windows.
    QFrame *panel = card(content);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *controls = new QWidget(scroll);
    auto *controlsLayout = new QHBoxLayout(controls);
    // The order of the choices matters. rebuild uses the numeric value of a setting as the index
    // into its box, and reads the chart type by position, so moving a choice here alone would
    // select the wrong entry.
    const ControlBox boxes[] = {
        {"dataSource", "Data Source", 140, {"invoices", "quotations", "both"}},
        {"chartType", "Chart Type", 120, {"bar", "line", "pie"}},
        {"timeFrame", "Time Frame", 120, {"day", "week", "month", "year", "custom"}},
        {"xAxis", "X Axis", 120, {"date", "status"}},
        {"yAxis", "Y Axis", 120, {"amount", "count"}},
    };
    for (const ControlBox &spec : boxes) {
        auto *column = new QWidget(controls);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        QLabel *label = boldSmall(QLatin1String(spec.label), column);
        auto *box = new QComboBox(column);
        box->setObjectName(QLatin1String(spec.name));
        box->setAccessibleName(label->text());
        label->setBuddy(box);
        box->setFixedWidth(spec.width);
        // The user sees the upper-case text, while the handler compares the lower-case word kept
        // as item data: "BAR" is shown for "bar".
        for (const QString &choice : spec.choices)
            box->addItem(choice.toUpper(), choice);
        columnLayout->addWidget(label);
        columnLayout->addWidget(box);
        controlsLayout->addWidget(column);
        m_boxes << box;
        if (QLatin1String(spec.name) == QLatin1String("timeFrame")) {
            // The range picker stands right after the time frame, while it is "custom".
            m_rangeColumn = new QWidget(controls);
            auto *rangeLayout = new QVBoxLayout(m_rangeColumn);
            rangeLayout->setContentsMargins(0, 0, 0, 0);
            rangeLayout->addWidget(boldSmall(QStringLiteral("Date Range"), m_rangeColumn));
            // The button starts without text; rebuild writes the range or the prompt.
            m_range = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), m_rangeColumn);
            m_range->setObjectName(QStringLiteral("dateRangeButton"));
            connect(m_range, &QPushButton::clicked, this, &InvoiceAnalyticsPage::pickRange);
            rangeLayout->addWidget(m_range);
            controlsLayout->addWidget(m_rangeColumn);
        }
        // activated is sent only when the user picks an entry, not when setCurrentIndex is called.
        // rebuild sets the boxes itself, so with currentIndexChanged it would call itself again
        // through this handler.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            const QString value = box->itemData(index).toString();
            const QString name = box->objectName();
            // Just the field belonging to this box changes. The chart type matches none of the
            // branches, so its settings go back unchanged and the call serves to make rebuild read
            // the new type from the box.
            an::Settings s = m_settings;
            if (name == QLatin1String("dataSource"))
                s.source = value == QLatin1String("invoices") ? an::Source::Invoices
                         : value == QLatin1String("quotations") ? an::Source::Quotations : an::Source::Both;
            else if (name == QLatin1String("timeFrame")) {
                static const QStringList frames{"day", "week", "month", "year", "custom"};
                // The position in the list is cast to the enum, so the list has to keep the enum's
                // order: "month" is at 2 and gives the value 2. A word that is not found gives -1,
                // which is raised to 0.
                s.timeFrame = an::TimeFrame(std::max(0, int(frames.indexOf(value))));
                // Leaving the custom frame drops both dates, so a later return to it starts with
                // the prompt instead of an old range.
                if (s.timeFrame != an::TimeFrame::Custom)
                    s.rangeStart = s.rangeEnd = std::nullopt;
            } else if (name == QLatin1String("xAxis"))
                s.grouping = value == QLatin1String("status") ? an::Grouping::Status : an::Grouping::Date;
            else if (name == QLatin1String("yAxis"))
                s.measure = value == QLatin1String("count") ? an::Measure::Count : an::Measure::Amount;
            setSettings(s);
        });
    }
    controlsLayout->addStretch(1);
    scroll->setWidget(controls);
    // Taken after the boxes have been added, as the hint would otherwise not include them. With no
    // vertical scroll bar, a lower area would hide part of the controls.
    scroll->setMinimumHeight(controls->sizeHint().height() + 4);
    panelLayout->addWidget(scroll);
    contentLayout->addWidget(panel);

    // Three summary cards of equal width.
    auto *summary = new QHBoxLayout;
    // Builds one card, adds it to the summary row and returns the label for the figure, which
    // stays empty until rebuild fills it. The equal stretch of 1 shares out the width.
    auto summaryCard = [&](char32_t glyph, const QString &label, const char *name) {
        QFrame *frame = card(content);
        auto *cardLayout = new QVBoxLayout(frame);
        auto *icon = new QLabel(frame);
        icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 20, Theme::color(Theme::Role::PrimaryText)));
        cardLayout->addWidget(icon);
        QLabel *caption = plainLabel(label, frame);
        QFont captionFont = caption->font();
        captionFont.setPixelSize(12);
        caption->setFont(captionFont);
        cardLayout->addWidget(caption);
        QLabel *value = plainLabel(QString(), frame);
        value->setObjectName(QLatin1String(name));
        QFont valueFont = value->font();
        valueFont.setPixelSize(16);
        valueFont.setBold(true);
        value->setFont(valueFont);
        cardLayout->addWidget(value);
        summary->addWidget(frame, 1);
        return value;
    };
    m_total = summaryCard(0xF0D6, QStringLiteral("Total Amount"), "totalAmount");  // money-bill
    m_count = summaryCard(Icons::List, QStringLiteral("Count"), "documentCount");
    m_average = summaryCard(Icons::ChartLine, QStringLiteral("Average"), "averageAmount");
    contentLayout->addLayout(summary);

    QFrame *chartCard = card(content);
    m_chartHolder = new QVBoxLayout(chartCard);
    contentLayout->addWidget(chartCard, 1);
    layout->addWidget(content, 1);
    // Comes last because rebuild uses the boxes, the range button, the summary labels and the
    // chart holder.
    rebuild();
}

// Finds a box by object name and gives null for an unknown one. rebuild uses the result directly,
// so the names it asks for must stay in the constructor's table.
QComboBox *InvoiceAnalyticsPage::box(const QString &name) const
{
    for (QComboBox *b : m_boxes)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void InvoiceAnalyticsPage::setSettings(const an::Settings &settings)
{
    m_settings = settings;
    rebuild();
}

QStringList InvoiceAnalyticsPage::summaryTexts() const { return {m_total->text(), m_count->text(), m_average->text()}; }

namespace {
// Two picks, start then end, each from 1 January 2000 to today; a cancel changes nothing.
QCoro::Task<void> pickAnalyticsRange(QPointer<InvoiceAnalyticsPage> page)
{
    // The page may be destroyed while a picker is open. The QPointer then turns null, which is why
    // it is tested after each co_await before the page is used again.
    const QDate today = QDate::currentDate();
    const QDate first(2000, 1, 1);
    const std::optional<QDate> start = co_await pickDate(page, page->settings().rangeStart.value_or(today), first, today);
    if (!page || !start)
        co_return;
    // The second picker opens at the old end date unless that lies before the new start. With a
    // start of 10 May, an old end of 3 May gives 10 May and one of 20 May stays.
    const QDate endFrom = std::max(*start, page->settings().rangeEnd.value_or(*start));
    const std::optional<QDate> end = co_await pickDate(page, endFrom, *start, today);
    if (!page || !end)
        co_return;
    // The settings are read again after both picks, so a change made in the meantime is kept.
    // Nothing is stored until both dates are known, so a range is never half set here.
    an::Settings s = page->settings();
    s.rangeStart = start;
    s.rangeEnd = end;
    page->setSettings(s);
}
} // namespace

void InvoiceAnalyticsPage::pickRange()
{
    // The coroutine stores the result itself, so the callback has nothing to do.
    QCoro::connect(pickAnalyticsRange(QPointer<InvoiceAnalyticsPage>(this)), this, [] {});
}

void InvoiceAnalyticsPage::rebuild()
{
    // The current time is passed in afresh on each rebuild. The summary and the chart below both
    // use these rows, so they cover the same documents.
    const list::Rows rows = an::rowsInScope(m_invoices, m_quotes, m_settings, QDateTime::currentDateTime());
    const an::Summary summary = an::summarise(rows);
    m_total->setText(money::fixed2(summary.total));
    m_count->setText(QString::number(summary.count));
    m_average->setText(money::fixed2(summary.average()));

    // The boxes show the settings in force (their choices follow the order of the settings' values).
    box(QStringLiteral("dataSource"))->setCurrentIndex(int(m_settings.source));
    // Needed because setSettings is public and can bring values that no box was used to choose.
    box(QStringLiteral("timeFrame"))->setCurrentIndex(int(m_settings.timeFrame));
    box(QStringLiteral("xAxis"))->setCurrentIndex(int(m_settings.grouping));
    box(QStringLiteral("yAxis"))->setCurrentIndex(int(m_settings.measure));

    const bool custom = m_settings.timeFrame == an::TimeFrame::Custom;
    m_rangeColumn->setVisible(custom);
    // Both dates are needed for a range; with either one missing the button shows the prompt.
    m_range->setText(m_settings.rangeStart && m_settings.rangeEnd
                         ? rangeDate(*m_settings.rangeStart) + QStringLiteral(" - ") + rangeDate(*m_settings.rangeEnd)
                         : QStringLiteral("Select Date Range"));
    m_range->setAccessibleName(QStringLiteral("Date Range: ") + m_range->text());

    const std::vector<an::Point> points = an::chartPoints(rows, m_settings);
    const QString measure = m_settings.measure == an::Measure::Amount ? QStringLiteral("Amount") : QStringLiteral("Count");
    const int chartType = box(QStringLiteral("chartType"))->currentIndex();  // 0 bar, 1 line, 2 pie
    QChartView *view = nullptr;
    // A pie has no axes, so they are created only in the other branch.
    if (chartType == 2) {
        auto *pie = new QPieSeries;
        for (const an::Point &p : points)
            pie->append(p.label, p.value);
        view = charts::makeView(pie, QSize(300, 240), this);
    } else {
        QStringList labels;
        for (const an::Point &p : points)
            labels << p.label;
        auto *x = new QBarCategoryAxis;
        x->append(labels);
        auto *y = new QValueAxis;
        QAbstractSeries *series = nullptr;
        if (chartType == 1) {
            // A category axis places its labels at 0, 1, 2 and so on, so the index serves as x:
            // the third point gets x = 2 and stands at the third label.
            auto *line = new QLineSeries;
            line->setName(measure);
            for (size_t i = 0; i < points.size(); ++i)
                line->append(double(i), points[i].value);
            line->setColor(Theme::color(Theme::Role::Primary));
            series = line;
        } else {
            auto *set = new QBarSet(measure);
            set->setColor(Theme::color(Theme::Role::Primary));
            for (const an::Point &p : points)
                *set << p.value;
            auto *bars = new QBarSeries;
            bars->append(set);
            series = bars;
        }
        view = charts::makeView(series, QSize(300, 240), this);
        charts::attachAxes(view->chart(), series, x, y);
        double top = 0;
        for (const an::Point &p : points)
            top = std::max(top, p.value);
        // Leaves a tenth of free space above the highest value: 200 gives an axis up to 220.
        // Without a value above zero the range is 0 to 1, as it would otherwise have no height.
        y->setRange(0, top > 0 ? top * 1.1 : 1);
    }
    view->setObjectName(QStringLiteral("analysisChart"));
    view->setAccessibleName(QStringLiteral("Invoice / Quotation Analysis"));
    view->chart()->setTitle(QStringLiteral("Invoice / Quotation Analysis"));
    view->chart()->legend()->show();
    // There is no earlier chart on the first run. Later the old view is deleted once control is
    // back in the event loop, which also takes it out of the layout. This has to happen before
    // m_chart is overwritten.
    if (m_chart)
        m_chart->deleteLater();
    m_chart = view;
    m_chartHolder->addWidget(view);
}
