#include "core/OffThread.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QCoroFuture>

namespace offthread {

namespace {
// Threads kept for the program's life: a new thread for each large reply paid for its own event
// loop and met a memory pool the last reply had left to be tidied up, at every opening of a list.
// Two, so that a statement being read does not hold up a list.
QThreadPool &workers()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}
} // namespace

QCoro::Task<void> run(std::function<void()> work)
{
    auto failure = std::make_shared<std::exception_ptr>();
    auto promise = std::make_shared<QPromise<void>>();
    // The end is told through a future watched on this thread's own event loop, so it cannot come
    // before it is awaited, and a caller gone meanwhile is simply not told.
    QFuture<void> ended = promise->future();
    promise->start();
    workers().start([work = std::move(work), failure, promise] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
        promise->finish();
    });
    co_await qCoro(ended).waitForFinished();
    if (*failure)
        std::rethrow_exception(*failure);
}

void releaseHeld(std::shared_ptr<void> held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace offthread
