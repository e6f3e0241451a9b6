// The partner page's related lists and shortcuts against the fake host: what is fetched and
// when, the appointment filter and forms, and the invoice shortcut that asks before dropping
// edits.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "core/list/RecordTableModel.h"
#include "models/Partner.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnerRelatedTabs.h"
#include "screens/partials/MessageBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;

// Declared by hand because no header included here is relied on for it. init() passes it to the
// harness as the only route source, so its signature has to stay the same as the definition it
// links to.
void registerCrmRoutes(RouteTable &table);

using testkit::js;
using testkit::qb;

namespace {

// Builds a partner that counts as saved, because it has an id. Phone, address and payment term are
// left unset on purpose: supplierBillCarriesThePartner expects them to come out as null.
Partner stored(const QString &type)
{
    Partner p;
    p.id = QStringLiteral("41");
    p.partnername = QStringLiteral("Acme");
    p.displayName = QStringLiteral("Acme Ltd");
    p.partnerType = type;
    p.email = QStringLiteral("a@acme.test");
    p.taxId = QStringLiteral("T1");
    return p;
}

// One entry per call of a form factory, so a test can tell which form was asked for and with what.
// Only the meeting factory fills presetIds and partners; item stays a default Json when the
// factory got no existing appointment.
struct FormCall {
    QString form;
    QDateTime start;
    Json item;
    QStringList presetIds;
    QList<Json> partners;
};
} // namespace

