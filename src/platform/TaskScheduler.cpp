#include "platform/TaskScheduler.h"

void InProcessTaskScheduler::initialize(Handler dispatcher) { m_dispatcher = std::move(dispatcher); }

void InProcessTaskScheduler::registerPeriodicTask(const QString &uniqueName, const QString &taskName,
                                                  std::chrono::seconds period)
{
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(period);
    QObject::connect(timer.get(), &QTimer::timeout, [this, taskName] {
        if (m_dispatcher)
            m_dispatcher(taskName);
    });
    timer->start();
    m_tasks.insert(uniqueName, timer);  // a task of the same unique name is replaced
}

void InProcessTaskScheduler::cancelByUniqueName(const QString &uniqueName) { m_tasks.remove(uniqueName); }

bool InProcessTaskScheduler::isRegistered(const QString &uniqueName) const { return m_tasks.contains(uniqueName); }
