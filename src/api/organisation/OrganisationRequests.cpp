#include "api/organisation/OrganisationRequests.h"
#include "core/DatabaseHelper.h"
#include "core/Id.h"

namespace api::organisation {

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
    // Any other status is the host's refusal, in its own words: the step was not saved (and its
    // next Save looks first, for the host may have saved it before it refused).
    if (reply.status != 200)
        throw refusalOf(*decoded, json::qstr(message.get<std::string>()));
    return StepReply{reply.status, json::qstr(message.get<std::string>())};
}

} // namespace api::organisation
