// Where a pie's labels stand: inside a slice only where they fit whole on a dark slice, otherwise
// beside it, never over another label, the pie or the edge of the view.
#include "testkit/TestRegistry.h"
#include "core/reports/PieLabels.h"

#include <QTest>
#include <cmath>

using reports::PieLabelInput;
using reports::PieLabelPlace;
using reports::PieRing;

namespace {
PieRing ring()
{
    PieRing r;
    r.centre = {200, 150};
    r.radius = 100;
    r.hole = 60;
    r.bounds = {0, 0, 400, 300};
    return r;
}

bool clearOfThePie(const PieRing &r, const QRectF &box)
{
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        if (std::hypot(corner.x() - r.centre.x(), corner.y() - r.centre.y()) < r.radius)
            return false;
    return true;
}

bool wholeInSlice(const PieRing &r, const PieLabelInput &slice, const QRectF &box)
{
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        if (!reports::inSlice(r, slice.startAngle, slice.span, corner))
            return false;
    return true;
}
} // namespace

class PieLabelsTest : public QObject {
    Q_OBJECT
private slots:
    void eachLabelInsideOnlyWhereItReads_data()
    {
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("span");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a wide dark slice") << qreal(120) << qreal(120) << true << true;
        QTest::newRow("a wide light slice") << qreal(120) << qreal(120) << false << false;
        QTest::newRow("a dark slice too slanted for the label") << qreal(0) << qreal(120) << true << false;
        QTest::newRow("a thin dark slice") << qreal(40) << qreal(8) << true << false;
        QTest::newRow("across twelve o'clock") << qreal(330) << qreal(60) << true << true;
        QTest::newRow("a whole pie") << qreal(0) << qreal(360) << true << true;
        QTest::newRow("no slice at all") << qreal(10) << qreal(0) << true << false;
    }
    void eachLabelInsideOnlyWhereItReads()
    {
        QFETCH(qreal, start);
        QFETCH(qreal, span);
        QFETCH(bool, dark);
        QFETCH(bool, inside);
        const PieRing r = ring();
        PieLabelInput slice;
        slice.startAngle = start;
        slice.span = span;
        slice.inside = {40, 16};
        slice.outside = {90, 16};
        slice.name = {50, 16};
        slice.darkSlice = dark;
        const PieLabelPlace place = reports::placePieLabels(r, {slice}).front();
        QCOMPARE(place.shown, span > 0);
        if (!place.shown)
            return;
        QCOMPARE(place.inside, inside);
        if (inside) {
            // The title inside, the name beside the slice.
            QVERIFY(wholeInSlice(r, slice, place.box));
            QCOMPARE(place.nameBox.size(), QSizeF(50, 16));
            QVERIFY2(clearOfThePie(r, place.nameBox), "the name over the pie");
            QVERIFY(r.bounds.contains(place.nameBox));
        } else {
            QCOMPARE(place.box.size(), QSizeF(90, 16));
            QVERIFY2(clearOfThePie(r, place.box), "an outside label over the pie");
        }
        QVERIFY(r.bounds.contains(place.box));
    }

    // Many thin slices side by side: their labels stand outside, one under the other, none over
    // another, all in the view.
    void thinSlicesTogetherNeverOverlap()
    {
        // The view leaves the widest label room beside the pie, as the pie view makes sure.
        PieRing r = ring();
        r.centre = {250, 150};
        r.bounds = {0, 0, 500, 300};
        std::vector<PieLabelInput> slices;
        qreal start = 55;  // the large slice's middle at six o'clock
        for (qreal span : {250.0, 6.0, 5.0, 4.0, 12.0, 3.0, 3.0, 77.0}) {
            PieLabelInput slice;
            slice.startAngle = start;
            slice.span = span;
            slice.inside = {44, 18};
            slice.outside = {110, 18};
            slice.darkSlice = true;
            slices.push_back(slice);
            start += span;
        }
        const std::vector<PieLabelPlace> places = reports::placePieLabels(r, slices);
        QCOMPARE(places.size(), slices.size());
        QVERIFY(places.front().inside);
        for (size_t i = 0; i < places.size(); ++i) {
            QVERIFY(r.bounds.contains(places[i].box));
            for (size_t j = i + 1; j < places.size(); ++j)
                QVERIFY2(!places[i].box.intersects(places[j].box), qPrintable(QStringLiteral("labels %1 and %2 overlap").arg(i).arg(j)));
            if (!places[i].inside)
                QVERIFY2(clearOfThePie(r, places[i].box), qPrintable(QStringLiteral("label %1 over the pie").arg(i)));
        }
    }
};
TARVEL_TEST(PieLabelsTest)

#include "tst_pie_labels.moc"
