/*
 * Keeps two numbers for each kind of request: how many runs are out and the generation of the
 * newest. Each run is opened by begin() and closed by one finish(), which also decides whether its
 * answer is delivered. Tasks without a value are wrapped to return true and go through the same
 * templates.
 */
#include "screens/partials/PageTasks.h"
#include "core/AppError.h"
#include "screens/partials/MessageBar.h"

#include <QDebug>

PageTasks::PageTasks(QWidget *page) : QObject(page), m_page(page) {}

bool PageTasks::isBusy() const
{
    // A kind that has ended stays in the hash at 0, so its presence alone does not mean busy.
    for (int count : m_running)
        if (count > 0)
            return true;
    return false;
}

quint64 PageTasks::begin(int kind)
{
    const quint64 generation = ++m_generation[kind];
    if (m_running[kind]++ == 0)
        emit busyChanged(kind, true);
    return generation;
}

bool PageTasks::finish(QPointer<PageTasks> self, int kind, quint64 generation)
{
    if (!self || !self->m_page)
        return false;
    // Overtaken runs count down too: with two loads out, busy ends at the second finish, whichever
    // comes last.
    const bool ended = --self->m_running[kind] == 0;
    const bool newest = self->m_generation.value(kind) == generation;
    if (ended)
        emit self->busyChanged(kind, false);
    // busyChanged may have closed the page.
    return self && self->m_page && newest;
}

void PageTasks::reportFailure(const ErrorHandler &failed, const std::exception &e)
{
    if (failed) {
        failed(e);
        return;
    }
    qDebug().noquote() << "Request failed:" << errorText(e);
    MessageBar::showError(m_page, errorText(e));
}

namespace {
// A void task as a task with a value, so one driver serves both.
QCoro::Task<bool> asValue(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}
} // namespace

bool PageTasks::exclusive(int kind, const std::function<QCoro::Task<void>()> &make, std::function<void()> done,
                          ErrorHandler failed)
{
    // Capturing make by reference works because it is called before exclusive returns.
    return exclusive<bool>(kind, [&make] { return asValue(make()); },
                           [done = std::move(done)](bool) { if (done) done(); }, std::move(failed));
}

void PageTasks::latest(int kind, QCoro::Task<void> task, std::function<void()> done, ErrorHandler failed)
{
    latest<bool>(kind, asValue(std::move(task)), [done = std::move(done)](bool) { if (done) done(); },
                 std::move(failed));
}
