#pragma once
// A navigator holding the sign-in page, with a stand-in for "/home", an in-memory credential
// store and scripted device authentication.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/auth/LoginPage.h"
#include "testkit/FakeDeviceAuth.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"

void registerLoginRoutes(RouteTable &table);

namespace logintest {

struct LoginFixture {
    testkit::MemorySecretStore *secrets = nullptr;
    testkit::FakeDeviceAuth *device = nullptr;
    testkit::FakeUrlLauncher *urls = nullptr;
    std::unique_ptr<Navigator> nav;
    QPointer<LoginPage> page;

    // Fresh session, preferences and fakes; the device offers no biometrics unless a test says so.
    LoginFixture()
    {
        testkit::resetSession();
        secrets = &testkit::installMemorySecrets();
        device = &testkit::installFakeDeviceAuth();
        device->supported = false;
        device->biometrics = false;
        urls = &testkit::installFakeUrlLauncher();
        registerLoginRoutes(RouteTable::instance());
        RouteTable::instance().add(QStringLiteral("/home"), [](const RouteSettings &) -> QWidget * {
            auto *home = new QLabel(QStringLiteral("home"));
            home->setObjectName(QStringLiteral("homeStandIn"));
            return home;
        });
    }
    ~LoginFixture() { nav.reset(); }

    // Opens "/login" and, unless told otherwise, waits until the language file has loaded.
    LoginPage *open(bool waitForLanguage = true)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(800, 700);
        nav->pushNamed(QStringLiteral("/login"));
        nav->show();
        page = qobject_cast<LoginPage *>(nav->currentPage());
        if (page && waitForLanguage) {
            const QString expected = Preferences::instance().getString(QStringLiteral("language")).value_or(QStringLiteral("en"));
            if (!QTest::qWaitFor([&] { return page && page->localeName() == expected; }, 5000))
                qWarning("the language file did not load");
        }
        return page;
    }

    template <typename T = QWidget>
    T *find(const char *name) const { return page ? page->findChild<T *>(QLatin1String(name)) : nullptr; }

    QLineEdit *email() const { return find<QLineEdit>("email"); }
    QLineEdit *password() const { return find<QLineEdit>("password"); }
    QString messageShown() const
    {
        auto *label = find<QLabel>("message");
        return label && !label->isHidden() ? label->text() : QString();
    }
    void type(const QString &mail, const QString &pass) const
    {
        email()->setText(mail);
        password()->setText(pass);
    }
    void click(const char *name) const
    {
        auto *button = find<QAbstractButton>(name);
        QVERIFY2(button, name);
        button->click();
    }
    QString routeName() const { return nav ? nav->currentRouteName() : QString(); }
};

// The English text of a key, as the page shows it.
inline QString english(const QString &key)
{
    Translations t;
    t.load(QStringLiteral("en"));
    return t.translate(key);
}

} // namespace logintest
