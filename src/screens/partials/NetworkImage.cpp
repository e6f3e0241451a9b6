/*
 * Shows a fetched picture in a label of fixed size. Each load takes a new generation number, shows
 * the loading picture and starts a coroutine that fetches and decodes the bytes. When the
 * coroutine resumes it touches the label only if it still exists and its number is still the
 * newest, so an overtaken load emits nothing.
 */
#include "screens/partials/NetworkImage.h"
#include "api/Pictures.h"

#include <QImage>
#include <QPointer>

NetworkImage::NetworkImage(const QSize &size, QWidget *parent) : QLabel(parent), m_size(size)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
}

void NetworkImage::load(const QString &address, const QPixmap &loading, const QPixmap &error)
{
    m_error = error;
    // Raised before the address check, so that even a refused address makes an earlier fetch drop
    // its answer.
    const int generation = ++m_generation;
    if (!api::isPictureAddress(address)) {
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

QCoro::Task<QImage> fetchImage(QString address)
{
    if (!api::isPictureAddress(address))
        co_return QImage();
    co_return QImage::fromData(co_await api::fetchPicture(address));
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
