// The voucher manager against the fake host, as a manager uses it: the list with each card's
// state and the search, a voucher's details, deactivation from the card's menu, and creating a
// voucher (refused while a required field is missing, kept on a refusal, sent with nulls for
// what was left empty, the expiry picked from the calendar).
#include "RewardsHost.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/rewards/RewardCardPainting.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/VoucherCreateForm.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using testkit::js;
using testkit::ScriptedReply;

// Drives the voucher manager page through real widgets and checks both what it shows and the JSON
// it sends. Before each test, init() builds a new harness and a fake host with a reply scripted
// per request type; a test then opens the page, which loads its list at once, and clicks or types.
// Replies may be swapped while the page is open, as long as the swap comes before the action that
// sends the request. Results are read from the message bar, the cards' accessible text and the
// recorded requests.
class VoucherManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Holds the scripted replies by request type. Tests call set() on it after install(), and the
    // page's next request of that type gets the new reply.
    rewardstest::RewardsHost m_host;
    // A QPointer, so it turns null by itself if the page is deleted, for example along with the
    // harness.
    QPointer<VoucherManagerScreen> m_page;

    // Usable only between init() and cleanup(); outside them m_harness is null.
    testkit::FakeApiHost &api() { return m_harness->api(); }
    // The requests of one type in the order they were sent, so last() is the newest and size()
    // tells whether the page asked again.
    QList<Json> sent(const char *type) { return rewardstest::sent(api(), QString::fromLatin1(type)); }
    // Returns once the first load has ended, whether it succeeded or failed. QVERIFY expands to a
    // bare return, which a function with a result can't contain, hence the void lambda. A timeout
    // therefore marks the test as failed but still returns the page.
    VoucherManagerScreen *open()
    {
        m_page = new VoucherManagerScreen;
        m_harness->push(m_page);
        [&] { QVERIFY(QTest::qWaitFor([this] { return !m_page->isLoading(); }, 10000)); }();
        return m_page;
    }
    // Looks only at the latest message, so it passes at once if the same text is already there. To
    // prove that a message was shown a second time, count it in the history instead. A failure
    // here leaves only this helper; the calling test runs on.
    void waitForMessage(const QString &text)
    {
        QVERIFY2(QTest::qWaitFor([&text] { return MessageBar::lastText() == text; }, 5000), qPrintable(MessageBar::lastText()));
    }
    QString cardText(int row) { return m_page->voucherList()->model()->index(row, 0).data(Qt::AccessibleTextRole).toString(); }
    // keyClicks types into what is already there: without the clear, 20 typed after an earlier 0
    // would give 020.
    void fill(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        // Must be set before a page opens, because the first list request already carries it. It
        // is stored as text and sent as the number 9.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        // The message history is static and outlives a test; leftovers would upset the counts and
        // the waits on the last text.
        MessageBar::clearHistory();
        m_host = {};
        // The two vouchers differ on purpose: the first has a minimum, a limit and an expiry, the
        // second has a null limit and neither of the others, so both forms of the card text are
        // covered.
        m_host.set("list", "{'vouchers': [{'id': 7, 'code': 'SAVE10', 'description': 'Ten percent off', 'type': 'percentage',"
                           " 'value': 10, 'minimum_amount': 50, 'usage_count': 3, 'usage_limit': 100, 'expiry_date': '2030-12-31',"
                           " 'pos_status': 'active'},"
                           " {'id': 8, 'code': 'R50OFF', 'description': 'Fifty off', 'type': 'fixed', 'value': 50,"
                           " 'usage_count': 0, 'usage_limit': null, 'pos_status': 'active'}]}");
        m_host.set("deactivate", "{'message': 'Voucher deactivated'}");
        m_host.install(api());
    }

    // Also runs after a failed test. Without it the old harness would still be alive while init()
    // builds the next one.
    void cleanup() { m_harness.reset(); }

    void listsSearchesAndShowsDetails()
    {
        VoucherManagerScreen *page = open();
        QCOMPARE(sent("list"), QList<Json>({js("{'action': 'voucher', 'type': 'list', 'org_id': 9, 'status': null}")}));
        QCOMPARE(cardText(0), QStringLiteral("SAVE10, Ten percent off, 10% off, used 3/100, Min order: R50, Expires: 2030-12-31, ACTIVE"));
        // A null limit shows as ∞, and the parts for the missing minimum and expiry are left out.
        QCOMPARE(cardText(1), QStringLiteral("R50OFF, Fifty off, R50 off, used 0/∞, ACTIVE"));
        // Lower case finds "Fifty off", so the search ignores case and covers the description; the
        // code R50OFF doesn't contain the word.
        QTest::keyClicks(page->searchField(), QStringLiteral("fifty"));
        QCOMPARE(page->shownVouchers().size(), 1);
        // Added to the text already there, making "fiftyx", which matches nothing. The empty text
        // then blames the search, unlike that of a list with no vouchers.
        QTest::keyClicks(page->searchField(), QStringLiteral("x"));
        QCOMPARE(page->emptyText(), QStringLiteral("No vouchers found\nTry adjusting your search criteria"));
        // Brings both cards back, so that row 0 is SAVE10 again for the click below.
        page->searchField()->clear();

        QListView *list = page->voucherList();
        // An item view takes its mouse events on the viewport. The centre of the card opens the
        // details; the menu has its own area.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        auto *details = testkit::openDialog<RewardDetailsDialog>();
        QCOMPARE(details->windowTitle(), QStringLiteral("Voucher Details"));
        QCOMPARE(details->lines(), QStringList({"Code: SAVE10", "Description: Ten percent off", "Type: percentage", "Value: 10%",
                                                "Minimum Order: R50", "Usage: 3/100", "Expires: 2030-12-31", "status: active"}));
        details->accept();
    }

    void noVouchersYet()
    {
        // Set before open(), since the page reads the list as it loads.
        m_host.set("list", "{'vouchers': []}");
        QCOMPARE(open()->emptyText(), QStringLiteral("No vouchers yet\nCreate your first voucher to get started"));
    }

    // A list that failed or could not be read says so and offers to try again, never "No
    // vouchers yet"; Retry reads it again.
    void aFailedLoadSaysSoAndTriesAgain()
    {
        // Kept so that the last retry can succeed with the two vouchers from init().
        const ScriptedReply good = m_host.replies->value(QStringLiteral("list"));
        // Status 200, but the one entry is an array instead of an object. A single unreadable
        // entry makes the whole load an error.
        m_host.set("list", ScriptedReply::json(200, js("{'vouchers': [['SAVE10', 10]]}")));
        VoucherManagerScreen *page = open();
        QCOMPARE(page->emptyText(), QStringLiteral("Error loading vouchers: Exception: 1 of the list's entries could not be read"));
        // An empty body gives the page no text to quote, so its own wording appears. That differs
        // from the first error, which proves that Retry really asked again.
        m_host.set("list", ScriptedReply::json(500, js("{}")));
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->emptyText(), QStringLiteral("Error loading vouchers: Exception: Failed to load vouchers"));
        m_host.set("list", good);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->shownVouchers().size(), 2);
    }

    void deactivatesFromTheCardMenu()
    {
        VoucherManagerScreen *page = open();
        QListView *list = page->voucherList();
        const QRect item = list->visualRect(list->model()->index(1, 0));
        // The menu is an area within the card's rectangle, not a widget to look up, so the click
        // position is computed from the row's rectangle.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rewards::voucherPartRect(item, rewards::VoucherPart::Menu).center());
        auto *menu = testkit::openDialog<QMenu>();
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        // Pins the order that at(1) and last() rely on below to pick Deactivate.
        QCOMPARE(entries, QStringList({"Edit", "Deactivate"}));
        menu->actions().at(1)->trigger();
        auto *dialog = testkit::openDialog<DeactivateVoucherDialog>();
        QVERIFY(dialog->findChild<QLabel *>()->text() == QStringLiteral("Are you sure you want to deactivate \"R50OFF\"?"));

        // A refusal says so and the card keeps its state.
        m_host.set("deactivate", ScriptedReply::json(403, js("{}")));
        dialog->deactivateButton()->click();
        waitForMessage(QStringLiteral("Failed to deactivate voucher"));
        QVERIFY(cardText(1).endsWith(QStringLiteral("ACTIVE")));

        // From the keyboard this time: the row menu of the current card.
        list->setFocus();
        // The menu key acts on the current row, so this picks R50OFF, the voucher with id 8.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Menu);
        menu = testkit::openDialog<QMenu>();
        menu->actions().last()->trigger();
        dialog = testkit::openDialog<DeactivateVoucherDialog>();
        m_host.set("deactivate", "{'message': 'Voucher deactivated'}");
        dialog->deactivateButton()->click();
        waitForMessage(QStringLiteral("Voucher deactivated successfully"));
        QCOMPARE(sent("deactivate").last(), js("{'action': 'voucher', 'type': 'deactivate', 'org_id': 9, 'voucher_id': 8}"));
        // The card changes in place to EXPIRED, although this voucher has no expiry date.
        QVERIFY2(cardText(1).endsWith(QStringLiteral("EXPIRED")), qPrintable(cardText(1)));
        // No reload: the one read after the first is the look made before a refused deactivation
        // goes again (the host may have done it before it refused).
        QCOMPARE(sent("list").size(), 2);
    }

    void createsAVoucher()
    {
        VoucherManagerScreen *page = open();
        page->tabs()->setCurrentIndex(1);
        VoucherCreateForm *form = page->createForm();
        QCOMPARE(form->typeBox()->currentText(), QStringLiteral("Percentage"));
        QCOMPARE(form->valueLabel()->text(), QStringLiteral("Percentage (%)"));

        // Required fields first: nothing is sent without them.
        QTest::keyClicks(form->codeField(), QStringLiteral("spring20"));
        // Typed in lower case; the field turns it into capitals.
        QCOMPARE(form->codeField()->text(), QStringLiteral("SPRING20"));
        form->createButton()->click();
        waitForMessage(QStringLiteral("Please fill in all required fields"));
        QTest::keyClicks(form->descriptionField(), QStringLiteral("Spring special"));
        // All three fields are now filled, yet a value of 0 counts as missing and brings the same
        // message.
        QTest::keyClicks(form->valueField(), QStringLiteral("0"));
        form->createButton()->click();
        // Counted, because the first message would already satisfy waitForMessage(). There is no
        // wait, so the refusal has to happen within the click itself.
        QCOMPARE(MessageBar::history().count(QStringLiteral("Please fill in all required fields")), 2);
        QVERIFY(sent("create").isEmpty());

        // Refused by the host: everything typed stays.
        fill(form->valueField(), QStringLiteral("20"));
        // In the host's words, or the page's when it gives none.
        m_host.set("create", testkit::ScriptedReply::json(409, js("{'message': 'Code exists'}")));
        form->createButton()->click();
        waitForMessage(QStringLiteral("Code exists"));
        m_host.set("create", testkit::ScriptedReply::json(400, js("{}")));
        form->createButton()->click();
        waitForMessage(QStringLiteral("Failed to create voucher"));
        QCOMPARE(form->codeField()->text(), QStringLiteral("SPRING20"));
        QCOMPARE(form->valueField()->text(), QStringLiteral("20"));
        QCOMPARE(page->tabs()->currentIndex(), 1);
        // Fields left empty go out as null rather than being dropped, and the value is sent as a
        // number.
        QCOMPARE(sent("create").last(),
                 js("{'action': 'voucher', 'type': 'create', 'org_id': 9, 'code': 'SPRING20', 'discount_type': 'percentage',"
                    " 'discount_value': 20.0, 'description': 'Spring special', 'expiry_date': null, 'usage_limit': null,"
                    " 'min_amount': null}"));

        m_host.set("create", "{'voucher': {'id': 13, 'code': 'SPRING20', 'description': 'Spring special', 'type': 'percentage',"
                             " 'value': 20, 'usage_count': 0, 'usage_limit': null, 'pos_status': 'active'}}");
        form->createButton()->click();
        waitForMessage(QStringLiteral("Voucher created successfully"));
        QCOMPARE(page->tabs()->currentIndex(), 0);
        // The scripted list still holds only the two old vouchers, so the new card can only come
        // from the reply to the create request.
        QCOMPARE(json::str(page->shownVouchers().last(), "code"), QStringLiteral("SPRING20"));
        // Success empties the form, whereas the refusals above kept its contents.
        QVERIFY(form->codeField()->text().isEmpty() && form->valueField()->text().isEmpty());
        QVERIFY(!form->expiry());
    }

    void createsAFixedVoucherWithEveryField()
    {
        VoucherManagerScreen *page = open();
        page->tabs()->setCurrentIndex(1);
        VoucherCreateForm *form = page->createForm();
        form->newCodeButton()->click();
        // The code differs from run to run, so it is kept for comparison with the request at the
        // end.
        const QString code = form->codeField()->text();
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}$")).match(code).hasMatch());
        QTest::keyClicks(form->descriptionField(), QStringLiteral("Fifty off big orders"));
        form->typeBox()->setCurrentIndex(form->typeBox()->findText(QStringLiteral("Fixed Amount")));
        QCOMPARE(form->valueLabel()->text(), QStringLiteral("Amount (R)"));
        QCOMPARE(form->valueField()->placeholderText(), QStringLiteral("50.00"));
        QTest::keyClicks(form->valueField(), QStringLiteral("50"));
        QTest::keyClicks(form->minimumField(), QStringLiteral("300"));
        QTest::keyClicks(form->usageLimitField(), QStringLiteral("25"));

        // The calendar offers today to two years ahead and opens a month ahead.
        const QDate today = QDate::currentDate();
        form->expiryButton()->click();
        auto *picker = testkit::openDialog<DatePickerDialog>();
        QCOMPARE(picker->calendar()->minimumDate(), today);
        // 730 days is twice 365, so with a leap day in between the limit falls one day short of
        // the same date two years on.
        QCOMPARE(picker->calendar()->maximumDate(), today.addDays(730));
        QCOMPARE(picker->calendar()->selectedDate(), today.addDays(30));
        // Differs from the preselected 30 days, so the check below can't pass on the default.
        picker->calendar()->setSelectedDate(today.addDays(60));
        picker->accept();
        QTRY_COMPARE(form->expiry(), std::optional<QDate>(today.addDays(60)));
        QVERIFY(form->expiryButton()->text().endsWith(today.addDays(60).toString(QStringLiteral("yyyy-MM-dd"))));

        // The reply need not echo the form: the checks below read only the request that was sent.
        m_host.set("create", "{'voucher': {'id': 14, 'code': 'X', 'type': 'fixed', 'value': 50, 'pos_status': 'active'}}");
        form->createButton()->click();
        waitForMessage(QStringLiteral("Voucher created successfully"));
        const Json body = sent("create").last();
        QCOMPARE(body["code"], Json(code.toStdString()));
        QCOMPARE(body["discount_type"], Json("fixed"));
        QCOMPARE(body["min_amount"], Json(300.0));
        QCOMPARE(body["usage_limit"], Json(25));
        QCOMPARE(body["expiry_date"], Json(today.addDays(60).toString(QStringLiteral("yyyy-MM-dd")).toStdString()));
    }
};

TARVEL_TEST(VoucherManagerTest)
#include "tst_voucher_manager.moc"
