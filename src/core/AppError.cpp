/*
 * Picks the text for a caught exception by its dynamic type.
 */
#include "core/AppError.h"

QString errorText(const std::exception &error)
{
    if (const auto *shown = dynamic_cast<const ShownError *>(&error))
        return shown->displayText();
    return QString::fromUtf8(error.what());
}
