#pragma once
// The web sign-in hand-off shared by the sign-in and sign-up pages' Google buttons: a client id,
// the API host's Google address in the browser, and the waiting page over the calling page.
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/Translations.h"

QCoro::Task<void> startSocialSignIn(QWidget *page, Translations translations);
