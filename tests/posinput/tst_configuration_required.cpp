// The dialog that stops a checkout while defaults are missing: it names them, "Stay Here" keeps
// the till, "Go to Configuration" leaves for the first page.
#include "testkit/Await.h"
#include "testkit/OpenDialog.h"
#include "testkit/TestRegistry.h"
#include "app/Navigator.h"
#include "screens/pos/till/ConfigurationRequiredDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Runs the configuration dialog over a navigator holding two pages, once for each answer, and
// checks what it lists, what its task yields and which routes remain. The task is started first
// and awaited after the click, because its result comes from the button pressed while the dialog
// is open.
class ConfigurationRequiredTest : public QObject {
    Q_OBJECT
private slots:
    void missingDefaultsStopTheCheckout_data()
    {
        QTest::addColumn<bool>("configure");
        QTest::newRow("stay") << false;
        QTest::newRow("go to the configuration") << true;
    }
    void missingDefaultsStopTheCheckout()
    {
        QFETCH(bool, configure);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        // Two pages are pushed so that leaving shows in the route names: going to the
        // configuration drops "/pos/session" and uncovers the first page, staying keeps both.
        navigator.push(new QWidget, QStringLiteral("/pos/dashboard"));
        auto *till = new QWidget;
        navigator.push(till, QStringLiteral("/pos/session"));

        auto task = showConfigurationRequired(till, {QStringLiteral("Default Location"), QStringLiteral("Default COA Account")});
        auto *dialog = testkit::openDialog<ConfigurationRequiredDialog>();
        QStringList items;
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("missingItem")))
            items << label->text();
        // The bullet is part of the label's text, one label for each missing default, in the order
        // they were passed.
        QCOMPARE(items, (QStringList{"• Default Location", "• Default COA Account"}));
        QTest::mouseClick(configure ? dialog->configureButton() : dialog->stayButton(), Qt::LeftButton);
        QCOMPARE(testkit::await(std::move(task)), configure);
        QCOMPARE(navigator.routeNames(), configure ? QStringList{"/pos/dashboard"} : (QStringList{"/pos/dashboard", "/pos/session"}));
    }
};

TARVEL_TEST(ConfigurationRequiredTest)
#include "tst_configuration_required.moc"
