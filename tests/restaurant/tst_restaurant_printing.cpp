// The restaurant checkout's printing: the selected network printer first (a listening socket on
// 127.0.0.1), then the host's printer channel when a printer of it is chosen, then the PDF
// through the print dialog; the PDF of each document read back; and the "Print Bill" and
// "Kitchen" tabs used as a cashier would.
#include "testkit/Await.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/FakeDocumentPrinter.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/JsonText.h"
#include "testkit/RestaurantSamples.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TcpSink.h"
#include "testkit/TestRegistry.h"

#include "core/pos/PosPreferences.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/MessageBar.h"
#include "screens/restaurant/RestaurantBillPreview.h"
#include "screens/restaurant/RestaurantPrinting.h"
#include "services/NativePrinterService.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QDialog>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using pos::RestaurantDocument;
using testkit::ScriptedReply;
using testkit::js;

namespace {


// What the tests need from a PDF: the size of its first page in points and that page's text.
struct PdfRead {
    QSizeF page;
    QString text;
};
// Takes the bytes by value because QBuffer works on a QByteArray it can point to for as long as it
// is open. Only page 0 is read, and simplified() turns line breaks and runs of spaces into single
// spaces, so an expected text is found however the page wraps it.
PdfRead readPdf(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer so that it is destroyed first; the document reads from the buffer
    // while it is loaded.
    QPdfDocument pdf;
    pdf.load(&buffer);
    return {pdf.pagePointSize(0), pdf.getAllText(0).text().simplified()};
}

const QRegularExpression kAmount(QStringLiteral("R ?\\d+\\.\\d\\d"));

} // namespace

class RestaurantPrintingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    // These three are borrowed, not owned. The page belongs to the harness and the fakes to
    // whoever installed them; init() sets them anew for each test, and the page is gone once
    // cleanup() resets the harness.
    QWidget *m_page = nullptr;
    testkit::FakeDocumentPrinter *m_dialog = nullptr;
    testkit::FakePrinterChannel *m_channel = nullptr;

    // Waits until the whole printing has finished, fallbacks included, so a test can look at the
    // fakes and the message bar on the next line without polling.
    void print(RestaurantDocument type, const pos::RestaurantTicket &ticket)
    {
        testkit::await(printRestaurantDocument(m_page, type, ticket));
    }
    // Insists on exactly one printed document, so a test that prints twice has to clear the list
    // in between. It stops the run with qFatal because the QVERIFY and QCOMPARE macros return
    // without a value and cannot be used in a function that returns one.
    PdfRead onlyPdf()
    {
        if (m_dialog->printed.size() != 1)
            qFatal("expected one PDF, got %d", int(m_dialog->printed.size()));
        return readPdf(m_dialog->printed.first().second);
    }

