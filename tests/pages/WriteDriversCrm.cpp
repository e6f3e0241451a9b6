// The partners' writes as a user sends them: a new partner, a stored one saved, an address added,
// and a partner deleted from the list.
#include "pages/WriteModes.h"
#include "partners/PartnerSamples.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "api/crm/PartnerRecords.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnersPage.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace crmwrites {
const QString kEdit = QStringLiteral("/crm/editpatner");
const QString kPartners = QStringLiteral("/crm/partners");

Json acmeRecord()
{
    return Json{{"id", 41}, {"partnername", "Acme"}, {"display_name", "Acme"}, {"email", "a@acme.test"},
                {"partner_type", "customer"}, {"is_business", true}, {"contacts", Json::array()}};
}

const Json &partnerOf(const Json &body) { return json::at(body, "partner"); }
bool isDelete(const Json &body) { return json::isTrue(json::at(partnerOf(body), "delete")); }
bool isAddress(const Json &body) { return partnerOf(body).contains("partner_id"); }
bool isStoredSave(const Json &body) { return partnerOf(body).contains("id") && !isDelete(body); }

Driver partnerDriver(const api::WriteDecl &decl, QString name, std::function<bool(const Json &)> isWrite)
{
    Driver d(decl, std::move(name), kEdit, kPartners, "partners");
    d.isWrite = std::move(isWrite);
    d.recordOf = partnerkit::bookedPartner;
    d.listReply = partnerkit::partnersOf;
    d.setUp = [](Scene &s) {
        s.api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, Json{{"paymentterms", Json::array()}}));
        for (const char *path : {"/invoicing/listinvoices/", "/users/listquote/", "/crm/calendar/"})
            s.api().reply(QLatin1String(path), ScriptedReply::json(200, Json{{"invoices", Json::array()}, {"quotes", Json::array()}, {"events", Json::array()}}));
        s.book().hold(acmeRecord());
        s.book().setAnswerOf([](const Json &record) { return Json{{"message", "Saved"}, {"partner", Json::array({record})}}; });
    };
    return d;
}

QToolButton *saveButton(QWidget *page) { return page->findChild<QToolButton *>(QStringLiteral("saveButton")); }
bool saveOffered(Scene &, QWidget *page) { return page && saveButton(page)->isVisible() && saveButton(page)->isEnabled(); }

