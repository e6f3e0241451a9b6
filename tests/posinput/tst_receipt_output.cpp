// A booked sale's receipt from the completion view: printed as a PDF on an 80 mm roll when no
// network printer takes it (and said so when the selected one did not), and sent by text message
// or e-mail through the host with the address as typed.
#include "testkit/FakeDocumentPrinter.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "TillHarness.h"
#include "testkit/TcpSink.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/pos/PosScreens.h"
#include "services/NativePrinterService.h"

#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;
using testkit::js;

namespace {
const QString kReceiptPath = QStringLiteral("/pointofsale/printer");

Json bookedSale()
{
    return js("{'header':'Corner Lamps\\n12 Long St\\nTel: 021 555 0101','footer':'Thank you for your purchase!',"
              "'receipt_number':'POS-812','items':[{'name':'Brass desk lamp','quantity':2,'price':100.0,'discount':10.0},"
              "{'name':'Bulb','quantity':1,'price':20.0,'discount':0.0}],'total':200.0,"
              "'payments':[{'method_name':'Cash','amount':200.0}],'change':50.0,'order_id':812,'subtotal':200.0,'tax':30.0}");
}

void receiptPress(QWidget *page, const char *name)
{
    auto *b = page->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

class ReceiptOutputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    CheckoutCompletion *m_view = nullptr;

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
        m_view = new CheckoutCompletion;
        m_harness->push(m_view);
        m_view->showSale(bookedSale(), Money::fromCents(20000), Money::fromCents(25000), Money::fromCents(5000));
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        m_harness.reset();
        DocumentPrinters::install(nullptr);
    }

    void withoutAPrinterTheReceiptGoesToThePrintDialog()
    {
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        receiptPress(m_view, "printReceipt");
        QTRY_COMPARE(printer.printed.size(), 1);
        QByteArray bytes = printer.printed.first().second;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        QVERIFY(qAbs(pdf.pagePointSize(0).width() - 226.77) < 1);
        const QString text = pdf.getAllText(0).text().simplified();
        for (const char *expected : {"Corner Lamps", "12 Long St", "Receipt: POS-812", "Brass desk lamp", "2 x R 100.00", "R 180.00",
                                     "Subtotal:", "R 200.00", "Tax:", "R 30.00", "TOTAL:", "Cash:", "CHANGE:", "R 50.00",
                                     "Please visit again"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        QVERIFY(MessageBar::history().isEmpty());  // nothing claims a printer printed it
    }

    void aPrinterThatDoesNotAnswerIsNamedAndThePdfOffered()
    {
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        NativePrinterDevice device;
        device.id = QStringLiteral("network_127.0.0.1_1");
        device.name = QStringLiteral("Counter printer");
        device.address = QStringLiteral("127.0.0.1");
        device.port = testkit::refusingPort();
        device.lastSeen = QDateTime::currentDateTime();
        NativePrinterService::instance().setSelectedPrinter(device);
        receiptPress(m_view, "printReceipt");
        QTRY_COMPARE(printer.printed.size(), 1);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("The receipt did not print on Counter printer"));
        QVERIFY(!MessageBar::history().contains(QStringLiteral("Receipt printed successfully")));
        NativePrinterService::instance().setSelectedPrinter(std::nullopt);
    }

    void receiptSentByTextMessage()
    {
        m_harness->api().reply(kReceiptPath, ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")));
        sendTo("smsReceipt", QStringLiteral("+27 82 555 0101"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Receipt sent to +27 82 555 0101"));
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(kReceiptPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, testkit::qb("{'action':'printer','type':'send_receipt','org_id':'17','order_id':812,"
                                                "'phone':'+27 82 555 0101'}"));
    }

    void emailRefusedOrEmptySendsNothingClaimed()
    {
        sendTo("emailReceipt", QString());  // nothing typed: nothing sent
        QTest::qWait(50);
        QVERIFY(m_harness->api().requests(kReceiptPath).isEmpty());
        m_harness->api().reply(kReceiptPath, ScriptedReply::json(500, js("{}")));
        m_harness->api().reply(kReceiptPath, ScriptedReply::raw(200, "<html>"));
        sendTo("emailReceipt", QStringLiteral("lerato@example.com"));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Failed to send email"));
        sendTo("emailReceipt", QStringLiteral("lerato@example.com"));
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error sending email: ")));
    }
};

TARVEL_TEST(ReceiptOutputTest)
#include "tst_receipt_output.moc"
