// The partner writes whose answer never came: a partner saved (new or stored), an address added,
// and a partner or an address deleted, each read back before it is offered again.
#include "pages/OutcomeScenario.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/crm/PartnerRecords.h"
#include "models/Partner.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnersPage.h"
#include "screens/partials/MessageBar.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using outcomes::Way;
using testkit::js;
using testkit::ScriptedReply;

namespace {
// The host's partners: Acme (41) with the address Depot (90), and whatever the writes book.
struct PartnerBook {
    // The rows sit behind a shared pointer, so install() can be const and still let its handlers
    // change them: a read that comes after a write sees what that write booked.
    std::shared_ptr<Json> partners = std::make_shared<Json>(
        testkit::js("[{'id':41,'partnername':'Acme','display_name':'Acme Ltd','partner_type':'customer','email':'a@acme.test',"
                    "'contacts':[{'id':90,'partnername':'Depot','address':'1 Dock Road'}]}]"));

    void install(testkit::FakeApiHost &api, Way way) const
    {
        api.reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'paymentterms':[]}")));
        for (const char *path : {"/invoicing/listinvoices/", "/users/listquote/", "/crm/calendar/"})
            api.reply(QLatin1String(path), ScriptedReply::json(200, js("{'invoices':[],'quotes':[],'events':[]}")));
        // The handlers capture this local copy of the pointer and not the book itself. A
        // PartnerBook is a local of its test, while the rows live for as long as a handler holds
        // them.
        auto partners = this->partners;
        api.handle(QStringLiteral("/crm/partners"), [partners](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            Json rows = Json::array();
            for (const Json &p : *partners) {
                // A request with filters gets an empty list, since each row is skipped before the
                // search is tried.
                if (body.contains("filters"))
                    continue;
                // With a search_id the row's id must equal it; otherwise the name must contain
                // search_key in any case, so "acme" finds Acme and an empty key matches each row.
                if (body.contains("search_id") ? json::str(p, "id") == json::str(body, "search_id")
                                               : json::str(p, "partnername").contains(json::str(body, "search_key"), Qt::CaseInsensitive))
                    rows.push_back(p);
            }
            return ScriptedReply::json(200, Json{{"partners", rows}});
        });
        api.handle(QStringLiteral("/crm/editpatner"), [partners, way](const testkit::RecordedRequest &r) {
            const Json sent = json::at(r.json.value_or(Json::object()), "partner");
            // Deletes are taken before the other writes, which start from row 0: that row is gone
            // once Acme itself is deleted.
            if (json::isTrue(json::at(sent, "delete"))) {
                // An address of Acme's or a partner: the addresses first, for deleting Acme itself
                // frees the record that holds them.
                const QString id = json::str(sent, "id");
                const auto named = [&id](const Json &record) { return json::str(record, "id") == id; };
                // A second delete of 41 would find no rows left; without this check [0] would
                // reach past the end.
                if (!partners->empty()) {
                    Json &addresses = (*partners)[0]["contacts"];
                    addresses.erase(std::remove_if(addresses.begin(), addresses.end(), named), addresses.end());
                }
                partners->erase(std::remove_if(partners->begin(), partners->end(), named), partners->end());
                return outcomes::afterBooking(way, Json::object());
            }
            // Acme is the first row and new partners are appended behind it. The push_back further
            // down may move the rows in memory, and this reference is not used after it.
            Json &acme = (*partners)[0];
            // A sent partner_id means an address for Acme. Each booking appends a row with the id
            // 91, so an address sent twice shows up as three addresses where the test expects two.
            if (sent.contains("partner_id")) {
                Json address = sent;
                address["id"] = 91;
                acme["contacts"].push_back(address);
                return outcomes::afterBooking(way, Json{{"message", "Address saved"}, {"partner", Json::array({address})}});
            }
            // Without an id it is a new partner, booked as 77. The answer gives that id and no
            // name, while the list holds all that was sent.
            if (!sent.contains("id")) {
                Json made = sent;
                made["id"] = 77;
                partners->push_back(made);
                return outcomes::afterBooking(way, js("{'message':'Saved','partner':[{'id':77}]}"));
            }
            // A stored partner takes over each key that was sent and keeps the others: a save that
            // sends no contacts leaves Depot where it is.
            for (auto it = sent.begin(); it != sent.end(); ++it)
                acme[it.key()] = it.value();
            return outcomes::afterBooking(way, js("{'message':'Saved','partner':[{'id':41}]}"));
        });
    }
};

