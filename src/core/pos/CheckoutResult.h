#pragma once
// What a checkout page closes with, as the sales screen reads it: {"order_complete": true} once
// the host booked the order, or {"order_complete": false, "state": ...} with what was entered,
// which the next checkout of the same tab resumes.
#include "core/Json.h"

namespace pos {

inline Json completedCheckout()
{
    Json result = Json::object();
    result["order_complete"] = true;
    return result;
}

inline Json leftCheckout(const Json &state)
{
    Json result = Json::object();
    result["order_complete"] = false;
    result["state"] = state;
    return result;
}

} // namespace pos
