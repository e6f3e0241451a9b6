#pragma once
// Periodic background tasks. The desktop has no system scheduler for this program, so tasks run
// in-process on a timer while the program runs.
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include "platform/Platform.h"

class TaskScheduler {
public:
    using Handler = std::function<bool(const QString &taskName)>;
    virtual ~TaskScheduler() = default;
    virtual void initialize(Handler dispatcher) = 0;
    // The task first runs initialDelay after registration, then once every period.
    virtual void registerPeriodicTask(const QString &uniqueName, const QString &taskName,
                                      std::chrono::seconds period, std::chrono::seconds initialDelay) = 0;
    virtual void cancelByUniqueName(const QString &uniqueName) = 0;
    virtual bool isRegistered(const QString &uniqueName) const = 0;
};

class InProcessTaskScheduler : public TaskScheduler {
public:
    void initialize(Handler dispatcher) override;
    // Durations pass through Timeouts::scale, so tests can shorten them.
    void registerPeriodicTask(const QString &uniqueName, const QString &taskName,
                              std::chrono::seconds period, std::chrono::seconds initialDelay) override;
    void cancelByUniqueName(const QString &uniqueName) override;
    bool isRegistered(const QString &uniqueName) const override;

private:
    Handler m_dispatcher;
    QHash<QString, std::shared_ptr<QTimer>> m_tasks;
};

using BackgroundTasks = PlatformService<TaskScheduler, InProcessTaskScheduler>;