// The form's copy of the Acme that PartnerBook starts with. The ids 41 and 90 have to agree with
// the book, or a delete would miss its row.
Partner acme()
{
    Partner p;
    p.id = QStringLiteral("41");
    p.partnername = QStringLiteral("Acme");
    p.displayName = QStringLiteral("Acme Ltd");
    p.partnerType = QStringLiteral("customer");
    p.email = QStringLiteral("a@acme.test");
    p.isBusiness = true;
    p.isActive = true;
    p.contacts = std::vector<Json>{js("{'id':90,'partnername':'Depot','address':'1 Dock Road'}")};
    return p;
}

const QStringList kPartnerFailures{QStringLiteral("Error"), QStringLiteral("Failed")};
} // namespace

// Each test fills a fresh PartnerBook for its Way, opens a page and hands run() its callbacks:
// press makes the write, sent counts its arrivals at the host, pressAgain tries it once more, and
// answered and reread hold the checks for a write that was answered and for one that had to be
// looked up.
class PartnerOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    PartnerFormPage *openForm(Way way, std::optional<Partner> partner, const PartnerBook &book)
    {
        // The host has to be up before api() is used, and the book is installed before the form is
        // pushed, so that a request made on opening already finds its handler.
        start();
        book.install(api(), way);
        m_harness->push(new QWidget, QStringLiteral("below"));
        auto *page = new PartnerFormPage(std::move(partner), true);
        m_harness->push(page);
        // A form that did not settle comes back as nullptr, which the tests stop on with QVERIFY.
        return m_harness->settle() ? page : nullptr;
    }
    // Counts the arrivals at the one path that all these writes share. With a key it counts the
    // requests that carry it; without one, those that are neither an address nor a delete. After
    // one added address saves() is 0 and saves("partner_id") is 1.
    int saves(const char *key = nullptr)
    {
        int n = 0;
        for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/crm/editpatner"))) {
            const Json sent = json::at(r.json.value_or(Json::object()), "partner");
            n += key ? sent.contains(key) : !sent.contains("partner_id") && !sent.contains("delete");
        }
        return n;
    }
    // Whatever the page still offers for saving, pressed.
    static void pressSaveIfOffered(PartnerFormPage *page)
    {
        // A missing or hidden button is passed over, and click() does nothing on a disabled one,
        // so this can be called again after the form has left edit mode.
        if (auto *save = page->findChild<QToolButton *>(QStringLiteral("saveButton")); save && save->isVisible())
            save->click();
    }

