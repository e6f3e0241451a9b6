// The status and output actions of an invoice against the fake host: validation with its stock
// movement, refund and credit note, cancel and delete from the editor, the e-mail dialog, print,
// share and the PDF link. The list's side runs on a plain page, as the list hands its rows over.
#include "testkit/Await.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/FakeDocumentPrinter.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "api/invoicing/InvoiceActions.h"
#include "core/Preferences.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/invoicing/InvoiceSections.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/SendMailWidget.h"
#include "screens/partials/ShareDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

// Given to the harness in init(), so that openEditor() can reach the editor through its route.
void registerInvoicingRoutes(RouteTable &table);

namespace {
const QString kEditorRoute = QStringLiteral("/invoicing/invoice/new");
// Loading a document and acting on it both post to this path. Only the keys in the body tell the
// requests apart, which is why the helpers below look for keys.
const QString kInvoicePath = QStringLiteral("/invoicing/getinvoice");
// Several expected values come from here: the organisation's name ends the e-mail subject, and the
// template name "classic" is expected in the print request's query.
const char *const kActionsLink = "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR',"
                                 "'invoice_template':'classic'},'paymentterms':[]}";
const char *const kActionsAccounts = "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales','user_type_id':'revenue'}]}],"
                                     "'journals':[{'name':'Journals','tree':[{'id':1,'code':'INV','name':'Invoices','type':'Sale'}]}],"
                                     "'taxes':[{'name':'Taxes','tree':[{'id':1,'amount':15}]}]}";

// Looks at the presence of the key, not its value. A request without a JSON body counts as not
// having it.
bool hasKey(const testkit::RecordedRequest &r, const char *key) { return r.json && r.json->contains(key); }
} // namespace

