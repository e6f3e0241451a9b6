/*
 * Starts the web sign-in for a calling page and supplies the widgets its waiting pages share.
 * startSocialSignIn() makes one client id, opens the browser with it and passes the same id to the
 * polling page, which is how the two halves meet. An address that cannot be opened ends in a
 * message on the calling page.
 */
#include "screens/auth/WebSignIn.h"
#include "app/Navigator.h"
#include "platform/UrlLauncher.h"
#include "screens/auth/AuthPollingPage.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"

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
        // No browser was opened, so the mark must not stay behind and let a callback through
        // within the time limit.
        websignin::clearPending();
        refuse();
        co_return;
    }
    if (!caller)
        co_return;
    Navigator *nav = Navigator::of(caller);
    QWidget *shown = nav ? nav->currentPage() : nullptr;
    // The polling page goes only over the page that asked: if the user has moved on, nothing is
    // pushed. The caller may also be a widget inside the current page, hence the ancestor test.
    if (!shown || !(shown == caller || shown->isAncestorOf(caller)))
        co_return;
    co_await nav->pushForResult(new AuthPollingPage(clientId));
}

namespace {
QLabel *centredPlainLabel(QWidget *page)
{
    QLabel *label = plainLabel(QString(), page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

WebSignInStatus addWebSignInStatus(QWidget *page, QVBoxLayout *layout)
{
    layout->addStretch(1);
    layout->addWidget(new LoadingIndicator(page->palette().color(QPalette::Highlight), 72, page), 0, Qt::AlignHCenter);
    WebSignInStatus labels{centredPlainLabel(page), errorLabel(page)};
    labels.error->setAlignment(Qt::AlignCenter);
    layout->addWidget(labels.status);
    layout->addWidget(labels.error);
    layout->addStretch(1);
    return labels;
}

void makeWebSignInTitle(QLabel *title)
{
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
}
