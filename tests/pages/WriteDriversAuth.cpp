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
#include "screens/partials/WriteCheckView.h"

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

// The check of the write is shown with its ways out: "Send again" and "It was not done".
bool writeCheckShown(QWidget *page)
{
    for (WriteCheckView *view : page ? page->findChildren<WriteCheckView *>() : QList<WriteCheckView *>())
        if (view->isVisible() && view->shows() == WriteCheckView::Shows::SendAgainOnly)
            return true;
    return false;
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
    // Told in the page's own words, and shown with "Send again" and "It was not done".
    d.showsUnresolved = [](Scene &, QWidget *page) {
        return toldUnanswered(LoginPage::resetUnansweredText()) && writeCheckShown(page);
    };
    // While one to the address is unresolved, the reset asks first ("Send Again?"): nothing goes as a fresh write.
    d.offered = [](Scene &, QWidget *) { return api::PendingWrites::instance().records(api::declared::resetPassword).isEmpty(); };
    // The sign-in page holds no record to show a reset under; a second reset of the address asks first.
    d.skip = {Mode::LeftAndReopened};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("no read shows a reset e-mail, so the first is never found: it is only sent "
                                                      "again or said not done (the rows of Send again and It was not done); a "
                                                      "reset to another address is a write of its own")}};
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
    // The link arrives while the page below is shown, and opens a page of its own above it: the
    // rows follow the window, which holds whatever page the link opened.
    d.open = [](Scene &s) { return &s.harness().window(); };
    d.press = [](Scene &s, QWidget *) {
        websignin::markPending();
        s.harness().navigator().pushNamed(QStringLiteral("/social_callback?token=tok-9"));
    };
    // The page tells the sign-in to be begun again: the token may be spent, and nothing goes by itself.
    d.showsUnresolved = [](Scene &s, QWidget *) {
        auto *page = qobject_cast<SocialCallbackPage *>(s.harness().currentPage());
        return page && page->errorText().contains(QLatin1String("did not answer")) && writeCheckShown(page);
    };
    // Once no exchange of it stands unresolved, the sign-in may be begun again ("Back to Login").
    d.offered = [](Scene &, QWidget *) { return api::PendingWrites::instance().records(api::declared::tokenLogin).isEmpty(); };
    // No press can come twice (the link comes once), and no page shows an exchange when opened again.
    d.skip = {Mode::SlowPressedTwice, Mode::LeftAndReopened};
    d.cannotMeet = {{Mode::Restarted, QStringLiteral("the token comes once, with its link: a program started again opens no link "
                                                     "page, and the sign-in is begun again from the sign-in page")}};
    return d;
}
