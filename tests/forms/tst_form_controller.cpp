// The form foundation as a page uses it, against the fake API host: saving once, keeping what was
// typed on any failure, errors beside their fields, and asking before changes are thrown away.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "DemoForm.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;


using testkit::parsed;
namespace {

// Re-serialises the parsed body, so comparisons ignore the spacing the client sent but still see
// the order of the keys and whether a value is text or a number. A request without JSON gives
// "(not JSON)", which makes the comparison fail with a readable value instead of dereferencing
// nothing.
QByteArray body(const testkit::RecordedRequest &request)
{
    return request.json ? json::dump(*request.json) : QByteArray("(not JSON)");
}
} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each case
// starts with its own host, navigator and signed-in session. Most steps go through real key and
// mouse events on the demo form; what was sent is then read back from the fake host.
class FormControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::FakeApiHost> m_host;
    // Created in init() and deleted in cleanup(), before the host its pages talk to goes away.
    Navigator *m_nav = nullptr;
    // The page under the form. Leaving the form has to end here, which is how the tests tell a
    // real departure from a refused one.
    QWidget *m_below = nullptr;

    // Pushes a new form over m_below and returns a borrowed pointer. Once the form leaves the
    // navigator it may be destroyed, so tests that watch for this hold a QPointer.
    demo::Form *open()
    {
        auto *page = new demo::Form;
        m_nav->push(page, QStringLiteral("/demo"));
        return page;
    }

    // Sends key events rather than setting text, so the form sees edits as a user makes them. The
    // keys add to what a field already holds, and an empty string sends none, leaving that field
    // untouched.
    static void type(demo::Form *page, const QString &name, const QString &amount, const QString &note)
    {
        QTest::keyClicks(page->name, name);
        QTest::keyClicks(page->amount, amount);
        QTest::keyClicks(page->note, note);
    }

    // Answers null both when the box does not exist and when it is hidden, so waiting for
    // !question(page) works whether an answered box is hidden or destroyed.
    static QMessageBox *question(demo::Form *page)
    {
        auto *box = page->findChild<QMessageBox *>(QStringLiteral("discardQuestion"));
        return box && box->isVisible() ? box : nullptr;
    }

    // Error labels are found by object name, the field's key followed by "Error": "amount" gives
    // "amountError".
    static QLabel *errorOf(demo::Form *page, const char *key)
    {
        return page->findChild<QLabel *>(QString::fromLatin1(key) + QStringLiteral("Error"));
    }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-123"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("42"));
        // The message history is static and outlives a test. Without this, a message from an
        // earlier case could satisfy or break a check on lastText() or history().
        MessageBar::clearHistory();
        m_host = std::make_unique<testkit::FakeApiHost>();
        QVERIFY(m_host->start());
        m_nav = new Navigator;
        m_nav->resize(500, 600);
        m_below = new QWidget;
        m_nav->push(m_below, QStringLiteral("/below"));
        m_nav->show();
        // A widget reports hasFocus() only in the active window, so the focus checks below depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_nav));
    }

    void cleanup()
    {
        delete m_nav;
        m_nav = nullptr;
        m_host.reset();
    }

    void failedSaveKeepsEverythingTyped_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("expected");  // empty: the platform's own text
        QTest::newRow("refused with a message")
            << ScriptedReply::json(400, parsed(R"({"message": "Name already taken"})"))
            << "Exception: Name already taken";
        // A 500 page that is not the host's JSON says nothing of what it did: no answer.
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html><body>Internal error</body></html>")
                                  << "The connection dropped before the server answered; check before trying again";
        QTest::newRow("dropped connection") << ScriptedReply::dropped() << QString();
    }

    // Runs once per row above. Whatever the failure, the form has to end in the same state: not
    // busy, still dirty, still open, ready to save again, and with its fields as typed.
    void failedSaveKeepsEverythingTyped()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, expected);
        m_host->reply(demo::kSavePath, reply);
        demo::Form *page = open();
        type(page, QStringLiteral("Anna"), QStringLiteral("12.5"), QStringLiteral("Call <b>back</b>"));
        QTest::mouseClick(page->controller->saveButton(), Qt::LeftButton);
        // The reply arrives through the event loop, so this waits for the error to appear; the
        // checks after it then run on a finished save.
        QTRY_VERIFY(page->controller->formError()->isVisible());
        QVERIFY(!page->controller->isBusy());

        const QString shown = page->controller->formError()->text();
        if (expected.isEmpty())
            QVERIFY(!shown.isEmpty());
        else
            QCOMPARE(shown, expected);
        // A failure is told in two places, beside the form and in the message bar, and both must
        // carry the same text.
        QCOMPARE(MessageBar::lastText(), shown);
        QCOMPARE(page->name->text(), QStringLiteral("Anna"));
        QCOMPARE(page->amount->text(), QStringLiteral("12.5"));
        QCOMPARE(page->note->toPlainText(), QStringLiteral("Call <b>back</b>"));
        QVERIFY(page->controller->isDirty());
        QVERIFY(page->controller->saveButton()->isEnabled());
        QCOMPARE(m_nav->currentPage(), page);
        // Amount goes out as the text that was typed, "12.5" in quotes, and the markup in the note
        // is neither escaped nor stripped.
        QCOMPARE(body(m_host->requests(demo::kSavePath).constFirst()),
                 QByteArray(R"({"name":"Anna","amount":"12.5","note":"Call <b>back</b>"})"));
    }

    void aSecondSaveSendsTheIdTheFirstWasGiven()
    {
        // This one scripted reply answers both saves, so the second is also told id 501.
        m_host->reply(demo::kSavePath, ScriptedReply::json(200, parsed(R"({"id": 501})")));
        demo::Form *page = open();
        int saved = 0;
        connect(page->controller, &FormController::saved, this, [&saved] { ++saved; });
        type(page, QStringLiteral("Anna"), QStringLiteral("3"), QString());
        QTest::mouseClick(page->controller->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved, 1);
        // A successful save makes the current values the new baseline, so the note typed next is
        // the only change.
        QVERIFY(!page->controller->isDirty());

        QTest::keyClicks(page->note, QStringLiteral("paid"));
        QTest::mouseClick(page->controller->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved, 2);
        const auto requests = m_host->requests(demo::kSavePath);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(body(requests[0]), QByteArray(R"({"name":"Anna","amount":"3","note":""})"));
        // The id from the first reply is added after the fields and stays a number, which turns
        // the second request into an update of record 501.
        QCOMPARE(body(requests[1]), QByteArray(R"({"name":"Anna","amount":"3","note":"paid","id":501})"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer tok-123"));
    }

    void saveSendsOnceWhileItRuns()
    {
        // Holding the reply back for 300 ms keeps the first save running while the further
        // attempts below are made.
        m_host->reply(demo::kSavePath, ScriptedReply::json(200, parsed(R"({"id": 7})")).after(300));
        demo::Form *page = open();
        type(page, QStringLiteral("Anna"), QString(), QString());
        QPushButton *save = page->controller->saveButton();
        QTest::mouseDClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(page->name, Qt::Key_S, Qt::ControlModifier);
        // A direct call does not pass through the disabled button, so the controller itself has to
        // refuse a save while one is running.
        page->controller->save();
        QVERIFY(!save->isEnabled());
        QVERIFY(page->controller->busyIndicator()->isVisible());

        QTRY_VERIFY(!page->controller->isBusy());
        QCOMPARE(m_host->requests(demo::kSavePath).size(), 1);
        QVERIFY(save->isEnabled());
        QVERIFY(!page->controller->busyIndicator()->isVisible());
        // The id keeps its JSON type: the number 7 dumps as 7, where a text id would dump with
        // quotes.
        QCOMPARE(json::dump(page->controller->state().id()), QByteArray("7"));

        // Once it has ended, Ctrl+S saves again (an update now).
        QTest::keyClick(page->name, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(m_host->requests(demo::kSavePath).size(), 2);
    }

    // The empty name fails its required rule and -1 fails the lower bound of 0, so both errors
    // show at once while the unfilled note passes.
    void fieldErrorsBlockTheSaveAndGoOnEdit()
    {
        demo::Form *page = open();
        type(page, QString(), QStringLiteral("-1"), QString());
        QTest::mouseClick(page->controller->saveButton(), Qt::LeftButton);
        // Checked without waiting, because validation runs inside the click and a failed one must
        // not start a request.
        QVERIFY(!page->controller->isBusy());
        QCOMPARE(errorOf(page, "name")->text(), QStringLiteral("This field is required"));
        QVERIFY(errorOf(page, "name")->isVisible());
        QCOMPARE(errorOf(page, "amount")->text(), QStringLiteral("Must be at least 0"));
        QVERIFY(!errorOf(page, "note")->isVisible());
        // The error is also set as the field's accessible description, so a screen reader can tell
        // it; it has to be removed together with the label.
        QCOMPARE(page->name->accessibleDescription(), QStringLiteral("This field is required"));
        // Focus goes to the first field in error, here name, although amount fails too.
        QTRY_VERIFY(page->name->hasFocus());

        QTest::keyClicks(page->name, QStringLiteral("A"));
        QVERIFY(!errorOf(page, "name")->isVisible());
        QVERIFY(page->name->accessibleDescription().isEmpty());
        // Editing name clears only its own error. The amount is still wrong and keeps its message
        // until it is edited.
        QVERIFY(errorOf(page, "amount")->isVisible());

        // Key clicks append, so without clearing first the field would read "-1abc".
        page->amount->clear();
        QTest::keyClicks(page->amount, QStringLiteral("abc"));
        QTest::keyClick(page->amount, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(errorOf(page, "amount")->text(), QStringLiteral("Enter a number"));
        QTRY_VERIFY(page->amount->hasFocus());
        // Asked without a path, so this covers every request to the host: neither the click nor
        // Ctrl+S sent anything.
        QVERIFY(m_host->requests().isEmpty());
    }

    void leavingAChangedFormAsks()
    {
        demo::Form *page = open();
        type(page, QStringLiteral("Anna"), QString(), QString());

        // Escape asks; "Keep editing" stays with everything typed.
        QTest::keyClick(page->name, Qt::Key_Escape);
        QTRY_VERIFY(question(page));
        QCOMPARE(question(page)->text(), QStringLiteral("Discard changes?"));
        QCOMPARE(m_nav->currentPage(), page);
        QTest::mouseClick(question(page)->findChild<QPushButton *>(QStringLiteral("keepEditingButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!question(page));
        QCOMPARE(m_nav->currentPage(), page);
        QCOMPARE(page->name->text(), QStringLiteral("Anna"));

        // The navigator popping the page asks too; "Discard" leaves.
        QVERIFY(!m_nav->pop());
        QTRY_VERIFY(question(page));
        // Turns null when the form is destroyed, which lets the test watch for that without
        // touching a dead page.
        QPointer<demo::Form> gone(page);
        QTest::mouseClick(question(page)->findChild<QPushButton *>(QStringLiteral("discardButton")),
                          Qt::LeftButton);
        // The navigator has moved on by the time the click returns, but the form may be destroyed
        // later from the event loop, hence the wait on the next line.
        QCOMPARE(m_nav->currentPage(), m_below);
        QTRY_VERIFY(!gone);
    }

    void leavingAnUnchangedFormAsksNothing()
    {
        // Typed and typed back, or saved: nothing to lose.
        m_host->reply(demo::kSavePath, ScriptedReply::json(200, parsed(R"({"id": 8})")));
        demo::Form *page = open();
        QTest::keyClicks(page->name, QStringLiteral("A"));
        QTest::keyClick(page->name, Qt::Key_Backspace);
        // leave() returns true when nothing holds the page back, and has then already taken it off
        // the navigator.
        QVERIFY(page->controller->leave());
        QCOMPARE(m_nav->currentPage(), m_below);

        page = open();
        type(page, QStringLiteral("Anna"), QString(), QString());
        page->controller->save();
        // Works because save() marks the form busy before it returns; otherwise this wait could
        // end before the save had started.
        QTRY_VERIFY(!page->controller->isBusy());
        QVERIFY(m_nav->pop());
        QCOMPARE(m_nav->currentPage(), m_below);
        QVERIFY(!page->findChild<QMessageBox *>());
    }

    void pageClosedWhileSaving()
    {
        m_host->reply(demo::kSavePath, ScriptedReply::json(200, parsed(R"({"id": 9})")).after(100));
        // The second reply takes 300 ms against 100 ms for the save and is asked for later, so its
        // arrival shows that the save's answer has already come.
        m_host->reply(QStringLiteral("/demo/later"), ScriptedReply::json(200, parsed("{}")).after(300));
        demo::Form *page = open();
        type(page, QStringLiteral("Anna"), QString(), QString());
        page->controller->save();
        // The request must have reached the host before the page goes; otherwise the test might
        // close a page that had sent nothing.
        QVERIFY(m_host->waitForRequest(demo::kSavePath));
        // Replacing a page asks nothing, even with changes unsaved.
        QPointer<demo::Form> gone(page);
        m_nav->replace(new QWidget, QStringLiteral("/elsewhere"));
        QTRY_VERIFY(!gone);
        // A later reply: by the time it is read, the save's answer has met the gone page.
        testkit::await(api::post(QStringLiteral("/demo/later"), Json::object(), demo::saveRules(), api::Repeatable));
        // An answer to a form that no longer exists must neither crash nor announce anything.
        QVERIFY(MessageBar::history().isEmpty());
    }
};
TARVEL_TEST(FormControllerTest)

#include "tst_form_controller.moc"
