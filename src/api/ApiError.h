#pragma once
// The one failure an area client raises. Every way a request can go wrong comes down to a short
// list of kinds that pages switch on, each with the text the user is shown.
#include <QString>
#include <exception>
#include "core/AppError.h"

namespace api {

// What a reply that is not what the request expects says to the user.
inline QString unexpectedReplyText() { return QStringLiteral("Unexpected reply from the server"); }

enum class Failure {
    Network,     // no connection, refused, dropped, TLS: the platform's own text
    TimedOut,    // no reply within the request's limit
    TooLarge,    // the reply passed its size limit
    NoSession,   // nobody is signed in
    Refused,     // a status other than success: the reply's "message" or the endpoint's own text
    NotJson,     // the body is not JSON
    WrongShape,  // JSON, but not what the endpoint answers
    NoAnswer,    // a write went out and its connection dropped (or its time ran out) before the answer: it may have been
                 // booked, so it is not retried blindly
};

class ApiError : public ShownError {
public:
    ApiError(Failure kind, const QString &message);
    // A refusal in the host's own words (its reply's "message").
    static ApiError hostRefusal(const QString &message);
    Failure kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The host's own words when it refused (empty when the text is the program's own).
    QString hostMessage() const { return m_fromHost ? m_message : QString(); }
    // What a page shows: the platform's text for network failures, "Exception: " + message for
    // the failures the program itself raises (as every other failure of the program is shown).
    QString displayText() const override;
    // The request never got an answer (network, time-out, size): worth a retry. Not NoAnswer:
    // a write that may have been booked is checked before it is sent again.
    bool isTransport() const;

private:
    Failure m_kind;
    QString m_message;
    bool m_fromHost = false;
};

// True when the failure is the host's refusal (a status other than success).
bool isRefusal(const std::exception &error);
// A page's own text of a refusal, with the host's words after it when the host gave any ("Error
// saving quotation: The period is closed"): the user reads why the host did not do it.
QString withHostWords(const QString &text, const std::exception &error);
// True when a write went out and its answer never came (NoAnswer): it may have been booked.
bool isNoAnswer(const std::exception &error);
// The same for a failure caught as it is (no failure: false).
bool isNoAnswer(std::exception_ptr failure);

} // namespace api
