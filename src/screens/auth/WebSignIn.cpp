#include "screens/auth/WebSignIn.h"
#include "app/Navigator.h"
#include "platform/UrlLauncher.h"
#include "screens/auth/AuthPollingPage.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/MessageBar.h"

#include <QPointer>

QCoro::Task<void> startSocialSignIn(QWidget *page, Translations translations)
{
    QPointer<QWidget> caller(page);
    const QString clientId = websignin::makeClientId();
    const QUrl address = websignin::googleAddress(clientId);
    UrlLauncher &urls = Urls::instance();
    auto refuse = [&] {
        MessageBar::show(caller, translations.translate(QStringLiteral("login.social.open_error"),
                                                        {{QStringLiteral("provider"), QStringLiteral("google")}}));
    };
    if (!urls.canLaunch(address)) {
        refuse();
        co_return;
    }
    // Marked before the browser opens: the browser may hand the sign-in back at once.
    websignin::markPending();
    if (!urls.launch(address)) {
        websignin::clearPending();
        refuse();
        co_return;
    }
    if (!caller)
        co_return;
    Navigator *nav = Navigator::of(caller);
    QWidget *shown = nav ? nav->currentPage() : nullptr;
    if (!shown || !(shown == caller || shown->isAncestorOf(caller)))
        co_return;
    co_await nav->pushForResult(new AuthPollingPage(clientId));
}
