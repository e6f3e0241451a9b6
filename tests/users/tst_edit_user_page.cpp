// The user editor: what it shows of a member's map, what Save and Disable send for another
// member and for the signed-in user, the checks before sending, the avatar size limit and the
// time zone dialog.
#include "testkit/RowClick.h"
#include "testkit/OpenDialog.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/TimeZoneDialog.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/MessageBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

namespace {
// The handler in init() and the lookups of recorded requests share this path, so the two cannot
// drift apart.
const QString kEdit = QStringLiteral("/organisation/useredit/");

// The levels mix a number (pos 2) and a text (sales "3") on purpose: the cases below expect both
// to be sent as numbers. The modules it leaves out show "No Access" but stay out of the request
// until someone chooses a level for them.
Json otherUser()
{
    Json user = Json::parse(R"({"id":8,"email":"bo@example.com","first_name":"Bo","last_name":"Ng","pos_pin":"4321",
        "perms":[{"pos":2,"sales":"3"}]})");
    user["avatar_url"] = "https://pictures.invalid/bo.png";  // never answers: the plain avatar stays
    return user;
}
// The address is the one init() stores as the "email" preference, while otherUser() carries a
// different one. Of the notification preferences it names marketing alone, so the other three show
// what the editor assumes for a missing value.
Json ownUser()
{
    return Json::parse(R"({"id":1,"email":"ann@example.com","first_name":"Ann","last_name":"Lee",
        "notification_prefs":{"marketing":false},"perms":[{"pos":3}]})");
}

// Closing writes the buffered bytes to disk, and the name stays valid afterwards. The temporary
// file goes when its object does, so `file` has to outlive any use of the returned path.
QString fileOfSize(QTemporaryFile &file, qint64 size)
{
    file.open();
    file.write(QByteArray(size, 'x'));
    file.close();
    return file.fileName();
}
} // namespace

