// The texts a document sends to its partner: the e-mail, the shared message and its link
// placeholder, the messaging text, the PDF file name and the addresses that may be opened.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/WebAddress.h"
#include "core/invoicing/DocumentTexts.h"

#include <QTest>

using testkit::js;

// Compares whole texts, blanks and line breaks included, because partners read them exactly as
// built. The js() helper lets the JSON be written with single quotes.
class DocumentTextsTest : public QObject {
    Q_OBJECT
private slots:
    void mailOfAnInvoice()
    {
        const Json org = js("{'name':'Tarvel Traders'}");
        // The last argument is the current time, set to 2030 on purpose. The expected text says
        // March 5, 2024, so the document's own date wins over it, just as "display_name" wins over
        // "partnername".
        const invoicing::MailTexts mail = invoicing::mailTexts(
            js("{'id':7,'invoicenumber':'INV-0007','invoicetotal':1500,'invoicedatetime':'2024-03-05T10:00:00Z',"
               "'partner':{'email':'ap@acme.test','display_name':'Acme Ltd','partnername':'Acme'}}"),
            org, QStringLiteral("Invoice"), QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
        QCOMPARE(mail.to, QStringLiteral("ap@acme.test"));
        QCOMPARE(mail.subject, QStringLiteral("Invoice INV-0007 from Tarvel Traders"));
        QCOMPARE(mail.attachment, QStringLiteral("INV-0007.pdf"));
        QCOMPARE(mail.message,
                 QStringLiteral("Dear Acme Ltd,\n\nPlease find attached the Invoice (Ref: INV-0007) for the amount of 1500.00, "
                                "dated March 5, 2024.\n\nThis document requires your attention. Please review it at your "
                                "earliest convenience.\n\nIf you have any questions or concerns, please don't hesitate to "
                                "contact us.\n\nKind regards,\n"));
    }

    void mailOfASparseDocument()
    {
        // The short map of the editor's app bar: no partner, no total, no date.
        const invoicing::MailTexts mail = invoicing::mailTexts(
            js("{'id':7,'invoicenumber':'INV-0007'}"), std::nullopt, QStringLiteral("Invoice"),
            QDateTime(QDate(2030, 1, 9), QTime(9, 0)));
        QCOMPARE(mail.to, QString());
        // Without an organisation the name after "from" is empty and the trailing blank stays.
        QCOMPARE(mail.subject, QStringLiteral("Invoice INV-0007 from "));
        QVERIFY(mail.message.startsWith(QStringLiteral("Dear Valued Customer,")));
        // With no date in the document the passed time is used, and a missing total is written as
        // 0.00.
        QVERIFY(mail.message.contains(QStringLiteral("amount of 0.00, dated January 9, 2030.")));
        // A quotation's own keys win; an empty number leaves two blanks.
        const invoicing::MailTexts quote = invoicing::mailTexts(
            js("{'quotetotal':'abc','invoicetotal':9,'partner':{'partnername':'Bo'}}"), js("{'name':'T','email_template':"
                                                                                          "'{{company}} {{amount}} {{x}}'}"),
            QStringLiteral("Quotation"), QDateTime::currentDateTime());
        QCOMPARE(quote.subject, QStringLiteral("Quotation  from T"));
        // The key "quotetotal" is used although "abc" is no number, giving 0.00 and not the 9 of
        // "invoicetotal". The company placeholder means the partner, "Bo", not the organisation
        // "T", and an unknown placeholder is left as it stands.
        QCOMPARE(quote.message, QStringLiteral("Bo 0.00 {{x}}"));
    }

    void listShareText()
    {
        const Json row = js("{'invoicenumber':'INV-1','invoicetotal':'1234.5','invoicedatetime':'2024-03-05',"
                            "'partner':{'display_name':'Acme Ltd'},'share_link':'https://s.test/1'}");
        // The total arrives as the text "1234.5" and is still written with two decimals. An absent
        // organisation selects the built-in wording.
        QCOMPARE(invoicing::listShareText(row, std::nullopt, QString(), QStringLiteral("MMM d, yyyy")),
                 QStringLiteral("Hi. Acme Ltd, your document #INV-1 for 1234.50 is ready. Due date: Mar 5, 2024. \n https://s.test/1"));
        // The link placeholder appears twice, once with blanks inside the braces; both forms have
        // to be replaced.
        const Json org = js("{'sms_template':'{{document_type}} {{reference}} {{date}} {{user_signature}} {{link}}|{{  link}}'}");
        // Nothing here is usable: the number is missing and becomes "N/A", and the date cannot be
        // read and is passed through as "someday". The partner is missing too, which the last
        // check below shows as "Partner".
        const Json bare = js("{'invoicetotal':'n/a','invoicedatetime':'someday','share_link':'L'}");
        QCOMPARE(invoicing::listShareText(bare, org, QStringLiteral("Sam"), QStringLiteral("MMM d, yyyy")),
                 QStringLiteral("Invoice N/A someday Sam L|L"));
        // A template without a link placeholder gets no link.
        QCOMPARE(invoicing::listShareText(bare, js("{'sms_template':'Hello {{company}}'}"), {}, {}), QStringLiteral("Hello Partner"));
    }

    void editorMessagingText()
    {
        invoicing::MessagingFacts facts;
        facts.partner = js("{'partnername':'Acme'}");
        facts.number = QStringLiteral("INV-2");
        facts.total = Money::fromCents(11500);
        facts.link = QStringLiteral("https://s.test/2");
        // Unlike the list's text, this one leaves the document type and signature placeholders
        // untouched, and writes the date in ISO form. The total of 11500 cents becomes 115.00.
        QCOMPARE(invoicing::editorMessagingText(js("{'sms_template':'{{company}} {{reference}} {{amount}} {{date}} "
                                                   "{{document_type}} {{user_signature}} {{ link }}'}"),
                                                facts, QDate(2024, 7, 1)),
                 QStringLiteral("Acme INV-2 115.00 2024-07-01 {{document_type}} {{user_signature}} https://s.test/2"));
    }

    void fileNamesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "INV-0007" << "invoice_INV-0007.pdf";
        QTest::newRow("empty") << "" << "invoice_.pdf";
        // Each dot and slash turns into one underscore: "../x" gives three, which together with
        // the one after "invoice" makes four. No separator is left that could lead to another
        // folder.
        QTest::newRow("parent folder") << "../x" << "invoice____x.pdf";
        QTest::newRow("absolute") << "/etc/passwd" << "invoice__etc_passwd.pdf";
        // Six characters before the "y" are replaced, so seven underscores stand in a row.
        // Backslashes count as separators on Windows and are replaced on every platform.
        QTest::newRow("backslash") << "..\\..\\y" << "invoice_______y.pdf";
    }
    void fileNamesStayInTheirFolder()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QCOMPARE(invoicing::pdfFileName(number), name);
    }

    void onlyWebAddressesAreOpened()
    {
        QVERIFY(isWebAddress(QUrl(QStringLiteral("https://files.test/a.pdf"))));
        // The scheme is matched whatever its case, as QUrl turns it into lower case when parsing.
        QVERIFY(isWebAddress(QUrl(QStringLiteral("HTTP://files.test/a.pdf"))));
        // The last entry has an allowed scheme but no host, so the scheme alone is not enough.
        for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.test/a", "", "https://"})
            QVERIFY2(!isWebAddress(QUrl(QString::fromLatin1(refused))), refused);
        // Blanks, brackets and the hyphen are dropped, while the leading plus of the international
        // number is kept.
        QCOMPARE(invoicing::dialDigits(QStringLiteral(" +27 (82) 555-01 23 ")), QStringLiteral("+27825550123"));
    }
};
TARVEL_TEST(DocumentTextsTest)

#include "tst_document_texts.moc"
