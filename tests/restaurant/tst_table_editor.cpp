// The table editor as a user fills it in: the floors it offers, the checks before anything is
// sent, create and update with their bodies, a refused save, and the delete with its question.
#include "posinput/TillHarness.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/TestRegistry.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/OfflineNote.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/restaurant/PosTableManagement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

namespace {
// Positions and ids differ: the floor at position 1 in the list is Terrace with id 2. A body
// holding the position instead of the id would be noticed.
const Json kEditorFloors = js("{'floors':[{'id':1,'name':'Main Dining'},{'id':2,'name':'Terrace'}]}");

// Sends real key presses, so a validator or an input filter acts as it would for a user, which
// setText() would bypass. The field is cleared first, as the editor opens with values already
// filled in.
void typeInto(QLineEdit *field, const QString &text)
{
    field->clear();
    QTest::keyClicks(field, text);
}
} // namespace

class TableEditorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    // Each test's own: a closed editor of an earlier test may still answer after its window went.
    std::shared_ptr<QList<QVariant>> m_closed;

    // Opens the editor on top of a plain page, so it has somewhere to go back to when it closes.
    // Without a table it adds a new one; with one it edits it. The callback holds its own share of
    // the list, not the test object, so a late answer still lands in the list of the test that
    // opened the editor.
    PosTableManagement *openEditor(std::optional<Json> table)
    {
        auto *home = new QLabel(QStringLiteral("floor"));
        m_harness->push(home);
        auto *editor = new PosTableManagement(std::move(table));
        m_harness->navigator().pushForResult(editor).then([closed = m_closed](QVariant result) { *closed << result; });
        m_harness->settle();
        return editor;
    }

    // The requests that change something, in the order they came. Reads and writes share one
    // address and differ only in the type field of the body.
    QList<testkit::RecordedRequest> writes()
    {
        QList<testkit::RecordedRequest> found;
        for (const testkit::RecordedRequest &r : m_harness->api().requests(QStringLiteral("/pointofsale/table")))
            if (r.bodyText("type") != "list")  // a new table's floor is read before it is sent
                found << r;
        return found;
    }

    // Sets how the host answers a write; reading the list succeeds with no tables whatever the
    // status is. A test may call it again midway to turn a refusal into a success.
    void serveTables(int status)
    {
        m_harness->api().handle(QStringLiteral("/pointofsale/table"), [status](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") == "list")
                return ScriptedReply::json(200, js("{'tables':[]}"));
            return ScriptedReply::json(status, js("{'message':'done'}"));
        });
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        m_harness->api().handle(QStringLiteral("/pointofsale/floor"),
                                [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, kEditorFloors); });
        serveTables(200);
        // A new list for each test, made before an editor can be opened, since openEditor() hands
        // the present one to its callback.
        m_closed = std::make_shared<QList<QVariant>>();
        MessageBar::clearHistory();
    }

    void cleanup() { m_harness.reset(); }

    // The numbers 0 and 21 lie just outside the allowed 1 to 20, and 4.5 and abc are not whole
    // numbers; all of them share one message. The last row leaves both fields unfilled, with a
    // name of spaces only, and expects both complaints at once.
    void capacityAndNameAreCheckedFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("capacityError");
        const QString range = QStringLiteral("Capacity must be between 1 and 20");
        QTest::newRow("0") << "Table 9" << "0" << "" << range;
        QTest::newRow("21") << "Table 9" << "21" << "" << range;
        QTest::newRow("4.5") << "Table 9" << "4.5" << "" << range;
        QTest::newRow("abc") << "Table 9" << "abc" << "" << range;
        QTest::newRow("empty") << "   " << "" << "Please enter a table name" << "Please enter table capacity";
    }
    void capacityAndNameAreCheckedFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, capacity);
        QFETCH(QString, nameError);
        QFETCH(QString, capacityError);
        PosTableManagement *editor = openEditor(std::nullopt);
        QTRY_VERIFY(!editor->isLoading());
        typeInto(editor->findChild<QLineEdit *>(QStringLiteral("tableName")), name);
        typeInto(editor->findChild<QLineEdit *>(QStringLiteral("tableCapacity")), capacity);
        editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->click();
        QVERIFY(m_harness->settle());
        // The checks run before anything is sent, so no write may have reached the host, even
        // after things have settled.
        QVERIFY(writes().isEmpty());
        QStringList shown;
        // The single | binds tighter than &&, so a label counts only if it is visible and holds
        // either text. Hidden error labels are thus left out.
        for (QLabel *label : editor->findChildren<QLabel *>())
            if (label->isVisibleTo(editor) && label->text().contains(QStringLiteral("Please")) | label->text().contains(QStringLiteral("Capacity must")))
                shown << label->text();
        QStringList expected;
        // An empty column means that no error is expected for that field. The name's error stands
        // before the capacity's, as the labels are found in the editor.
        for (const QString &e : {nameError, capacityError})
            if (!e.isEmpty())
                expected << e;
        QCOMPARE(shown, expected);
        QCOMPARE(m_harness->currentPage(), editor);
    }

    void anAddedTableIsCreated()
    {
        PosTableManagement *editor = openEditor(std::nullopt);
        QTRY_VERIFY(!editor->isLoading());
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Add Table"));
        QVERIFY(editor->findChild<QLineEdit *>(QStringLiteral("tableName"))->text().startsWith(QStringLiteral("Table ")));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("tableCapacity"))->text(), QStringLiteral("4"));
        // A table that does not exist yet cannot be deleted, so the button is absent, not merely
        // disabled.
        QVERIFY(!editor->findChild<QToolButton *>(QStringLiteral("deleteTable")));
        // The spaces around the name are typed on purpose; the body below must carry it trimmed,
        // as 'Window 4'.
        typeInto(editor->findChild<QLineEdit *>(QStringLiteral("tableName")), QStringLiteral("  Window 4 "));
        typeInto(editor->findChild<QLineEdit *>(QStringLiteral("tableCapacity")), QStringLiteral("6"));
        editor->findChild<QComboBox *>(QStringLiteral("tableFloor"))->setCurrentIndex(1);
        auto *status = editor->findChild<QComboBox *>(QStringLiteral("tableStatus"));
        status->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit status->activated(2);
        QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->isEnabled());
        editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->click();
        // A second press while the first is out sends nothing.
        editor->save();
        QTRY_COMPARE(m_closed->size(), 1);
        QCOMPARE(m_closed->first(), QVariant(true));
        // Click and direct call together make two tries to save, yet a single write goes out.
        QCOMPARE(writes().size(), 1);
        // Compared as text, so the order of the keys counts. Position 1 in the floors became
        // floor_id 2, position 2 in the statuses became 'reserved', and the typed capacity is a
        // number.
        QCOMPARE(writes().first().body, testkit::qb("{'action':'table','type':'create','org_id':'17','table_name':'Window 4',"
                                                    "'floor_id':2,'capacity':6,'pos_status':'reserved'}"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Table created successfully")));
    }

    // The table's floor id came as text; its status is none the editor offers and goes back as it came.
    // Refused once, the same save is looked for before it goes again (a host may refuse what it
    // stored): the floor does not list the table, so that look decides nothing, and "Send again"
    // is the user's word.
    void anEditedTableIsUpdatedWithItsIdLast()
    {
        // The table has no capacity, so the editor fills in 4. The floor id '2' is text while the
        // host's floors have numbers, and it must still find Terrace.
        PosTableManagement *editor = openEditor(js("{'id':'14','table_name':'Bar 2','floor_id':'2','pos_status':'closed'}"));
        QTRY_VERIFY(!editor->isLoading());
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Edit Table"));
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("tableFloor"))->currentText(), QStringLiteral("Terrace"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("tableCapacity"))->text(), QStringLiteral("4"));
        // No entry is chosen for a status the editor does not know; picking the first would
        // silently change the table on saving.
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("tableStatus"))->currentIndex(), -1);
        const auto labels = editor->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == QStringLiteral("Status: Available"); }));

        serveTables(400);
        editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->click();
        // Told in the host's own words.
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error saving table: Exception: done"));
        QCOMPARE(m_harness->currentPage(), editor);
        // A refused save keeps the page open with what was entered, so the user can try again.
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("tableName"))->text(), QStringLiteral("Bar 2"));

        serveTables(200);
        editor->findChild<QPushButton *>(QStringLiteral("saveTable"))->click();
        WriteCheckView *check = nullptr;
        // The view is created only once the look at the host has ended, so it is searched for anew
        // in each round of the wait.
        QTRY_VERIFY((check = editor->findChild<WriteCheckView *>()) && check->isVisible());
        // Still only the refused write: the second press has read the list but sent no change
        // until the user decides.
        QCOMPARE(writes().size(), 1);
        // While the question is open the fields cannot be edited, so what goes out again is the
        // save that was asked about.
        QVERIFY(!editor->findChild<QLineEdit *>(QStringLiteral("tableName"))->isEnabled()
                || editor->findChild<QLineEdit *>(QStringLiteral("tableName"))->isReadOnly());
        check->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
        QTRY_COMPARE(m_closed->size(), 1);
        QCOMPARE(writes().size(), 2);
        // The floor id goes out as a number although it came as text, while the table's own id
        // keeps the type it came with.
        QCOMPARE(writes().last().body, testkit::qb("{'action':'table','type':'update','org_id':'17','table_name':'Bar 2',"
                                                   "'floor_id':2,'capacity':4,'pos_status':'closed','table_id':'14'}"));
        QVERIFY2(MessageBar::history().contains(QStringLiteral("Table updated successfully")), qPrintable(MessageBar::history().join("|")));
    }

    void deletingAsksFirst()
    {
        PosTableManagement *editor = openEditor(js("{'id':14,'table_name':'Bar 2','floor_id':1,'capacity':2}"));
        QTRY_VERIFY(!editor->isLoading());
        auto *remove = editor->findChild<QToolButton *>(QStringLiteral("deleteTable"));
        remove->click();
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to delete \"Bar 2\"?\n\nThis action cannot be undone."));
        QVERIFY(testkit::pressButton(box, QStringLiteral("Cancel")));
        // Lets anything the answer might have started run its course; without it, the check for no
        // writes could pass too early.
        QVERIFY(m_harness->settle());
        QVERIFY(writes().isEmpty());
        QCOMPARE(m_harness->currentPage(), editor);

        remove->click();
        // Each press opens its own question, so the box has to be looked up again and the earlier
        // pointer is not used further.
        box = testkit::openDialog<QMessageBox>();
        QVERIFY(testkit::pressButton(box, QStringLiteral("Delete")));
        QTRY_COMPARE(m_closed->size(), 1);
        QCOMPARE(m_closed->first(), QVariant(true));
        // The id was a number in this table and stays one, where the edited table above sent '14'
        // as text.
        QCOMPARE(writes().last().body, testkit::qb("{'action':'table','type':'delete','org_id':'17','table_id':14}"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Table deleted successfully")));
    }

    void withoutTheHostOnlyTheMainFloorIsOffered()
    {
        // Takes the place of the answer set in init(). It must be in place before the editor is
        // opened, since that is when the floors are read.
        m_harness->api().handle(QStringLiteral("/pointofsale/floor"),
                                [](const testkit::RecordedRequest &) { return ScriptedReply::dropped(); });
        PosTableManagement *editor = openEditor(std::nullopt);
        QTRY_VERIFY(!editor->isLoading());
        auto *floors = editor->findChild<QComboBox *>(QStringLiteral("tableFloor"));
        QCOMPARE(floors->count(), 1);
        QCOMPARE(floors->currentText(), QStringLiteral("Main Floor"));
        // The editor says why only the default floor is offered.
        auto *note = editor->findChild<OfflineNote *>();
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().endsWith(QStringLiteral("); only the default floor is offered")));
    }
};
TARVEL_TEST(TableEditorTest)

#include "tst_table_editor.moc"
