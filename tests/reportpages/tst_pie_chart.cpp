// The report pies as drawn: one pie with nothing under it (a see-through second pie once came out
// as a black disc), a title on every slice however thin, whole and on its two lines, and each
// slice's figure for a screen reader.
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

namespace {
// Pixels near `at` that are white: a title drawn there.
int whiteNear(const QImage &image, QPoint at, int half)
{
    int white = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x)
            if (image.rect().contains(x, y) && QColor(image.pixel(x, y)).lightness() > 240)
                ++white;
    return white;
}
} // namespace

class PieChartTest : public QObject {
    Q_OBJECT
    struct Drawn {
        QColor centre;
        int whiteOnThinSlice = 0;
    };
    // The pie shown at 300 px on a white card: the colour at its centre and the white around the
    // third slice's middle.
    static Drawn draw(std::unique_ptr<QChartView> view)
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
        auto *pie = static_cast<QPieSeries *>(shown->chart()->series().first());
        const QRectF plot = shown->chart()->mapRectToScene(shown->chart()->plotArea());
        const QPointF centre = shown->mapTo(&card, shown->mapFromScene(plot.center()));
        const qreal ring = std::min(plot.width(), plot.height()) * (pie->pieSize() + pie->holeSize()) / 4;
        QPieSlice *thin = pie->slices().at(2);
        const qreal middle = qDegreesToRadians(thin->startAngle() + thin->angleSpan() / 2);
        const QPoint title = (centre + QPointF(std::sin(middle), -std::cos(middle)) * ring).toPoint();
        return {QColor(image.pixel(centre.toPoint())), whiteNear(image, title, 8)};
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

        // The hole shows the card behind the pie, not a black disc; the thinnest slice carries
        // its title in white, halfway across its ring (more white there than without a title).
        const Drawn titled = draw(std::move(view));
        QVERIFY(titled.centre.lightness() > 60);
        std::vector<reports::PieSlice> untitled = slices;
        untitled[2].title.clear();
        std::unique_ptr<QChartView> bare(analyticsCharts::pieChart(untitled, {}, nullptr));
        bare->chart()->setAnimationOptions(QChart::NoAnimation);
        QVERIFY2(titled.whiteOnThinSlice > draw(std::move(bare)).whiteOnThinSlice, "no title on the thin slice");
    }
};
TARVEL_TEST(PieChartTest)

#include "tst_pie_chart.moc"
