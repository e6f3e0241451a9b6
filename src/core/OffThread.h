#pragma once
// Work that would stop the window for long (decoding a list of tens of megabytes, reading a
// statement file) runs on another thread, and the caller resumes on its own thread once the
// work has ended, so the window keeps painting and answering meanwhile. The work must touch
// nothing that the caller's thread uses in the meantime.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <qcoro/qcorotask.h>

namespace offthread {

// Runs the work on a thread kept for such work; resumes when it has ended, rethrowing what it threw.
QCoro::Task<void> run(std::function<void()> work);

// The same for work with a result.
template <typename T>
QCoro::Task<T> compute(std::function<T()> work)
{
    auto result = std::make_shared<std::optional<T>>();
    // Named, not a temporary inside the co_await: GCC 12 would destroy a temporary lambda twice.
    std::function<void()> job = [work = std::move(work), result] { result->emplace(work()); };
    co_await run(std::move(job));
    co_return std::move(**result);
}

// Frees what is handed over on a pooled thread, so that the caller goes on at once: a list's
// decoded reply, once read into records, takes a good part of its decoding time to free. The
// pool is drained before the program ends.
void releaseHeld(std::shared_ptr<void> held);
template <typename T>
void release(T &&value)
{
    releaseHeld(std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(value)));
}

} // namespace offthread
