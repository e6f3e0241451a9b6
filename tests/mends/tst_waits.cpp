/*
 * Checks that coroutines waiting for a page, a dialog or a file picker go on when the answer
 * comes, and also when the awaited object is destroyed. The helpers store the result first and set
 * their flag last, so a test that sees the flag can read the result. Each test starts a wait,
 * holds its task, causes the end and polls the flag; an end without an answer gives an invalid
 * QVariant or nullopt.
 */
#include "testkit/TestRegistry.h"
#include "app/Navigator.h"
#include "core/SignalWait.h"
#include "platform/FilePicker.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {
struct Outcome {
    bool ended = false;
    QVariant result;
};

// The outcome is written through a reference after the wait, so the caller's variable must outlive
// the task.
QCoro::Task<void> awaitPage(Navigator *nav, QWidget *page, Outcome &out)
{
    out.result = co_await nav->pushForResult(page, QStringLiteral("/asked"));
    out.ended = true;
}

QCoro::Task<void> awaitDialog(QDialog *dialog, bool &ended, std::optional<int> &result)
{
    result = co_await signalOrGone(dialog, &QDialog::finished);
    ended = true;
}

QCoro::Task<void> awaitPick(QWidget *parent, QStringList extensions, bool &ended, std::optional<QString> &picked)
{
    // Lives in the coroutine's frame, so the picker stays alive until the pick has ended.
    DesktopFilePicker picker;
    picked = co_await picker.pickFile(parent, std::move(extensions));
    ended = true;
}
} // namespace

class WaitsTest : public QObject {
    Q_OBJECT
private slots:
    void pageResultArrivesWhenPopped()
    {
        Navigator nav;
        nav.push(new QLabel(QStringLiteral("below")), QStringLiteral("/below"));
        Outcome out;
        auto task = awaitPage(&nav, new QLabel(QStringLiteral("asked")), out);
        QVERIFY(!out.ended);
        QVERIFY(nav.pop(QVariant(42)));
        QTRY_VERIFY(out.ended);
        QCOMPARE(out.result, QVariant(42));
    }

    void destroyedNavigatorEndsPendingResults()
    {
        auto *nav = new Navigator;
        Outcome first, second;
        auto a = awaitPage(nav, new QLabel(QStringLiteral("one")), first);
        auto b = awaitPage(nav, new QLabel(QStringLiteral("two")), second);
        delete nav;
        QTRY_VERIFY(first.ended && second.ended);
        QVERIFY(!first.result.isValid());
        QVERIFY(!second.result.isValid());
    }

    void dialogWaitEndsWithItsAnswerOrItsEnd()
    {
        bool ended = false;
        std::optional<int> result;
        auto *answered = new QDialog;
        auto a = awaitDialog(answered, ended, result);
        answered->done(QDialog::Accepted);
        QTRY_VERIFY(ended);
        QCOMPARE(result, std::optional<int>(QDialog::Accepted));
        delete answered;

        ended = false;
        // A leftover value, so that nullopt below can only come from the wait itself.
        result = 7;
        auto *destroyed = new QDialog;
        auto b = awaitDialog(destroyed, ended, result);
        delete destroyed;
        QTRY_VERIFY(ended);
        QCOMPARE(result, std::nullopt);
    }

    void filePickerEndsWhenItsOwnerGoes()
    {
        auto *owner = new QWidget;
        bool ended = false;
        std::optional<QString> picked = QStringLiteral("stale");
        auto task = awaitPick(owner, QStringList{QStringLiteral("pdf")}, ended, picked);
        // The dialog must be open as a child of the owner before the owner goes: deleting a widget
        // deletes its children, which is what ends the pick.
        QTRY_VERIFY(owner->findChild<QDialog *>());
        delete owner;
        QTRY_VERIFY(ended);
        QCOMPARE(picked, std::nullopt);
    }
};
TARVEL_TEST(WaitsTest)

#include "tst_waits.moc"
