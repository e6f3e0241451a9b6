// The invoicing and quotation writes as a user sends them: from the invoice list's row menu and the
// invoice editor's status bar, from the quotation list's menu and the quotation editor.
#include "pages/WriteModes.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/invoicing/InvoiceActions.h"
#include "core/Http.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoiceLineRow.h"
#include "screens/invoicing/InvoiceLinesSection.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/invoicing/ProductSelector.h"
#include "screens/invoicing/QuantityDialog.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/SendMailWidget.h"
#include "screens/sales/NewQuotationPage.h"
#include "screens/sales/QuotationsPage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

// Named: the pages' tests are built together, and their helpers must not meet.
namespace invoicingdrivers {
const QString kInvoiceAction = QStringLiteral("/invoicing/getinvoice");
const QString kInvoiceList = QStringLiteral("/invoicing/listinvoices/");
const QString kQuotationOrder = QStringLiteral("/sales/orderdetail/");
const QString kQuotationList = QStringLiteral("/users/listquote/");

QToolButton *shownButton(QWidget *page, const QString &name)
{
    auto *b = page->findChild<QToolButton *>(name);
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
}

// A status bar button to press: the bar is built anew when the document has loaded, and a button
// added to a shown bar shows once the events queued meanwhile have run.
QToolButton *statusButton(QWidget *page, const QString &name)
{
    // The caller fails on the null it gets when the button never shows.
    (void)QTest::qWaitFor([page, &name] { return shownButton(page, name) != nullptr; });
    return shownButton(page, name);
}

void confirmAction(const QString &reason = {});

// The organisation, its payment terms and its accounts, for every page that refreshes them.
void serveOrganisation(Scene &s)
{
    s.api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(
        "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR'},"
        "'paymentterms':[{'code':'COD','paylabel':'Cash'}]}")));
    s.api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(
        "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales','user_type_id':'revenue'}]}],"
        "'journals':[{'name':'Journals','tree':[{'id':1,'code':'INV','name':'Invoices','type':'Sale'}]}],"
        "'taxes':[{'name':'Taxes','tree':[{'id':1,'name':'VAT','amount':15,'type_tax_use':'Sales'}]}]}")));
}

// A stored document's editor: switched to editing, a new reference typed, saved.
void saveNewReference(QWidget *page, bool editing)
{
    if (!editing) {
        QToolButton *edit = shownButton(page, QStringLiteral("editButton"));
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
    }
    auto *reference = page->findChild<QLineEdit *>(QStringLiteral("referenceField"));
    QVERIFY(reference && reference->isEnabled());
    reference->setFocus();
    reference->selectAll();
    QTest::keyClicks(reference, QStringLiteral("PO  10 for the   chairs"));
    QToolButton *save = shownButton(page, QStringLiteral("saveButton"));
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton);
}

// -- invoices ---------------------------------------------------------------------------------

// Open invoice INV-70 of Acme, as the host lists it: every header value the editor saves, each
// under one name (the document's own, or its list row's where only the row names it).
Json heldInvoice()
{
    return js("{'id':70,'invoicenumber':'INV-70','invoicestatus':'open','invoicetype':'invoiceout','invoicedatetime':'2024-03-01',"
              "'invoicedue':'2024-03-31','invoiceterms':'COD','invoicereference':'PO 7 for the lamps','comments':'',"
              "'subtotal':'200.00','tax_amount':'30.00','invoicetotal':'230.00',"
              "'chartofaccounts':'10','invoicejournal':'1','tradeaccount':'','movestock':true,"
              "'partner':{'id':5,'partnername':'Acme'},"
              "'items':[{'id':901,'product_id':41,'description':'Lamp','quantity':1,'price':200,"
              "'tax':{'id':1,'amount':15,'included_in_price':false}}]}");
}

bool invoiceWrite(const Json &body)
{
    for (const char *flag : {"refund_invoice", "duplicate_invoice", "validate_invoice", "cancel_invoice", "create_proforma", "delete"})
        if (body.contains(flag))
            return true;
    return false;
}

