// The organisation wizard against the fake host: creating the organisation and what follows it,
// a refused create, the contact step holding back an invalid form, and the logo's size limit on
// the way to the logo request.
#include "api/Writes.h"
#include "core/WriteOutcome.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/PreferenceKeys.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/partials/MessageBar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testkit::ScriptedReply;

namespace {
const QString kCreatePath = QStringLiteral("/organisation/create");
// Answers two kinds of read in these tests: the listing made before a creation and the reading of
// the new organisation after it. The path is the same, so a test tells them apart by their order
// and by the org_id in the recorded body.
const QString kWizardRefreshPath = QStringLiteral("/users/link/");
const QString kInfoPath = QStringLiteral("/organisation/update/info");
const QString kLogoPath = QStringLiteral("/organisation/update/logo");

// Searches the whole application rather than the page's children, and returns the first visible
// dialog with the prompt's object name, or nullptr. A prompt that was closed but not yet destroyed
// doesn't count, so the same call serves both for waiting until it opens and for checking that it
// did not.
QDialog *setupPrompt()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == QLatin1String("setupPrompt") && d->isVisible())
            return d;
    return nullptr;
}

// Writes exactly size bytes, all of them the letter L, and returns the path, or an empty string if
// the file can't be opened. The contents are no picture, whatever the name says. The QFile closes
// as it leaves scope, so the bytes are written out before the caller uses the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(size, 'L'));
    return path;
}
} // namespace

