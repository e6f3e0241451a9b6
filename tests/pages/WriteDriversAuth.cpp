// The account writes made before there is a session: a password reset asked for on the sign-in
// page, and the web sign-in's token exchanged when its link comes back. No read shows either:
// one whose answer never came is kept, and goes again only at the user's word.
#include "pages/WriteModes.h"
#include "testkit/JsonText.h"

#include "api/WriteCatalog.h"
#include "screens/auth/LoginPage.h"
#include "screens/auth/SocialCallbackPage.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/MessageBar.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace {
bool toldUnanswered(const QString &text)
{
    return MessageBar::history().contains(text);
}
} // namespace

// "Forgot password?", the address typed in the dialog, "Send".
WRITE_DRIVER(passwordReset)
{
    Driver d(api::declared::resetPassword, QStringLiteral("/login, password reset"), QStringLiteral("/accounts/login/"),
             QStringLiteral("/accounts/login/"), "resets");
    d.isWrite = [](const Json &body) { return json::isTrue(json::at(body, "reset_password")); };
    d.setUp = [](Scene &s) { s.book().setAnswerOf([](const Json &) { return js("{'message':'Check your inbox'}"); }); };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/login")); };
    d.press = [](Scene &, QWidget *page) {
        auto *link = page->findChild<QPushButton *>(QStringLiteral("resetLink"));
        QVERIFY2(link && link->isVisible() && link->isEnabled(), "the reset is offered");
        QTest::mouseClick(link, Qt::LeftButton);
        QDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = page->findChild<QDialog *>(QStringLiteral("resetDialog"))) && dialog->isVisible(); }));
        dialog->findChild<QLineEdit *>(QStringLiteral("resetEmail"))->setText(QStringLiteral("ann@example.com"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("resetSubmit")), Qt::LeftButton);
    };
    d.showsUnresolved = [](Scene &, QWidget *) { return toldUnanswered(LoginPage::resetUnansweredText()); };
    // While one to the address is unresolved, the reset asks first ("Send Again?"): nothing goes as a fresh write.
    d.offered = [](Scene &, QWidget *) { return api::PendingWrites::instance().records(api::declared::resetPassword).isEmpty(); };
    // The sign-in page holds no record to show a reset under; a second reset of the address asks first.
    d.skip = {Mode::LeftAndReopened};
    return d;
}

// The web sign-in's link coming back with its token: the token exchanged for a session once.
WRITE_DRIVER(tokenLogin)
{
    Driver d(api::declared::tokenLogin, QStringLiteral("/social_callback, token login"), QStringLiteral("/auth/token_login/"),
             QStringLiteral("/auth/token_login/"), "logins");
    d.setUp = [](Scene &s) {
        s.book().setAnswerOf([](const Json &) {
            return js("{'token':'session-1','username':'ann@example.com','token_refresh':'r-1','orgid':'9','userid':'4'}");
        });
    };
    // The link arrives while the page below is shown.
    d.open = [](Scene &s) { return s.harness().currentPage(); };
    d.press = [](Scene &s, QWidget *) {
        websignin::markPending();
        s.harness().navigator().pushNamed(QStringLiteral("/social_callback?token=tok-9"));
    };
    // The page tells the sign-in to be begun again: the token may be spent, and nothing goes by itself.
    d.showsUnresolved = [](Scene &s, QWidget *) {
        auto *page = qobject_cast<SocialCallbackPage *>(s.harness().currentPage());
        return page && page->errorText().contains(QLatin1String("did not answer"));
    };
    d.offered = [](Scene &, QWidget *) { return false; };
    // No press can come twice (the link comes once), and no page shows an exchange when opened again.
    d.skip = {Mode::SlowPressedTwice, Mode::LeftAndReopened};
    return d;
}