// A document the host makes of a refund (numbered with its prefix, of the credit type) or of any
// other new invoice sent.
Json invoiceMade(const Json &sent, qint64 id)
{
    // A status action changes the invoice held; a deletion leaves it marked gone.
    for (const auto &[flag, status] : {std::pair{"validate_invoice", "open"}, {"cancel_invoice", "cancelled"}, {"create_proforma", "proforma"}})
        if (sent.contains(flag)) {
            Json changed = heldInvoice();
            changed["invoicestatus"] = status;
            return changed;
        }
    if (json::isTrue(json::at(sent, "delete")))
        return Json{{"id", json::at(sent, "id")}, {"deleted", true}};
    // A save: the invoice made, numbered by the host when its load gave no number.
    if (sent.contains("save")) {
        Json made = Json::object();
        made["id"] = id;
        made["invoicenumber"] = json::str(sent, "invoicenumber").isEmpty() ? "INV-" + std::to_string(id)
                                                                          : json::str(sent, "invoicenumber").toStdString();
        made["invoicestatus"] = "draft";
        for (const char *key : {"invoicetype", "invoicedatetime", "invoicereference", "invoiceterms", "invoicedue", "comments", "subtotal",
                                "tax_amount", "invoicetotal", "chartofaccounts", "invoicejournal", "tradeaccount"})
            made[key] = json::at(sent, key);
        made["partner"] = Json{{"id", json::at(sent, "partner")}};
        return made;
    }
    const bool refund = sent.contains("refund_invoice");
    const std::string prefix = json::str(sent, "invoice_prefix").isEmpty() ? "INV-" : json::str(sent, "invoice_prefix").toStdString();
    Json made = Json::object();
    made["id"] = id;
    made["invoicenumber"] = prefix + std::to_string(id);
    made["invoicestatus"] = "draft";
    made["invoicetype"] = refund ? "creditout" : json::str(sent, "invoicetype").toStdString();
    made["partner"] = Json{{"id", json::at(sent, "partner")}, {"partnername", "Acme"}};
    made["invoicetotal"] = json::at(sent, "invoice_total");
    for (const char *key : {"invoice_total", "invoice_reference", "invoice_terms", "refund_reason"})
        if (sent.contains(key))
            made[key] = sent[key];
    return made;
}

// The list and a partner's documents answer the records; a document's load answers the one named.
Json invoiceReads(const QList<Json> &records, const Json &body)
{
    if (body.contains("search_key") || !body.contains("id")) {
        Json listed = Json::array();
        for (const Json &record : records)
            if (!json::isTrue(json::at(record, "deleted")))
                listed.push_back(record);
        return Json{{"invoices", listed}};
    }
    for (const Json &record : records)
        if (json::text(json::at(record, "id")) == json::text(json::at(body, "id")))
            return Json{{"invoice", record}};
    return Json{{"invoice", Json::object()}};
}

Driver invoiceDriver(const api::WriteDecl &decl, QString name, const char *status = "open")
{
    Driver d(decl, std::move(name), kInvoiceAction, kInvoiceList, "invoices");
    d.isRead = [](const Json &body) { return !invoiceWrite(body); };
    d.recordOf = invoiceMade;
    d.listReply = invoiceReads;
    d.setUp = [status](Scene &s) {
        serveOrganisation(s);
        Json held = heldInvoice();
        held["invoicestatus"] = status;
        s.book().hold(held);
        s.book().setAnswerOf([](const Json &record) { return Json{{"invoice", record}}; });
    };
    return d;
}

NewInvoicePage *openInvoiceEditor(Scene &s, const Json &argument)
{
    auto *page = qobject_cast<NewInvoicePage *>(s.open(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)));
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
        return nullptr;
    return page;
}

// INV-70 as a draft in its editor.
NewInvoicePage *openDraftInvoice(Scene &s)
{
    Json argument = Json::object();
    argument["invoice"] = heldInvoice();
    argument["invoice"]["invoicestatus"] = "draft";
    return openInvoiceEditor(s, argument);
}

// A status action of INV-70 from the editor's status bar, asked first when the action asks.
void fromInvoiceEditor(Driver &d, const QString &value, const char *status)
{
    d.open = [status](Scene &s) -> QWidget * {
        Json argument = Json::object();
        argument["invoice"] = heldInvoice();
        argument["invoice"]["invoicestatus"] = status;
        return openInvoiceEditor(s, argument);
    };
    d.press = [value](Scene &, QWidget *page) {
        QToolButton *button = statusButton(page, QStringLiteral("statusAction_") + value);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        if (value != QLatin1String("cancel"))
            confirmAction();
    };
    d.offered = [value](Scene &, QWidget *page) { return shownButton(page, QStringLiteral("statusAction_") + value) != nullptr; };
}

InvoicesPage *openInvoiceList(Scene &s)
{
    auto *list = qobject_cast<InvoicesPage *>(s.open(QStringLiteral("/invoicing/invoices")));
    if (!list || !QTest::qWaitFor([list] { return !list->isLoading(); }))
        return nullptr;
    return list;
}

// The listed row of INV-70 (found by its number: a host may list it without its id).
std::optional<int> rowOf(DocumentListPage *list, const char *numberKey, const QString &number)
{
    const std::vector<Json> rows = list->shownRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (json::str(rows[i], numberKey) == number)
            return int(i);
    return std::nullopt;
}

QStringList menuValues(DocumentListPage *list, const Json &row)
{
    std::unique_ptr<QMenu> menu(list->buildRowMenu(row, nullptr));
    QStringList values;
    for (QAction *a : menu->actions())
        values << a->data().toString();
    return values;
}

// Opens the row's menu from the keyboard and clicks the entry.
void chooseInRowMenu(DocumentListPage *list, int row, const QString &value)
{
    QListView *view = list->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Menu);
    QMenu *menu = nullptr;
    QVERIFY(QTest::qWaitFor([&menu] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible() && m->objectName() == QLatin1String("rowMenu"))
                menu = m;
        return menu != nullptr;
    }));
    for (QAction *a : menu->actions())
        if (a->data().toString() == value) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("the row menu offers no ") + value));
}

