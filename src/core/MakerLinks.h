#pragma once
// The maker's pages that the sign-in and sign-up pages link to. The program's own site is a
// setting (TARVEL_WEBSITE), so the terms and privacy pages follow it.
#include <QUrl>
#include "core/AppConfig.h"

namespace MakerLinks {
inline QUrl instagram() { return QUrl(QStringLiteral("https://www.instagram.com/tarvelaccounting")); }
inline QUrl linkedin() { return QUrl(QStringLiteral("https://www.linkedin.com/company/tarvel-accounting")); }
inline QUrl youtube() { return QUrl(QStringLiteral("https://www.youtube.com/@tarvelaccounting")); }
inline QUrl website() { return QUrl(AppConfig::websiteBase()); }
inline QUrl terms() { return AppConfig::websiteUrl(QStringLiteral("/terms")); }
inline QUrl privacy() { return AppConfig::websiteUrl(QStringLiteral("/privacy")); }
}
