#include "screens/auth/LoginValidation.h"

#include <QRegularExpression>

QString LoginValidation::email(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("login.email.required");
    // Anchored on the whole text: a trailing newline must not slip through as "$" would allow.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    return pattern.match(text).hasMatch() ? QString() : QStringLiteral("login.email.invalid");
}

QString LoginValidation::password(const QString &text)
{
    return text.size() < 3 ? QStringLiteral("login.password.invalid") : QString();
}
