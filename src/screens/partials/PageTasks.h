#pragma once
// How a page runs its requests. Every load and submit of a page goes through one of these:
// it keeps the busy state (a second click while a submit runs sends nothing), drops the answer
// when the page is gone, drops an answer that a newer request of the same kind has overtaken,
// and hands failures to the page's error handler (the message bar when it gives none).
//
//     _tasks.latest(Load, help::listTickets(),
//                   [this](QList<Json> rows) { showRows(rows); },
//                   [this](const std::exception &e) { showError(errorText(e)); });
//
// A submit passes a function that makes its task (see exclusive):
//
//     _tasks.exclusive<QString>(Create, [&] { return help::createTicket(draft); },
//                               [this](QString message) { showSuccess(message); });
//
// The handlers run only while the page lives, so they may touch its members freely; the task
// itself (an area client's call) must not touch the page.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>
#include <functional>
#include <qcoro/qcorotask.h>

class PageTasks : public QObject {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const std::exception &)>;

    // Owned by the page: destroyed with it, which is what tells running tasks the page is gone.
    explicit PageTasks(QWidget *page);

    // Starts the task that `make` creates, unless one of this kind is still running (answers
    // false then, and `make` is not called): for submits. It takes the maker rather than the task
    // because a QCoro task runs as soon as it exists: a task handed over would already have sent
    // its request by the time a second press could be refused.
    //
    //     _tasks.exclusive<QString>(Save, [&] { return api::crm::savePartner(body); }, ...);
    template <typename T, typename Make>
    bool exclusive(int kind, Make &&make, std::function<void(T)> done, ErrorHandler failed = {})
    {
        if (isBusy(kind))
            return false;
        const quint64 generation = begin(kind);
        drive(kind, generation, QCoro::Task<T>(make()), std::move(done), std::move(failed));
        return true;
    }
    bool exclusive(int kind, const std::function<QCoro::Task<void>()> &make, std::function<void()> done,
                   ErrorHandler failed = {});

    // Runs the task; the answer of any earlier task of this kind still out is dropped: for
    // loads and searches, where only the newest question matters.
    template <typename T>
    void latest(int kind, QCoro::Task<T> task, std::function<void(T)> done, ErrorHandler failed = {})
    {
        drive(kind, begin(kind), std::move(task), std::move(done), std::move(failed));
    }
    void latest(int kind, QCoro::Task<void> task, std::function<void()> done, ErrorHandler failed = {});

    bool isBusy(int kind) const { return m_running.value(kind, 0) > 0; }
    bool isBusy() const;

signals:
    // A kind started or ended its last running task.
    void busyChanged(int kind, bool busy);

private:
    quint64 begin(int kind);
    // True when the answer of this run is still wanted (page alive, not overtaken); ends the run.
    static bool finish(QPointer<PageTasks> self, int kind, quint64 generation);
    void reportFailure(const ErrorHandler &failed, const std::exception &e);

    template <typename T>
    static QCoro::Task<void> drive(int kind, quint64 generation, QCoro::Task<T> task, std::function<void(T)> done,
                                   ErrorHandler failed, QPointer<PageTasks> self);
    template <typename T>
    void drive(int kind, quint64 generation, QCoro::Task<T> task, std::function<void(T)> done, ErrorHandler failed)
    {
        drive<T>(kind, generation, std::move(task), std::move(done), std::move(failed), QPointer<PageTasks>(this));
    }

    QPointer<QWidget> m_page;
    QHash<int, int> m_running;
    QHash<int, quint64> m_generation;
};

template <typename T>
QCoro::Task<void> PageTasks::drive(int kind, quint64 generation, QCoro::Task<T> task, std::function<void(T)> done,
                                   ErrorHandler failed, QPointer<PageTasks> self)
{
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the page is touched before this check: it may be gone.
    if (!finish(self, kind, generation))
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            self->reportFailure(failed, e);
        }
        co_return;
    }
    if (done)
        done(std::move(*result));
}
