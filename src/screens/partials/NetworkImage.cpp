#include "screens/partials/NetworkImage.h"
#include "core/AppError.h"
#include "core/Http.h"

#include <QDebug>
#include <QImage>
#include <QPointer>
#include <QUrl>

NetworkImage::NetworkImage(const QSize &size, QWidget *parent) : QLabel(parent), m_size(size)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
}

void NetworkImage::load(const QString &address, const QPixmap &loading, const QPixmap &error)
{
    m_error = error;
    const int generation = ++m_generation;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail();
        return;
    }
    m_state = State::Loading;
    setPixmap(loading);
    fetch(address, generation);
}

void NetworkImage::fail()
{
    m_state = State::Failed;
    setPixmap(m_error);
    emit finished(false);
}

QCoro::Task<QImage> NetworkImage::fetchImage(QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return QImage();
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.connectTimeout = Timeouts::scale(std::chrono::seconds(20));
    request.overallTimeout = Timeouts::scale(std::chrono::seconds(60));
    request.maximumBytes = maximumBytes;
    QImage image;
    try {
        const HttpReply reply = co_await Http::send(request);
        if (reply.status == 200 && reply.body.size() <= maximumBytes)
            image.loadFromData(reply.body);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading picture:" << errorText(e);
    }
    co_return image;
}

QCoro::Task<void> NetworkImage::fetch(QString address, int generation)
{
    QPointer<NetworkImage> self(this);
    const QImage image = co_await fetchImage(address);
    if (!self || generation != m_generation)
        co_return;
    if (image.isNull()) {
        fail();
        co_return;
    }
    m_state = State::Loaded;
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(m_size * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(pixmap);
    emit finished(true);
}
