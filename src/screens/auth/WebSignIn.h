#pragma once
// The web sign-in hand-off shared by the sign-in and sign-up pages' Google buttons: a client id,
// the API host's Google address in the browser, and the waiting page over the calling page.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/Translations.h"

QCoro::Task<void> startSocialSignIn(QWidget *page, Translations translations);

// The waiting body of the web sign-in pages: a loading ball above a status line and an error
// line (hidden until there is an error), centred between two stretches.
struct WebSignInStatus {
    QLabel *status;
    QLabel *error;
};
WebSignInStatus addWebSignInStatus(QWidget *page, QVBoxLayout *layout);
// The pages' title font: the page's own, a third larger.
void makeWebSignInTitle(QLabel *title);
