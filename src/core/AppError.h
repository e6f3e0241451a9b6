#pragma once
#include <QString>
#include <stdexcept>

// A failure that the program raises itself, with a message meant for the user.
// Shown as "Exception: " + message where a page shows an error's text.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
    QString displayText() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A failure reported by the platform (network, TLS, database); shown with the platform's text.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
    QString displayText() const { return m_message; }

private:
    QString m_message;
};

// The text a page shows for a caught exception.
QString errorText(const std::exception &error);
