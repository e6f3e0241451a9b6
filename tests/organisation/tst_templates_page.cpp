// The templates page against the fake host: the settings and their defaults, the money and date
// formats, the template dialogs, the sample documents (web addresses only) and the save.
#include "api/Writes.h"
#include "core/WriteOutcome.h"
#include "testkit/RowClick.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/PreferenceKeys.h"
#include "screens/organisation/TemplateDialogs.h"
#include "screens/organisation/TemplatesPage.h"
#include "screens/partials/PictureViewer.h"
#include "screens/partials/CustomRichTextEditor.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QGraphicsView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

void registerOrganisationRoutes(RouteTable &table);

namespace {
const QString kRefreshPath = QStringLiteral("/users/link/");
const QString kCataloguePath = QStringLiteral("/organisation/gettemplates");
const QString kSavePath = QStringLiteral("/organisation/update/info");

// Builds what the refresh path answers: a fixed user of organisation 3, with the organisation
// given as JSON text in single quotes, which testkit::js reads. Passing "{}" gives a frame into
// which a test puts an organisation it has prepared.
Json refreshReplyWith(const char *organisation)
{
    Json reply = Json::object();
    reply["user"] = testkit::js("{'org_id':'3'}");
    reply["organisation"] = testkit::js(organisation);
    return reply;
}

// Both entries are in the sales list, but their types and PDF addresses differ: row 0 has the type
// "Sales" and an https address, row 1 the type "purchase" and a file address. The selection and
// PDF tests depend on that order. The other three lists are empty, for the dialog with nothing to
// choose.
Json sampleCatalogue()
{
    return testkit::js("{'sales':[{'name':'Modern','url':'','type':'Sales','pdf':'https://docs.example.com/modern.pdf'},"
                       "{'name':'Odd','url':'','type':'purchase','pdf':'file:///etc/passwd'}],"
                       "'invoicing':[],'purchase':[],'credit':[]}");
}
} // namespace

