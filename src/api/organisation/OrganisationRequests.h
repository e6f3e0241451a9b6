#pragma once
// The requests of the organisation pages: the session's headers, 25 s to connect, and the
// step replies that carry a text "message" whatever their status.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "models/User.h"

namespace api::organisation {

// The organisation pages wait 25 s for a connection; once connected, a request still ends
// within the routine's overall limit.
inline constexpr Limits organisationLimits{std::chrono::seconds(25), Http::defaultOverallTimeout};

// The stored session record; failing to read it fails as an ApiError like a request would.
QCoro::Task<User> signedInUser();

// A reply whose "message" is shown whatever the status.
struct StepReply {
    int status = 0;
    QString message;
    // The answer never came, but the write routine found the step done (and has told so).
    bool unanswered = false;
    bool accepted() const { return status == 200; }
};
// A reply that is not a JSON object, or whose "message" is not text, fails as WrongShape; a status
// other than 200 fails as the host's refusal with that message.
StepReply readStepReply(const HttpReply &reply);

} // namespace api::organisation
