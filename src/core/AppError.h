#pragma once
#include <QString>
#include <stdexcept>

// A failure that knows the text a page shows for it. The program's own failures, the platform's
// and the area clients' derive from it, so errorText needs to know none of them.
class ShownError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual QString displayText() const = 0;
};

// A failure that the program raises itself, with a message meant for the user.
// Shown as "Exception: " + message where a page shows an error's text.
class AppError : public ShownError {
public:
    explicit AppError(const QString &message)
        : ShownError(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
    QString displayText() const override { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A failure reported by the platform (network, TLS, database); shown with the platform's text.
class PlatformError : public ShownError {
public:
    explicit PlatformError(const QString &message)
        : ShownError(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
    QString displayText() const override { return m_message; }

private:
    QString m_message;
};

// The text a page shows for a caught exception: a ShownError's own, else what() as it is.
QString errorText(const std::exception &error);
