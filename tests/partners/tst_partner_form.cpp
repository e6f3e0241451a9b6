// The partner page against the fake host: saving new and stored partners, the business and
// individual forms, the picked image's size limit, the address sheet, the tabs and leaving.
#include "partners/PartnerSamples.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/FakeRecordBook.h"
#include "testkit/JsonText.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "models/Partner.h"
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/TitleBar.h"
#include <QAccessible>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

// Declared by hand and defined elsewhere, so the signature here must stay the same as the
// definition's. It has to stand outside the unnamed namespace below, or it would name another
// function.
void registerCrmRoutes(RouteTable &table);

using testkit::js;
using testkit::qb;

namespace {

// A business partner the host already knows, so a page built on it updates rather than creates.
// The type is left to the caller because it decides the tabs and the floating actions.
Partner storedPartner(const QString &type)
{
    Partner p;
    p.id = QStringLiteral("41");
    p.partnername = QStringLiteral("Acme");
    p.displayName = QStringLiteral("Acme Ltd");
    p.partnerType = type;
    p.isBusiness = true;
    p.isActive = true;
    return p;
}
} // namespace

// Each test drives the partner page inside a fresh harness. Scripted replies answer the page's
// requests, and the tests then check three things: the page's own state, the bodies it sent to the
// save path, and the texts in the message bar. That message history is shared between tests, so
// init() empties it.
class PartnerFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    // Valid from init() to cleanup(); outside that span there is no harness to refer to.
    testkit::PageHarness &h() { return *m_harness; }
    // Looked up anew at each call, since navigation changes the current page. Gives null when that
    // page is not a partner form, as after a return to /home.
    PartnerFormPage *page() { return qobject_cast<PartnerFormPage *>(h().currentPage()); }
    // The saves sent since the harness started or its requests were last cleared. Addresses are
    // saved to this same path, so a test that submits one finds it here too. A request without a
    // JSON body would break the dereference.
    QList<Json> saves()
    {
        QList<Json> bodies;
        for (const auto &r : h().api().requests(QStringLiteral("/crm/editpatner")))
            bodies << *r.json;
        return bodies;
    }
    // Types as a user does, through key events, and selects the old text first so that the new
    // text replaces it. A failed QVERIFY in here leaves just this helper: the test goes on, but is
    // marked failed.
    void type(const char *field, const QString &text)
    {
        auto *edit = h().find<QLineEdit>(QLatin1String(field));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void init()
    {
        testkit::HarnessOptions o;
        o.window = testkit::WindowKind::Navigator;
        o.routes = {registerCrmRoutes};
        // Gives the tests a page to stand beneath the form, which a discarded edit returns to.
        o.standIns = {QStringLiteral("/home")};
        m_harness = std::make_unique<testkit::PageHarness>(o);
        QVERIFY(h().started());
        // The replies are in place before a page opens, so that what it reads on opening has an
        // answer. Tests add or replace the reply to the save path themselves.
        h().api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'paymentterms':[{'code':'30','paylabel':'30 days'}]}")));
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[{'id':3,'display_name':'Parent Co'}]}")));
        h().api().reply(QStringLiteral("/invoicing/listinvoices/"), ScriptedReply::json(200, js("{'invoices':[]}")));
        h().api().reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, js("{'quotes':[]}")));
        h().api().reply(QStringLiteral("/crm/calendar/"), ScriptedReply::json(200, js("{'events':[]}")));
        h().open(QStringLiteral("/home"));
        MessageBar::clearHistory();
    }
    void cleanup() { m_harness.reset(); }

    void newPartnerSavesOnceThenUpdates()
    {
        // The delay keeps the first save open while the second press comes; with an instant answer
        // the test could not tell a refused press from a late one.
        h().api().reply(QStringLiteral("/crm/editpatner"),
                        ScriptedReply::json(200, js("{'message':'Saved','partner':[{'id':77}]}")).after(200));
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        QVERIFY(page()->isEditing());
        QCOMPARE(page()->tabNames().size(), 4);
        type("partnerName", QStringLiteral("Beta Traders"));
        QCOMPARE(page()->title(), QStringLiteral("Beta Traders"));
        // The display name follows the partner name while the user has not set it.
        QCOMPARE(page()->draft().displayName, QStringLiteral("Beta Traders"));
        page()->_submitPartner();
        page()->_submitPartner();  // a second press while the first is out sends nothing
        QVERIFY(h().settle());
        QCOMPARE(saves().size(), 1);
        const Json first = saves().first();
        QCOMPARE(first["isnew"], Json(true));
        // A new partner goes out without an id. For a business the salutation is null and the
        // company and position keys are left out, unlike for an individual; without a picked
        // picture there is no image key either.
        QVERIFY(!first["partner"].contains("id"));
        QVERIFY(first["partner"]["salutation"].is_null());
        QVERIFY(!first["partner"].contains("company_id"));
        QVERIFY(!first["partner"].contains("partnerposition"));
        QVERIFY(!first["partner"].contains("imageUrl"));
        QVERIFY(!page()->isEditing());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Saved"));

        // The successful save ended edit mode, so it is switched on again for the second one.
        page()->setEditing(true);
        page()->_submitPartner();
        QVERIFY(h().settle());
        QCOMPARE(saves().size(), 2);
        QCOMPARE(saves().last()["isnew"], Json(false));
        // The host answered with the number 77; the page keeps it and sends it back as the text
        // "77".
        QCOMPARE(saves().last()["partner"]["id"], Json("77"));
    }

    // The host keeps the partner's texts as it does (inner spaces collapsed, the e-mail in lower
    // case) and the answer to the save is lost. A new partner is the one
    // listed since with what was sent, told saved with its number, and the next Save updates it;
    // a stored one read again holds what was sent and is told saved. Nothing is sent twice.
    void aSaveWhoseAnswerIsLostIsFoundAsTheHostKeepsIt_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("told");
        QTest::newRow("new partner") << true << "The connection dropped, but it was done: Beta Traders Worldwide (#500)";
        QTest::newRow("stored partner") << false << "The connection dropped, but the changes were saved.";
    }
    void aSaveWhoseAnswerIsLostIsFoundAsTheHostKeepsIt()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, told);
        // The book takes over the save path and the partner list, so what a save books is what a
        // later read finds. That lets the page look for its partner after the answer is lost.
        testkit::FakeRecordBook book(h().api(), QStringLiteral("/crm/editpatner"), QStringLiteral("/crm/partners"), "partners");
        book.setRecordOf(partnerkit::bookedPartner);
        book.setListReply(partnerkit::partnersOf);
        book.setAnswerOf([](const Json &record) { return Json{{"message", "Saved"}, {"partner", Json::array({record})}}; });
        // The same id as storedPartner(), so the stored case changes this record. In the new case
        // it is a partner that was there before and must not be taken for the new one.
        book.hold(js("{'id':41,'partnername':'Acme','display_name':'Acme Ltd','email':'a@acme.test','partner_type':'customer'}"));
        book.setNormalises(true);
        book.setWrite(testkit::FakeRecordBook::Write::LoseAnswer);
        if (isNew) {
            QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        } else {
            // Built with false, the page opens in view mode, so editing is switched on before the
            // fields can be typed in.
            h().push(new PartnerFormPage(storedPartner(QStringLiteral("customer")), false));
            QVERIFY(h().settle());
            page()->setEditing(true);
        }
        QVERIFY(h().settle());
        // The two spaces and the capitals in the e-mail are deliberate: the book keeps one space
        // and lower case, so a plain comparison of sent and stored text would not find the
        // partner.
        type("partnerName", QStringLiteral("Beta  Traders Worldwide"));
        type("email", QStringLiteral("Orders@Beta.Test"));
        MessageBar::clearHistory();
        h().find<QToolButton>(QStringLiteral("saveButton"))->click();
        // The message comes only after the page has read the partners again, hence the wait. On
        // failure the whole message history is printed.
        QTRY_VERIFY2(MessageBar::history().contains(told), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY(h().settle());
        // The right message at the end is not enough: no message on the way may have said that the
        // save failed.
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.contains(QLatin1String("not saved")) && !shown.startsWith(QLatin1String("Error")), qPrintable(shown));
        QVERIFY(!page()->isEditing());
        QCOMPARE(book.writes(), 1);
        QCOMPARE(page()->draft().partnerId.value_or(QString()), isNew ? QStringLiteral("500") : QStringLiteral("41"));

        // Saved again, the partner found is updated, never made a second time.
        book.setWrite(testkit::FakeRecordBook::Write::Answer);
        page()->setEditing(true);
        h().find<QToolButton>(QStringLiteral("saveButton"))->click();
        QVERIFY(h().settle());
        QCOMPARE(book.writes(), 2);
        // Even the partner that began as new is now an update, because the page took over the id
        // it found, 500.
        QCOMPARE(saves().last()["isnew"], Json(false));
        QCOMPARE(json::text(saves().last()["partner"]["id"]), isNew ? QStringLiteral("500") : QStringLiteral("41"));
    }

    // A long name typed at 400 px: the window keeps its width, the title is cut with an ellipsis,
    // and its tooltip and accessible name hold it whole.
    void aLongTitleNeverWidensTheWindow()
    {
        // Narrowed before the page opens, so the whole layout is made at this width.
        h().resize(QSize(400, 760));
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        const QString name = QStringLiteral("Umhlanga Fresh Produce and Catering Supplies (Pty)");
        QCOMPARE(name.size(), 50);
        type("partnerName", name);
        QCoreApplication::processEvents();
        QCOMPARE(h().window().width(), 400);
        // The size hint counts as well as the width: a title asking for room for its whole text
        // would raise the window's minimum and push it wider.
        QVERIFY(h().window().minimumSizeHint().width() <= 400);
        auto *title = h().find<TitleLabel>(QStringLiteral("pageTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), name);
        // text() still holds the whole name, while shownText() is what fits, ending in the
        // ellipsis character U+2026.
        QVERIFY(title->shownText().endsWith(QChar(0x2026)));
        QVERIFY(title->shownText().size() < name.size());
        // repaint() paints at once, so the tooltip is read after the cut title has surely been
        // drawn.
        title->repaint();
        QVERIFY(title->toolTip().contains(name));
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(title);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), name);
    }

    // The form must switch in the same way whether the radio button is clicked or toggled through
    // the accessibility interface.
    void individualSendsCompanyAndPosition_data()
    {
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("a click") << false;
        QTest::newRow("a screen reader's toggle") << true;
    }

    void individualSendsCompanyAndPosition()
    {
        QFETCH(bool, screenReader);
        h().api().reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, Json::object()));
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        type("partnerName", QStringLiteral("Sam"));
        auto *individual = h().find<QRadioButton>(QStringLiteral("individualRadio"));
        if (screenReader)
            QVERIFY(testkit::toggleAccessibly(individual));
        else
            individual->click();
        // isVisibleTo() asks whether the field would show if the page did, so the result does not
        // depend on the state of the window.
        QVERIFY(h().find<QWidget>(QStringLiteral("salutation"))->isVisibleTo(page()));
        QVERIFY(!h().find<QWidget>(QStringLiteral("companyName"))->isVisibleTo(page()));
        page()->_submitPartner();
        QVERIFY(h().settle());
        const Json partner = saves().first()["partner"];
        QCOMPARE(partner["salutation"], Json(""));
        // For an individual the keys are sent even when nothing was filled in: the company as
        // null, the salutation and position as empty texts.
        QVERIFY(partner.contains("company_id") && partner["company_id"].is_null());
        QCOMPARE(partner["partnerposition"], Json(""));
    }

    void emptyDisplayNameBlocksTheSave()
    {
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        type("partnerName", QStringLiteral(" "));
        h().find<QLineEdit>(QStringLiteral("displayName"))->clear();
        // clear() is no user edit to a QLineEdit and sends no textEdited. A key typed and then
        // removed makes the empty text one the user left there.
        QTest::keyClick(h().find<QLineEdit>(QStringLiteral("displayName")), Qt::Key_A);
        QTest::keyClick(h().find<QLineEdit>(QStringLiteral("displayName")), Qt::Key_Backspace);
        page()->_submitPartner();
        QVERIFY(h().settle());
        // Nothing goes out, and the page stays in edit mode so that the name can still be filled
        // in.
        QVERIFY(saves().isEmpty());
        QVERIFY(page()->isEditing());
    }

    void imageSizeLimit()
    {
        QTemporaryDir dir;
        auto &picker = testkit::installFakeImagePicker();
        QFile exact(dir.filePath(QStringLiteral("exact.png")));
        QVERIFY(exact.open(QIODevice::WriteOnly));
        // 4 MB is 4 x 1024 x 1024 = 4194304 bytes, which is still accepted; the file below has one
        // byte more and is refused. The content is no real picture, as just the size matters here.
        exact.write(QByteArray(4194304, 'x'));
        exact.close();
        QFile over(dir.filePath(QStringLiteral("over.png")));
        QVERIFY(over.open(QIODevice::WriteOnly));
        over.write(QByteArray(4194305, 'x'));
        over.close();
        h().api().reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, Json::object()));
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        type("partnerName", QStringLiteral("Pic"));
        picker.next = over.fileName();
        page()->_pickImage();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Image must be less than 4MB"));
        picker.next = exact.fileName();
        page()->_pickImage();
        page()->_submitPartner();
        QVERIFY(h().settle());
        // Base64 turns every 3 bytes, or part of 3, into 4 characters: 4194304 bytes make 1398102
        // groups, so 5592408 characters. The exact size also shows that no prefix is sent before
        // the data.
        QCOMPARE(saves().first()["partner"]["imageUrl"].get<std::string>().size(), size_t(5592408));

        // A picture that grew after it was picked is refused at the save, not read whole.
        page()->setEditing(true);
        // One more byte takes the picked file to 4194305, just over the limit. The page has to
        // look at the file again at the save to notice.
        QVERIFY(exact.open(QIODevice::Append));
        exact.write("y");
        exact.close();
        // The first save and the earlier refusal with the same text are cleared away, so that
        // neither can be mistaken for a result of this save.
        h().api().clearRequests();
        MessageBar::clearHistory();
        page()->_submitPartner();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Image must be less than 4MB"));
        QVERIFY(h().settle());
        QVERIFY(saves().isEmpty());
    }

    void addressSheetChecksAndStrips()
    {
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        QList<Json> submitted;
        // The sheet is a local with the page as its parent. It is destroyed first, at the end of
        // the test, and leaves the page's children then, so it is not deleted twice.
        AddressFormScreen sheet(QString(), [&](const Json &a) { submitted << a; }, page());
        sheet.save();
        int shown = 0;
        // The sheet itself is never shown, so isVisible() would be false for every label;
        // isHidden() tells which ones the check has revealed.
        for (QLabel *l : sheet.findChildren<QLabel *>())
            if (l->text() == u"Required field" && !l->isHidden())
                ++shown;
        QCOMPARE(shown, 4);
        QVERIFY(submitted.isEmpty());

        auto *phone = sheet.findChild<QLineEdit *>(QStringLiteral("addressPhone"));
        phone->setText(QStringLiteral("+1 555 0100"));
        // Choosing a country sets the dial code, 27 here, and loads its states, which brings up
        // the state choice.
        sheet.chooseCountry(js("{'name':'South Africa','iso2':'ZA','phone_code':'27'}"));
        QCOMPARE(sheet.dialCode(), QStringLiteral("27"));
        QVERIFY(!sheet.states().empty());
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("addressStateChoice"))->isVisibleTo(&sheet));
        sheet.chooseDialCode(Country{QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("1")});
        // The code is cut from the number as written: "+1 555 0100" becomes "555 0100".
        phone->setText(crm::AddressDraft::withoutDialCode(phone->text()));
        QCOMPARE(phone->text(), QStringLiteral("555 0100"));
    }

    void newAddressBelongsToTheSavedPartner()
    {
        // Partner and address saves share one path and both carry their data under "partner"; the
        // street tells them apart.
        h().api().handle(QStringLiteral("/crm/editpatner"), [](const testkit::RecordedRequest &r) {
            if (r.json->at("partner").contains("street1"))
                return ScriptedReply::json(200, js("{'message':'Address saved','partner':[{'id':90,'partnername':'Depot','is_billing_address':true}]}"));
            return ScriptedReply::json(200, js("{'message':'Saved','partner':[{'id':77}]}"));
        });
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        type("partnerName", QStringLiteral("Gamma"));
        page()->_submitPartner();
        QVERIFY(h().settle());
        // The sheet takes the partner's id from the draft, which has one only after the save
        // above. Its callback stays empty because the test hands the address to the page itself.
        AddressFormScreen sheet(page()->draft().partnerId.value_or(QString()), {}, page());
        QCOMPARE(sheet._getAddressData()["partner_id"], Json("77"));
        page()->_submitAddress(sheet._getAddressData());
        QVERIFY(h().settle());
        QCOMPARE(page()->draft().addresses.size(), size_t(1));
        // The answer marks address 90 as the billing address, and the draft takes that over. The
        // answer names no partner, yet the address kept in the draft belongs to 77.
        QCOMPARE(page()->draft().billingAddressId, QStringLiteral("90"));
        QCOMPARE(page()->draft().addresses.front().partnerId, QStringLiteral("77"));
    }

    void tabsByPartnerType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("floating");
        QTest::newRow("customer") << "customer" << QStringList{"Details", "Sales", "Invoices", "Appointments"}
                                  << QStringList{"Appointment", "Quote", "Invoice", "Payment"};
        QTest::newRow("supplier") << "supplier" << QStringList{"Details", "Purchase Orders", "Invoices", "Appointments"}
                                  << QStringList{"Appointment", "Purchase", "Bill", "Payment"};
        // A type that is neither customer nor supplier has no sales or purchase tab and just one
        // floating action. "lead" serves as the example.
        QTest::newRow("other") << "lead" << QStringList{"Details", "Invoices", "Appointments"} << QStringList{"Appointment"};
    }
    void tabsByPartnerType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, floating);
        auto *p = new PartnerFormPage(storedPartner(type), false);
        h().push(p);
        QVERIFY(h().settle());
        QVERIFY(!p->isEditing());
        QCOMPARE(p->title(), QStringLiteral("Acme Ltd"));
        QCOMPARE(p->tabNames(), tabs);
        QCOMPARE(p->floatingActions(), floating);
        // The menu has the same number of entries for all three types.
        QCOMPARE(p->menuEntries().size(), 6);
    }

    // Each field carries a visible caption, and view mode shows the values read-only and sharp
    // rather than disabled and dimmed.
    // "Remove Image" through its button: the save tells the host to drop the stored picture.
    void removeImageThroughItsButton()
    {
        Partner stored = storedPartner(QStringLiteral("customer"));
        // Without a stored picture there would be nothing to remove; with it the button shows in
        // edit mode.
        stored.imageUrl = QStringLiteral("https://files.test/acme.png");
        h().api().reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, Json::object()));
        auto *p = new PartnerFormPage(stored, true);
        h().push(p);
        QVERIFY(h().settle());
        auto *remove = p->findChild<QPushButton *>(QStringLiteral("removeImageButton"));
        QVERIFY(remove && remove->isVisible());
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!remove->isVisible());
        p->_submitPartner();
        QVERIFY(h().settle());
        QCOMPARE(saves().size(), 1);
        // An empty text asks the host to drop the picture. That differs from a missing key, which
        // is what a save sends when no picture was touched.
        QCOMPARE(saves().first()["partner"]["imageUrl"], Json(""));
    }

    void fieldsAreCaptionedAndReadOnlyInViewMode()
    {
        auto *p = new PartnerFormPage(storedPartner(QStringLiteral("customer")), false);
        h().push(p);
        QVERIFY(h().settle());
        for (const char *name : {"partnerName", "email", "displayName", "street"}) {
            auto *field = p->findChild<QLineEdit *>(QLatin1String(name));
            // Read-only rather than disabled: the text keeps its normal look and can still be
            // selected and copied.
            QVERIFY2(field && field->isEnabled() && field->isReadOnly(), name);
            auto *caption = p->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("Caption"));
            // The caption is found by the field's name with "Caption" added, and must be its
            // buddy, which ties label and field together for keyboard and screen reader.
            QVERIFY2(caption && caption->isVisible() && caption->buddy() == field, name);
            QCOMPARE(caption->text(), field->accessibleName());
        }
        QVERIFY(!p->findChild<QLineEdit *>(QStringLiteral("partnerName"))->text().isEmpty());
        p->setEditing(true);
        QVERIFY(!p->findChild<QLineEdit *>(QStringLiteral("partnerName"))->isReadOnly());
    }

    void leavingEditModeAsks()
    {
        // This route takes the partner as its argument and opens in edit mode, where the title is
        // "Edit Partner" instead of the partner's name.
        QVERIFY(h().open(QStringLiteral("/crm/partners/edit"), QVariant::fromValue(storedPartner(QStringLiteral("customer")))));
        QVERIFY(h().settle());
        QVERIFY(page()->isEditing());
        QCOMPARE(page()->title(), QStringLiteral("Edit Partner"));
        // Nothing has been typed, yet going back asks: being in edit mode is enough.
        page()->goBack();
        auto *question = page()->findChild<QMessageBox *>(QStringLiteral("discardQuestion"));
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("You have unsaved changes. Are you sure you want to discard them?"));
        // Keeping on must leave both the page and its edit mode as they were, so that the second
        // goBack() asks again.
        question->findChild<QPushButton *>(QStringLiteral("keepEditingButton"))->click();
        QVERIFY(page());
        QVERIFY(page()->isEditing());
        page()->goBack();
        QTRY_VERIFY(page()->findChild<QMessageBox *>(QStringLiteral("discardQuestion")));
        page()->findChild<QMessageBox *>(QStringLiteral("discardQuestion"))->findChild<QPushButton *>(QStringLiteral("discardButton"))->click();
        // Compared by route name, as page() gives null once the form is no longer the current
        // page.
        QTRY_COMPARE(h().navigator().currentRouteName(), QStringLiteral("/home"));
    }

    void importContactIsNotSupported()
    {
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        page()->_pickContact();
        // Checked without a wait: the refusal has to be shown within the call itself.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Contact picking is not supported on this platform"));
    }
};
TARVEL_TEST(PartnerFormTest)

#include "tst_partner_form.moc"
