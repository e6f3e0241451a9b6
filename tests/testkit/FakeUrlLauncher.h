#pragma once
// Records the addresses the program asked to open; never starts a browser.
#include <QList>
#include "platform/UrlLauncher.h"

namespace testkit {
class FakeUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl &url) override { return url.isValid() && available; }
    bool launch(const QUrl &url) override
    {
        opened << url;
        return available;
    }
    QList<QUrl> opened;
    bool available = true;
};

// Installs a fresh fake and returns it (owned by the platform slot).
inline FakeUrlLauncher &installFakeUrlLauncher()
{
    auto fake = std::make_unique<FakeUrlLauncher>();
    FakeUrlLauncher &ref = *fake;
    Urls::install(std::move(fake));
    return ref;
}
}
