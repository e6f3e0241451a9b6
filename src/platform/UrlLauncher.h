#pragma once
// Opens web pages and mail/telephone links in the system's own programs.
#include <QUrl>
#include "platform/Platform.h"

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl &url) = 0;
    virtual bool launch(const QUrl &url) = 0;  // false when nothing could open it
};

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
};

using Urls = PlatformService<UrlLauncher, DesktopUrlLauncher>;
