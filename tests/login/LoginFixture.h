/*
 * Puts the sign-in page on a harness with fakes for stored secrets, device authentication and link
 * opening, so that a test can prepare state and drive the page through its widgets. Constructing
 * the fixture builds the harness and installs the fakes; the test then adjusts them and the
 * preferences, and open() pushes the route and remembers the page. The finders, type() and click()
 * look widgets up by object name on that page, so they need open() first.
 */
#pragma once
// The sign-in page on the page harness: a signed-out session, a stand-in for "/home", an
// in-memory credential store and scripted device authentication.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "core/Preferences.h"
#include "screens/auth/LoginPage.h"
#include "testkit/EnglishText.h"
#include "testkit/FakeDeviceAuth.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"

void registerLoginRoutes(RouteTable &table);

namespace logintest {

inline testkit::HarnessOptions loginOptions()
{
    testkit::HarnessOptions o;
    o.session = testkit::SessionStart::SignedOut;
    o.window = testkit::WindowKind::Navigator;
    o.size = QSize(800, 700);
    o.routes = {registerLoginRoutes};
    return o;
}

struct LoginFixture {
    std::unique_ptr<testkit::PageHarness> harness;
    testkit::MemorySecretStore *secrets = nullptr;
    testkit::FakeDeviceAuth *device = nullptr;
    testkit::FakeUrlLauncher *urls = nullptr;
    Navigator *nav = nullptr;
    // Becomes null by itself when the page is destroyed, so find() then returns null instead of
    // reaching into a deleted page.
    QPointer<LoginPage> page;

    // Fresh session, preferences and fakes; the device offers no biometrics unless a test says so.
    LoginFixture()
    {
        harness = std::make_unique<testkit::PageHarness>(loginOptions());
        secrets = &harness->secrets();
        device = &testkit::installFakeDeviceAuth();
        device->supported = false;
        device->biometrics = false;
        urls = &testkit::installFakeUrlLauncher();
        RouteTable::instance().add(QStringLiteral("/home"), [](const RouteSettings &) -> QWidget * {
            auto *home = new QLabel(QStringLiteral("home"));
            home->setObjectName(QStringLiteral("homeStandIn"));
            return home;
        });
    }

    // Opens "/login" and, unless told otherwise, waits until the language file has loaded.
    LoginPage *open(bool waitForLanguage = true)
    {
        nav = &harness->navigator();
        nav->pushNamed(QStringLiteral("/login"));
        // The cast gives null when another page is on top, which callers catch with
        // QVERIFY(f.open()).
        page = qobject_cast<LoginPage *>(nav->currentPage());
        if (page && waitForLanguage) {
            const QString expected = Preferences::instance().getString(QStringLiteral("language")).value_or(QStringLiteral("en"));
            // The wait runs the event loop, so the page is checked again on every poll. A timeout
            // only warns, and the page is still returned.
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
        // isHidden() reads the label's own state, so the answer does not depend on whether its
        // parents are on screen.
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
        // A failed check marks the test as failed but returns from this helper only; the calling
        // test runs on.
        QVERIFY2(button, name);
        button->click();
    }
    QString routeName() const { return nav ? nav->currentRouteName() : QString(); }
};

using testkit::english;

} // namespace logintest
