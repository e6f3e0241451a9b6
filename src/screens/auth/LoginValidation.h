#pragma once
// The sign-in form's field rules. Each answers the translation key of its error, or empty text
// when the value passes.
#include <QString>

namespace LoginValidation {
// Required, then a plain address: local part, "@", domain, a dot and two or more letters.
QString email(const QString &text);
// At least 3 characters.
QString password(const QString &text);
}
