#include "screens/partials/PictureCache.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "screens/partials/NetworkImage.h"

#include <QDebug>
#include <QImage>
#include <QPointer>
#include <QUrl>

namespace {
constexpr int kParallelFetches = 4;
constexpr int kQueueLimit = 64;  // older requests are rows scrolled away long ago

bool fetchable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

PictureCache::PictureCache(QSize size, QObject *parent) : QObject(parent), m_size(size) {}

QPixmap PictureCache::picture(const QString &address)
{
    if (address.isEmpty() || m_failed.contains(address))
        return {};
    if (QPixmap *found = m_pictures.object(address))
        return *found;
    if (!fetchable(address)) {
        m_failed.insert(address);
        return {};
    }
    if (!m_wanted.contains(address)) {
        m_wanted.insert(address);
        m_queue.prepend(address);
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
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address);
    request.connectTimeout = std::chrono::seconds(20);
    request.overallTimeout = std::chrono::seconds(60);
    request.maximumBytes = NetworkImage::maximumBytes;
    QImage image;
    try {
        const HttpReply reply = co_await Http::send(request);
        if (reply.status == 200)
            image.loadFromData(reply.body);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading picture:" << errorText(e);
    }
    if (!self)
        co_return;
    --m_running;
    m_wanted.remove(address);
    if (image.isNull())
        m_failed.insert(address);
    else
        m_pictures.insert(address, new QPixmap(QPixmap::fromImage(
                                       image.scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation))));
    emit arrived(address);
    startNext();
}
