// The model of lists edited line by line: one row changes and the rest stay, so the view keeps
// its selection and scroll position, and the model stays consistent through any run of edits.
#include "testkit/TestRegistry.h"
#include "core/list/LineModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {
// Checks LineModel with a small two-field record, once on its own through random edits and once
// under a real QTableView. A plain vector that gets the same edits serves as the expected result.
// The point throughout is how a change is announced: as a changed, inserted or removed row and not
// as a reset, because a reset makes a view drop its selection. The last test covers the texts and
// headings the model gives out and the signal that lines have changed.
struct Tender {
    QString method;
    qint64 cents = 0;
};

// A column is a heading and a function that makes the cell text; the alignment is left to its
// default here.
LineModel<Tender>::Column tenderMethod() { return {QStringLiteral("Method"), [](const Tender &t) { return t.method; }}; }
LineModel<Tender>::Column tenderAmount()
{
    return {QStringLiteral("Amount"), [](const Tender &t) { return QString::number(t.cents); },
            Qt::AlignRight | Qt::AlignVCenter};
}

std::vector<Tender> numbered(int count)
{
    std::vector<Tender> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back({QStringLiteral("line %1").arg(i), i * 100});
    return lines;
}
} // namespace

class LineModelTest : public QObject {
    Q_OBJECT
private slots:
    void staysConsistentThroughRandomEdits()
    {
        LineModel<Tender> model({tenderMethod(), tenderAmount()});
        // Attached before the first edit. With Fatal reporting, a breach of the rules for item
        // models stops the run at the edit that caused it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::vector<Tender> expected;
        // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
        QRandomGenerator random(20261215);
        int resets = 0;
        connect(&model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        for (int i = 0; i < 1000; ++i) {
            const int size = int(expected.size());
            const int row = size == 0 ? 0 : int(random.bounded(size));
            const Tender line{QStringLiteral("m%1").arg(i), qint64(random.bounded(100000))};
            // An empty list has no line to change or remove, so it gets an insert. Otherwise the
            // four edits are equally likely, and with as many removals as inserts the list runs
            // empty now and then.
            switch (size == 0 ? 0 : random.bounded(4)) {
            case 0:
                model.insert(row, line);
                expected.insert(expected.begin() + row, line);
                break;
            case 1:
                model.update(row, line);
                expected[size_t(row)] = line;
                break;
            case 2:
                // Changes the stored line in place through a function, where update replaces the
                // whole line.
                model.modify(row, [](Tender &t) { t.cents += 1; });
                expected[size_t(row)].cents += 1;
                break;
            default:
                model.remove(row);
                expected.erase(expected.begin() + row);
                break;
            }
        }
        // The final contents would also match if the model reset itself on each edit, so this is
        // checked separately.
        QCOMPARE(resets, 0);
        QCOMPARE(model.rowCount(), int(expected.size()));
        for (int r = 0; r < model.rowCount(); ++r) {
            QCOMPARE(model.index(r, 0).data().toString(), expected[size_t(r)].method);
            QCOMPARE(model.index(r, 1).data().toString(), QString::number(expected[size_t(r)].cents));
        }
    }

    void aViewKeepsItsSelectionAndScrollPosition()
    {
        LineModel<Tender> model({tenderMethod(), tenderAmount()});
        model.setLines(numbered(200));
        QTableView view;
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        // The scroll range depends on the layout of the shown window, so the scroll position means
        // nothing before this.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(120);
        view.scrollTo(model.index(120, 0));
        const int scrolled = view.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Gives -1 unless exactly one row is selected, so a lost selection and a widened one both
        // fail the comparisons.
        auto selectedRow = [&view] {
            const QModelIndexList rows = view.selectionModel()->selectedRows();
            return rows.size() == 1 ? rows.first().row() : -1;
        };

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.modify(120, [](Tender &t) { t.cents = 5; });  // the selected line itself
        model.update(3, {QStringLiteral("card"), 700});
        // One signal for each of the two edits.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(selectedRow(), 120);
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        QCOMPARE(model.index(120, 1).data().toString(), QStringLiteral("5"));

        model.insert(0, {QStringLiteral("cash"), 100});
        QCOMPARE(selectedRow(), 121);  // the same line, one row further down
        model.remove(0);
        // The insert and the removal at the top cancel out, so there are 200 lines again and the
        // last has index 199.
        model.remove(200 - 1);         // the last line, after the selection
        QCOMPARE(selectedRow(), 120);
        // The 5 cents written earlier identify the line by its content, not just by its position.
        QCOMPARE(model.at(120).cents, qint64(5));
    }

    void rowsReadWithTheirHeadings()
    {
        LineModel<Tender> model({tenderMethod(), tenderAmount()});
        QSignalSpy lines(&model, &LineModelBase::linesChanged);
        model.append({QStringLiteral("Cash"), 9500});
        // Asked of one cell, the text still covers the whole row, heading and value for both
        // columns.
        QCOMPARE(model.index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Method: Cash, Amount: 9500"));
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Amount"));
        QCOMPARE(model.find([](const Tender &t) { return t.method == QLatin1String("Cash"); }), 0);
        QCOMPARE(model.find([](const Tender &t) { return t.cents == 1; }), -1);
        // Rows that do not exist change nothing and say nothing.
        model.update(5, {});
        model.remove(-1);
        // With a single line, 1 is the first index past the end.
        model.modify(1, [](Tender &t) { t.cents = 0; });
        // The append accounts for the one signal; the three calls with rows outside the list added
        // none.
        QCOMPARE(lines.size(), 1);
        model.clear();
        QVERIFY(model.isEmpty());
        QCOMPARE(lines.size(), 2);
    }
};
TARVEL_TEST(LineModelTest)

#include "tst_line_model.moc"
