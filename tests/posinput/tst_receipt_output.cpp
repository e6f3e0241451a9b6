// A booked sale's receipt from the checkout's completion view: printed as a PDF on an 80 mm roll
// when no network printer takes it (and said so when the selected one did not), with the
// organisation's header, the discount and the change; on the network printer by itself when the
// configuration asks for it; and sent by text message or e-mail through the host with the
// address as typed.
#include "testkit/PosLoad.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/FakeDocumentPrinter.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/PdfText.h"
#include "TillHarness.h"
#include "testkit/TcpSink.h"
#include "testkit/TestRegistry.h"

#include "core/Http.h"
#include "core/Preferences.h"
#include "core/pos/CartLine.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutRewards.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "services/NativePrinterService.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;
using testkit::js;

namespace {
const QString kReceiptPath = QStringLiteral("/pointofsale/printer");

Json shopData(bool autoPrint)
{
    Json data = js("{'products':[],'categories':[],'users':[],'taxes':[],"
                   "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},"
                   "{'id':2,'code':'card','name':'Card','type':'bank'}],"
                   "'config':{'payment_methods':[1,2],'receipt_footer':'Returns within 30 days'},"
                   "'organisation':{'name':'Corner Lamps','street1':'12 Long St','city':'Cape Town','zip':'8001',"
                   "'phone':'021 555 0101','website':'www.cornerlamps.test'}}");
    data["config"]["auto_print_receipt"] = autoPrint;
    return testkit::posLoad(data);
}

void receiptPress(QWidget *page, const char *name)
{
    auto *b = page->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

NativePrinterDevice printerAt(quint16 port)
{
    NativePrinterDevice device;
    device.id = QStringLiteral("network_127.0.0.1_1");
    device.name = QStringLiteral("Counter printer");
    device.address = QStringLiteral("127.0.0.1");
    device.port = port;
    device.lastSeen = QDateTime::currentDateTime();
    return device;
}
} // namespace

class ReceiptOutputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    PosCheckoutScreen *m_view = nullptr;

