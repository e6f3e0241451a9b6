#include "platform/TaskScheduler.h"
#include "core/Http.h"

void InProcessTaskScheduler::initialize(Handler dispatcher) { m_dispatcher = std::move(dispatcher); }

void InProcessTaskScheduler::registerPeriodicTask(const QString &uniqueName, const QString &taskName,
                                                  std::chrono::seconds period, std::chrono::seconds initialDelay)
{
    auto timer = std::make_shared<QTimer>();
    const auto every = Timeouts::scale(period);
    // The first run waits for the initial delay; the timer then keeps the period.
    timer->setInterval(Timeouts::scale(initialDelay));
    QObject::connect(timer.get(), &QTimer::timeout, [this, taskName, timer = timer.get(), every] {
        if (timer->interval() != every.count())
            timer->setInterval(every);
        if (m_dispatcher)
            m_dispatcher(taskName);
    });
    timer->start();
    m_tasks.insert(uniqueName, timer);  // a task of the same unique name is replaced
}

void InProcessTaskScheduler::cancelByUniqueName(const QString &uniqueName) { m_tasks.remove(uniqueName); }

bool InProcessTaskScheduler::isRegistered(const QString &uniqueName) const { return m_tasks.contains(uniqueName); }
