/*
 * Lays boxes of known size out in a 250-pixel line by calling setGeometry directly, so no window
 * has to be shown, then compares their places left to right and mirrored.
 */
#include "testkit/TestRegistry.h"
#include "screens/partials/FlowLayout.h"

#include <QTest>

namespace {
// A widget asking for a given size, which may be given less.
class Box : public QWidget {
public:
    Box(QWidget *parent, int width) : QWidget(parent), m_hint(width, 30) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};
} // namespace

class FlowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void wrapsSkipsHiddenNarrowsAndMirrors()
    {
        QWidget holder;
        auto *flow = new FlowLayout(10, 5, &holder);
        QWidget *a = new Box(&holder, 100);
        QWidget *hidden = new Box(&holder, 100);
        QWidget *b = new Box(&holder, 100);
        QWidget *c = new Box(&holder, 100);
        QWidget *wide = new Box(&holder, 400);
        for (QWidget *w : {a, hidden, b, c, wide})
            flow->addWidget(w);
        hidden->hide();

        // Spacing is 10 across and 5 down: b starts at 100+10=110, c would end at 320 and so wraps
        // to 30+5=35, and wide starts at 35+30+5=70, which gives the height 70+30=100.
        flow->setGeometry(QRect(0, 0, 250, 200));
        QCOMPARE(a->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(b->geometry().topLeft(), QPoint(110, 0));  // the hidden one takes no room
        QCOMPARE(c->geometry().topLeft(), QPoint(0, 35));
        QCOMPARE(wide->geometry(), QRect(0, 70, 250, 30));   // alone on its line, narrowed to it
        QCOMPARE(flow->heightForWidth(250), 100);

        // Mirrored, the first box ends at the right edge: 250-100=150.
        holder.setLayoutDirection(Qt::RightToLeft);
        flow->setGeometry(QRect(0, 0, 250, 200));
        QCOMPARE(a->geometry().topLeft(), QPoint(150, 0));
    }
};
TARVEL_TEST(FlowLayoutTest)

#include "tst_flow_layout.moc"