// One object of this class runs all the tests, each on a new harness that init() builds and
// cleanup() drops. Preferences and the message history are reached without going through the
// harness, so init() sets them again before each test.
class OrganisationWizardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;

    // Without an organisation the wizard starts on the way to a creation; with one it edits that
    // organisation, and its saves go to the info or logo path. The harness receives the page, and
    // the tests keep plain pointers that they don't delete.
    NewOrganisationPage *push(std::optional<Json> organisation = std::nullopt)
    {
        auto *page = new NewOrganisationPage(std::move(organisation));
        m_harness->push(page, QStringLiteral("wizard"));
        return page;
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        prefs::orgId.set(QStringLiteral("3"));
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        // The prompt is a window of its own, and setupPrompt() looks at every top-level window.
        // One left open could be taken for the next test's prompt and end its wait too early.
        if (QDialog *prompt = setupPrompt())
            prompt->close();
        m_harness.reset();
    }

    void creatingStoresTheIdThenRefreshesThenPrompts()
    {
        m_harness->api().reply(kCreatePath, ScriptedReply::json(200, Json::parse(R"({"company":{"id":42}})")));
        // One scripted answer serves both reads. Its phone number begins with +27, South Africa's
        // dialling code, which is where the ZA expected at the end comes from.
        m_harness->api().reply(kWizardRefreshPath, ScriptedReply::json(200, Json::parse(
            R"({"user":{"org_id":"42"},"organisation":{"id":42,"name":"Acme","phone":"+27821234567"}})")));
        NewOrganisationPage *page = push();
        page->findChild<QLineEdit *>(QStringLiteral("companyName"))->setText(QStringLiteral("Acme"));
        QTRY_VERIFY(page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->isVisible());
        page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->click();
        QTRY_VERIFY(setupPrompt());
        // The comparison is on the bytes, so it fixes the order of the keys as well as their
        // values. No email was typed in the wizard, yet the body has to carry one.
        QCOMPARE(json::dump(*m_harness->api().requests(kCreatePath).first().json),
                 QByteArray(R"({"name":"Acme","email":"ann@example.com"})"));
        QCOMPARE(prefs::orgId.get(), QStringLiteral("42"));
        // The organisations are listed before the creation (a creation whose answer never came is
        // the one listed afterwards and not before), then the new one is read.
        const QList<testkit::RecordedRequest> all = m_harness->api().requests();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0).path, kWizardRefreshPath);
        QCOMPARE(json::str(*all.at(0).json, "org_id"), QStringLiteral("3"));
        QCOMPARE(all.at(1).path, kCreatePath);
        QCOMPARE(all.at(2).path, kWizardRefreshPath);
        QCOMPARE(json::str(*all.at(2).json, "org_id"), QStringLiteral("42"));
        QCOMPARE(json::str(*page->organisation(), "id"), QStringLiteral("42"));
        QVERIFY(page->nameLocked());
        QCOMPARE(page->phoneCountry().isoCode, QStringLiteral("ZA"));
        QVERIFY(!page->isSaving());
    }

    void refusedCreateShowsItsMessageAndKeepsTheOrganisation()
    {
        // The 400 has an empty body, so the message expected below can't come from the host and is
        // the wizard's own.
        m_harness->api().reply(kCreatePath, ScriptedReply::json(400, Json::object()));
        NewOrganisationPage *page = push();
        page->findChild<QLineEdit *>(QStringLiteral("companyName"))->setText(QStringLiteral("Acme"));
        page->save();
        // Works as a wait because save() has already raised isSaving() when it returns. If it were
        // raised later, the checks below would run before the answer came.
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Failed to create organisation"));
        QCOMPARE(prefs::orgId.get(), QStringLiteral("3"));
        // Only the list read before the creation: no organisation is read as made.
        const QList<testkit::RecordedRequest> reads = m_harness->api().requests(kWizardRefreshPath);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(json::str(*reads.first().json, "org_id"), QStringLiteral("3"));
        QVERIFY(!setupPrompt());
    }

    // The organisation exists once created, whatever the refresh after it answers: a second Save
    // renames it and the next steps post to it.
    void aCreateWhoseRefreshFailsStillFeedsTheNextSteps()
    {
        m_harness->api().reply(kCreatePath, ScriptedReply::json(200, Json::parse(R"({"company":{"id":42}})")));
        // This 500 answers the listing before the creation as well as the reading after it.
        // Neither failure may stop the creation or lose the id that its answer brought.
        m_harness->api().reply(kWizardRefreshPath, ScriptedReply::json(500, Json::object()));
        m_harness->api().reply(kInfoPath, ScriptedReply::json(200, Json::parse(R"({"message":"Saved"})")));
        NewOrganisationPage *page = push();
        page->findChild<QLineEdit *>(QStringLiteral("companyName"))->setText(QStringLiteral("Acme"));
        page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->click();
        QTRY_VERIFY(setupPrompt());
        setupPrompt()->close();
        QVERIFY(page->organisation());
        QCOMPARE((*page->organisation())["id"], Json(42));

        page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->click();
        QTRY_COMPARE(m_harness->api().requests(kInfoPath).size(), 1);
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(m_harness->api().requests(kCreatePath).size(), 1);

        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        page->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("office@acme.example"));
        page->findChild<QPushButton *>(QStringLiteral("saveStep1"))->click();
        QTRY_COMPARE(m_harness->api().requests(kInfoPath).size(), 2);
        QCOMPARE((*m_harness->api().requests(kInfoPath).at(1).json)["org_id"], Json(42));
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Saved"));
    }

    // Saving covers the form, not the title bar: the back arrow leaves a save that takes long.
    void backStaysUsableWhileAStepSaves()
    {
        // A held answer doesn't come while the test runs, so the page stays in its saving state as
        // long as the checks need it.
        m_harness->api().reply(kCreatePath, ScriptedReply::held());
        QWidget *below = m_harness->push(new QWidget, QStringLiteral("below"));
        NewOrganisationPage *page = push();
        page->findChild<QLineEdit *>(QStringLiteral("companyName"))->setText(QStringLiteral("Acme"));
        page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->click();
        QTRY_VERIFY(page->isSaving());
        // The organisations are listed first; the creation itself is what takes long.
        QTRY_COMPARE(m_harness->api().requests(kCreatePath).size(), 1);
        auto *layer = page->findChild<QWidget *>(QStringLiteral("savingLayer"));
        QVERIFY(layer->isVisible());
        auto *back = page->findChild<QWidget *>(QStringLiteral("backButton"));
        const QPoint backCentre = back->mapTo(page, back->rect().center());
        QVERIFY(!QRect(layer->mapTo(page, QPoint(0, 0)), layer->size()).contains(backCentre));
        // childAt() returns the topmost visible child at that point, so a cover over the arrow
        // would come back instead. The mouse click below can't show this: QTest sends it straight
        // to the widget it is given, covered or not.
        QCOMPARE(page->childAt(backCentre), back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(m_harness->currentPage(), below);
    }

    // Each step's Save says what is missing: an empty name on the first step, and a contact step
    // saved before any organisation exists.
    void savesWithNothingToSaveSayWhy()
    {
        NewOrganisationPage *page = push();
        page->findChild<QPushButton *>(QStringLiteral("saveStep0"))->click();
        auto *nameError = page->findChild<QLabel *>(QStringLiteral("companyNameError"));
        QVERIFY(nameError);
        QTRY_VERIFY(nameError->isVisible());
        QCOMPARE(nameError->text(), QStringLiteral("Please enter company or organisation name"));

        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        page->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("office@acme.example"));
        page->findChild<QPushButton *>(QStringLiteral("saveStep1"))->click();
        QTRY_VERIFY(!MessageBar::history().isEmpty());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error: Exception: The organisation has not been created yet"));
        // An empty request list proves something only after pending work has run; checked at once,
        // it could mean that a request hadn't been sent yet.
        QVERIFY(m_harness->settle());
        QVERIFY(m_harness->api().requests().isEmpty());
    }

    void invalidContactStepSendsNothing()
    {
        m_harness->api().reply(kInfoPath, ScriptedReply::json(200, Json::parse(R"({"message":"Saved"})")));
        NewOrganisationPage *page = push(Json::parse(R"({"id":5,"name":"Acme","email":"office@acme.example"})"));
        page->setCurrentStep(NewOrganisationPage::ContactInformation);
        auto *phone = page->findChild<QLineEdit *>(QStringLiteral("phone"));
        // Five digits are too few for a number. The save has to end before it starts, so
        // isSaving() is checked right after the call, and the host is checked once things have
        // settled.
        phone->setText(QStringLiteral("55 123"));
        page->save();
        QVERIFY(!page->isSaving());
        QTest::qWait(0);
        QVERIFY(m_harness->settle());
        QVERIFY(m_harness->api().requests(kInfoPath).isEmpty());

        phone->setText(QStringLiteral("5551234567"));
        page->save();
        QTRY_VERIFY(setupPrompt());
        const Json sent = *m_harness->api().requests(kInfoPath).first().json;
        QCOMPARE(sent["org_id"], Json(5));
        // Ten digits are accepted and go out in international form: 5551234567 becomes
        // +15551234567. The test picks no country, so the 1 in front comes from the wizard itself.
        QCOMPARE(json::str(sent["info"], "phone"), QStringLiteral("+15551234567"));
    }

    void logoSizeLimitAndItsRequest()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 4194304 is 4 times 1024 times 1024. A file of exactly that many bytes is taken, and the
        // other, one byte longer, is refused.
        const QString fits = writeFile(dir, QStringLiteral("fits.png"), 4194304);
        const QString over = writeFile(dir, QStringLiteral("over.png"), 4194305);
        m_harness->api().reply(kLogoPath, ScriptedReply::json(200, Json::parse(R"({"message":"Logo saved"})")));
        NewOrganisationPage *page = push(Json::parse(R"({"id":5,"name":"Acme"})"));
        page->setCurrentStep(NewOrganisationPage::Logo);

        QVERIFY(!page->takeLogoFile(over));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Logo must be less than 4MB"));
        QVERIFY(!page->logoFile());
        QVERIFY(page->takeLogoFile(fits));

        page->save();
        QTRY_VERIFY_WITH_TIMEOUT(setupPrompt(), 20000);  // the logo's encoding is slow under the sanitizers
        const Json sent = *m_harness->api().requests(kLogoPath).first().json;
        const QString logo = json::str(sent, "logo");
        // Base64 turns each started group of three bytes into four characters: 4194304 bytes make
        // 1398102 groups, the last one padded, and 1398102 times 4 is 5592408. A line break or a
        // prefix would change the length.
        QCOMPARE(logo.size(), 5592408);
        QVERIFY(!logo.contains(u'\n'));
        QVERIFY(logo.startsWith(QStringLiteral("TExM")));
    }

    // "Finish" uploads the logo once. Without an answer the organisation is read again: a logo
    // other than the one it showed is the upload done; the same one, not done; a read that fails
    // leaves it unknown, and Finish then reads again instead of uploading a second time.
    void aLogoWithoutAnAnswerIsReadBack_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("told");
        QTest::newRow("uploaded") << "https://img.test/new.png" << "The connection dropped, but it was done.";
        QTest::newRow("not uploaded") << "https://img.test/old.png" << outcome::notDoneText();
        QTest::newRow("read fails") << QString() << outcome::lookFailedText();
    }
    void aLogoWithoutAnAnswerIsReadBack()
    {
        QFETCH(QString, listed);
        QFETCH(QString, told);
        // The pending writes are kept in one instance for the whole program. An upload left
        // unknown by an earlier run could otherwise make this Finish read first instead of
        // uploading.
        api::PendingWrites::instance().forgetAll();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto organisationListing = [](const QString &logo) {
            Json organisation = Json{{"id", 5}, {"name", "Acme"}, {"logo_url", logo.toStdString()}};
            return ScriptedReply::json(200, Json{{"organisation", organisation}, {"allorgs", Json::array({organisation})}, {"invites", Json::array()}});
        };
        m_harness->api().reply(kLogoPath, ScriptedReply::dropped());
        m_harness->api().reply(kWizardRefreshPath, listed.isEmpty() ? ScriptedReply::dropped() : organisationListing(listed));
        NewOrganisationPage *page = push(Json{{"id", 5}, {"name", "Acme"}, {"logo_url", "https://img.test/old.png"}});
        page->setCurrentStep(NewOrganisationPage::Logo);
        QVERIFY(page->takeLogoFile(writeFile(dir, QStringLiteral("logo.png"), 64)));
        auto *finish = page->findChild<QPushButton *>(QStringLiteral("saveStep3"));
        QVERIFY(finish);
        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(told));
        QCOMPARE(m_harness->api().requests(kLogoPath).size(), 1);
        QVERIFY(!MessageBar::history().join(u'|').contains(QStringLiteral("Error")));
        if (!listed.isEmpty())
            return;
        // Not known yet: Finish reads the organisation again, and finds the new logo.
        m_harness->api().reset();
        // The read is the one thing scripted after the reset, and the upload recorded before it
        // must be forgotten by then, since the last check expects no logo request at all.
        m_harness->api().reply(kWizardRefreshPath, organisationListing(QStringLiteral("https://img.test/new.png")));
        QTRY_VERIFY(finish->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done.")));
        QVERIFY(m_harness->api().requests(kLogoPath).isEmpty());
    }
};
TARVEL_TEST(OrganisationWizardTest)

#include "tst_organisation_wizard.moc"
