#include "api/organisation/OrganisationRequests.h"
#include "core/DatabaseHelper.h"
#include "core/Id.h"

namespace api::organisation {

QCoro::Task<HttpReply> postOrganisationRequest(QString path, Json body, Attempts attempts)
{
    co_return co_await postRaw(std::move(path), std::move(body), organisationLimits, attempts);
}

QCoro::Task<User> signedInUser()
{
    std::exception_ptr failure;
    try {
        co_return co_await DatabaseHelper::instance().fetchUserbyid();
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}

StepReply readStepReply(const HttpReply &reply)
{
    const std::optional<Json> decoded = reply.json();
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply is not a JSON object"));
    const Json &message = json::at(*decoded, "message");
    if (!message.is_string())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply has no message"));
    return StepReply{reply.status, json::qstr(message.get<std::string>())};
}

QCoro::Task<StepReply> postStep(QString path, Json body)
{
    const HttpReply reply = co_await postOrganisationRequest(std::move(path), std::move(body));
    co_return readStepReply(reply);
}

bool holdsEverySent(const Json &record, const Json &sent)
{
    if (!sent.is_object())
        return false;
    for (auto it = sent.begin(); it != sent.end(); ++it)
        if (!recordHolds(record, sent, {it.key().c_str()}))
            return false;
    return true;
}

} // namespace api::organisation
