#pragma once
// The maker's pages that the sign-in and sign-up pages link to.
#include <QUrl>

namespace MakerLinks {
inline QUrl instagram() { return QUrl(QStringLiteral("https://www.instagram.com/tarvelaccounting")); }
inline QUrl linkedin() { return QUrl(QStringLiteral("https://www.linkedin.com/company/tarvel-accounting")); }
inline QUrl youtube() { return QUrl(QStringLiteral("https://www.youtube.com/@tarvelaccounting")); }
inline QUrl website() { return QUrl(QStringLiteral("https://tarvel.app")); }
}
