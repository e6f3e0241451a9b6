/*
 * Builds the error that requests fail with and answers what a caught exception means to a page.
 * The free functions take a plain std::exception and find the ApiError by dynamic_cast, so other
 * exceptions give false or leave the text unchanged.
 */
#include "api/ApiError.h"
#include "core/Http.h"

namespace api {

ApiError::ApiError(Failure kind, const QString &message)
    : ShownError(message.toStdString()), m_kind(kind), m_message(message)
{
}

ApiError ApiError::hostRefusal(const QString &message)
{
    // The public constructor leaves m_fromHost false, so this is the one place that makes
    // hostMessage() return text.
    ApiError error(Failure::Refused, message);
    error.m_fromHost = true;
    return error;
}

QString ApiError::displayText() const
{
    if (m_kind == Failure::Network || m_kind == Failure::NoAnswer)
        return m_message;
    return QStringLiteral("Exception: ") + m_message;
}

bool ApiError::isTransport() const
{
    return m_kind == Failure::Network || m_kind == Failure::TimedOut || m_kind == Failure::TooLarge;
}

bool isRefusal(const std::exception &error)
{
    const auto *apiError = dynamic_cast<const ApiError *>(&error);
    return apiError && apiError->kind() == Failure::Refused;
}

QString withHostWords(const QString &text, const std::exception &error)
{
    const auto *apiError = dynamic_cast<const ApiError *>(&error);
    // A refusal worded by the endpoint's fallback has an empty hostMessage(), so nothing is
    // appended for it.
    const QString words = apiError && apiError->kind() == Failure::Refused ? apiError->hostMessage().trimmed() : QString();
    // Words already within the page's text are not repeated.
    if (words.isEmpty() || text.contains(words))
        return text;
    return text.isEmpty() ? words : text + QStringLiteral(": ") + words;
}

bool isNoAnswer(const std::exception &error)
{
    // A request sent straight through Http fails as NoAnswerError: the same unknown outcome.
    if (dynamic_cast<const NoAnswerError *>(&error))
        return true;
    const auto *apiError = dynamic_cast<const ApiError *>(&error);
    return apiError && apiError->kind() == Failure::NoAnswer;
}

bool isNoAnswer(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        // The reference overload does the test; anything not derived from std::exception falls
        // through to false.
        return isNoAnswer(e);
    } catch (...) {
    }
    return false;
}

} // namespace api