private slots:
    // Qt Test runs this after each data row, so the next row builds its own harness.
    void cleanup() { m_harness.reset(); }

    // Read again, a new partner listed since with the name sent, or a stored one holding what
    // was sent, is saved: the form leaves edit mode, never told failed.
    void savePartner_data() { outcomes::addWays({QStringLiteral("new"), QStringLiteral("stored")}); }
    void savePartner()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        const bool isNew = scenario == u"new";
        PartnerBook book;
        PartnerFormPage *page = openForm(way, isNew ? std::nullopt : std::optional<Partner>(acme()), book);
        QVERIFY(page);
        auto *name = page->findChild<QLineEdit *>(QStringLiteral("partnerName"));
        // The old name is selected first so that the typing replaces it; otherwise "Acme Holdings"
        // would be joined to "Acme".
        name->selectAll();
        QTest::keyClicks(name, isNew ? QStringLiteral("Beta Traders") : QStringLiteral("Acme Holdings"));
        // 77 is the id PartnerBook gives a new record, 41 is Acme's own.
        const QString id = isNew ? QStringLiteral("77") : QStringLiteral("41");
        run(way, {.press = [&] { pressSaveIfOffered(page); },
                  .sent = [this] { return saves(); },
                  .pressAgain = [&] { pressSaveIfOffered(page); },
                  .answered = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Saved")));
                      QVERIFY(!page->isEditing());
                  },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The partner was saved")));
                      QVERIFY(!outcomes::toldFailure(kPartnerFailures));
                      QVERIFY(!page->isEditing());
                      // In this case a new partner's 77 comes from the list that was read again,
                      // matched by the typed name.
                      QCOMPARE(page->draft().partnerId.value_or(QString()), id);
                  }});
    }

    // Read again, the partner lists an address it did not before, with the name sent: made.
    void addPartnerAddress_data() { outcomes::addWays(); }
    void addPartnerAddress()
    {
        QFETCH(Way, way);
        PartnerBook book;
        PartnerFormPage *page = openForm(way, acme(), book);
        QVERIFY(page);
        // The partner_id in here is what makes PartnerBook book an address and saves("partner_id")
        // count it.
        const Json address = js("{'partner_id':'41','partnername':'Warehouse','address':'2 Quay Street','email':'w@acme.test'}");
        const auto addresses = [this] { return saves("partner_id"); };
        run(way, {.press = [&] { page->_submitAddress(address); },
                  .sent = addresses,
                  // The sheet is gone once the address is told saved: only while it is out can it be sent again.
                  .pressAgain = [&] {
                      if (way == Way::Slow)
                          page->_submitAddress(address);
                  },
                  .answered = [&] { QCOMPARE(page->draft().addresses.size(), size_t(2)); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("The address was saved")));
                      QVERIFY(!outcomes::toldFailure(kPartnerFailures));
                      QCOMPARE(page->draft().addresses.size(), size_t(2));
                      // The new address stands last, with the id the host gave it; the address as
                      // submitted had none.
                      QCOMPARE(page->draft().addresses.back().id.value_or(QString()), QStringLiteral("91"));
                  }});
    }

    // A partner from the list, or an address from the partner's page: read again, no longer
    // listed, it is told deleted and no longer offered.
    void deletePartnerOrAddress_data() { outcomes::addWays({QStringLiteral("partner"), QStringLiteral("address")}); }
    void deletePartnerOrAddress()
    {
        QFETCH(QString, scenario);
        QFETCH(Way, way);
        PartnerBook book;
        const auto deletes = [this] { return saves("delete"); };
        if (scenario == u"address") {
            PartnerFormPage *page = openForm(way, acme(), book);
            QVERIFY(page);
            page->setEditing(false);
            QVERIFY(m_harness->settle());
            // Does nothing once the button is gone, so it can be pressed again after the delete.
            // click() returns with the question open, and the next line answers it.
            const auto pressDelete = [page] {
                auto *remove = page->findChild<QToolButton *>(QStringLiteral("deleteAddressButton"));
                if (!remove || !remove->isVisible())
                    return;
                remove->click();
                testkit::openDialog<QMessageBox>()->findChild<QPushButton *>(QStringLiteral("confirmDeleteAddress"))->click();
            };
            run(way, {.press = pressDelete,
                      .sent = deletes,
                      .pressAgain = [&] {
                          // While the first delete is out the page's method is called directly,
                          // past the button and its question, so the page itself has to hold the
                          // second one back.
                          if (way == Way::Slow)
                              page->_deleteAddress(crm::addressesFromContacts(acme()).front());
                          else
                              pressDelete();
                      },
                      .answered = [&] { QVERIFY(page->draft().addresses.empty()); },
                      .reread = [&] {
                          QVERIFY(outcomes::told(QStringLiteral("Address deleted successfully")));
                          QVERIFY(page->draft().addresses.empty());
                          QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("deleteAddressButton")));
                      }});
            return;
        }
        start();
        book.install(api(), way);
        auto *page = new PartnersPage;
        m_harness->push(page);
        // The list must be loaded before its first row is taken below; front() needs at least one
        // partner.
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        // A copy, so the row can still be named after the page has read its list again.
        const Json row = page->partners().front();
        const auto pressDelete = [page, row] {
            page->_confirmDeletePartner(row);
            testkit::openDialog<QMessageBox>()->findChild<QPushButton *>(QStringLiteral("confirmDeletePartner"))->click();
        };
        run(way, {.press = pressDelete,
                  .sent = deletes,
                  .pressAgain = [&] {
                      // Once Acme is told deleted the list is empty and there is no row left to
                      // press on.
                      if (!page->partners().empty())
                          pressDelete();
                  },
                  .answered = [&] { QVERIFY(page->partners().empty()); },
                  .reread = [&] {
                      QVERIFY(outcomes::told(QStringLiteral("Partner deleted successfully")));
                      QVERIFY(!outcomes::toldFailure(kPartnerFailures));
                      QVERIFY(page->partners().empty());
                  }});
    }
};

TARVEL_SCENARIOS(PartnerOutcomesTest)
#include "tst_partner_outcomes.moc"