void confirmAction(const QString &reason)
{
    auto *dialog = testkit::openDialog<ActionConfirmDialog>();
    if (dialog->reasonField() && !reason.isEmpty())
        QTest::keyClicks(dialog->reasonField(), reason);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
}

// A status action of INV-70 from the list's row menu.
void fromInvoiceList(Driver &d, const QString &value, const QString &reason)
{
    d.open = [](Scene &s) -> QWidget * { return openInvoiceList(s); };
    d.press = [value, reason](Scene &, QWidget *page) {
        auto *list = qobject_cast<InvoicesPage *>(page);
        const std::optional<int> row = rowOf(list, "invoicenumber", QStringLiteral("INV-70"));
        QVERIFY(row);
        chooseInRowMenu(list, *row, value);
        if (QTest::currentTestFailed())
            return;
        confirmAction(reason);
    };
    d.offered = [value](Scene &, QWidget *page) {
        auto *list = qobject_cast<InvoicesPage *>(page);
        const std::optional<int> row = rowOf(list, "invoicenumber", QStringLiteral("INV-70"));
        return row && menuValues(list, list->shownRows()[size_t(*row)]).contains(value);
    };
    d.reload = [](Scene &, QWidget *page) { qobject_cast<InvoicesPage *>(page)->reload(); };
}

// -- quotations -------------------------------------------------------------------------------

// Sent quotation Q-42 of Acme, as the host lists it: its summary and its document in one.
Json heldQuotation()
{
    return js("{'id':42,'quotenumber':'Q-42','quotestatus':'sent','quotedatetime':'2024-03-01','quoteexpiry':'2024-03-31',"
              "'quoteterms':'COD','comments':'','subtotal':'200.00','tax_amount':'30.00','quotetotal':'230.00',"
              "'quotereference':'PO 9 for the lamps','partner':{'id':5,'partnername':'Acme'},"
              "'items':[{'id':902,'product_id':41,'name':'Lamp','description':'Lamp','quantity':1,'price':200,"
              "'tax':{'id':1,'amount':15,'included_in_price':false}}]}");
}

bool quotationWrite(const Json &body) { return body.contains("save") || body.contains("duplicate_order") || body.contains("delete"); }

// What the host holds after a quotation write: a new quotation (a save without an id, a
// duplicate), the quotation changed (a save or a status), or the quotation gone.
Json quotationMade(const Json &sent, qint64 id)
{
    if (json::isTrue(json::at(sent, "delete")))
        return Json{{"id", json::at(sent, "id")}, {"deleted", true}};
    const bool stored = !json::textOrEmpty(json::at(sent, "id")).isEmpty() && !sent.contains("duplicate_order");
    // A stored quotation keeps what the write does not change (its lines above all).
    Json made = stored ? heldQuotation() : Json::object();
    made["id"] = stored ? json::at(sent, "id") : Json(id);
    // A new quotation keeps the number its load gave; a copy gets its own.
    const std::string sentNumber = sent.contains("duplicate_order") ? std::string() : json::str(sent, "quotenumber").toStdString();
    made["quotenumber"] = stored ? "Q-42" : sentNumber.empty() ? "Q-" + std::to_string(id) : sentNumber;
    made["quotestatus"] = sent.contains("quotestatus") ? json::at(sent, "quotestatus") : Json(stored ? "sent" : "draft");
    made["partner"] = Json{{"id", json::at(sent, "partner")}, {"partnername", "Acme"}};
    for (const char *key : {"quotedatetime", "quotereference", "quoteterms", "quoteexpiry", "comments", "quotetotal", "subtotal", "tax_amount"})
        if (sent.contains(key))
            made[key] = sent[key];
    if (!stored)
        made["items"] = Json::array();
    return made;
}

// The list answers the quotations still held; a quotation's load answers the one named (a new
// one's load, its number to come).
Json quotationReads(const QList<Json> &records, const Json &body)
{
    if (body.contains("search_key") || !body.contains("id")) {
        Json listed = Json::array();
        for (const Json &record : records)
            if (!json::isTrue(json::at(record, "deleted")))
                listed.push_back(record);
        return Json{{"quotes", listed}};
    }
    if (json::textOrEmpty(json::at(body, "id")).isEmpty())
        return js("{'quotation':{'quotenumber':'Q-60','quotestatus':'draft'}}");
    for (const Json &record : records)
        if (json::text(json::at(record, "id")) == json::text(json::at(body, "id")))
            return Json{{"quotation", record}};
    // A host that lists its records without ids still loads one by its id.
    for (Json record : records)
        if (!record.contains("id") && json::str(record, "quotenumber") == QLatin1String("Q-42")) {
            record["id"] = json::at(body, "id");
            return Json{{"quotation", record}};
        }
    return Json{{"quotation", Json::object()}};
}

