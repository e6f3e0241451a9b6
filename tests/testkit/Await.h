#pragma once
// Runs a coroutine to completion from a test and hands back its result. Unlike QCoro::waitFor,
// an exception thrown by the coroutine is rethrown here; QCoro::waitFor never returns then.
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace testkit {
namespace detail {
// The task's own promise cannot carry an exception_ptr as a value, hence the out-parameter.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &out, std::exception_ptr &error)
{
    try {
        out.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), out, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

inline void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}
} // namespace testkit