private slots:
    // Starts each test with no network printer selected and with fresh fakes in place of the print
    // dialog and the printer channel. The harness comes first, since the page is pushed onto it.
    // The message history is cleared last, so lastText() can only be something the test caused.
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        m_page = m_harness->push(new QWidget, QStringLiteral("checkout"));
        m_dialog = &testkit::installFakeDocumentPrinter();
        m_channel = &testkit::installFakePrinterChannel();
        NativePrinterService &printers = NativePrinterService::instance();
        printers.initialize();
        printers.setSelectedPrinter(std::nullopt);
        // Zero waits keep the tests of a refusing printer from sitting through real delays.
        printers.setWaits({0ms, 0ms, 0ms});
        MessageBar::clearHistory();
    }
    // The printer service and the installed fakes outlive a test, so they are put back by hand.
    // The harness goes first, which takes the pages down before the things they print through are
    // replaced.
    void cleanup()
    {
        m_harness.reset();
        NativePrinterService::instance().setSelectedPrinter(std::nullopt);
        NativePrinterService::instance().setWaits({});
        DocumentPrinters::install(nullptr);
        testkit::installFakePrinterChannel().handled = false;
    }

    void billOnTheNetworkPrinter()
    {
        testkit::TcpSink sink;
        NativePrinterService::instance().setSelectedPrinter(testkit::loopbackPrinter(sink.port()));
        prefs::selectedPrinterId.set(QStringLiteral("counter-1"));
        print(RestaurantDocument::Bill, testkit::restaurantPaidDinner());
        // The bytes are complete only when the sender has closed its connection; reading them
        // earlier could miss the end of the bill.
        QVERIFY(sink.waitForClosed(1));
        const QStringList lines = testkit::printedLines(sink.received().first());
        // The item line shows the sum worked out: 2 x 85.50 = 171.00. The paid dinner is used here
        // so that the check below can prove its payments are left off the bill.
        for (const char *expected : {"Harbour Grill", "1 Dock Road", "Tel: 021 555 0101", "Burger", "2x R85.50 = R171.00",
                                     "Soda", "TOTAL: R196.00", "Table: Patio 2"})
            QVERIFY2(lines.join('\n').contains(QLatin1String(expected)), expected);
        QVERIFY2(lines.filter(QStringLiteral("Card")).isEmpty() && lines.filter(QStringLiteral("Cash")).isEmpty(),
                 qPrintable(lines.join('|')));  // the bill asks for payment; it lists none
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Bill sent to native printer"));
        // The first road that works ends the search: neither the channel nor the dialog may have
        // been touched, or the bill would come out twice.
        QVERIFY(m_channel->calls.isEmpty() && m_dialog->printed.isEmpty());
    }

    void aClosedPrinterFallsToTheChannel()
    {
        // The selected printer's port refuses the connection, so the first road fails and the
        // channel gets its turn. The stored printer id is what the channel is then asked to print
        // on.
        NativePrinterService::instance().setSelectedPrinter(testkit::loopbackPrinter(testkit::refusingPort()));
        prefs::selectedPrinterId.set(QStringLiteral("counter-1"));
        print(RestaurantDocument::Bill, testkit::restaurantDinner());
        QCOMPARE(m_channel->calls.size(), 1);
        QCOMPARE(m_channel->calls.first().method, QStringLiteral("printRawData"));
        QCOMPARE(json::str(m_channel->calls.first().argument, "printerId"), QStringLiteral("counter-1"));
        // The channel is handed the same kind of raw printer bytes as the socket, so the same
        // decoder turns them back into lines.
        const QStringList bill = testkit::printedLines(m_channel->bytesOf(0));
        QVERIFY(bill.contains(QStringLiteral("Harbour Grill")) && bill.contains(QStringLiteral("Burger")));
        QVERIFY2(bill.filter(QStringLiteral("Payment")).isEmpty(), qPrintable(bill.join('|')));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Bill sent to ESC/POS printer"));

        // The kitchen's copy on the same road: names and quantities, no amounts.
        print(RestaurantDocument::Kitchen, testkit::restaurantPaidDinner());
        // The channel fake gathers its calls over the test, so index 1 is the kitchen copy and
        // index 0 still the bill.
        const QStringList kitchen = testkit::printedLines(m_channel->bytesOf(1));
        QVERIFY(kitchen.contains(QStringLiteral("KITCHEN ORDER")) && kitchen.contains(QStringLiteral("2 x Burger")));
        QVERIFY2(kitchen.filter(kAmount).isEmpty() && kitchen.filter(QStringLiteral("Card")).isEmpty(), qPrintable(kitchen.join('|')));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Kitchen sent to ESC/POS printer"));
        QVERIFY(m_dialog->printed.isEmpty());
    }

    void bothFailingHandThePdfToThePrintDialog()
    {
        NativePrinterService::instance().setSelectedPrinter(testkit::loopbackPrinter(testkit::refusingPort()));
        prefs::selectedPrinterId.set(QStringLiteral("counter-1"));
        // The channel is still asked but answers that it did not print. That is why one call is
        // expected below and the PDF follows all the same.
        m_channel->printAnswer = false;
        print(RestaurantDocument::Bill, testkit::restaurantPaidDinner());
        QCOMPARE(m_channel->calls.size(), 1);
        const PdfRead bill = onlyPdf();
        // 80 mm / 25.4 x 72 = 226.77 points. The tolerance of one point allows for rounding in the
        // page size.
        QVERIFY(qAbs(bill.page.width() - 226.77) < 1);  // the 80 mm roll
        // Subtotal and tax add up to the total: 170.43 + 25.57 = 196.00, so the prices already
        // contain the tax.
        for (const char *expected : {"Harbour Grill", "BILL", "Table: Patio 2", "Burger", "2 x R 85.50", "R 171.00", "Soda",
                                     "Subtotal:", "R 170.43", "Tax:", "R 25.57", "TOTAL:", "R 196.00", "Thank you for dining with us!"})
            QVERIFY2(bill.text.contains(QLatin1String(expected)), qPrintable(bill.text));
        QVERIFY2(!bill.text.contains(QLatin1String("Card")) && !bill.text.contains(QLatin1String("Cash")), qPrintable(bill.text));
        // The document's name is its kind, the table's name with its space kept, and thirteen
        // digits; the digits are matched by their form, not their value.
        QVERIFY(QRegularExpression(QStringLiteral("^bill_Patio 2_\\d{13}$")).match(m_dialog->printed.first().first).hasMatch());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Bill print dialog opened"));
    }

    void withoutPrintersEveryDocumentGoesToTheDialog()
    {
        print(RestaurantDocument::Kitchen, testkit::restaurantPaidDinner());
        const PdfRead kitchen = onlyPdf();
        // 210 x 297 mm is about 595.3 x 841.9 points. The kitchen's PDF is a full sheet, unlike
        // the bill, which is laid out for the roll.
        QVERIFY(qAbs(kitchen.page.width() - 595.3) < 1 && qAbs(kitchen.page.height() - 841.9) < 1);  // A4
        for (const char *expected : {"KITCHEN ORDER", "Table: Patio 2", "Burger", "QTY: 2", "Soda", "QTY: 1", "Prepare with care!"})
            QVERIFY2(kitchen.text.contains(QLatin1String(expected)), qPrintable(kitchen.text));
        QVERIFY2(!kitchen.text.contains(kAmount) && !kitchen.text.contains(QLatin1String("TOTAL")), qPrintable(kitchen.text));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Kitchen print dialog opened"));

        // onlyPdf() accepts a single document, so the kitchen's has to go before the receipt is
        // printed.
        m_dialog->printed.clear();
        m_dialog->accept = false;  // cancelled: still said, as nothing else can be told
        print(RestaurantDocument::Receipt, testkit::restaurantPaidDinner());
        const PdfRead receipt = onlyPdf();
        // The receipt is the document that lists the payments, and they add up to the total:
        // 100.00 by card + 96.00 in cash = 196.00.
        for (const char *expected : {"RECEIPT", "TOTAL:", "R 196.00", "Card:", "R 100.00", "Cash:", "R 96.00"})
            QVERIFY2(receipt.text.contains(QLatin1String(expected)), qPrintable(receipt.text));
        QVERIFY(!receipt.text.contains(QLatin1String("216.00")));  // the total never takes the tip
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Receipt print dialog opened"));
        QVERIFY(m_channel->calls.isEmpty());
    }

    void aFailingDialogIsShownInRed()
    {
        // Unlike a cancelled dialog, a failure with a reason is reported: the reason follows the
        // kind of document in the message, and the message is of the error kind.
        m_dialog->failure = QStringLiteral("the print system is not running");
        print(RestaurantDocument::Bill, testkit::restaurantDinner());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Failed to generate bill: the print system is not running"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }

    // The logo is fetched for each PDF from web addresses only; one that cannot be had leaves it out.
    void logoFromWebAddressesOnly()
    {
        // The picture is drawn and encoded in memory, so the test needs no image file of its own.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        m_harness->api().reply(QStringLiteral("/logo.png"), ScriptedReply::raw(200, png, "image/png"));
        m_harness->api().reply(QStringLiteral("/missing.png"), ScriptedReply::raw(404, "no"));
        const QString base = m_harness->api().baseUrl();
        // The order of the addresses matters, as the checks below use it: document 0 has the logo
        // that is served, document 1 the one answered with 404, and document 2 the local file.
        for (const QString &address : {base + QStringLiteral("/logo.png"), base + QStringLiteral("/missing.png"),
                                       QStringLiteral("file:///etc/hostname")}) {
            pos::RestaurantTicket ticket = testkit::restaurantDinner();
            // Only the logo's address changes between the rounds; the rest of the ticket is the
            // same dinner each time.
            ticket.organisation["logo_url"] = json::from(address);
            print(RestaurantDocument::Bill, ticket);
        }
        QCOMPARE(m_harness->api().requests(QStringLiteral("/logo.png")).size(), 1);
        QCOMPARE(m_harness->api().requests(QStringLiteral("/missing.png")).size(), 1);
        // A logo that cannot be had does not stop the printing: three tickets give three PDFs, and
        // no message of a failure.
        QCOMPARE(m_dialog->printed.size(), 3);
        QCOMPARE(MessageBar::history().filter(QStringLiteral("Failed")).size(), 0);
        QVERIFY(m_dialog->printed.at(0).second.size() > m_dialog->printed.at(1).second.size());  // the picture is in it
    }

    void billTabPreviewsAndPrints()
    {
        pos::RestaurantTicket ticket = testkit::restaurantDinner();
        // The tab is given a function, not a ticket, and asks it for the order as it stands. The
        // lambda holds the local ticket by reference, so the ticket has to stay in scope while the
        // tab is in use.
        auto *tab = new RestaurantBillTab([&ticket] { return ticket; }, m_page);
        tab->resize(420, 700);
        tab->show();
        auto *preview = tab->findChild<BillPreviewView *>(QStringLiteral("billPreview"));
        QVERIFY(preview);
        // The date is taken from the preview itself, so the check covers its place on the third
        // line and does not depend on the day the test runs.
        QCOMPARE(preview->text().split('\n').mid(0, 3), (QStringList{"Harbour Grill", "Table: Patio 2",
                                                                     preview->preview().date}));
        // A tab character parts the label from its amount in the preview's text.
        QVERIFY(preview->text().contains(QStringLiteral("2x Burger\tR 171.00")));
        QVERIFY(preview->text().endsWith(QStringLiteral("Total:\tR 196.00")));
        // Changing the order does not reach the preview by itself; refresh() is what makes the tab
        // ask for the ticket again.
        ticket.lines << js("{'product_name': 'Malva pudding', 'quantity': 1, 'price': 45.0}");
        tab->refresh();
        QVERIFY(preview->text().contains(QStringLiteral("1x Malva pudding\tR 45.00")));

        QTest::mouseClick(tab->findChild<QToolButton *>(QStringLiteral("fullPreview")), Qt::LeftButton);
        auto *dialog = testkit::openDialog<QDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bill Preview"));
        QVERIFY(dialog->findChild<BillPreviewView *>()->text().contains(QStringLiteral("Malva pudding")));
        // Closing may delete the dialog or merely hide it. The QPointer becomes null in the first
        // case, so the wait below can accept either without touching a deleted object.
        QPointer<QDialog> open(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY(!open || !open->isVisible());

        QTest::mouseClick(tab->findChild<ClickableFrame *>(QStringLiteral("printCustomerBill")), Qt::LeftButton);
        // A click only starts the printing and nothing here can await it, so the result is polled
        // for. The message is polled for separately, as it may come after the document.
        QTRY_COMPARE(m_dialog->printed.size(), 1);
        QVERIFY(onlyPdf().text.contains(QLatin1String("Malva pudding")));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Bill print dialog opened"));
    }

    void kitchenTabListsAndPrints()
    {
        pos::RestaurantTicket ticket = testkit::restaurantPaidDinner();
        auto *tab = new RestaurantKitchenTab([&ticket] { return ticket; }, m_page);
        tab->resize(420, 700);
        tab->show();
        auto *list = tab->findChild<QAbstractItemView *>(QStringLiteral("kitchenItems"));
        QCOMPARE(list->model()->rowCount(), 2);
        // The row's accessible text, which a screen reader speaks, carries the name, the quantity
        // and the state in one sentence, so it is checked instead of the painted row.
        QCOMPARE(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Burger, Qty: 2, Pending"));
        // Takes the burger away, which leaves the soda as the only row and the only dish on the
        // copy printed at the end.
        ticket.lines.removeFirst();
        tab->refresh();
        QCOMPARE(list->model()->rowCount(), 1);

        QVERIFY(!tab->findChild<ClickableFrame *>(QStringLiteral("printByCategory"))->isEnabled());

        QTest::mouseClick(tab->findChild<ClickableFrame *>(QStringLiteral("orderStatus")), Qt::LeftButton);
        auto *status = testkit::openDialog<QMessageBox>();
        QCOMPARE(status->windowTitle(), QStringLiteral("Kitchen status"));
        QCOMPARE(status->text(), QStringLiteral("All items are being prepared in the kitchen."));
        QVERIFY(testkit::pressButton(status, QStringLiteral("OK")));

        auto *printKitchen = tab->findChild<ClickableFrame *>(QStringLiteral("printKitchenOrder"));
        // Uses the keyboard here, where the bill tab used the mouse: the frame is not a button, so
        // reacting to the space key is something it has to do itself.
        printKitchen->setFocus();
        QTest::keyClick(printKitchen, Qt::Key_Space);
        QTRY_COMPARE(m_dialog->printed.size(), 1);
        const PdfRead kitchen = onlyPdf();
        // The one dish left is the soda with a quantity of 1. The burger must be missing, which
        // shows that the print uses the present order and not the one the tab was opened with.
        QVERIFY(kitchen.text.contains(QLatin1String("KITCHEN ORDER")) && kitchen.text.contains(QLatin1String("QTY: 1")));
        QVERIFY(!kitchen.text.contains(QLatin1String("Burger")));
    }
};

TARVEL_TEST(RestaurantPrintingTest)
#include "tst_restaurant_printing.moc"