// The tests drive the page through its buttons and its underscore-named methods, and read the
// results from setting(), the recorded requests and the message history. The refresh answer is
// whatever m_refresh holds when a request arrives; the save path is scripted by the tests that
// expect a save to be sent.
class TemplatesPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    ScriptedReply m_refresh;

    // With waitForTemplates false the page is returned while its first load is still running, for
    // the tests in which the organisation comes late or not at all. Waiting there would end after
    // ten seconds with nullptr, or lose the moment before the load.
    TemplatesPage *open(bool waitForTemplates = true)
    {
        auto *page = qobject_cast<TemplatesPage *>(m_harness->open(QStringLiteral("/templates")));
        if (page && waitForTemplates && !QTest::qWaitFor([page] { return !page->isFetching(); }, 10000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerOrganisationRoutes};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        prefs::orgId.set(QStringLiteral("3"));
        MessageBar::clearHistory();
        m_refresh = ScriptedReply::json(200, refreshReplyWith("{'id':3,'currency':'ZAR'}"));
        m_harness->api().handle(kRefreshPath, [this](const testkit::RecordedRequest &) { return m_refresh; });
        m_harness->api().reply(kCataloguePath, ScriptedReply::json(200, sampleCatalogue()));
    }
    void cleanup() { m_harness.reset(); }

    void defaultsAndTheSaveBodyInOrder()
    {
        TemplatesPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->setting(QStringLiteral("sales_template")), QStringLiteral("default"));
        // The symbol follows from the currency: ZAR is written with R, and this format is also the
        // first of the choices. The last choice puts the currency code after the amount.
        QCOMPARE(page->setting(QStringLiteral("currency_format")), QStringLiteral("R {0.00}"));
        QCOMPARE(page->moneyFormats().first().format, QStringLiteral("R {0.00}"));
        QCOMPARE(page->moneyFormats().last().sample, QStringLiteral("100.00 ZAR"));
        // The second label of the row is the sample, a fixed date written in the chosen format;
        // the default %d %B %Y gives "13 March 2025".
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("dateFormatRow"))->findChildren<QLabel *>().at(1)->text(),
                 QStringLiteral("13 March 2025"));
        QCOMPARE(page->editor(QStringLiteral("invoice_notes"))->text().section(u'\n', 0, 0), QStringLiteral("Invoice Terms:"));
        QCOMPARE(json::dump(*m_harness->api().requests(kCataloguePath).first().json), testkit::qb("{'org_id':3}"));

        ScriptedReply saved = ScriptedReply::json(200, testkit::js("{'message':'Saved'}"));
        m_harness->api().handle(kSavePath, [&saved](const testkit::RecordedRequest &) { return saved; });
        page->findChild<QToolButton *>(QStringLiteral("saveTemplates"))->click();
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::history().mid(MessageBar::history().size() - 2),
                 QStringList({QStringLiteral("Saved"), QStringLiteral("Templates updated successfully")}));
        const Json sent = *m_harness->api().requests(kSavePath).first().json;
        QCOMPARE(sent["org_id"], Json(3));
        // The names are compared in order, so this fixes both which settings are sent and their
        // sequence. Defaults are included: the organisation had no date format, yet %d %B %Y is
        // sent.
        QCOMPARE(testkit::keysOf(sent["info"]),
                 QStringList({"sales_template", "invoice_template", "currency_format", "date_format", "sales_notes",
                              "purchase_notes", "invoice_notes", "email_template", "sms_template"}));
        QCOMPARE(sent["info"]["date_format"], Json("%d %B %Y"));

        // With the history emptied, the whole of it can be compared: after a refusal there is the
        // host's message and no confirmation.
        MessageBar::clearHistory();
        saved = ScriptedReply::json(400, testkit::js("{'message':'Not allowed'}"));
        page->findChild<QToolButton *>(QStringLiteral("saveTemplates"))->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(MessageBar::history(), QStringList{QStringLiteral("Not allowed")});
    }

    // Saved without an answer, the organisation is read again: holding the settings sent it is
    // told saved, and a read that fails leaves it unknown: Save then reads again instead of
    // sending the settings a second time.
    void aSaveWithoutAnAnswerIsReadBack_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("told");
        QTest::newRow("saved") << true << false << api::WriteRoutine::text(api::Told::Saved);
        QTest::newRow("read fails") << true << true << outcome::lookFailedText();
    }
    void aSaveWithoutAnAnswerIsReadBack()
    {
        QFETCH(bool, booked);
        QFETCH(bool, readFails);
        QFETCH(QString, told);
        api::PendingWrites::instance().forgetAll();
        // The organisation as the host lists it, with the lists the organisations' read carries.
        const auto listing = [](const Json &organisation) {
            Json reply = refreshReplyWith("{}");
            reply["organisation"] = organisation;
            reply["allorgs"] = Json::array({organisation});
            reply["invites"] = Json::array();
            return ScriptedReply::json(200, reply);
        };
        const Json before = testkit::js("{'id':3,'currency':'ZAR','date_format':'%d/%m/%Y'}");
        m_refresh = listing(before);
        TemplatesPage *page = open();
        QVERIFY(page);
        // The organisation as the host would hold it. When a save arrives, the handler lays the
        // sent settings over it, keeping the id and the currency, and then drops the connection:
        // the host has done the work, but the page isn't told.
        Json saved = before;
        m_harness->api().handle(kSavePath, [&, booked, readFails](const testkit::RecordedRequest &r) {
            if (booked) {
                saved.update(r.json->at("info"));
                // Swapped inside the handler, so the answer changes before the page can react to
                // the drop: the read that follows already finds the saved settings, or is dropped
                // as well.
                m_refresh = readFails ? ScriptedReply::dropped() : listing(saved);
            }
            return ScriptedReply::dropped();
        });
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveTemplates"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(told));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(m_harness->api().requests(kSavePath).size(), 1);
        QVERIFY(!MessageBar::history().join(u'|').contains(QStringLiteral("Error")));
        if (!readFails)
            return;
        // Save is withheld; "Check again" reads the organisation, which holds the settings now:
        // nothing is sent.
        QVERIFY(!save->isEnabled());
        // From here the read succeeds. The variable still holds what the handler merged, so the
        // check finds the settings there, the save counts as done, and the button comes back
        // without a second request.
        m_refresh = listing(saved);
        auto *checkAgain = page->findChild<QPushButton *>(QStringLiteral("checkAgain"));
        QVERIFY(checkAgain && checkAgain->isVisible());
        QTest::mouseClick(checkAgain, Qt::LeftButton);
        QTRY_VERIFY(MessageBar::history().contains(api::WriteRoutine::text(api::Told::Saved)));
        QCOMPARE(m_harness->api().requests(kSavePath).size(), 1);
        QTRY_VERIFY(save->isEnabled());
    }

    void storedSettingsAndFormatChoices()
    {
        // A currency without a known symbol and a date format that is not among the choices. The
        // page keeps both: the code XQQ stands where a symbol would, and %j is shown as it is, not
        // turned into a sample date. The id is text here and a number in the other tests.
        m_refresh = (ScriptedReply::json(200, refreshReplyWith(
            "{'id':'3','currency':'XQQ','date_format':'%j','sms_template':'Hello {{company}}','currency_format':'XQQ {0.00}'}")));
        TemplatesPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->editor(QStringLiteral("sms_template"))->text(), QStringLiteral("Hello {{company}}"));
        QCOMPARE(page->moneyFormats().first().format, QStringLiteral("XQQ {0.00}"));
        auto *dateRow = page->findChild<QWidget *>(QStringLiteral("dateFormatRow"));
        QCOMPARE(dateRow->findChildren<QLabel *>().at(1)->text(), QStringLiteral("%j"));

        QDialog *dates = page->_showDateFormats();
        auto *choices = dates->findChild<QListWidget *>(QStringLiteral("formatChoices"));
        QCOMPARE(choices->count(), 10);
        for (int i = 0; i < choices->count(); ++i)
            QVERIFY(choices->item(i)->icon().isNull());  // the stored format is none of the ten
        // Rows count from 0, so this is the fourth choice. The sample follows at once: 13 March
        // 2025 in %Y-%m-%d is 2025-03-13.
        QVERIFY(testkit::pressEnterOnRow(choices, 3));
        QCOMPARE(page->setting(QStringLiteral("date_format")), QStringLiteral("%Y-%m-%d"));
        QCOMPARE(dateRow->findChildren<QLabel *>().at(1)->text(), QStringLiteral("2025-03-13"));
    }

    // Texts nobody edited go back byte for byte, whatever the text box makes of their line breaks
    // and spaces; an edited one is sent as typed.
    void untouchedTextsGoBackAsTheyCame()
    {
        Json organisation = testkit::js("{'id':3,'currency':'ZAR'}");
        organisation["sales_notes"] = "Line one\r\nLine two";
        // Characters a text box doesn't give back: QPlainTextEdit returns a no-break space as a
        // plain space and U+2028 as a line feed. Sending the box's text for an untouched field
        // would therefore change it.
        organisation["sms_template"] = "Hi\u00a0{{name}}\u2028bye";
        organisation["email_template"] = "Dear {{name}},\r\n";
        m_refresh = ScriptedReply::json(200, [&] { Json r = refreshReplyWith("{}"); r["organisation"] = organisation; return r; }());
        TemplatesPage *page = open();
        QVERIFY(page);
        QPlainTextEdit *email = page->editor(QStringLiteral("email_template"))->field();
        email->moveCursor(QTextCursor::End);
        QTest::keyClicks(email, QStringLiteral("Thanks"));
        m_harness->api().reply(kSavePath, ScriptedReply::json(200, testkit::js("{'message':'Saved'}")));
        page->findChild<QToolButton *>(QStringLiteral("saveTemplates"))->click();
        QTRY_VERIFY(!page->isLoading());
        const Json info = (*m_harness->api().requests(kSavePath).first().json)["info"];
        QCOMPARE(info["sales_notes"], Json("Line one\r\nLine two"));
        QCOMPARE(info["sms_template"], Json("Hi\u00a0{{name}}\u2028bye"));
        // The edited text comes from the box, where the line break is a single \n: the \r\n that
        // was loaded isn't restored.
        QCOMPARE(info["email_template"], Json("Dear {{name}},\nThanks"));
    }

    // A card's picture opens in a viewer: the wheel zooms around the pointer, dragging pans.
    void templatePicturesZoomAndPan()
    {
        QImage image(300, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_harness->api().reply(QStringLiteral("/media/modern.png"), ScriptedReply::raw(200, png, "image/png"));
        Json catalogue = sampleCatalogue();
        catalogue["sales"][0]["url"] = (m_harness->api().baseUrl() + QStringLiteral("/media/modern.png")).toStdString();
        m_harness->api().handle(kCataloguePath, [catalogue](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, catalogue);
        });
        TemplatesPage *page = open();
        QVERIFY(page);
        QDialog *dialog = page->_showTemplateDialog(QStringLiteral("sales"), QStringLiteral("default"));
        auto *cards = dialog->findChild<TemplateCards *>();
        QVERIFY(cards);
        // The picture arrives, then a click on it opens the viewer.
        QTRY_VERIFY(!cards->grab().isNull() && m_harness->api().requests(QStringLiteral("/media/modern.png")).size() == 1);
        const QModelIndex first = cards->model()->index(0, 0);
        const QRect picture = TemplateCards::partsOf(cards->visualRect(first), cards->isNarrow()).picture;
        PictureViewer *viewer = nullptr;
        // A recorded request doesn't mean that the picture has been decoded and placed on the
        // card, and a click before that might open nothing. So the click is part of the condition
        // and is repeated until a viewer exists, for five seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, picture.center());
                viewer = dialog->findChild<PictureViewer *>();
                return viewer != nullptr;
            }(),
            5000);
        QTRY_VERIFY(viewer->isVisible());
        const double fitted = viewer->zoom();
        QWidget *surface = viewer->view()->viewport();
        const QPoint centre = surface->rect().center();
        // One wheel notch is 120 units. Six of them must zoom past three times the fitted size, so
        // a notch has to multiply by a little more than 1.2 on average: 1.2 to the sixth power is
        // 2.99 and would fall short.
        for (int i = 0; i < 6; ++i) {
            QWheelEvent wheel(centre, surface->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(surface, &wheel);
        }
        QVERIFY(viewer->zoom() > fitted * 3);
        QScrollBar *across = viewer->view()->horizontalScrollBar();
        // Needed for the drag: without a range to scroll, the bar couldn't move and the check
        // after it would say nothing about panning.
        QVERIFY(across->maximum() > 0);
        const int before = across->value();
        QTest::mousePress(surface, Qt::LeftButton, {}, centre);
        QTest::mouseMove(surface, centre + QPoint(60, 0));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, centre + QPoint(60, 0));
        QVERIFY(across->value() != before);
        QTest::keyClick(viewer, Qt::Key_0);
        QCOMPARE(viewer->zoom(), fitted);
        viewer->close();
        dialog->close();
    }

    void templateDialogSelectsByLowerCaseType()
    {
        TemplatesPage *page = open();
        QVERIFY(page);
        QDialog *dialog = page->_showTemplateDialog(QStringLiteral("sales"), QStringLiteral("default"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Select sales Template"));
        auto *cards = dialog->findChild<TemplateCards *>();
        QCOMPARE(cards->count(), 2);
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_Return);
        // The type in the catalogue is "Sales", with a capital, and it still reaches
        // sales_template: the key is found from the type in lower case.
        QCOMPARE(page->setting(QStringLiteral("sales_template")), QStringLiteral("Modern"));
        QTRY_VERIFY(!dialog->isVisible());

        dialog = page->_showTemplateDialog(QStringLiteral("sales"), QStringLiteral("Modern"));
        cards = dialog->findChild<TemplateCards *>();
        // "Odd" is in the sales list but has the type purchase. Its type decides, not the dialog
        // it is picked in, and there is no purchase template among the settings sent, so both
        // template settings stay as they were. The dialog closes all the same.
        cards->setCurrentIndex(cards->model()->index(1, 0));
        QTest::keyClick(cards, Qt::Key_Return);
        QCOMPARE(page->setting(QStringLiteral("sales_template")), QStringLiteral("Modern"));
        QCOMPARE(page->setting(QStringLiteral("invoice_template")), QStringLiteral("default"));
        QTRY_VERIFY(!dialog->isVisible());

        dialog = page->_showTemplateDialog(QStringLiteral("invoicing"), QStringLiteral("default"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("noTemplates"))->text(), QStringLiteral("No templates available"));
        dialog->close();
    }

    void sampleDocumentsOpenOnlyFromTheWeb()
    {
        auto &launcher = testkit::installFakeUrlLauncher();
        TemplatesPage *page = open();
        QVERIFY(page);
        QDialog *dialog = page->_showTemplateDialog(QStringLiteral("sales"), QStringLiteral("default"));
        auto *cards = dialog->findChild<TemplateCards *>();
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_P);
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.example.com/modern.pdf"))});
        cards->setCurrentIndex(cards->model()->index(1, 0));
        QTest::keyClick(cards, Qt::Key_P);
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error opening PDF: Could not launch PDF"));

        // The same text is expected again for another reason, a launcher that can't open an http
        // address, and the earlier message would satisfy the check if it were still in the
        // history.
        MessageBar::clearHistory();
        launcher.available = false;
        page->_openPDF(QStringLiteral("http://docs.example.com/a.pdf"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error opening PDF: Could not launch PDF"));
        dialog->close();
    }

    void saveBeforeTheOrganisationArrivesSendsNothing()
    {
        m_refresh = (ScriptedReply::held());
        TemplatesPage *page = open(false);
        QVERIFY(page);
        // Makes sure the load is under way: the request has reached the host and stays without an
        // answer, so the page has no organisation when Save is pressed.
        QVERIFY(m_harness->api().waitForRequest(kRefreshPath));
        page->findChild<QToolButton *>(QStringLiteral("saveTemplates"))->click();
        QVERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error updating templates: ")));
        QVERIFY(m_harness->api().requests(kSavePath).isEmpty());
        QVERIFY(page->setting(QStringLiteral("currency_format")).isEmpty());
    }

    void undoAfterTheLoadEmptiesAnEditorShownBefore()
    {
        // The delay leaves time for the editor to record its empty text first. The two waits below
        // follow that order: one undo entry from before the load, then the loaded text. Without
        // the delay the load could come first, and there might be no earlier state to return to.
        m_refresh = (ScriptedReply::json(200, refreshReplyWith("{'id':3,'sales_notes':'Thanks'}")).after(300));
        TemplatesPage *page = open(false);
        QVERIFY(page);
        CustomRichTextEditor *editor = page->editor(QStringLiteral("sales_notes"));
        QTRY_COMPARE(editor->history().undoEntries().size(), 1);
        QTRY_COMPARE(editor->text(), QStringLiteral("Thanks"));
        editor->undo();
        QCOMPARE(page->setting(QStringLiteral("sales_notes")), QString());
    }
};
TARVEL_TEST(TemplatesPageTest)

#include "tst_templates_page.moc"
