// The report pies as drawn: one pie with nothing under it (a see-through second pie once came out
// as a black disc), a title for every slice however thin, whole, and each slice's figure for a
// screen reader.
#include "testkit/TestRegistry.h"

#include "core/reports/ChartData.h"
#include "screens/reports/AnalyticsCharts.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>
#include <memory>


class PieChartTest : public QObject {
    Q_OBJECT
    // The colour at the centre of the pie shown at 300 px on a white card.
    static QColor centreOf(std::unique_ptr<QChartView> view)
    {
        QWidget card;
        card.setAutoFillBackground(true);
        QPalette white = card.palette();
        white.setColor(QPalette::Window, Qt::white);
        card.setPalette(white);
        auto *layout = new QVBoxLayout(&card);
        layout->setContentsMargins(0, 0, 0, 0);
        QChartView *shown = view.release();
        layout->addWidget(shown);
        card.resize(300, 300);
        card.show();
        if (!QTest::qWaitForWindowExposed(&card))
            return {};
        const QImage image = card.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRectF plot = shown->chart()->mapRectToScene(shown->chart()->plotArea());
        const QPointF centre = shown->mapTo(&card, shown->mapFromScene(plot.center()));
        return QColor(image.pixel(centre.toPoint()));
    }
private slots:
    void aLabelledPieIsOnePieWithEveryTitle()
    {
        const std::vector<reports::PieSlice> slices{{90, QStringLiteral("Cash\nR 900"), QStringLiteral("90%"), 0},
                                                    {6, QStringLiteral("Card\nR 60"), QStringLiteral("6%"), 1},
                                                    {4, QStringLiteral("EFT of sales\nR 40"), QStringLiteral("4%"), 2}};
        std::unique_ptr<QChartView> view(analyticsCharts::pieChart(slices, {}, nullptr));
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        QCOMPARE(view->chart()->series().size(), 1);
        auto *pie = qobject_cast<QPieSeries *>(view->chart()->series().first());
        QVERIFY(pie);
        // The chart's own labels are off: it would cut a title or hide it on a thin slice.
        for (QPieSlice *slice : pie->slices())
            QVERIFY(!slice->isLabelVisible());
        QCOMPARE(view->accessibleDescription(), QStringLiteral("90%: Cash R 900; 6%: Card R 60; 4%: EFT of sales R 40"));

        // The hole shows the card behind the pie, not a black disc.
        QVERIFY(centreOf(std::move(view)).lightness() > 60);
    }

    // Every slice keeps its title whole, however thin: where it does not fit inside, it stands
    // beside the slice with the slice's name, in the text colour.
    void aThinSlicesTitleStandsBesideIt()
    {
        const std::vector<reports::PieSlice> slices{{90, QStringLiteral("90%"), QStringLiteral("Cash"), 0},
                                                    {6, QStringLiteral("6%"), QStringLiteral("Card"), 1},
                                                    {4, QStringLiteral("4%"), QStringLiteral("EFT"), 2}};
        QWidget card;
        auto *layout = new QVBoxLayout(&card);
        QChartView *view = analyticsCharts::pieChart(slices, {}, nullptr);
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        layout->addWidget(view);
        card.resize(360, 300);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.grab();
        const std::vector<analyticsCharts::PieLabelBox> labels = analyticsCharts::pieLabelBoxes(view);
        QCOMPARE(labels.size(), size_t(3));
        QVERIFY(labels[0].shown && labels[0].inside);
        QVERIFY(labels[2].shown && !labels[2].inside);
        QVERIFY(QRectF(view->viewport()->rect()).contains(labels[2].box));
    }
};
TARVEL_TEST(PieChartTest)

#include "tst_pie_chart.moc"