void typeInto(QWidget *page, const char *field, const QString &text)
{
    auto *edit = page->findChild<QLineEdit *>(QLatin1String(field));
    QVERIFY2(edit, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A form in edit mode asks before it is left: its changes are discarded. The form left goes
// first, then any other still open in edit mode (a second form of the same partner).
void leaveForm(Scene &s, QWidget *page)
{
    QList<QPointer<PartnerFormPage>> forms;
    if (auto *form = qobject_cast<PartnerFormPage *>(page))
        forms << form;
    const QList<QWidget *> open = s.harness().navigator().pages();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (auto *form = qobject_cast<PartnerFormPage *>(*it); form && form != page)
            forms << form;
    for (const QPointer<PartnerFormPage> &form : forms) {
        if (!form || !form->isEditing())
            continue;
        form->goBack();
        auto *question = testkit::openDialog<QMessageBox>();
        QVERIFY(question);
        question->findChild<QPushButton *>(QStringLiteral("discardButton"))->click();
        s.harness().settle();
    }
}

QWidget *acmeForm(Scene &s)
{
    Partner partner = crm::partnerFromRow(acmeRecord());
    return s.open(QStringLiteral("/crm/partners/edit"), QVariant::fromValue(partner));
}
} // namespace crmwrites
using namespace crmwrites;

// A new partner: its name and e-mail typed, saved from the title bar.
WRITE_DRIVER(partnerCreate)
{
    Driver d = partnerDriver(api::declared::createPartner, QStringLiteral("/crm/partners/new"), [](const Json &body) {
        return !isDelete(body) && !isAddress(body) && !isStoredSave(body);
    });
    d.open = [](Scene &s) { return s.open(QStringLiteral("/crm/partners/new")); };
    d.press = [](Scene &, QWidget *page) {
        // A partner not known yet keeps what was typed; the press then only looks.
        if (page->findChild<QLineEdit *>(QStringLiteral("partnerName"))->text().isEmpty()) {
            typeInto(page, "partnerName", QStringLiteral("Beta  Traders Worldwide"));
            typeInto(page, "email", QStringLiteral("Orders@Beta.Test"));
        }
        saveButton(page)->click();
    };
    d.offered = saveOffered;
    d.leave = leaveForm;
    // A second new partner, typed otherwise.
    d.pressOther = [](Scene &, QWidget *page) {
        typeInto(page, "partnerName", QStringLiteral("Gamma Supplies"));
        typeInto(page, "email", QStringLiteral("sales@gamma.test"));
        saveButton(page)->click();
    };
    // A new partner not known yet heads the partners list, whose row opens its form again.
    d.draftsRoute = kPartners;
    // The form goes on editing what it made.
    d.editsWhatItMade = true;
    return d;
}

// A stored partner: its name and e-mail changed, saved from the title bar.
WRITE_DRIVER(partnerSave)
{
    Driver d = partnerDriver(api::declared::savePartner, QStringLiteral("/crm/partners/edit"), isStoredSave);
    d.open = acmeForm;
    d.press = [](Scene &, QWidget *page) {
        typeInto(page, "partnerName", QStringLiteral("Acme  Holdings Group"));
        typeInto(page, "email", QStringLiteral("Sales@Acme.Test"));
        saveButton(page)->click();
    };
    d.offered = saveOffered;
    d.leave = leaveForm;
    return d;
}

// An extra address of a stored partner, as the address sheet hands it over.
WRITE_DRIVER(addressCreate)
{
    Driver d = partnerDriver(api::declared::createAddress, QStringLiteral("/crm/partners/edit: address"), isAddress);
    d.open = acmeForm;
    // The sheet's own tests type into it; here its address is what it hands over.
    d.press = [](Scene &, QWidget *page) {
        qobject_cast<PartnerFormPage *>(page)->_submitAddress(
            testkit::js("{'partner_id':'41','partnername':'Warehouse  North','street':'2 Quay Street','city':'Leeds',"
                        "'country':'United Kingdom','address':'2 Quay Street, Leeds','email':'Dock@Acme.Test'}"));
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addAddressButton"));
        return add && add->isVisible() && add->isEnabled();
    };
    d.leave = leaveForm;
    // A second address of the same partner, from another form of it.
    d.pressOther = [](Scene &, QWidget *page) {
        qobject_cast<PartnerFormPage *>(page)->_submitAddress(
            testkit::js("{'partner_id':'41','partnername':'Shop  South','street':'9 Pier Road','city':'Hull',"
                        "'country':'United Kingdom','address':'9 Pier Road, Hull','email':'shop@acme.test'}"));
    };
    // Addresses are listed within their partner, read by its id: a host that lists records
    // without ids lists no partner to read them from.
    d.skip = {Mode::RowsWithoutIds};
    return d;
}

// A partner deleted from the list: its actions opened, "Delete Partner", confirmed.
WRITE_DRIVER(partnerDelete)
{
    Driver d = partnerDriver(api::declared::deletePartner, QStringLiteral("/crm/partners"), isDelete);
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<PartnersPage *>(s.open(QStringLiteral("/crm/partners")));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }))
            return nullptr;
        return page;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *list = qobject_cast<PartnersPage *>(page);
        QVERIFY(!list->partners().empty());
        list->_showPartnerActions(list->partners().front());
        auto *sheet = testkit::openDialog<QDialog>();
        QVERIFY(sheet);
        auto *remove = sheet->findChild<QPushButton *>(QStringLiteral("deleteAction"));
        QVERIFY(remove && remove->isEnabled());
        remove->click();
        auto *question = testkit::openDialog<QMessageBox>();
        QVERIFY(question);
        question->findChild<QPushButton *>(QStringLiteral("confirmDeletePartner"))->click();
    };
    // Acme is listed and its actions offer "Delete Partner".
    d.offered = [](Scene &, QWidget *page) {
        auto *list = qobject_cast<PartnersPage *>(page);
        if (list->partners().empty())
            return false;
        list->_showPartnerActions(list->partners().front());
        auto *sheet = testkit::openDialog<QDialog>();
        const bool enabled = sheet && sheet->findChild<QPushButton *>(QStringLiteral("deleteAction"))->isEnabled();
        if (sheet)
            sheet->reject();
        return enabled;
    };
    return d;
}