// Every test gets a new harness with its own fake host. A test scripts the host's answers, starts
// an action, answers the dialogs that open, and then checks three things: the recorded requests,
// the message bar and the state of the page or list.
class InvoiceActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Set by init() and used until cleanup() uninstalls the launcher; it records the addresses
    // that would have been opened.
    testkit::FakeUrlLauncher *m_urls = nullptr;
    // What the document load answers, and what each action flag answers.
    Json m_loaded;
    // The key is a body key and the value is the reply for requests that carry it. A QHash has no
    // fixed order, so when one request carries two scripted keys, either reply may be given.
    // Script keys that do not meet in a request whose answer matters.
    QHash<QString, ScriptedReply> m_flagReplies;

    testkit::FakeApiHost &api() { return m_harness->api(); }

    // From now on the path answers this, whatever was scripted before.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        // The reply is captured by value, so the handler can outlive this call and give the same
        // answer to each later request.
        api().handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }

    // Requests to the action path that carry the key.
    QList<testkit::RecordedRequest> sent(const char *key)
    {
        // Keeps the order in which the host recorded the requests; the tests rely on it when they
        // take the first or last one.
        QList<testkit::RecordedRequest> found;
        for (const auto &r : api().requests(kInvoicePath))
            if (hasKey(r, key))
                found << r;
        return found;
    }

    // Opens the editor on the given document and waits until it has loaded. The same document goes
    // into m_loaded, so the host's answer agrees with the route argument. The result is null when
    // the page did not open or was still loading after 20 seconds, so callers check it before use.
    NewInvoicePage *openEditor(const char *invoice)
    {
        m_loaded = js(invoice);
        // The editor is opened from another page, to which it returns when it closes.
        m_harness->push(new QWidget, QStringLiteral("opener"));
        Json argument = Json::object();
        argument["invoice"] = m_loaded;
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(kEditorRoute, QVariant::fromValue(argument)));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
            return nullptr;
        m_harness->settle();
        return page;
    }

    // A plain page standing for the invoice list, with its busy flag and reloads counted.
    struct ListStandIn {
        // The callbacks made by listOn() hold a reference to this object, so it must live until
        // the started actions have ended. The busy flag is kept as a history, which lets a test
        // see that it was set and then released.
        QWidget *page = nullptr;
        QList<bool> busy;
        int reloads = 0;
        QList<Json> opened;
    };
    invoicing::ActionScreen listOn(ListStandIn &list)
    {
        // A language without a file: the list's texts show as their keys.
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("zz"));
        list.page = m_harness->push(new QWidget, QStringLiteral("list"));
        // These two callbacks are how an action reaches the list: one reports the start and end of
        // work, the other asks for fresh rows after a change.
        invoicing::ActionScreen screen = invoicing::listScreen(
            list.page, [&list](bool b) { list.busy << b; }, [&list] { ++list.reloads; });
        // Replaces the step that would open an editor, so a test can inspect the new document
        // handed over without loading a page.
        screen.openEditor = [&list](Json invoice) { list.opened << invoice; };
        return screen;
    }

    // Answers the open confirmation with yes. Only some questions ask for a reason, so the text is
    // filled in when the field exists and the argument is ignored otherwise. The dialog is
    // returned for tests that check its wording.
    static ActionConfirmDialog *confirm(const QString &reason = {})
    {
        auto *dialog = testkit::openDialog<ActionConfirmDialog>();
        if (dialog->reasonField())
            dialog->reasonField()->setPlainText(reason);
        dialog->confirmButton()->click();
        return dialog;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerInvoicingRoutes};
        options.standIns = {QStringLiteral("/organisations"), QStringLiteral("/crm/partners/edit")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // Everything below talks to the harness's host, so a failed start has to end the setup
        // here.
        QVERIFY(m_harness->started());
        m_urls = &testkit::installFakeUrlLauncher();
        // These preferences reappear in the requests: the first two as the organisation and user
        // ids in the action bodies, the e-mail address as the reply address of a sent mail.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        Preferences::instance().setString(QStringLiteral("email"), QStringLiteral("me@shop.test"));
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(kActionsLink)));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(kActionsAccounts)));
        m_loaded = Json::object();
        m_flagReplies.clear();
        // Scripted action keys are tried first, and any other request is taken as a load and
        // answered with m_loaded. Both members are read when a request arrives, so a test may
        // change them after this setup.
        api().handle(kInvoicePath, [this](const testkit::RecordedRequest &r) {
            for (auto it = m_flagReplies.cbegin(); it != m_flagReplies.cend(); ++it)
                if (hasKey(r, it.key().toUtf8().constData()))
                    return it.value();
            Json reply = Json::object();
            reply["invoice"] = m_loaded;
            return ScriptedReply::json(200, reply);
        });
        // The history is static and outlives the harness. Messages of the previous test would
        // otherwise satisfy or spoil the checks of the next.
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        // The pages go first, while the fake launcher is still installed, and the launcher is
        // removed after them.
        m_harness.reset();
        Urls::install(nullptr);
    }

    void validateMovesStockFirst()
    {
        ListStandIn list;
        invoicing::ActionScreen screen = listOn(list);
        // The stock dialog is filled from this loaded document, not from the list's row, which has
        // no lines. One line here gives the one table row checked below.
        m_loaded = js("{'id':41,'items':[{'product_id':3,'quantity':2,'description':'Bolt','price':5,'uom':'pc'}]}");
        m_flagReplies.insert(QStringLiteral("validate_invoice"), ScriptedReply::json(200, js("{'message':'Validated!'}")));
        // The row has no "movestock" key, so validating it has to go through the stock movement
        // first.
        const Json row = js("{'id':41,'invoicenumber':'INV-0041','invoicetype':'invoiceout','invoicestatus':'draft'}");

        // The dialog is cancelled: nothing is validated and the list is not left busy.
        invoicing::runStatusAction(screen, invoicing::StatusAction::Validate, row);
        auto *question = confirm();
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("confirmContent"))->text(),
                 QStringLiteral("invoices.validate_confirm #INV-0041?"));
        testkit::openDialog<StockMoveDialog>()->reject();
        m_harness->settle();
        QCOMPARE(sent("validate_invoice").size(), 0);
        // Set once and released once. A missing release would leave the list blocked after a
        // cancelled dialog.
        QCOMPARE(list.busy, (QList<bool>{true, false}));

        // The movement is posted: then the validation, then the reload.
        invoicing::runStatusAction(screen, invoicing::StatusAction::Validate, row);
        confirm();
        auto *move = testkit::openDialog<StockMoveDialog>();
        QCOMPARE(move->table()->rowCount(), 1);
        // The stock dialog is still open here, so a validation sent by now would have run ahead of
        // the movement.
        QVERIFY(sent("validate_invoice").isEmpty());
        move->accept();
        // Accepting the dialog lets the action go on in the event loop, so the request is waited
        // for and not expected at once.
        QVERIFY(QTest::qWaitFor([this] { return sent("validate_invoice").size() == 1; }, 10000));
        m_harness->settle();
        const QList<testkit::RecordedRequest> all = api().requests(kInvoicePath);
        QCOMPARE(all.last().body, testkit::qb("{'org_id':'9','userid':'u1','id':41,'validate_invoice':true}"));
        // The request before the validation is the fetch of the lines: the same path and ids, but
        // without the action flag. Both bodies are compared byte for byte, so the order of the
        // keys counts as well.
        QCOMPARE(all[all.size() - 2].body, testkit::qb("{'org_id':'9','userid':'u1','id':41}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Validated!"));
        // One reload after two runs: the cancelled one changed nothing and so did not ask for
        // fresh rows.
        QCOMPARE(list.reloads, 1);
    }

    void validateSkipsTheStockStepOrReportsItsFailure()
    {
        ListStandIn list;
        invoicing::ActionScreen screen = listOn(list);
        // An empty answer has no message of its own, so the built-in text is shown, here as its
        // key "invoices.validated".
        m_flagReplies.insert(QStringLiteral("validate_invoice"), ScriptedReply::json(200, js("{}")));
        // "movestock" set (even as the text "false"): straight to the validation.
        invoicing::runStatusAction(screen, invoicing::StatusAction::Validate, js("{'id':5,'movestock':'false'}"));
        confirm();
        QVERIFY(QTest::qWaitFor([this] { return sent("validate_invoice").size() == 1; }, 10000));
        m_harness->settle();
        // A single request in all means that the lines were not fetched either, so the whole stock
        // step was left out.
        QCOMPARE(api().requests(kInvoicePath).size(), 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("invoices.validated"));

        // A failed line fetch says so and stops.
        api().clearRequests();
        // The fetch of the lines carries "userid", so this reply makes that fetch fail. The
        // validation carries the same key, but the action must stop before sending it.
        m_flagReplies.insert(QStringLiteral("userid"), ScriptedReply::json(500, js("{'message':'no lines'}")));
        // The boolean false leaves the stock step in place, unlike the text "false" used above.
        invoicing::runStatusAction(screen, invoicing::StatusAction::Validate, js("{'id':5,'movestock':false}"));
        confirm();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(QLatin1String("Error fetching")); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error fetching invoice data: Exception: no lines"));
        m_harness->settle();
        QCOMPARE(sent("validate_invoice").size(), 0);
        // The failure path has to release the list too, just as cancelling does.
        QCOMPARE(list.busy.last(), false);
    }

    void refundNeedsAReasonAndOpensTheNewDocument()
    {
        ListStandIn list;
        invoicing::ActionScreen screen = listOn(list);
        const Json row = js("{'id':41,'invoicenumber':'INV-0041','invoicetype':'invoiceout','partner':{'id':5}}");
        invoicing::runStatusAction(screen, invoicing::StatusAction::Refund, row);
        // A reason made of blanks and a line break counts as empty, so nothing may reach the host.
        confirm(QStringLiteral("   \n"));
        m_harness->settle();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("invoices.refund_reason_required"));
        QVERIFY(sent("refund_invoice").isEmpty());

        m_flagReplies.insert(QStringLiteral("refund_invoice"),
                             ScriptedReply::json(200, js("{'invoice':{'id':90,'invoicetype':'creditout'}}")));
        invoicing::runStatusAction(screen, invoicing::StatusAction::Refund, row);
        confirm(QStringLiteral("  Damaged goods "));
        // The new document is passed on after the host has answered, so its arrival shows that the
        // whole action has run.
        QVERIFY(QTest::qWaitFor([&list] { return list.opened.size() == 1; }, 10000));
        const Json body = *sent("refund_invoice").first().json;
        // The blanks around the typed reason are trimmed before sending.
        QCOMPARE(json::str(body, "refund_reason"), QStringLiteral("Damaged goods"));
        // The prefix depends on the kind of action: this refund of a customer's invoice gets
        // "REF-", while the credit note for a supplier's bill below gets "RTS-".
        QCOMPARE(json::str(body, "invoice_prefix"), QStringLiteral("REF-"));
        QCOMPARE(json::str(list.opened.first(), "id"), QStringLiteral("90"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("invoices.refunded"));

        // A supplier bill's credit note answered without the new document. An answer that lacks
        // what the write reads is no answer (the rule for unusable answers): the credit note is
        // looked for among the partner's documents, and neither done nor failed is told.
        m_flagReplies.insert(QStringLiteral("refund_invoice"), ScriptedReply::json(200, js("{'message':'Credited'}")));
        api().reply(QStringLiteral("/invoicing/listinvoices/"), ScriptedReply::json(200, js("{'invoices':[]}")));
        // The task is kept so that the test can wait for the whole action, including the search
        // that follows the unusable answer. No message marks the end of that search.
        QCoro::Task<void> credit = invoicing::runStatusAction(screen, invoicing::StatusAction::Credit,
                                                              js("{'id':42,'invoicetype':'invoicein','partner':{'id':6}}"));
        // The dialog has to be answered before the await below, because the task cannot finish
        // while the question is open.
        confirm(QStringLiteral("Returned"));
        testkit::await(std::move(credit));
        // The partner's documents were read before it went and once after, to look for it.
        int partnerReads = 0;
        for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/invoicing/listinvoices/")))
            partnerReads += json::str(*r.json, "partner") == QLatin1String("6");
        QCOMPARE(partnerReads, 2);
        QVERIFY(!list.busy.last());
        const QStringList told = MessageBar::history();
        QVERIFY2(!told.contains(QStringLiteral("Credited")) && !told.contains(QStringLiteral("invoices.refund_error")),
                 qPrintable(told.join(u'|')));
        // The write stays marked as unresolved under the key of invoice 42, because the empty list
        // of documents could not confirm that the credit note exists.
        QVERIFY(api::PendingWrites::instance().isUnresolved(api::declared::refundInvoice, api::invoicing::invoiceKey(Id::fromJson(42))));
        QCOMPARE(json::str(*sent("refund_invoice").last().json, "invoice_prefix"), QStringLiteral("RTS-"));
        // Still the one document from the refund above; without a new document in the answer no
        // editor is opened.
        QCOMPARE(list.opened.size(), 1);
    }

    void editorCancelRefusedAndDeleteConfirmed()
    {
        NewInvoicePage *page = openEditor("{'id':70,'invoicenumber':'INV-70','invoicestatus':'draft','invoicetype':'invoiceout',"
                                          "'partner':{'id':5,'partnername':'Acme'}}");
        QVERIFY(page);
        // The chip shows the status in capitals, while the document holds it as "draft".
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("statusChip"))->text(), QStringLiteral("DRAFT"));
        QStringList offered;
        for (auto *b : m_harness->find<QWidget>(QStringLiteral("statusActions"))->findChildren<QToolButton *>())
            offered << b->accessibleName();
        // Both the selection and the order of the buttons are fixed by this comparison, so adding
        // or moving an action for drafts means changing the list here.
        QCOMPARE(offered, (QStringList{"Duplicate", "Email", "Create Proforma", "Share Invoice", "Download PDF", "Validate",
                                       "Cancel", "Delete"}));

        m_flagReplies.insert(QStringLiteral("cancel_invoice"), ScriptedReply::json(400, js("{'message':'M'}")));
        // The request goes out without a confirmation, unlike the delete below, so no dialog is
        // answered here.
        m_harness->find<QToolButton>(QStringLiteral("statusAction_cancel"))->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(QLatin1String("Error cancelling")); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error cancelling invoice: Exception: M"));
        // After a refusal the editor must be usable again, not left in its loading state.
        QVERIFY(!page->isLoading());

        // Delete asks first; the editor closes once the host has deleted the document.
        m_flagReplies.insert(QStringLiteral("delete"), ScriptedReply::json(200, js("{}")));
        m_harness->find<QToolButton>(QStringLiteral("statusAction_delete"))->click();
        auto *question = testkit::openDialog<ActionConfirmDialog>();
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("confirmContent"))->text(),
                 QStringLiteral("Are you sure you want to delete invoice #INV-70?"));
        m_harness->settle();
        // The question is still open and the event loop has had time to run, so a request sent
        // before the answer would show up here.
        QVERIFY(sent("delete").isEmpty());
        question->confirmButton()->click();
        // A QPointer turns null when its object is destroyed, which is how the closing of the
        // editor is noticed. The plain page pointer must not be used after that.
        QPointer<NewInvoicePage> watched(page);
        QVERIFY(QTest::qWaitFor([&watched] { return !watched; }, 10000));
        // The delete request names the user "myuser", where the validation uses "userid".
        QCOMPARE(json::dump(*sent("delete").first().json), testkit::qb("{'org_id':'9','myuser':'u1','id':70,'delete':true}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Invoice deleted successfully"));
    }

    void editorDuplicateSendsTheShownHeader()
    {
        NewInvoicePage *page = openEditor("{'id':70,'invoicenumber':'INV-70','invoicestatus':'open','invoicetype':'invoiceout',"
                                          "'invoicedatetime':'2024-02-01','invoicereference':'PO 9',"
                                          "'partner':{'id':5,'partnername':'Acme'},'items':[{'price':100,'quantity':2,'tax':{'amount':15}}]}");
        QVERIFY(page);
        // In a narrow window the action buttons keep their whole labels (two words on two lines)
        // and the row scrolls sideways instead of cutting them short.
        m_harness->resize(QSize(400, 800));
        m_harness->settle();
        auto *actionsRow = page->findChild<QScrollArea *>(QStringLiteral("statusActions"));
        const QList<QToolButton *> actionButtons = actionsRow->findChildren<QToolButton *>();
        QVERIFY(actionButtons.size() >= 3);
        for (QToolButton *button : actionButtons) {
            // A button narrower than its size hint would cut its label. The next check does the
            // same for the height, which two-line labels increase.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->accessibleName()));
            QVERIFY2(actionsRow->viewport()->height() >= button->sizeHint().height(), qPrintable(button->accessibleName()));
            QString twoLines = button->accessibleName();
            // Only the first blank becomes a line break, so "Create Proforma" is expected on two
            // lines. A single word such as "Email" has no blank and stays as it is.
            if (const qsizetype space = twoLines.indexOf(u' '); space > 0)
                twoLines[space] = u'\n';
            QCOMPARE(button->text(), twoLines);
        }
        m_flagReplies.insert(QStringLiteral("duplicate_invoice"), ScriptedReply::json(200, js("{'invoice':{'id':71,'invoicetype':'invoiceout'}}")));
        m_harness->find<QToolButton>(QStringLiteral("statusAction_duplicate"))->click();
        confirm();
        // The copy opens on top of the original, so the editor's route is then on the stack twice.
        QVERIFY(QTest::qWaitFor([this] { return m_harness->navigator().routeNames().count(kEditorRoute) == 2; }, 10000));
        const Json body = *sent("duplicate_invoice").first().json;
        QCOMPARE(json::str(body, "invoice_date"), QStringLiteral("2024-02-01"));
        QCOMPARE(json::str(body, "invoice_reference"), QStringLiteral("PO 9"));
        // The sums are worked out from the shown line: 2 at 100 make 200.00, and 15 percent tax
        // adds 30, which gives the total of 230.00.
        QCOMPARE(json::str(body, "subtotal"), QStringLiteral("200.00"));
        QCOMPARE(json::str(body, "invoice_total"), QStringLiteral("230.00"));
        // The partner is sent as its id alone, not as the object the document holds.
        QCOMPARE(json::str(body, "partner"), QStringLiteral("5"));
    }

    void emailKeepsTheDialogUntilSent()
    {
        NewInvoicePage *page = openEditor("{'id':7,'invoicenumber':'INV-0007','invoicestatus':'open','invoicetype':'invoiceout',"
                                          "'partner':{'id':5,'partnername':'Acme','email':'ap@acme.test'},"
                                          "'items':[{'price':1500,'quantity':1}]}");
        QVERIFY(page);
        // The address answered here becomes the mail's attachment link, checked below as
        // "attachment_url".
        answer(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{'url':'https://pub.test/7'}")));
        answer(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(400, js("{'message':'smtp'}")));
        m_harness->find<QToolButton>(QStringLiteral("statusAction_email"))->click();
        auto *mail = testkit::openDialog<SendMailWidget>();
        QCOMPARE(mail->subjectField()->text(), QStringLiteral("Invoice INV-0007 from Tarvel Traders"));
        QVERIFY(mail->messageField()->toPlainText().contains(QStringLiteral("for the amount of 1500.00")));
        QCOMPARE(mail->attachmentLabel()->text(), QStringLiteral("INV-0007.pdf"));
        QCOMPARE(mail->toField()->text(), QStringLiteral("ap@acme.test"));
        // Changed by hand so that the checks below can tell the user's text from the prepared one,
        // both in the request and in the dialog after the refusal.
        mail->subjectField()->setText(QStringLiteral("Your invoice"));

        // The dialog may be destroyed when it closes, so it is watched through a QPointer from
        // here on.
        QPointer<SendMailWidget> open(mail);
        mail->sendButton()->click();
        // Refused: told in the host's own words.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Error sending email: smtp"); }, 10000));
        QVERIFY(open && open->isVisible());
        QCOMPARE(open->subjectField()->text(), QStringLiteral("Your invoice"));
        // The button has to come back after a failure, as the second attempt below uses the same
        // dialog.
        QVERIFY(open->sendButton()->isEnabled());
        const Json body = *api().requests(QStringLiteral("/crm/sendemail/")).first().json;
        QCOMPARE(json::str(body, "reply_to"), QStringLiteral("me@shop.test"));
        QCOMPARE(json::str(body, "attachment_url"), QStringLiteral("https://pub.test/7"));
        QCOMPARE(json::str(body, "subject"), QStringLiteral("Your invoice"));

        answer(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(200, js("{}")));
        open->sendButton()->click();
        // Either a destroyed or a hidden dialog counts as closed.
        QVERIFY(QTest::qWaitFor([&open] { return !open || !open->isVisible(); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Email sent successfully"));
        QVERIFY(!page->isLoading());

        // An empty address cannot be sent.
        m_harness->find<QToolButton>(QStringLiteral("statusAction_email"))->click();
        auto *again = testkit::openDialog<SendMailWidget>();
        again->toField()->clear();
        QVERIFY(!again->sendButton()->isEnabled());
        // isVisibleTo() asks whether the hint would show inside its dialog, whether or not the
        // dialog itself is on screen.
        QVERIFY(again->toError()->isVisibleTo(again));
        again->reject();
    }

    void printSaysWhetherAJobWasSent()
    {
        auto &printer = testkit::installFakeDocumentPrinter();
        NewInvoicePage *page = openEditor("{'id':7,'invoicenumber':'INV-7','invoicestatus':'open','invoicetype':'invoiceout'}");
        QVERIFY(page);
        // The link points back to the fake host, so the download of the PDF can be scripted in the
        // next answer.
        answer(QStringLiteral("/documents/invoice/"),
                    ScriptedReply::json(200, Json::object({{"url", (api().baseUrl() + QStringLiteral("/files/7.pdf")).toStdString()}})));
        answer(QStringLiteral("/files/7.pdf"), ScriptedReply::raw(200, "%PDF-1.4 seven", "application/pdf"));
        // The printer takes the document but reports that no job was made, as when the user
        // cancels the print dialog. That is told differently from a failure.
        printer.accept = false;
        invoicing::printDocument(page->printScreen(), page->shortDocument());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Nothing was printed"); }, 10000));
        printer.accept = true;
        invoicing::printDocument(page->printScreen(), page->shortDocument());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Print job sent successfully"); }, 10000));
        QCOMPARE(printer.printed.last().first, QStringLiteral("Invoice INV-7"));
        // The bytes reach the printer exactly as the host served them.
        QCOMPARE(printer.printed.last().second, QByteArray("%PDF-1.4 seven"));
        // Printing marks the editor as busy through this flag, which has to be down again once the
        // job is done.
        QVERIFY(!page->isUpdatingLines());
        QVERIFY(api().requests(QStringLiteral("/documents/invoice/")).first().query.endsWith(QLatin1String("invoice_template=classic")));

        // A link that is not a web address is never fetched.
        answer(QStringLiteral("/documents/invoice/"), ScriptedReply::json(200, js("{'url':'file:///etc/passwd'}")));
        invoicing::printDocument(page->printScreen(), page->shortDocument());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(QLatin1String("Error printing invoice: ")); }, 10000));
        // The two entries are the earlier attempts, the unaccepted one included. The refused link
        // added none.
        QCOMPARE(printer.printed.size(), 2);
        // cleanup() resets the launcher but not the printer, so this test removes its own fake.
        DocumentPrinters::install(nullptr);
    }

    // The shared PDF lies in a private folder of the temporary folder, readable by the user alone,
    // under a name that cannot leave it, and is gone once the share dialog has closed.
    void shareWritesAPrivateTemporaryFile()
    {
        // The document number is chosen to look like a path, to show that it cannot steer where
        // the file is written.
        NewInvoicePage *page = openEditor("{'id':8,'invoicenumber':'../x','invoicestatus':'open','invoicetype':'invoiceout'}");
        QVERIFY(page);
        answer(QStringLiteral("/documents/invoice/"),
                    ScriptedReply::json(200, Json::object({{"url", (api().baseUrl() + QStringLiteral("/files/8.pdf")).toStdString()}})));
        answer(QStringLiteral("/files/8.pdf"), ScriptedReply::raw(200, "%PDF-1.4 eight", "application/pdf"));
        m_harness->find<QToolButton>(QStringLiteral("statusAction_share"))->click();
        auto *share = testkit::openDialog<ShareDialog>();
        const QString path = share->filePath().value_or(QString());
        const QFileInfo file(path);
        // Each of the three characters before the "x" becomes an underscore, following the one
        // after "invoice".
        QCOMPARE(file.fileName(), QStringLiteral("invoice____x.pdf"));
        const QFileInfo folder(file.absolutePath());
        // The file's folder lies directly in the temporary folder, so the file is not placed in
        // the shared temporary folder itself.
        QCOMPARE(folder.absolutePath(), QDir::temp().absolutePath());
        QVERIFY(folder.fileName() != QDir::temp().dirName());
        // Qt reports the rights of the current user next to those of the owner. The user bits are
        // masked out, and what remains must be reading and writing for the owner and nothing more.
        QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("%PDF-1.4 eight"));
        // Closed before the dialog ends, because Windows does not remove a file that is still
        // open.
        written.close();
        share->copyButton()->click();
        m_harness->settle();
        // The copied text keeps the number as the document has it; only the file name is changed.
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QLatin1String(" ../x")));
        QVERIFY(!MessageBar::history().contains(QStringLiteral("Nothing was shared")));
        // The removal follows the closing of the dialog in the event loop, so it is polled. The
        // folder has to go as well as the file.
        QTRY_VERIFY(!QFileInfo::exists(path));
        QTRY_VERIFY(!QFileInfo::exists(folder.absoluteFilePath()));

        // Closing the dialog shares nothing and says so.
        m_harness->find<QToolButton>(QStringLiteral("statusAction_share"))->click();
        testkit::openDialog<ShareDialog>()->findChild<QPushButton *>(QStringLiteral("closeShareButton"))->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Nothing was shared"); }, 10000));
    }

    // The customer section's contact buttons open the click-to-chat link (digits and "+" only) and
    // a maps search whose "query" is the address.
    void customerContactLinks()
    {
        // Declared before the section, so it is destroyed after the section that was given it.
        const Translations texts;
        InvoiceCustomerSection section(texts);
        section.fill(js("{'partnername':'Acme','address':'1 Long St, Cape Town','mobile':'+27 (82) 555-0100'}"), false);
        section.findChild<QToolButton *>(QStringLiteral("whatsappButton"))->click();
        section.findChild<QToolButton *>(QStringLiteral("mapsButton"))->click();
        // The brackets, blanks and hyphen of the number are dropped. The plus is written as %2B
        // because a bare plus in a query can be read as a blank, and the comma and blanks of the
        // address are encoded too.
        QCOMPARE(m_urls->opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://api.whatsapp.com/send?phone=%2B27825550100")),
                              QUrl(QStringLiteral("https://www.google.com/maps/search/?api=1&query=1%20Long%20St%2C%20Cape%20Town"))}));
    }

    void pdfOpensOnlyWebLinks()
    {
        ListStandIn list;
        invoicing::ActionScreen screen = listOn(list);
        // The action asks the host for the document's link first, and it is this answer, not the
        // row, that decides what is opened.
        answer(QStringLiteral("/documents/invoice/"), ScriptedReply::json(200, js("{'url':'https://files.test/9.pdf'}")));
        invoicing::runStatusAction(screen, invoicing::StatusAction::Pdf, js("{'id':9,'invoicenumber':'INV-9'}"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("invoices.pdf_opened"); }, 10000));
        QCOMPARE(m_urls->opened, (QList<QUrl>{QUrl(QStringLiteral("https://files.test/9.pdf"))}));

        answer(QStringLiteral("/documents/invoice/"), ScriptedReply::json(200, js("{'url':'file:///tmp/9.pdf'}")));
        invoicing::runStatusAction(screen, invoicing::StatusAction::Pdf, js("{'id':9}"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("invoices.pdf_error"); }, 10000));
        // Still one: the file address was reported as an error and not handed to the launcher.
        QCOMPARE(m_urls->opened.size(), 1);
        QCOMPARE(list.busy.last(), false);

        // The list shares the row's text only when it has a sharing link.
        invoicing::runStatusAction(screen, invoicing::StatusAction::Share, js("{'id':9}"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("invoices.no_share_link"); }, 10000));
    }
};
TARVEL_TEST(InvoiceActionsTest)

#include "tst_invoice_actions.moc"