    // A lamp of 100.00 and a bulb of 20.00 with 10 % off the lamp: 110.00; a R 10.00 voucher;
    // R 150.00 handed over in cash: R 50.00 change. Booked as order 812.
    // The voucher's redemption after the sale is booked is answered `redeemed` (by default, as done).
    void sell(bool autoPrint, const ScriptedReply &redeemed = ScriptedReply::json(200, js("{}")))
    {
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, shopData(autoPrint)));
        m_harness->api().reply(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'order_id':812}")));
        m_harness->api().handle(QStringLiteral("/pointofsale"), [redeemed](const testkit::RecordedRequest &r) {
            if (json::str(*r.json, "type") == QLatin1String("validate"))
                return ScriptedReply::json(200, js("{'valid':true,'voucher':{'code':'TEN','type':'fixed','value':10}}"));
            if (json::str(*r.json, "type") == QLatin1String("redeem"))
                return redeemed;
            return ScriptedReply::json(200, js("{}"));
        });
        PosCheckoutSale sale;
        sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Brass desk lamp','quantity':1,"
                                                 "'price':100.0,'discount':10.0}")),
                      pos::CartLine::fromJson(js("{'product_id':2,'product_name':'Bulb','quantity':1,'price':20.0}"))};
        sale.subtotal = Money::fromCents(11000);
        sale.total = Money::fromCents(11000);
        sale.sessionId = 12;
        sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), js("{'id':10}")};
        m_view = new PosCheckoutScreen(std::move(sale));
        m_harness->push(m_view);
        QTRY_VERIFY(!m_view->isLoading());
        receiptPress(m_view, "applyVoucher");
        auto *dialog = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(dialog->field(), QStringLiteral("ten"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(m_view->findChild<QLabel *>(QStringLiteral("voucherDiscount"))->text(), QStringLiteral("R -10.00"));
        for (const char *key : {"quick100", "quick50"})
            receiptPress(m_view, key);
        receiptPress(m_view, "addPayment");
        receiptPress(m_view, "completeOrder");
        QTRY_VERIFY(m_view->isCompleted());
        QCOMPARE(m_view->findChild<QLabel *>(QStringLiteral("completedChange"))->text(), QStringLiteral("Change: R 50.00"));
    }

    void sendTo(const char *button, const QString &typed)
    {
        receiptPress(m_view, button);
        auto *dialog = testkit::openDialog<QDialog>();
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("address")), typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        NativePrinterService::instance().initialize();
        NativePrinterService::instance().setSelectedPrinter(std::nullopt);
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        NativePrinterService::instance().setSelectedPrinter(std::nullopt);
        m_harness.reset();
        DocumentPrinters::install(nullptr);
    }

    void withoutAPrinterTheReceiptGoesToThePrintDialog()
    {
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        sell(false);
        QCOMPARE(printer.printed.size(), 0);  // printing waits for the cashier
        receiptPress(m_view, "printReceipt");
        QTRY_COMPARE(printer.printed.size(), 1);
        const QString text = testkit::pdfPageText(printer.printed.first().second);
        for (const char *expected : {"Corner Lamps", "12 Long St", "Cape Town 8001", "021 555 0101", "Receipt: POS-812",
                                     "Brass desk lamp", "1 x R 100.00", "R 90.00", "Subtotal:", "R 110.00", "Discount:",
                                     "R -10.00", "TOTAL: R 100.00", "Cash:", "CHANGE: R 50.00", "Please visit again",
                                     "www.cornerlamps.test", "Returns within 30 days"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        QVERIFY(text.indexOf(QLatin1String("Discount:")) < text.indexOf(QLatin1String("TOTAL:")));
        QVERIFY(!MessageBar::history().contains(QStringLiteral("Receipt printed successfully")));
    }

    void aPrinterThatDoesNotAnswerIsNamedAndThePdfOffered()
    {
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        sell(false);
        NativePrinterService::instance().setSelectedPrinter(printerAt(testkit::refusingPort()));
        receiptPress(m_view, "printReceipt");
        QTRY_COMPARE(printer.printed.size(), 1);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("The receipt did not print on Counter printer"));
        QVERIFY(!MessageBar::history().contains(QStringLiteral("Receipt printed successfully")));
    }

    // "auto_print_receipt" on: the receipt goes to the network printer as soon as the host books
    // the sale, with the organisation's header, the discount line and the change line.
    void automaticPrintOnTheNetworkPrinter()
    {
        testkit::TcpSink sink;
        NativePrinterService::instance().setSelectedPrinter(testkit::loopbackPrinter(sink.port()));
        sell(true);
        QVERIFY(sink.waitForClosed(1));
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Receipt printed successfully")));
        const QString printed = testkit::printedLines(sink.received().first()).join(u'\n');
        for (const char *expected : {"Corner Lamps", "12 Long St", "Cape Town 8001", "Tel: 021 555 0101", "Receipt: POS-812",
                                     "Subtotal: R110.00", "Discount: R-10.00", "TOTAL: R100.00", "CHANGE: R50.00",
                                     "Thank you for your purchase!", "www.cornerlamps.test"})
            QVERIFY2(printed.contains(QLatin1String(expected)), qPrintable(printed));
        QVERIFY(printed.indexOf(QLatin1String("Discount:")) < printed.indexOf(QLatin1String("TOTAL:")));
    }

    void receiptSentByTextMessage()
    {
        sell(false);
        m_harness->api().reply(kReceiptPath, ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")));
        sendTo("smsReceipt", QStringLiteral("+27 82 555 0101"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Receipt sent to +27 82 555 0101"));
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(kReceiptPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, testkit::qb("{'action':'printer','type':'send_receipt','org_id':'17','order_id':812,"
                                                "'phone':'+27 82 555 0101'}"));
    }

    // The host sends the receipt when it reads the request, then the answer is lost (dropped, or
    // held past its time) or comes late while the cashier presses again. It went out once: no
    // failure is told, a press while it is out sends nothing, and after no answer a second send
    // asks first (the host offers no read of it): Cancel sends nothing, "Send Again" sends it.
    void anUnansweredReceiptGoesAgainOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"dropped", "timed out", "slow"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void anUnansweredReceiptGoesAgainOnlyWhenAsked()
    {
        QFETCH(QString, way);
        sell(false);
        m_harness->api().reply(kReceiptPath, way == u"dropped" ? ScriptedReply::dropped() : ScriptedReply::held());
        m_harness->api().reply(kReceiptPath, ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")));
        const auto sent = [this] { return m_harness->api().requests(kReceiptPath).size(); };
        sendTo("smsReceipt", QStringLiteral("+27 82 555 0101"));
        QTRY_COMPARE(sent(), 1);
        if (way == u"slow") {
            receiptPress(m_view, "smsReceipt");  // still out: no address asked, nothing sent
            QVERIFY(m_harness->api().answerHeld(ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}"))) == 1);
            QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Receipt sent to +27 82 555 0101"));
            QCOMPARE(sent(), 1);
            return;
        }
        if (way == u"timed out")
            QCOMPARE(m_harness->api().timeOutOnceSent(Http::SentRequests::Writes), 1);
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("The server did not answer: the receipt may have been sent")));
        QVERIFY(MessageBar::history().filter(QStringLiteral("Failed to send")).isEmpty());
        QVERIFY(MessageBar::history().filter(QStringLiteral("Error sending")).isEmpty());

        sendTo("smsReceipt", QStringLiteral("+27 82 555 0101"));
        QPointer<QMessageBox> question = testkit::openDialog<QMessageBox>();
        QCOMPARE(question->objectName(), QStringLiteral("resendQuestion"));
        QVERIFY(testkit::pressButton(question, QStringLiteral("Cancel")));
        QVERIFY(m_harness->api().settle());
        QCOMPARE(sent(), 1);
        QTRY_VERIFY(!question);  // the next question is a new one

        sendTo("smsReceipt", QStringLiteral("+27 82 555 0101"));
        question = testkit::openDialog<QMessageBox>();
        QVERIFY(testkit::pressButton(question, QStringLiteral("Send Again")));
        QTRY_COMPARE(sent(), 2);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Receipt sent to +27 82 555 0101"));
    }

    // The sale's voucher is redeemed once the host booked the sale; when that answer is lost
    // (dropped, or held past its time) the cashier reads that it may have been redeemed, never that
    // it was not, and nothing sends it again. A late answer is taken as it comes.
    void anUnansweredRedemptionIsToldAsPerhapsDone_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"dropped", "timed out", "slow"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void anUnansweredRedemptionIsToldAsPerhapsDone()
    {
        QFETCH(QString, way);
        sell(false, way == u"dropped" ? ScriptedReply::dropped() : ScriptedReply::held());
        const auto redeemed = [this] {
            int n = 0;
            for (const testkit::RecordedRequest &r : m_harness->api().requests(QStringLiteral("/pointofsale")))
                n += json::str(*r.json, "type") == QLatin1String("redeem") ? 1 : 0;
            return n;
        };
        QTRY_COMPARE(redeemed(), 1);
        const QString perhaps = QStringLiteral("Voucher TEN may have been redeemed: the connection dropped before the server answered");
        if (way == u"slow") {
            QVERIFY(m_harness->api().answerHeld(ScriptedReply::json(200, js("{}"))) == 1);
            QVERIFY(m_harness->api().settle());
            QVERIFY(!MessageBar::history().contains(perhaps));
        } else {
            if (way == u"timed out")
                QCOMPARE(m_harness->api().timeOutOnceSent(Http::SentRequests::Writes), 1);
            QTRY_VERIFY(MessageBar::history().contains(perhaps));
            QCOMPARE(MessageBar::kindHistory().at(MessageBar::history().lastIndexOf(perhaps)), MessageBar::Kind::Error);
        }
        QVERIFY(MessageBar::history().filter(QStringLiteral("was not redeemed")).isEmpty());
        QVERIFY(m_harness->api().settle());
        QCOMPARE(redeemed(), 1);
    }

    void emailRefusedOrEmptySendsNothingClaimed()
    {
        sell(false);
        sendTo("emailReceipt", QString());  // nothing typed: nothing sent
        QVERIFY(m_harness->api().settle());
        QVERIFY(m_harness->api().requests(kReceiptPath).isEmpty());
        m_harness->api().reply(kReceiptPath, ScriptedReply::json(500, js("{}")));
        m_harness->api().reply(kReceiptPath, ScriptedReply::raw(200, "<html>"));
        sendTo("emailReceipt", QStringLiteral("lerato@example.com"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Failed to send email"));
        // A page for an answer says nothing of the e-mail: it may have gone, and it goes again only
        // at the cashier's word.
        sendTo("emailReceipt", QStringLiteral("lerato@example.com"));
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("The server did not answer")));
    }
};

TARVEL_TEST(ReceiptOutputTest)
#include "tst_receipt_output.moc"
