/*
 * Hands out scaled pictures by address and fetches the missing ones in the background. picture()
 * answers from the cache or queues the address, startNext() turns queued addresses into running
 * fetches, and fetch() stores the result, emits arrived() and calls startNext() again. An address
 * stays in m_wanted while queued or running, so repeated paints queue it once.
 */
#include "screens/partials/PictureCache.h"
#include "api/Pictures.h"
#include "screens/partials/NetworkImage.h"

#include <QImage>
#include <QPointer>

namespace {
constexpr int kParallelFetches = 4;
constexpr int kQueueLimit = 64;  // older requests are rows scrolled away long ago
} // namespace

PictureCache::PictureCache(QSize size, QObject *parent) : QObject(parent), m_size(size) {}

QPixmap PictureCache::picture(const QString &address)
{
    if (address.isEmpty() || m_failed.contains(address))
        return {};
    if (QPixmap *found = m_pictures.object(address))
        return *found;
    if (!api::isPictureAddress(address)) {
        m_failed.insert(address);
        return {};
    }
    if (!m_wanted.contains(address)) {
        m_wanted.insert(address);
        m_queue.prepend(address);
        // A dropped address also leaves m_wanted, so a later paint can queue it again.
        while (m_queue.size() > kQueueLimit)
            m_wanted.remove(m_queue.takeLast());
        startNext();
    }
    return {};
}

void PictureCache::startNext()
{
    while (m_running < kParallelFetches && !m_queue.isEmpty()) {
        ++m_running;
        fetch(m_queue.takeFirst());
    }
}

QCoro::Task<void> PictureCache::fetch(QString address)
{
    QPointer<PictureCache> self(this);
    const QImage image = co_await fetchImage(address);
    // The cache may be destroyed during the await, so members are touched only after this check.
    if (!self)
        co_return;
    --m_running;
    m_wanted.remove(address);
    // A failed address is not tried again; a 200x100 picture for a 40x40 size is kept as 80x40.
    if (image.isNull())
        m_failed.insert(address);
    else
        m_pictures.insert(address, new QPixmap(QPixmap::fromImage(
                                       image.scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation))));
    emit arrived(address);
    startNext();
}
