// An editor whose document did not load (the session refresh or the document's own load failed)
// says so, shows the document it was asked for as it came, and sends nothing when Save is
// pressed: a save would post an empty or stale document and report it as saved. The editors that
// take their record whole from their opener (partner, user, calendar forms) load nothing they save.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/MessageBar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <functional>

using testkit::ScriptedReply;

namespace {
using Press = std::function<void(QWidget *page)>;

// Clicks the named button when it can be clicked (an editor may rightly hold it disabled).
void clickIfEnabled(QWidget *page, const char *name)
{
    if (auto *b = page->findChild<QAbstractButton *>(QLatin1String(name)); b && b->isEnabled() && b->isVisible())
        b->click();
}

QVariant productArgument()
{
    Json product = Json::object();
    product["id"] = "41";
    product["productname"] = "Desk lamp";
    product["sellingPrice"] = 19.5;
    return QVariant::fromValue(product);
}

QVariant quotationArgument()
{
    Json quotation = Json::object();
    quotation["id"] = "42";
    quotation["quotenumber"] = "Q-42";
    quotation["quotestatus"] = "draft";
    quotation["partner"] = Json{{"id", 5}, {"partnername", "Acme"}};
    Json argument = Json::object();
    argument["quotation"] = quotation;
    return QVariant::fromValue(argument);
}

// The writes among the requests to a path: those carrying the key, or all of them without one
// (the quotation's load and save share their path; only the save carries "save").
qsizetype writesTo(testkit::FakeApiHost &api, const QString &path, const QString &key)
{
    qsizetype count = 0;
    for (const testkit::RecordedRequest &r : api.requests(path))
        count += key.isEmpty() || (r.json && r.json->contains(key.toStdString())) ? 1 : 0;
    return count;
}

QVariant invoiceArgument()
{
    Json invoice = Json::object();
    invoice["id"] = 70;
    invoice["invoicenumber"] = "INV-70";
    invoice["invoicestatus"] = "draft";
    invoice["invoicetype"] = "invoiceout";
    invoice["partner"] = Json{{"id", 5}, {"partnername", "Acme"}};
    Json argument = Json::object();
    argument["invoice"] = invoice;
    return QVariant::fromValue(argument);
}

Json signedInRefresh()
{
    return Json::parse(R"({"user":{"id":3,"email":"ann@example.com","org_id":"9"},)"
                       R"("organisation":{"id":9,"name":"Acme","currency":"ZAR"},"paymentterms":[],"categories":[]})");
}
} // namespace

Q_DECLARE_METATYPE(Press)

class UnloadedEditorsTest : public QObject {
    Q_OBJECT
private slots:
    void saveSendsNothing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("refreshAnswers");  // false: the session refresh fails too
        QTest::addColumn<QString>("writePath");
        QTest::addColumn<QString>("writeKey");      // only requests with this key are writes ("" for all)
        QTest::addColumn<QString>("shownText");     // a text of the document asked for, still on screen
        QTest::addColumn<Press>("pressSave");
        const Press productSave = [](QWidget *page) {
            clickIfEnabled(page, "editSaveButton");
            clickIfEnabled(page, "editSaveButton");
        };
        const Press invoiceSave = [](QWidget *page) {
            clickIfEnabled(page, "editButton");
            clickIfEnabled(page, "saveButton");
        };
        const QString product = QStringLiteral("/inventory/products/new");
        const QString invoice = QStringLiteral("/invoicing/invoice/new");
        QTest::newRow("product, refresh fails") << product << productArgument() << false
                                                << QStringLiteral("/inventory/editproduct/") << "" << "Desk lamp" << productSave;
        QTest::newRow("product, detail fails") << product << productArgument() << true
                                               << QStringLiteral("/inventory/editproduct/") << "" << "Desk lamp" << productSave;
        QTest::newRow("invoice, refresh fails") << invoice << invoiceArgument() << false
                                                << QStringLiteral("/invoicing/getinvoice/") << "" << "Acme" << invoiceSave;
        QTest::newRow("invoice, load fails") << invoice << invoiceArgument() << true
                                             << QStringLiteral("/invoicing/getinvoice/") << "" << "Acme" << invoiceSave;
        const QString quotation = QStringLiteral("/sales/quotations/new");
        QTest::newRow("quotation, refresh fails") << quotation << quotationArgument() << false
                                                  << QStringLiteral("/sales/orderdetail/") << "save" << "Acme" << invoiceSave;
        QTest::newRow("quotation, load fails") << quotation << quotationArgument() << true
                                               << QStringLiteral("/sales/orderdetail/") << "save" << "Acme" << invoiceSave;
    }

    void saveSendsNothing()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(bool, refreshAnswers);
        QFETCH(QString, writePath);
        QFETCH(QString, writeKey);
        QFETCH(QString, shownText);
        QFETCH(Press, pressSave);
        testkit::PageHarness harness(pages::options(QSize(1200, 800)));
        QVERIFY(harness.started());
        MessageBar::clearHistory();
        harness.api().setFallback([](const testkit::RecordedRequest &) {
            return ScriptedReply::json(500, Json{{"message", "Database down"}});
        });
        if (refreshAnswers)
            harness.api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, signedInRefresh()));

        QString why;
        QWidget *page = pages::open(harness, {route, argument}, why);
        QVERIFY2(page, qPrintable(why));
        QVERIFY(harness.settle());
        QVERIFY(!MessageBar::history().isEmpty());

        bool shown = false;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const QString text = w->property("text").toString();
            shown = shown || (w->isVisible() && text.contains(shownText));
        }
        QVERIFY2(shown, qPrintable(shownText));

        pressSave(page);
        QVERIFY(harness.settle());
        QCOMPARE(writesTo(harness.api(), writePath, writeKey), 0);
        for (const QString &text : MessageBar::history())
            QVERIFY2(!text.contains(QLatin1String("saved successfully"), Qt::CaseInsensitive), qPrintable(text));
    }
};
TARVEL_TEST(UnloadedEditorsTest)

#include "tst_unloaded_editors.moc"