// A case scripts the host's reply in m_answer, opens an editor on one of the two user maps, works
// its widgets by object name and then compares the message bar, the value the page closed with and
// the JSON body the fake host recorded. Qt Test runs all cases on one object, so what a case
// changes in these members lasts until init() or open() sets it again.
class EditUserPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Meaningful once m_closed is true; until then it is the empty value open() put there.
    QVariant m_result;
    bool m_closed = false;
    // Not set back between cases, so two pages of one run never share a number.
    int m_opened = 0;

    // Returns as soon as the page is pushed. Its result comes later through the event loop, which
    // is why the cases wait on m_closed with QTRY_VERIFY. Both result members are cleared before
    // the push, or a true left by the case before would end that wait at once.
    EditUserPage *open(Json user)
    {
        auto *page = new EditUserPage(std::move(user));
        m_closed = false;
        m_result = {};
        // A page of an earlier case may answer late, when its window goes: only this one counts.
        const int opened = ++m_opened;
        QCoro::connect(m_harness->navigator().pushForResult(page), this, [this, opened](QVariant result) {
            // If page 1 answers after page 2 was opened, `opened` is 1 and m_opened is 2: the
            // answer is dropped and m_closed stays false for the running case.
            if (opened != m_opened)
                return;
            m_closed = true;
            m_result = result;
        });
        return page;
    }

    // Needs a recorded request with a JSON body, as neither last() nor the dereference checks for
    // one. The cases call it after m_closed has turned true.
    Json sent() { return *m_harness->api().requests(kEdit).last().json; }
    // Read at the moment a request arrives, so a case can change it between two clicks without
    // registering a new handler.
    ScriptedReply m_answer = ScriptedReply::json(200, Json::object());

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        m_harness->navigator().push(new QWidget);  // something to go back to
        // refusalKeepsThePageAsTyped() leaves a 502 here, which would otherwise answer the next
        // case's save.
        m_answer = ScriptedReply::json(200, Json::object());
        m_harness->api().handle(kEdit, [this](const testkit::RecordedRequest &) { return m_answer; });
        // Kept as text, and sent as text: the expected bodies hold "org_id":"5", not 5.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("5"));
        Preferences::instance().setString(QStringLiteral("email"), QStringLiteral("ann@example.com"));
        // The last text is shared by all pages, so a "Success" from an earlier case could satisfy
        // a comparison in this one.
        MessageBar::clearHistory();
    }
    void cleanup() { m_harness.reset(); }

    void anotherMembersLevelsAndSave()
    {
        EditUserPage *page = open(otherUser());
        QVERIFY(page->findChild<QToolButton *>(QStringLiteral("disableUserButton")));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("profileForm")));
        const QStringList shown = [&] {
            QStringList texts;
            for (const char *m : {"pos", "invoicing", "organisations", "settings", "inventory", "accounting", "sales", "vendors"})
                texts << page->findChild<ChoiceBox *>(QStringLiteral("level_") + QLatin1String(m))->currentText();
            return texts;
        }();
        // The first text stems from pos 2 and the seventh from sales "3"; the six modules missing
        // from the map fall back to "No Access".
        QCOMPARE(shown, (QStringList{"View All Documents", "No Access", "No Access", "No Access", "No Access",
                                     "No Access", "Manager", "No Access"}));
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("posPin"))->echoMode(), QLineEdit::Password);

        // Choosing "No Access" for Invoicing adds it to the request.
        auto *invoicing = page->findChild<ChoiceBox *>(QStringLiteral("level_invoicing"));
        // The box already shows "No Access", so setting the index changes nothing by itself. The
        // signal is emitted by hand to stand for the user's pick, and that is what puts
        // "invoicing":0 into the body.
        invoicing->setCurrentIndex(0);
        emit invoicing->activated(0);
        m_answer = ScriptedReply::json(200, Json::object());
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, QVariant(true));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Success"));
        // The comparison is on dumped text, so the order of the keys counts too.
        QCOMPARE(json::dump(sent()),
                 QByteArray(R"({"org_id":"5","disableuser":false,"user":{"email":"bo@example.com","id":8},)"
                            R"("permissions":{"pos":2,"sales":3,"invoicing":0,"pos_pin":"4321"}})"));
    }

    void disableAsksFirst()
    {
        EditUserPage *page = open(otherUser());
        m_answer = ScriptedReply::json(200, Json::parse(R"({"message":"User disabled"})"));
        const auto answer = [&](const char *button) {
            page->findChild<QToolButton *>(QStringLiteral("disableUserButton"))->click();
            QMessageBox *box = nullptr;
            // A hidden dialog is found by name as well, so being visible is part of the condition.
            QTRY_VERIFY((box = page->findChild<QMessageBox *>(QStringLiteral("disableDialog"))) && box->isVisible());
            QCOMPARE(box->windowTitle(), QStringLiteral("Disable User"));
            QVERIFY(testkit::pressButton(box, QLatin1String(button)));
        };
        answer("Cancel");
        // Gives a request the chance to go out first; read straight after "Cancel", the list could
        // be empty merely because it was too early.
        QVERIFY(m_harness->settle());
        QVERIFY(m_harness->api().requests(kEdit).isEmpty());
        answer("Disable");
        QTRY_VERIFY(m_closed);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("User disabled"));
        // No "invoicing" here, unlike the save above, because no level was touched in this case.
        QCOMPARE(json::dump(sent()),
                 QByteArray(R"({"org_id":"5","disableuser":true,"user":{"email":"bo@example.com","id":8},)"
                            R"("permissions":{"pos":2,"sales":3,"pos_pin":"4321"}})"));
    }

    void refusalKeepsThePageAsTyped()
    {
        EditUserPage *page = open(otherUser());
        // The reply carries no message, which leaves the bare "Error" as the text to show.
        m_answer = ScriptedReply::json(403, Json::object());
        page->findChild<QLineEdit *>(QStringLiteral("posPin"))->setText(QStringLiteral("9999"));
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error"));
        QVERIFY(!m_closed);
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("posPin"))->text(), QStringLiteral("9999"));

        // A proxy's 502 page says nothing of the save: the users are read again, never an error.
        m_answer = ScriptedReply::raw(502, "<html/>");
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QVERIFY(m_harness->settle());
        QTRY_VERIFY(!page->isLoading());
        QVERIFY2(MessageBar::lastText().startsWith(QLatin1String("The server did not answer")), qPrintable(MessageBar::lastText()));
        QVERIFY(!m_closed);
    }

    void ownMapChecksNamesAndSendsTheProfile()
    {
        EditUserPage *page = open(ownUser());
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("disableUserButton")));
        // The level boxes exist for the signed-in user too, but hidden. isVisibleTo() asks about
        // the box relative to the page, so the answer does not depend on the window being shown.
        QVERIFY(!page->findChild<ChoiceBox *>(QStringLiteral("level_pos"))->isVisibleTo(page));
        QVERIFY(!page->findChild<QCheckBox *>(QStringLiteral("marketing"))->isChecked());
        // Absent from ownUser(), and a missing preference counts as switched on; the save below
        // sends it as true.
        QVERIFY(page->findChild<QCheckBox *>(QStringLiteral("sms_notifications"))->isChecked());
        QCOMPARE(page->findChild<QCheckBox *>(QStringLiteral("app_updates"))->text(), QStringLiteral("APP UPDATES"));

        auto *first = page->findChild<QLineEdit *>(QStringLiteral("firstName"));
        first->clear();
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QVERIFY(m_harness->settle());
        QVERIFY(m_harness->api().requests(kEdit).isEmpty());
        const auto errors = page->findChildren<QLabel *>();
        // The error label is found by its text, so it has to be visible as well to count.
        QVERIFY(std::any_of(errors.begin(), errors.end(),
                            [](QLabel *l) { return l->text() == QLatin1String("Required") && l->isVisible(); }));

        // Blanks pass and go as typed; the SMS signature stops at 15 characters.
        QTest::keyClicks(first, QStringLiteral("  "));
        // Eighteen characters are typed and the last three, "fgh", are dropped.
        auto *sms = page->findChild<QLineEdit *>(QStringLiteral("smsSignature"));
        QTest::keyClicks(sms, QStringLiteral("0123456789abcdefgh"));
        QCOMPARE(sms->text(), QStringLiteral("0123456789abcde"));
        m_answer = ScriptedReply::json(200, Json::object());
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(m_closed);
        // The first name goes out as two blanks, untrimmed. There is no "avatar_url" key, since
        // the picture was not touched.
        QCOMPARE(json::dump(sent()),
                 QByteArray(R"({"org_id":"5","disableuser":false,"user":{"first_name":"  ","last_name":"Lee",)"
                            R"("email_signature":"","sms_signature":"0123456789abcde","phone":"","email":"ann@example.com",)"
                            R"("id":1,"notification_prefs":{"marketing":false,"app_updates":true,)"
                            R"("email_notifications":true,"sms_notifications":true}},"permissions":{"pos":3,"pos_pin":""}})"));
    }

    void avatarPicking()
    {
        // The fake is installed for the whole program, not for this page, hence the
        // install(nullptr) at the end of the case.
        auto &picker = testkit::installFakeImagePicker();
        EditUserPage *page = open(ownUser());
        QTemporaryFile big, small;
        // 3 MB is 3 * 1024 * 1024 = 3145728 bytes, so this file is one byte past the limit.
        picker.next = fileOfSize(big, 3145729);
        page->findChild<QPushButton *>(QStringLiteral("changeImage"))->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Image must be less than 3MB"));
        QCOMPARE(picker.askedSize, QSize(800, 800));
        QVERIFY(!page->pickedFile());

        picker.next = fileOfSize(small, 4);
        page->findChild<QPushButton *>(QStringLiteral("changeImage"))->click();
        QTRY_VERIFY(page->pickedFile());
        // A picture that grew past the limit after it was picked is refused, not read whole.
        QVERIFY(small.open());
        // Written to the very file the page has already accepted at 4 bytes. The flush matters:
        // bytes still in this object's buffer would not be seen by a reader of the path.
        small.write(QByteArray(3145729, 'y'));
        small.flush();
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error: Exception: Image must be less than 3MB"));
        QVERIFY(!m_closed);
        // Cuts the file back to 4 bytes, and the seek makes the write replace them rather than
        // follow them. The file ends up as exactly "xxxx".
        small.resize(4);
        small.seek(0);
        small.write("xxxx");
        small.close();
        m_answer = ScriptedReply::json(200, Json::object());
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(m_closed);
        // The picture travels as Base64 text: "xxxx" becomes "eHh4eA==".
        QCOMPARE(json::dump(sent().at("avatar_url")), QByteArray(R"("eHh4eA==")"));
        ImagePickers::install(nullptr);
    }

    // "Remove Avatar" through its button: the save sends an empty picture so the stored one goes.
    void removeAvatarThroughItsButton()
    {
        Json user = ownUser();
        // Gives the user a stored picture, so that there is one to remove.
        user["avatar_url"] = "https://files.test/ann.png";
        EditUserPage *page = open(user);
        auto *remove = page->findChild<QPushButton *>(QStringLiteral("removeAvatar"));
        QVERIFY(remove && remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        m_answer = ScriptedReply::json(200, Json::object());
        page->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(m_closed);
        // An empty text differs from a missing key: an untouched picture sends no "avatar_url" at
        // all.
        QCOMPARE(sent().at("avatar_url"), Json(""));
    }

    void resetAndTimeZone()
    {
        EditUserPage *page = open(ownUser());
        // Works on the draft alone, with no save in this case. Marketing starts as false in
        // ownUser(), so finding it checked shows that the reset reached the widgets.
        page->findChild<QPushButton *>(QStringLiteral("resetPreferences"))->click();
        QCOMPARE(page->draft().language, std::optional<QString>(QStringLiteral("en")));
        QVERIFY(page->findChild<QCheckBox *>(QStringLiteral("marketing"))->isChecked());
        QVERIFY(page->findChild<QLineEdit *>(QStringLiteral("timeZone"))->text().isEmpty());

        page->_showTimezoneSearch();
        TimeZoneDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<TimeZoneDialog *>()));
        // The full length of the dialog's list; adding or removing a zone there means changing
        // this number.
        QCOMPARE(dialog->zones()->count(), 382);
        // Typed in lower case, yet it finds "America/New_York": the search ignores case.
        QTest::keyClicks(dialog->searchField(), QStringLiteral("york"));
        QCOMPARE(dialog->zones()->count(), 1);
        QVERIFY(testkit::pressEnterOnRow(dialog->zones(), 0));
        QTRY_COMPARE(page->draft().timeZone, std::optional<QString>(QStringLiteral("America/New_York")));
        // The field adds the offset to the bare zone name the draft keeps. The text is compared up
        // to "UTC-0" because New York is at -05:00 in winter and -04:00 in summer.
        QVERIFY(page->findChild<QLineEdit *>(QStringLiteral("timeZone"))->text().startsWith(QStringLiteral("America/New_York (UTC-0")));
    }
};
TARVEL_TEST(EditUserPageTest)

#include "tst_edit_user_page.moc"
