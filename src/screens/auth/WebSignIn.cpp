#include "screens/auth/WebSignIn.h"

QCoro::Task<void> startSocialSignIn(QWidget *page, Translations translations)
{
    Q_UNUSED(page);
    Q_UNUSED(translations);
    co_return;
}