Driver quotationDriver(const api::WriteDecl &decl, QString name)
{
    Driver d(decl, std::move(name), kQuotationOrder, kQuotationList, "quotes");
    d.isRead = [](const Json &body) { return !quotationWrite(body); };
    d.recordOf = quotationMade;
    d.listReply = quotationReads;
    d.setUp = [](Scene &s) {
        serveOrganisation(s);
        s.book().hold(heldQuotation());
        s.book().setAnswerOf([](const Json &record) { return Json{{"quotation", record}}; });
    };
    return d;
}

// A new document's editor: its reference typed, saved.
void typeReferenceAndSave(QWidget *page, const QString &reference)
{
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("referenceField"));
    QVERIFY(field && field->isEnabled());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, reference);
    QToolButton *save = shownButton(page, QStringLiteral("saveButton"));
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton);
}

NewQuotationPage *openQuotationEditor(Scene &s, const Json &argument)
{
    auto *page = qobject_cast<NewQuotationPage *>(s.open(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(argument)));
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000))
        return nullptr;
    return page;
}



// A refund of an open invoice from the list's row menu, with its reason.
WRITE_DRIVER(invoiceRefund)
{
    Driver d = invoiceDriver(api::declared::refundInvoice, QStringLiteral("/invoicing/invoices, row menu Refund"));
    fromInvoiceList(d, QStringLiteral("refund"), QStringLiteral("Damaged goods returned"));
    // The invoice lists are read as records with an id (an invoice without one cannot be opened
    // or acted on): a host listing them without ids is refused by that reading, so there is no
    // row to press and nothing to look among.
    d.skip = {Mode::RowsWithoutIds};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a refund is made of a stored invoice, not typed in a form of its own: a "
                                                      "second holds the first's content, and the invoice's refund is withheld "
                                                      "while the first is not known")}};
    // A colleague's new invoice for the same customer: not numbered as a refund.
    return d;
}

// A copy of the invoice from the list's row menu.
WRITE_DRIVER(invoiceDuplicate)
{
    Driver d = invoiceDriver(api::declared::duplicateInvoice, QStringLiteral("/invoicing/invoices, row menu Duplicate"));
    fromInvoiceList(d, QStringLiteral("duplicate"), QString());
    // The invoice lists are read as records with an id (an invoice without one cannot be opened
    // or acted on): a host listing them without ids is refused by that reading, so there is no
    // row to press and nothing to look among.
    d.skip = {Mode::RowsWithoutIds};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a copy is made of a stored invoice, not typed in a form of its own: a "
                                                      "second holds the first's content, and the invoice's duplicate is withheld "
                                                      "while the first is not known")}};
    // A colleague's new draft for the same customer, of another total.
    return d;
}

