// The stock adjustment dialog against the fake host: only stock locations are offered, the
// quantities of the chosen location are sent by bin, and refusals keep the dialog open.
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "ProductSamples.h"

#include "core/Preferences.h"
#include "screens/inventory/StockAdjustmentDialog.h"
#include "screens/partials/MessageBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testkit::ScriptedReply;

namespace {
// Works the dialog through its own fields and button, then reads what reached the fake host. Each
// test gets a new harness from init(), scripts a reply, and calls openDialog(), which returns once
// loading has ended. Locations and adjustments travel over this one path, so a reply has to be
// scripted before the request it is meant for, and adjustments() tells the two kinds apart by
// their body.
const QString kStockDataPath = QStringLiteral("/inventory/ops/getdata");

// The id is what the request body carries as productid, so the expected bodies depend on the 41
// set here.
Product lampProduct()
{
    Product p;
    p.id = QStringLiteral("41");
    p.productname = QStringLiteral("Desk lamp");
    return p;
}
} // namespace

class StockAdjustmentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;

    // Returns null when loading takes longer than 20 seconds, so callers check the pointer first.
    // The dialog is shown with open(), which returns at once and lets the test go on working it.
    StockAdjustmentDialog *openDialog()
    {
        auto *dialog = new StockAdjustmentDialog(lampProduct(), &m_harness->window());
        // Closing deletes the dialog, so its pointer must not be used after accept or reject has
        // been processed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        if (!QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, 20000))
            return nullptr;
        return dialog;
    }

    // The request bodies of the adjustments sent so far (the first request loaded the locations).
    QList<QByteArray> adjustments()
    {
        QList<QByteArray> bodies;
        // The parsed body is optional and is tested before it is searched. The raw bytes are
        // collected so that tests can compare key order as well.
        for (const auto &r : m_harness->api().requests(kStockDataPath))
            if (r.json && r.json->contains("stock_adjustment"))
                bodies << r.body;
        return bodies;
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        QVERIFY(m_harness->started());
        // The adjustment body repeats this value as its org_id.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        // The history is static and outlives the harness, so messages from an earlier test would
        // otherwise still be found.
        MessageBar::clearHistory();
    }
    // Qt Test calls this after each test, also after a failed one, so scripted replies do not
    // carry over.
    void cleanup() { m_harness.reset(); }

    void sendsTheFilledBinsOfTheChosenLocation()
    {
        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::json(200, productkit::locations()));
        StockAdjustmentDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->locations().size(), 2);  // the customers' location is not stock
        // The first stock location is selected without any action by the user.
        QCOMPARE(dialog->selectedLocation()->name, QStringLiteral("Main store"));
        QCOMPARE(dialog->quantityFields().size(), 2);

        dialog->quantityFields().at(0).second->setText(QStringLiteral("3"));
        // If the 3 survived the switch away and back, the body checked below would name two bins
        // and not just bin 12.
        dialog->selectLocation(1);
        dialog->selectLocation(0);
        QVERIFY(dialog->quantityFields().at(0).second->text().isEmpty());  // a new choice drops what was typed

        dialog->quantityFields().at(1).second->setText(QStringLiteral("7"));
        // The spy must exist before the click. The dialog accepts only after the reply has come
        // through the event loop, hence the retrying comparison.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        dialog->updateButton()->click();
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(adjustments(),
                 QList<QByteArray>{"{\"stock_adjustment\":true,\"productid\":\"41\",\"moves\":1,\"org_id\":\"9\","
                                   "\"qty\":{\"locations\":{\"12\":7}}}"});
    }

    void refusalsKeepTheDialogOpen()
    {
        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::json(200, productkit::locations()));
        StockAdjustmentDialog *dialog = openDialog();
        QVERIFY(dialog);
        // A decimal fails before anything is sent, which the empty list of adjustments shows.
        dialog->quantityFields().at(0).second->setText(QStringLiteral("2.5"));
        dialog->updateButton()->click();
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error updating stock: ")));
        QVERIFY(adjustments().isEmpty());

        dialog->quantityFields().at(0).second->setText(QStringLiteral("-4"));
        // Scripted only now, because the dialog's first request would otherwise have received this
        // error in place of the locations.
        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::json(500, Json{{"message", "db down"}}));
        MessageBar::clearHistory();
        dialog->updateButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error updating stock: Exception: db down"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->quantityFields().at(0).second->text(), QStringLiteral("-4"));
        // Exactly one request: the 2.5 never left the dialog, and the failed -4 was not sent
        // again.
        QCOMPARE(adjustments().size(), 1);
        dialog->reject();
    }

    void locationWithoutBinsAndFailedLoads()
    {
        Json reply = productkit::locations();
        // Removing the first location leaves one without bins as the selection, so a single field
        // with the key main appears.
        reply["locations"].erase(0);
        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::json(200, reply));
        StockAdjustmentDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->quantityFields().size(), 1);
        QCOMPARE(dialog->quantityFields().first().first, QStringLiteral("main"));
        dialog->reject();

        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::json(403, Json::object()));
        dialog = openDialog();
        // Loading also ends after a refusal, so the dialog opens with no locations.
        QVERIFY(dialog);
        QVERIFY(dialog->locations().isEmpty());
        QVERIFY(MessageBar::history().isEmpty());  // a refusal says nothing
        dialog->reject();

        // A reply with status 200 that is not JSON is reported to the user, unlike the 403 above.
        productkit::answer(m_harness->api(), kStockDataPath, ScriptedReply::raw(200, "<html/>"));
        dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading locations: Exception: The reply is not JSON"));
        dialog->reject();
    }
};
TARVEL_TEST(StockAdjustmentTest)

#include "tst_stock_adjustment.moc"