// QtTest runs init() before and cleanup() after each test slot, so each test has its own harness,
// scripted replies and request log. Tests open a page, let the harness settle, then compare the
// recorded requests and the page's state. Forms opened by the page are caught by the factories set
// in init(), which log to m_forms.
class PartnerRelatedTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    QList<FormCall> m_forms;

    // Valid only between init() and cleanup(), since it dereferences the harness those two create
    // and drop.
    testkit::PageHarness &h() { return *m_harness; }
    PartnerFormPage *page() { return qobject_cast<PartnerFormPage *>(h().currentPage()); }
    // Pushes a page built here instead of opening the route, so the test picks the partner and the
    // mode. It returns without waiting for the page's requests; callers settle before they read
    // any list.
    PartnerFormPage *openStored(const QString &type, bool editing = false)
    {
        auto *p = new PartnerFormPage(stored(type), editing);
        h().push(p, QStringLiteral("/crm/partners/edit"));
        return p;
    }
    // The object name is what the tests look for on the navigator's current page. The label has no
    // parent, so it belongs to whoever the factory hands it to.
    QWidget *formPage(const QString &name)
    {
        auto *w = new QLabel(name);
        w->setObjectName(name);
        return w;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions o;
        o.window = testkit::WindowKind::Navigator;
        o.routes = {registerCrmRoutes};
        o.standIns = {QStringLiteral("/home"), QStringLiteral("/invoicing/invoice/new"), QStringLiteral("/sales/quotations/new")};
        m_harness = std::make_unique<testkit::PageHarness>(o);
        QVERIFY(h().started());
        // All replies are set before any partner page exists, because the page asks for its lists
        // as it opens.
        h().api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'paymentterms':[]}")));
        h().api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, js("{'partners':[]}")));
        h().api().reply(QStringLiteral("/invoicing/listinvoices/"),
                        ScriptedReply::json(200, js("{'invoices':[{'invoicenumber':'INV-9','invoicestatus':'paid',"
                                                    "'invoicetotal':'250','invoicedatetime':'2024-12-01'}]}")));
        h().api().reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, js("{'quotes':[]}")));
        // The events are deliberately out of date order: 2 May, then 1 May, then one without a
        // start. appointmentsFilterAndForms expects the 1 May visit at index 0 and the 2 May task
        // at index 1, so the page has to sort them by start.
        h().api().reply(QStringLiteral("/crm/calendar/"),
                        ScriptedReply::json(200, js("{'events':[{'title':'Call back','event_type':'Task',"
                                                    "'start_datetime':'2024-05-02T09:00:00'},"
                                                    "{'title':'Visit','event_type':'Meeting','start_datetime':'2024-05-01T10:00:00'},"
                                                    "{'title':'Note','event_type':'Reminder'}]}")));
        h().open(QStringLiteral("/home"));
        // Cleared after the home page is up, so that lastText() in a test can only come from what
        // the test did.
        MessageBar::clearHistory();
        m_forms.clear();
        // The factory is a shared hook returned by reference, and the lambda captures this test
        // object. That is why cleanup() has to empty it again.
        PartnerFormPage::meetingFormFactory() = [this](QList<Json> partners, QDateTime start, std::optional<Json> m,
                                                       QStringList ids) {
            m_forms << FormCall{QStringLiteral("meeting"), start, m.value_or(Json()), ids, partners};
            return formPage(QStringLiteral("meetingForm"));
        };
        // The partner list is ignored here, so a task's FormCall always has empty partners and
        // says nothing about who was passed.
        PartnerFormPage::taskFormFactory() = [this](QList<Json>, QDateTime start, std::optional<Json> t) {
            m_forms << FormCall{QStringLiteral("task"), start, t.value_or(Json()), {}};
            return formPage(QStringLiteral("taskForm"));
        };
        PartnerFormPage::reminderFormFactory() = [this](QDateTime start, std::optional<Json> r) {
            m_forms << FormCall{QStringLiteral("reminder"), start, r.value_or(Json()), {}};
            return formPage(QStringLiteral("reminderForm"));
        };
    }
    void cleanup()
    {
        // The hooks outlive the harness, so they are emptied before the pages go; otherwise a
        // later test class could call lambdas that hold a pointer to this object.
        PartnerFormPage::meetingFormFactory() = {};
        PartnerFormPage::taskFormFactory() = {};
        PartnerFormPage::reminderFormFactory() = {};
        m_harness.reset();
    }

    void relatedListsLoadOncePerOpening()
    {
        PartnerFormPage *p = openStored(QStringLiteral("customer"), true);
        QVERIFY(h().settle());
        auto invoices = h().api().requests(QStringLiteral("/invoicing/listinvoices/"));
        QCOMPARE(invoices.size(), 1);
        // The id travels as a string: a numeric 41 would not compare equal to Json("41").
        QCOMPARE(invoices.first().json->at("partner"), Json("41"));
        QCOMPARE(h().api().requests(QStringLiteral("/users/listquote/")).size(), 1);
        QCOMPARE(h().api().requests(QStringLiteral("/crm/calendar/")).size(), 1);

        // Changing a field and switching edit mode off and on are the events most likely to
        // trigger a reload. The counts taken afterwards must still be one.
        auto *name = p->findChild<QLineEdit *>(QStringLiteral("partnerName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" Group"));
        p->setEditing(false);
        p->setEditing(true);
        QVERIFY(h().settle());
        QCOMPARE(h().api().requests(QStringLiteral("/invoicing/listinvoices/")).size(), 1);
        QCOMPARE(h().api().requests(QStringLiteral("/users/listquote/")).size(), 1);

        // The one scripted invoice gives one row, while the empty quotes list gives the message in
        // place of rows.
        QCOMPARE(p->invoicesTab()->model()->rowCount(), 1);
        QCOMPARE(p->salesTab()->messageText(), QStringLiteral("No sales history found"));
    }

    void newPartnerFetchesNothingUntilSaved()
    {
        // The save reply carries the id as the number 77. The list requests that follow must send
        // it as the string "77", which shows that the page took its id from this reply.
        h().api().reply(QStringLiteral("/crm/editpatner"), ScriptedReply::json(200, js("{'partner':[{'id':77}]}")));
        QVERIFY(h().open(QStringLiteral("/crm/partners/new")));
        QVERIFY(h().settle());
        QVERIFY(h().api().requests(QStringLiteral("/invoicing/listinvoices/")).isEmpty());
        QVERIFY(h().api().requests(QStringLiteral("/crm/calendar/")).isEmpty());
        QCOMPARE(page()->invoicesTab()->messageText(), QStringLiteral("No invoices found"));

        auto *name = page()->findChild<QLineEdit *>(QStringLiteral("partnerName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Delta"));
        // Before this call the page has no id to ask with, hence the empty request logs above.
        // Saving supplies one, and only then are the invoices and the calendar requested.
        page()->_submitPartner();
        QVERIFY(h().settle());
        const auto invoices = h().api().requests(QStringLiteral("/invoicing/listinvoices/"));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().json->at("partner"), Json("77"));
        QCOMPARE(h().api().requests(QStringLiteral("/crm/calendar/")).first().json->at("partner_id"), Json("77"));
    }

    void failedListsShowTheirTexts()
    {
        // init() has already scripted good replies for both paths, so handlers are used to answer
        // in their place.
        h().api().handle(QStringLiteral("/invoicing/listinvoices/"),
                         [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, Json::object()); });
        // The status is 200 but the body is not JSON, so this failure comes from reading the body
        // rather than from the status. The text after the prefix depends on the parser, which is
        // why only the prefix is checked.
        h().api().handle(QStringLiteral("/users/listquote/"),
                         [](const testkit::RecordedRequest &) { return ScriptedReply::raw(200, "<html>"); });
        PartnerFormPage *p = openStored(QStringLiteral("customer"));
        QVERIFY(h().settle());
        QCOMPARE(p->invoicesTab()->messageText(), QStringLiteral("Error loading invoices"));
        QVERIFY(p->salesTab()->messageText().startsWith(QStringLiteral("Error loading quotations: ")));
    }

    void appointmentsFilterAndForms()
    {
        PartnerFormPage *p = openStored(QStringLiteral("customer"));
        QVERIFY(h().settle());
        AppointmentsTab *tab = p->appointmentsTab();
        // With no day chosen, the reminder without a start is counted too.
        QCOMPARE(tab->summaryText(), QStringLiteral("Showing 3 appointments"));
        tab->setSelectedDay(QDate(2024, 5, 1));
        QCOMPARE(tab->summaryText(), QStringLiteral("Showing 1 appointment"));
        QCOMPARE(tab->model()->rowCount(), 2);  // the day's heading and its one tile
        tab->setSelectedDay(QDate(2024, 6, 1));
        QCOMPARE(tab->summaryText(), QStringLiteral("No appointments"));
        // isVisibleTo(tab) asks whether the button would show if the tab did, so the check holds
        // even when another tab is in front.
        QVERIFY(tab->findChild<QPushButton *>(QStringLiteral("clearDayButton"))->isVisibleTo(tab));
        QVERIFY(!tab->findChild<QPushButton *>(QStringLiteral("todayButton"))->isVisibleTo(tab));
        QVERIFY(tab->findChild<QLabel *>(QStringLiteral("noSchedules"))->isVisibleTo(tab));
        // Lifts the day filter before the forms are tried.
        tab->setSelectedDay(std::nullopt);

        // A meeting opens the meeting form with the partner; closing it reloads the appointments.
        const Json meeting = tab->events().at(0);
        QCOMPARE(json::str(meeting, "title"), QStringLiteral("Visit"));
        p->openAppointment(meeting, int(AppointmentsTab::Action::Reschedule));
        QTRY_COMPARE(h().navigator().currentPage()->objectName(), QStringLiteral("meetingForm"));
        QCOMPARE(m_forms.last().presetIds, QStringList{QStringLiteral("41")});
        QCOMPARE(m_forms.last().partners.size(), 1);
        QCOMPARE(json::str(m_forms.last().partners.first(), "partnername"), QStringLiteral("Acme"));
        // Closing with a result of true is what leads to the second calendar request. The settle
        // after it lets the reply arrive before events() is read again for the task.
        h().navigator().pop(true);
        QTRY_COMPARE(h().api().requests(QStringLiteral("/crm/calendar/")).size(), 2);
        QVERIFY(h().settle());

        const Json task = tab->events().at(1);
        p->openAppointment(task, int(AppointmentsTab::Action::Edit));
        QCOMPARE(m_forms.last().form, QStringLiteral("task"));
        // The form's start is taken from the event's own '2024-05-02T09:00:00', not from the
        // current time.
        QCOMPARE(m_forms.last().start, QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
        h().navigator().pop();
        QVERIFY(h().settle());

        // Rescheduling a reminder and editing a call are both ignored, so the count must not move.
        // Tapping the same call does open something: with no form of its own, it gets the reminder
        // form.
        const int before = m_forms.size();
        const Json reminder = js("{'title':'R','event_type':'Reminder'}");
        p->openAppointment(reminder, int(AppointmentsTab::Action::Reschedule));
        p->openAppointment(js("{'title':'C','event_type':'Call'}"), int(AppointmentsTab::Action::Edit));
        QCOMPARE(m_forms.size(), before);  // neither opens anything
        p->openAppointment(js("{'title':'C','event_type':'Call'}"), int(AppointmentsTab::Action::Tap));
        QCOMPARE(m_forms.last().form, QStringLiteral("reminder"));
    }

    void failedScheduleLoadKeepsTheAppointments()
    {
        PartnerFormPage *p = openStored(QStringLiteral("customer"));
        // Replies to one path are used in order. The opening load takes the good one from init(),
        // and this 500 waits for the explicit _loadSchedules() below.
        h().api().reply(QStringLiteral("/crm/calendar/"), ScriptedReply::json(500, js("{'message':'Calendar down'}")));
        QVERIFY(h().settle());
        QCOMPARE(p->appointmentsTab()->events().size(), size_t(3));
        p->_loadSchedules();
        QVERIFY(h().settle());
        // The bar joins a fixed prefix, "Exception: " and the message from the reply's body.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading schedules: Exception: Calendar down"));
        QCOMPARE(p->appointmentsTab()->events().size(), size_t(3));
    }

    void supplierBillCarriesThePartner()
    {
        PartnerFormPage *p = openStored(QStringLiteral("supplier"));
        QVERIFY(h().settle());
        p->_createInvoice();
        QCOMPARE(h().navigator().currentRouteName(), QStringLiteral("/invoicing/invoice/new"));
        const Json args = h().navigator().currentArgument().value<Json>();
        QCOMPARE(args["type"], Json("invoicein"));
        // Comparing the dumped text means that a key left out, instead of sent as null, fails the
        // test.
        QCOMPARE(args["partner"].dump(),
                 js("{'id':'41','partnername':'Acme','display_name':'Acme Ltd','email':'a@acme.test','phone':null,"
                    "'address':null,'tax_id':'T1','payment_term_id':null,'billing_address':null,'shipping_address':null}")
                     .dump());
    }

    void invoiceShortcutAsksBeforeDroppingEdits()
    {
        PartnerFormPage *p = openStored(QStringLiteral("customer"), true);
        QVERIFY(h().settle());
        auto *name = p->findChild<QLineEdit *>(QStringLiteral("partnerName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" Group"));
        p->_createInvoice();
        // Looked up right after the call, so _createInvoice() must return while the question is
        // still open instead of blocking on it.
        auto *question = p->findChild<QMessageBox *>(QStringLiteral("discardQuestion"));
        QVERIFY(question);
        question->findChild<QPushButton *>(QStringLiteral("keepEditingButton"))->click();
        QCOMPARE(h().navigator().currentPage(), p);
        QCOMPARE(p->draft().name, QStringLiteral("Acme Group"));

        // An earlier "keep editing" is not remembered: as long as the edits are there, the
        // question comes back.
        p->_createInvoice();
        QTRY_VERIFY(p->findChild<QMessageBox *>(QStringLiteral("discardQuestion")));
        p->findChild<QMessageBox *>(QStringLiteral("discardQuestion"))
            ->findChild<QPushButton *>(QStringLiteral("discardButton"))->click();
        QCOMPARE(h().navigator().currentRouteName(), QStringLiteral("/invoicing/invoice/new"));
        // Discarding puts the draft back from "Acme Group" to the stored "Acme", yet the page
        // under the invoice stays in edit mode.
        QCOMPARE(p->draft().name, QStringLiteral("Acme"));
        QVERIFY(p->isEditing());
    }

    // A partner not saved yet has no id: its meeting starts with nobody invited.
    void aNewPartnersMeetingInvitesNobody()
    {
        auto *p = new PartnerFormPage(std::nullopt, true);
        h().push(p, QStringLiteral("/crm/partners/new"));
        p->_openMeetingForm();
        QTRY_COMPARE(h().navigator().currentPage()->objectName(), QStringLiteral("meetingForm"));
        QCOMPARE(m_forms.last().presetIds, QStringList());
        QVERIFY(m_forms.last().partners.isEmpty());
    }

    void shortcutsWithoutTheirPagesOpenNothing()
    {
        PartnerFormPage *p = openStored(QStringLiteral("supplier"));
        QVERIFY(h().settle());
        // The check below does not wait. That is enough, because a shortcut that has its page,
        // such as _createInvoice(), changes the route before it returns.
        p->_createPurchaseOrder();
        p->_createAppointment();
        p->_createPayment();
        QCOMPARE(h().navigator().currentPage(), p);
    }
};
// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
TARVEL_TEST(PartnerRelatedTest)

#include "tst_partner_related.moc"
