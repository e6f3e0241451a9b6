// The organisation's writes as its owner sends them.
#include "pages/WriteModes.h"
#include "testkit/JsonText.h"

#include "api/WriteCatalog.h"
#include "core/PreferenceKeys.h"
#include "screens/organisation/TemplatesPage.h"

#include <QTest>
#include <QToolButton>

using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace {
// The user's organisations as "/users/link/" lists them: the current one whole, and every one.
Json organisationsListed(const QList<Json> &records, const Json &)
{
    Json reply = js("{'user':{'org_id':'3'},'invites':[]}");
    reply["allorgs"] = Json::array();
    for (const Json &organisation : records)
        reply["allorgs"].push_back(organisation);
    reply["organisation"] = records.isEmpty() ? Json::object() : records.front();
    return reply;
}
} // namespace

// The templates page's Save: the organisation read again holds the nine settings sent.
WRITE_DRIVER(templatesSave)
{
    Driver d(api::declared::saveTemplates, QStringLiteral("/templates"), QStringLiteral("/organisation/update/info"),
             QStringLiteral("/users/link/"), "allorgs");
    d.recordOf = [](const Json &sent, qint64) {
        Json organisation = json::at(sent, "info");
        organisation["id"] = json::at(sent, "org_id");
        organisation["currency"] = "ZAR";
        return organisation;
    };
    d.listReply = organisationsListed;
    d.setUp = [](Scene &s) {
        prefs::orgId.set(QStringLiteral("3"));
        s.book().hold(js("{'id':3,'currency':'ZAR','date_format':'%d/%m/%Y'}"));
        s.book().setAnswerOf([](const Json &) { return js("{'message':'Saved'}"); });
        s.api().reply(QStringLiteral("/organisation/gettemplates"), testkit::ScriptedReply::json(200, js("{'sales':[],'invoicing':[],'purchase':[],'credit':[]}")));
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *page = qobject_cast<TemplatesPage *>(s.open(QStringLiteral("/templates")));
        if (!page || !QTest::qWaitFor([page] { return !page->isFetching(); }, 10000))
            return nullptr;
        return page;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveTemplates"));
        QVERIFY2(save && save->isEnabled(), "Save is offered");
        QTest::mouseClick(save, Qt::LeftButton);
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *templates = qobject_cast<TemplatesPage *>(page);
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveTemplates"));
        return templates && !templates->isLoading() && save && save->isEnabled() && save->isVisible();
    };
    // The page reads the organisation through the same read before anything is typed, and its
    // settings come from it: nothing differs to tell a save from none but what is sent, so a host
    // that drops the save before booking lists the very values sent (told saved, as it is).
    d.skip = {Mode::DroppedBeforeBooking, Mode::BookedAfterTheLook};
    return d;
}
