#include "core/OffThread.h"

#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QCoroSignal>

namespace offthread {

QCoro::Task<void> run(std::function<void()> work)
{
    auto failure = std::make_shared<std::exception_ptr>();
    QThread *thread = QThread::create([work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    // The end is told through this thread's own event loop, so it cannot come before it is awaited.
    QTimer ended;
    ended.setSingleShot(true);
    QObject::connect(thread, &QThread::finished, &ended, [&ended] { ended.start(0); }, Qt::QueuedConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    co_await qCoro(&ended, &QTimer::timeout);
    if (*failure)
        std::rethrow_exception(*failure);
}

void releaseHeld(std::shared_ptr<void> held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace offthread
