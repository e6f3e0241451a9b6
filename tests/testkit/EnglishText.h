#pragma once
#include "core/Translations.h"

namespace testkit {
// The English text of a translation key, as a page shows it.
inline QString english(const QString &key)
{
    Translations texts;
    texts.load(QStringLiteral("en"));
    return texts.translate(key);
}
} // namespace testkit
