// How pages run their requests: newest answer wins, a gone page is left alone, a submit runs once.
#include "testkit/TestRegistry.h"
#include "core/AppError.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {
// A stand-in for an area client's call that answers after a while.
QCoro::Task<QString> answerAfter(int ms, QString answer)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return answer;
}

QCoro::Task<QString> failAfter(int ms)
{
    co_await answerAfter(ms, QString());
    throw AppError(QStringLiteral("Failed to load"));
}
} // namespace

class PageTasksTest : public QObject {
    Q_OBJECT
private slots:
    void newestAnswerWins()
    {
        QWidget page;
        auto *tasks = new PageTasks(&page);
        QStringList shown;
        auto show = [&shown](QString s) { shown << s; };
        tasks->latest<QString>(0, answerAfter(120, QStringLiteral("first")), show);
        tasks->latest<QString>(0, answerAfter(10, QStringLiteral("second")), show);
        QVERIFY(tasks->isBusy(0));
        QTRY_VERIFY(!tasks->isBusy(0));
        QCOMPARE(shown, QStringList{QStringLiteral("second")});
    }

    void goneLeavesNothingBehind()
    {
        auto *page = new QWidget;
        auto *tasks = new PageTasks(page);
        bool touched = false;
        tasks->latest<QString>(0, answerAfter(20, QStringLiteral("x")), [&touched](QString) { touched = true; },
                               [&touched](const std::exception &) { touched = true; });
        tasks->latest<QString>(1, failAfter(20), [&touched](QString) { touched = true; },
                               [&touched](const std::exception &) { touched = true; });
        delete page;
        QTest::qWait(80);  // both answers arrive at a page that is gone
        QVERIFY(!touched);
    }

    void submitRunsOnce()
    {
        QWidget page;
        auto *tasks = new PageTasks(&page);
        int done = 0;
        int started = 0;  // tasks made, i.e. requests that would have been sent
        auto press = [&](int ms, const QString &answer) {
            return tasks->exclusive<QString>(
                3, [&] { ++started; return answerAfter(ms, answer); }, [&done](QString) { ++done; });
        };
        QList<bool> busy;
        connect(tasks, &PageTasks::busyChanged, this, [&busy](int, bool b) { busy << b; });
        QVERIFY(press(30, QStringLiteral("ok")));
        // The second press is refused before its task exists: nothing is sent.
        QVERIFY(!press(1, QStringLiteral("again")));
        QCOMPARE(started, 1);
        QTRY_COMPARE(done, 1);
        QCOMPARE(busy, (QList<bool>{true, false}));
        // Once it has ended, the next press sends again.
        QVERIFY(press(1, QStringLiteral("next")));
        QCOMPARE(started, 2);
        QTRY_COMPARE(done, 2);
    }

    void failuresGoToTheHandlerOrTheMessageBar()
    {
        QWidget page;
        page.show();
        auto *tasks = new PageTasks(&page);
        QString seen;
        tasks->latest<QString>(0, failAfter(1), {}, [&seen](const std::exception &e) { seen = errorText(e); });
        QTRY_COMPARE(seen, QStringLiteral("Exception: Failed to load"));
        MessageBar::clearHistory();
        tasks->latest<QString>(0, failAfter(1), {});
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Exception: Failed to load"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }
};
TARVEL_TEST(PageTasksTest)

#include "tst_page_tasks.moc"
