/*
 * Stands in for the scheduler and the notifications without scheduling or showing anything: calls
 * are only noted down for a test to read. The dispatcher given to initialize() is just stored, so
 * no task runs unless the test calls it. Each install function returns a reference that holds only
 * as long as the service keeps that fake.
 */
#pragma once
// Fakes of the background task scheduler and the system notifications.
#include <QStringList>
#include "platform/LocalNotifications.h"
#include "platform/TaskScheduler.h"

namespace testkit {
class FakeTaskScheduler : public TaskScheduler {
public:
    void initialize(Handler dispatcher) override { this->dispatcher = std::move(dispatcher); ++initializations; }
    void registerPeriodicTask(const QString &uniqueName, const QString &taskName, std::chrono::seconds period,
                              std::chrono::seconds initialDelay) override
    {
        // Registering a name again replaces its entry, so two calls leave one task but raise the
        // count to 2.
        registered.insert(uniqueName, {taskName, period, initialDelay});
        ++registrations;
    }
    void cancelByUniqueName(const QString &uniqueName) override
    {
        registered.remove(uniqueName);
        // Noted even when no such task was registered.
        cancelled << uniqueName;
    }
    bool isRegistered(const QString &uniqueName) const override { return registered.contains(uniqueName); }

    struct Task {
        QString taskName;
        std::chrono::seconds period;
        std::chrono::seconds initialDelay;
    };
    Handler dispatcher;
    int initializations = 0;
    int registrations = 0;
    QHash<QString, Task> registered;
    QStringList cancelled;
};

class FakeNotifications : public LocalNotifications {
public:
    void initialize() override { ++initializations; }
    // "Stock" and "3 left" are kept as "Stock|3 left".
    void show(const QString &title, const QString &body) override { shown << title + u'|' + body; }
    int initializations = 0;
    QStringList shown;
};

inline FakeTaskScheduler &installFakeScheduler()
{
    auto fake = std::make_unique<FakeTaskScheduler>();
    // Taken before the move below, which leaves the pointer null.
    auto &ref = *fake;
    BackgroundTasks::install(std::move(fake));
    return ref;
}

inline FakeNotifications &installFakeNotifications()
{
    auto fake = std::make_unique<FakeNotifications>();
    auto &ref = *fake;
    Notifications::install(std::move(fake));
    return ref;
}
}
