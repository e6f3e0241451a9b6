#pragma once
// The text a failed request shows, for client tests that look at failures: "no failure" when
// the task succeeds.
#include <QString>
#include "core/AppError.h"
#include "testkit/Await.h"

namespace testkit {
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        testkit::await(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("no failure");
}
} // namespace testkit