// A new quotation for Acme, its reference typed, saved in the editor.
WRITE_DRIVER(quotationCreate)
{
    Driver d = quotationDriver(api::declared::createQuotation, QStringLiteral("/sales/quotations/new, Save"));
    d.isWrite = [](const Json &body) { return body.contains("save") && json::textOrEmpty(json::at(body, "id")).isEmpty(); };
    // A fresh editor is a draft of its own; the one not known yet is reached again from the head
    // row of the quotation list.
    d.open = [](Scene &s) -> QWidget * {
        Json argument = Json::object();
        argument["customer"] = js("{'id':5,'partnername':'Acme'}");
        return openQuotationEditor(s, argument);
    };
    d.draftsRoute = QStringLiteral("/sales/quotes");
    d.pressOther = [](Scene &, QWidget *page) { typeReferenceAndSave(page, QStringLiteral("PO 11 for the desks")); };
    d.press = [](Scene &, QWidget *page) {
        auto *editor = qobject_cast<NewQuotationPage *>(page);
        if (editor->isEditing()) {
            auto *reference = page->findChild<QLineEdit *>(QStringLiteral("referenceField"));
            reference->setFocus();
            reference->selectAll();
            QTest::keyClicks(reference, QStringLiteral("PO  9 for the   lamps"));
        }
        QToolButton *save = shownButton(page, QStringLiteral("saveButton"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
    };
    // Saved afresh: the editor still editing a quotation the host has not named, its save offered.
    d.offered = [](Scene &, QWidget *page) {
        auto *editor = qobject_cast<NewQuotationPage *>(page);
        return editor->isEditing() && editor->header().quotationId.isEmpty() && shownButton(page, QStringLiteral("saveButton"));
    };
    // A colleague's quotation for the same customer with another reference.
    // The form goes on editing what it made.
    d.editsWhatItMade = true;
    return d;
}

// Validating a draft whose stock has moved, from its editor.
WRITE_DRIVER(invoiceValidate)
{
    Driver d = invoiceDriver(api::declared::validateInvoice, QStringLiteral("invoice editor, Validate"), "draft");
    fromInvoiceEditor(d, QStringLiteral("validate"), "draft");
    return d;
}

// Cancelling a draft from its editor (no question).
WRITE_DRIVER(invoiceCancel)
{
    Driver d = invoiceDriver(api::declared::changeInvoiceStatus, QStringLiteral("invoice editor, Cancel"), "draft");
    fromInvoiceEditor(d, QStringLiteral("cancel"), "draft");
    return d;
}

// Deleting a draft from the list: selected, deleted, asked once. (The editor closes once its
// invoice is deleted, so the list, which stays, is the page this write is driven on.)
WRITE_DRIVER(invoiceDelete)
{
    Driver d = invoiceDriver(api::declared::deleteInvoice, QStringLiteral("/invoicing/invoices, delete selected"), "draft");
    d.open = [](Scene &s) -> QWidget * { return openInvoiceList(s); };
    d.press = [](Scene &, QWidget *page) {
        auto *list = qobject_cast<InvoicesPage *>(page);
        const std::optional<int> row = rowOf(list, "invoicenumber", QStringLiteral("INV-70"));
        QVERIFY(row);
        list->setRowSelected(list->shownRows()[size_t(*row)], true);
        auto *remove = list->findChild<QToolButton *>(QStringLiteral("deleteSelectedButton"));
        QVERIFY(remove && remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        auto *ask = testkit::openDialog<QMessageBox>();
        QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton")), Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *list = qobject_cast<InvoicesPage *>(page);
        const std::optional<int> row = rowOf(list, "invoicenumber", QStringLiteral("INV-70"));
        return row && menuValues(list, list->shownRows()[size_t(*row)]).contains(QStringLiteral("delete"));
    };
    d.reload = [](Scene &, QWidget *page) { qobject_cast<InvoicesPage *>(page)->reload(); };
    // Booked and its look failed, the invoice is no longer listed: the list opened again has no
    // row to show the unresolved deletion under (the invoice's editor shows it).
    d.skip = {Mode::LeftAndReopened};
    // Booked before the host refused it, or said not done by the user after it was booked: the
    // invoice is deleted on the host, and the list read again no longer shows it, so there is no
    // row to offer its deletion on (the look-first of a press again is the editor's to show).
    const QString gone = QStringLiteral("the host deleted the invoice: the list read again has no row to offer its deletion on");
    d.cannotMeet = {{Mode::RefusedAfterBooking, gone}, {Mode::FailedAfterBooking, gone}, {Mode::SaidNotDone, gone}};
    return d;
}

// A new invoice whose load gave no number, its reference typed, saved.
WRITE_DRIVER(invoiceCreate)
{
    Driver d(api::declared::createInvoice, QStringLiteral("/invoicing/invoice/new, Save"), QStringLiteral("/invoicing/getinvoice/"),
             kInvoiceList, "invoices");
    d.recordOf = invoiceMade;
    d.listReply = invoiceReads;
    d.setUp = [](Scene &s) {
        serveOrganisation(s);
        s.api().reply(kInvoiceAction, ScriptedReply::json(200, js("{'invoice':{'invoicetype':'invoiceout','invoicestatus':'draft'}}")));
        s.book().hold(heldInvoice());
        s.book().setAnswerOf([](const Json &record) { return Json{{"invoice", record}}; });
    };
    // A fresh editor is a draft of its own; the one not known yet is reached again from the head
    // row of the invoice list.
    d.open = [](Scene &s) -> QWidget * { return openInvoiceEditor(s, Json{{"type", "invoiceout"}}); };
    d.draftsRoute = QStringLiteral("/invoicing/invoices");
    d.pressOther = [](Scene &, QWidget *page) { typeReferenceAndSave(page, QStringLiteral("PO 11 for the desks")); };
    d.press = [](Scene &, QWidget *page) {
        auto *reference = page->findChild<QLineEdit *>(QStringLiteral("referenceField"));
        if (reference && reference->isEnabled() && reference->text().isEmpty()) {
            reference->setFocus();
            QTest::keyClicks(reference, QStringLiteral("PO  9 for the   lamps"));
        }
        QToolButton *save = shownButton(page, QStringLiteral("saveButton"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
    };
    // Saved afresh: the editor still on a document the host has not named (its load gave none).
    d.offered = [](Scene &, QWidget *page) {
        auto *editor = qobject_cast<NewInvoicePage *>(page);
        return editor->header().invoiceId.isEmpty() && shownButton(page, QStringLiteral("saveButton"));
    };
    // The form goes on editing what it made.
    d.editsWhatItMade = true;
    return d;
}

NewQuotationPage *openHeldQuotation(Scene &s)
{
    Json argument = Json::object();
    argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
    return openQuotationEditor(s, argument);
}

// Deleting a sent quotation from its editor, asked first.
WRITE_DRIVER(quotationDelete)
{
    Driver d = quotationDriver(api::declared::deleteQuotation, QStringLiteral("quotation editor, Delete"));
    d.open = [](Scene &s) -> QWidget * { return openHeldQuotation(s); };
    d.press = [](Scene &, QWidget *page) {
        QToolButton *button = statusButton(page, QStringLiteral("statusAction_delete"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        confirmAction();
    };
    // Nothing of a quotation whose deletion is not known is offered: not even its e-mail.
    d.offered = [](Scene &, QWidget *page) {
        return shownButton(page, QStringLiteral("statusAction_delete")) && shownButton(page, QStringLiteral("statusAction_email"));
    };
    return d;
}

// Saving a stored quotation's new reference in its editor.
WRITE_DRIVER(quotationSave)
{
    Driver d = quotationDriver(api::declared::saveQuotation, QStringLiteral("quotation editor, Save"));
    d.open = [](Scene &s) -> QWidget * { return openHeldQuotation(s); };
    d.press = [](Scene &, QWidget *page) { saveNewReference(page, qobject_cast<NewQuotationPage *>(page)->isEditing()); };
    d.offered = [](Scene &, QWidget *page) {
        return qobject_cast<NewQuotationPage *>(page)->isEditing() && shownButton(page, QStringLiteral("saveButton"));
    };
    return d;
}

QuotationsPage *openQuotationList(Scene &s)
{
    auto *list = qobject_cast<QuotationsPage *>(s.open(QStringLiteral("/sales/quotes")));
    if (!list || !QTest::qWaitFor([list] { return !list->isLoading(); }))
        return nullptr;
    return list;
}

// An entry of Q-42's menu on the quotation list.
void fromQuotationList(Driver &d, const QString &value)
{
    d.open = [](Scene &s) -> QWidget * { return openQuotationList(s); };
    d.press = [value](Scene &, QWidget *page) {
        auto *list = qobject_cast<QuotationsPage *>(page);
        const std::optional<int> row = rowOf(list, "quotenumber", QStringLiteral("Q-42"));
        QVERIFY(row);
        chooseInRowMenu(list, *row, value);
        if (QTest::currentTestFailed())
            return;
        if (value == QLatin1String("invoice"))
            QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("LATER")));
        else
            confirmAction();
    };
    d.offered = [value](Scene &, QWidget *page) {
        auto *list = qobject_cast<QuotationsPage *>(page);
        const std::optional<int> row = rowOf(list, "quotenumber", QStringLiteral("Q-42"));
        return row && menuValues(list, list->shownRows()[size_t(*row)]).contains(value);
    };
    d.reload = [](Scene &, QWidget *page) { qobject_cast<QuotationsPage *>(page)->reload(); };
}

// Confirming a sent quotation from the list's menu.
WRITE_DRIVER(quotationConfirm)
{
    Driver d = quotationDriver(api::declared::changeQuotationStatus, QStringLiteral("/sales/quotes, menu Confirm"));
    fromQuotationList(d, QStringLiteral("confirm"));
    return d;
}

// Turning a sent quotation into an invoice from the list's menu, its stock moved later.
WRITE_DRIVER(quotationConvert)
{
    Driver d(api::declared::quotationInvoice, QStringLiteral("/sales/quotes, menu Create Invoice"), kInvoiceAction, kQuotationOrder,
             "quotes");
    d.isRead = [](const Json &body) { return !body.contains("validated_sales_order"); };
    // The host marks the quotation invoiced.
    d.recordOf = [](const Json &sent, qint64) {
        Json invoiced = heldQuotation();
        invoiced["id"] = json::at(sent, "sourcenumber");
        invoiced["quotestatus"] = "invoiced";
        return invoiced;
    };
    d.listReply = quotationReads;
    d.setUp = [](Scene &s) {
        serveOrganisation(s);
        Json confirmed = heldQuotation();
        confirmed["quotestatus"] = "confirmed";
        s.book().hold(confirmed);
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Invoice created','invoice':{}}"); });
        // The list reads what the host holds of its quotations.
        testkit::FakeRecordBook *book = &s.book();
        s.api().handle(kQuotationList, [book](const testkit::RecordedRequest &r) {
            return ScriptedReply::json(200, quotationReads(book->records(), r.json.value_or(Json::object())));
        });
    };
    fromQuotationList(d, QStringLiteral("invoice"));
    return d;
}

// A copy of a sent quotation from its editor's status bar.
WRITE_DRIVER(quotationDuplicate)
{
    Driver d = quotationDriver(api::declared::duplicateQuotation, QStringLiteral("quotation editor, Duplicate"));
    d.open = [](Scene &s) -> QWidget * { return openHeldQuotation(s); };
    d.press = [](Scene &, QWidget *page) {
        QToolButton *button = statusButton(page, QStringLiteral("statusAction_duplicate"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) { return shownButton(page, QStringLiteral("statusAction_duplicate")) != nullptr; };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a copy is made of a stored quotation, not typed in a form of its own: a "
                                                      "second holds the first's content, and the quotation's duplicate is "
                                                      "withheld while the first is not known")}};
    // A colleague's draft for the same customer of another total.
    return d;
}

// The lines of INV-70 as the host holds them: the line a write adds, changes or marks removed,
// with every value of a line the host keeps.
Json heldLine()
{
    return js("{'id':901,'product_id':41,'name':'Lamp','description':'Lamp','quantity':1,'price':200,'discount':0,"
              "'discount_amount':0,'subtotal':200,'uom':'unit','tax':{'id':1,'amount':15,'included_in_price':false},"
              "'tax_id':1,'tax_amount':30,'tax_inclusive':false,'tax_rate':0.15}");
}

// A line added is kept as sent; a line changed keeps every value sent.
Json lineBooked(const Json &sent, qint64 id)
{
    const Json &item = json::at(sent, "line_item");
    if (json::isTrue(json::at(item, "delete")))
        return Json{{"id", json::at(item, "id")}, {"deleted", true}};
    Json line = item.contains("id") ? heldLine() : item;
    for (auto it = item.begin(); it != item.end(); ++it)
        if (it.key() != "userid")
            line[it.key()] = it.value();
    if (!item.contains("id"))
        line["id"] = id;
    return line;
}

// The invoice's load and the look both read the invoice with its lines.
Json invoiceWithLines(const QList<Json> &records, const Json &)
{
    Json invoice = heldInvoice();
    invoice["invoicestatus"] = "draft";
    Json items = Json::array();
    for (const Json &line : records)
        if (!json::isTrue(json::at(line, "deleted")))
            items.push_back(line);
    invoice["items"] = items;
    return Json{{"invoice", invoice}};
}

// A line write of draft INV-70 in its editor, the editor editing; the host books lines.
Driver lineDriver(const api::WriteDecl &decl, QString name, Json answer)
{
    Driver d(decl, std::move(name), QStringLiteral("/invoicing/addline"), kInvoiceAction, "invoice");
    d.recordOf = lineBooked;
    d.listReply = invoiceWithLines;
    d.setUp = [answer](Scene &s) {
        serveOrganisation(s);
        s.api().reply(QStringLiteral("/inventory/getproducts"),
                      ScriptedReply::json(200, js("{'products':[{'id':41,'productname':'Table lamp','sellingPrice':10,'costPrice':4,"
                                                  "'itemactive':true,'stockQuantity':3,'defaultSalesTaxId':1}]}")));
        s.book().hold(heldLine());
        s.book().setAnswerOf([answer](const Json &record) {
            Json reply = answer;
            if (reply.contains("items"))
                reply["items"]["id"] = json::at(record, "id");
            return reply;
        });
    };
    d.open = [](Scene &s) -> QWidget * {
        NewInvoicePage *page = openDraftInvoice(s);
        if (page && !page->isEditing()) {
            if (QToolButton *edit = shownButton(page, QStringLiteral("editButton")))
                QTest::mouseClick(edit, Qt::LeftButton);
        }
        return page;
    };
    return d;
}

bool updatingLines(QWidget *page) { return qobject_cast<NewInvoicePage *>(page)->isUpdatingLines(); }

// Two table lamps added to INV-70's lines, picked in the editor's product sheet.
WRITE_DRIVER(invoiceLineAdd)
{
    Driver d = lineDriver(api::declared::addInvoiceLine, QStringLiteral("invoice editor, Add line"), js("{'items':{}}"));
    d.press = [](Scene &, QWidget *page) {
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addLineButton"));
        QVERIFY(add && add->isVisible() && add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        auto *sheet = page->findChild<ProductSheet *>();
        QVERIFY(sheet);
        ProductSelector *selector = sheet->selector();
        QVERIFY(QTest::qWaitFor([selector] { return !selector->isLoading(); }));
        selector->choose(0);
        auto *dialog = selector->findChild<QuantityDialog *>();
        QVERIFY(dialog);
        dialog->quantityField()->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    };
    // While a line request runs the editor is covered: nothing more is added until it ends.
    d.offered = [](Scene &, QWidget *page) {
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addLineButton"));
        return add && add->isVisible() && add->isEnabled() && !updatingLines(page);
    };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a line is added to a stored invoice from its product sheet, not typed in a "
                                                      "new form of its own: the invoice's editor adds no other line while the "
                                                      "first is not known, and is the one place its check is shown")}};
    // A colleague's line of the same product, in another quantity.
    return d;
}

InvoiceLineRow *shownLine(QWidget *page)
{
    for (InvoiceLineRow *row : page->findChildren<InvoiceLineRow *>())
        if (row->isVisible())
            return row;
    return nullptr;
}

// A new description pasted in INV-70's line (the wide row sends a description at once; pasted,
// it goes as one change). It does not begin with the line's own "Lamp", which a host that cut it
// would hold.
WRITE_DRIVER(invoiceLineChange)
{
    Driver d = lineDriver(api::declared::changeInvoiceLine, QStringLiteral("invoice editor, a line's description"),
                          js("{'message':'Line updated'}"));
    d.press = [](Scene &, QWidget *page) {
        InvoiceLineRow *row = shownLine(page);
        QVERIFY(row && QTest::qWaitFor([row] { return row->isWide(); }));
        QLineEdit *description = row->field(InvoiceLineRow::Field::Description);
        QVERIFY(description && description->isEnabled());
        description->setFocus();
        description->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("Linen shade  for the   lamp"));
        QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
    };
    d.offered = [](Scene &, QWidget *page) {
        InvoiceLineRow *row = shownLine(page);
        return row && row->isEnabled() && row->field(InvoiceLineRow::Field::Description)->isEnabled() && !updatingLines(page);
    };
    return d;
}

// Removing INV-70's line in its editor.
WRITE_DRIVER(invoiceLineRemove)
{
    Driver d = lineDriver(api::declared::removeInvoiceLine, QStringLiteral("invoice editor, a line's remove"),
                          js("{'message':'Line removed'}"));
    const auto removeButton = [](QWidget *page) -> QToolButton * {
        for (InvoiceLineRow *row : page->findChildren<InvoiceLineRow *>())
            if (row->isVisible() && row->removeButton() && row->removeButton()->isVisible() && row->removeButton()->isEnabled())
                return row->removeButton();
        return nullptr;
    };
    d.press = [removeButton](Scene &, QWidget *page) {
        QToolButton *remove = removeButton(page);
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
    };
    d.offered = [removeButton](Scene &, QWidget *page) { return removeButton(page) != nullptr; };
    return d;
}

// What the host holds of INV-70 after a save of its header: every value sent, under the names it
// lists them by (the status sent as "invoicetatus" is its "invoicestatus").
Json invoiceSaved(const Json &sent, qint64)
{
    Json saved = heldInvoice();
    saved["invoicestatus"] = json::at(sent, "invoicetatus");
    saved["partner"]["id"] = json::at(sent, "partner");
    for (const char *key : {"invoicedatetime", "invoicereference", "invoiceterms", "invoicedue", "comments", "subtotal", "tax_amount",
                            "invoicetotal", "invoicetype", "chartofaccounts", "invoicejournal", "tradeaccount"})
        if (sent.contains(key))
            saved[key] = sent[key];
    return saved;
}

// Saving a draft's new reference in its editor.
WRITE_DRIVER(invoiceSave)
{
    Driver d(api::declared::saveInvoice, QStringLiteral("invoice editor, Save"), QStringLiteral("/invoicing/getinvoice/"), kInvoiceAction,
             "invoice");
    d.recordOf = invoiceSaved;
    d.listReply = invoiceReads;
    d.setUp = [](Scene &s) {
        serveOrganisation(s);
        Json held = heldInvoice();
        held["invoicestatus"] = "draft";
        s.book().hold(held);
        s.book().setAnswerOf([](const Json &record) { return Json{{"invoice", record}}; });
    };
    d.open = [](Scene &s) -> QWidget * { return openDraftInvoice(s); };
    d.press = [](Scene &, QWidget *page) { saveNewReference(page, qobject_cast<NewInvoicePage *>(page)->isEditing()); };
    d.offered = [](Scene &, QWidget *page) {
        return qobject_cast<NewInvoicePage *>(page)->isEditing() && shownButton(page, QStringLiteral("saveButton"));
    };
    return d;
}

// INV-70 sent by e-mail from its editor. The host lists no mails: one whose answer never came is
// kept with the invoice, and the next send asks first ("Send it again?").
WRITE_DRIVER(invoiceMail)
{
    Driver d(api::declared::mailDocument, QStringLiteral("invoice editor, e-mail"), QStringLiteral("/crm/sendemail/"),
             QStringLiteral("/crm/sendemail/"), "mails");
    d.isRead = [](const Json &) { return false; };
    d.setUp = [](Scene &s) {
        serveOrganisation(s);
        Json invoice = heldInvoice();
        invoice["partner"]["email"] = "ap@acme.test";
        s.api().reply(kInvoiceAction, ScriptedReply::json(200, Json{{"invoice", invoice}}));
        s.api().reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{'url':'https://pub.test/70'}")));
        s.book().setAnswerOf([](const Json &) { return Json::object(); });
    };
    d.open = [](Scene &s) -> QWidget * {
        Json argument = Json::object();
        argument["invoice"] = heldInvoice();
        return openInvoiceEditor(s, argument);
    };
    d.press = [](Scene &, QWidget *page) {
        QToolButton *email = statusButton(page, QStringLiteral("statusAction_email"));
        QVERIFY(email);
        QTest::mouseClick(email, Qt::LeftButton);
        auto *mail = testkit::openDialog<SendMailWidget>();
        QVERIFY(mail->sendButton()->isEnabled());
        QTest::mouseClick(mail->sendButton(), Qt::LeftButton);
    };
    const auto unresolved = [] {
        return api::PendingWrites::instance().isUnresolved(api::declared::mailDocument,
                                                           api::invoicing::mailKey(heldInvoice(), invoicing::DocumentKind::Invoice));
    };
    // Kept with the invoice and shown on its editor as not known, with "Send again" and "It was
    // not done"; the invoice's e-mail is withheld until then.
    d.offered = [unresolved](Scene &, QWidget *page) { return !unresolved() && shownButton(page, QStringLiteral("statusAction_email")); };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("an e-mail is no record the host lists: nothing of the first can be looked "
                                                      "for, offered or chosen once a second has gone, which this row needs; while "
                                                      "the first is not known the invoice offers no second e-mail, only \"Send "
                                                      "again\" and \"It was not done\"")}};
    return d;
}

} // namespace invoicingdrivers
