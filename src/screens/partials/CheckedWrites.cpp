#include "screens/partials/CheckedWrites.h"

#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "screens/partials/MessageBar.h"

#include <QPointer>

CheckedWrites::CheckedWrites(PageTasks *tasks, std::function<void()> reread)
    : QObject(tasks), m_tasks(tasks), m_reread(std::move(reread))
{
}

bool CheckedWrites::send(int kind, const QString &record, const std::function<QCoro::Task<void>()> &make,
                         std::function<void()> done, PageTasks::ErrorHandler failed)
{
    if (readInsteadOfSending(record))
        return false;
    return m_tasks->exclusive(kind, make, std::move(done), checked(record, std::move(failed)));
}

bool CheckedWrites::send(int kind, const QString &record, const std::function<QCoro::Task<void>()> &make,
                         std::function<void()> done, PageTasks::ErrorHandler failed, std::function<void()> onReread)
{
    if (readInsteadOfSending(record))
        return false;
    return m_tasks->exclusive(kind, make, std::move(done), checked(record, std::move(failed), std::move(onReread)));
}

bool CheckedWrites::unanswered(const std::exception &failure, const QString &record)
{
    if (!api::isNoAnswer(failure))
        return false;
    m_unsettled.insert(record);
    emit unsettledChanged();
    if (m_reread)
        m_reread();
    return true;
}

void CheckedWrites::settle()
{
    const bool wereUnsettled = !m_unsettled.isEmpty();
    m_unsettled.clear();
    QPointer<CheckedWrites> self(this);
    for (const std::function<void()> &onReread : std::exchange(m_onReread, {})) {
        onReread();
        if (!self)
            return;
    }
    if (wereUnsettled)
        emit unsettledChanged();
}

bool CheckedWrites::readInsteadOfSending(const QString &record)
{
    if (!isUnsettled(record))
        return false;
    if (auto *page = qobject_cast<QWidget *>(m_tasks->parent()))
        MessageBar::showError(page, NoAnswerError::text());
    if (m_reread)
        m_reread();
    return true;
}

PageTasks::ErrorHandler CheckedWrites::checked(QString record, PageTasks::ErrorHandler failed, std::function<void()> onReread)
{
    QPointer<CheckedWrites> self(this);
    return [self, record = std::move(record), failed = std::move(failed), onReread = std::move(onReread)](const std::exception &e) {
        if (onReread && self && api::isNoAnswer(e)) {
            if (auto *page = qobject_cast<QWidget *>(self->m_tasks->parent()))
                MessageBar::showError(page, errorText(e));
            self->m_onReread.push_back(onReread);
            self->unanswered(e, record);
            return;
        }
        if (failed) {
            failed(e);
        } else if (self) {
            if (auto *page = qobject_cast<QWidget *>(self->m_tasks->parent()))
                MessageBar::showError(page, errorText(e));
        }
        if (self)
            self->unanswered(e, record);
    };
}
