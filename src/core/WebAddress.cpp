/*
 * Settles both overloads in one test: text that fails strict parsing becomes an invalid QUrl,
 * hence false.
 */
#include "core/WebAddress.h"

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool isWebAddress(const QString &address) { return isWebAddress(QUrl(address, QUrl::StrictMode)); }
