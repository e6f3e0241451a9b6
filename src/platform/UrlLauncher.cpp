/*
 * Hands a valid URL that has a scheme to the desktop's URL handler.
 */
#include "platform/UrlLauncher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::canLaunch(const QUrl &url) { return url.isValid() && !url.scheme().isEmpty(); }

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return canLaunch(url) && QDesktopServices::openUrl(url);
}
