/*
 * Fetches a picture into memory as a coroutine that turns a refused address, an unsuitable reply
 * or a thrown exception into the same empty result, so callers see no exception from the request.
 */
#include "api/Pictures.h"
#include "core/WebAddress.h"
#include "core/AppError.h"
#include "core/Http.h"

#include <QDebug>
#include <QUrl>

namespace api {

bool isPictureAddress(const QString &address)
{
    return isWebAddress(address);
}

QCoro::Task<QByteArray> fetchPicture(QString address)
{
    if (!isPictureAddress(address))
        co_return QByteArray();
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address, QUrl::StrictMode);
    request.connectTimeout = Timeouts::scale(std::chrono::seconds(20));
    request.overallTimeout = Timeouts::scale(std::chrono::seconds(60));
    request.maximumBytes = pictureMaximumBytes;
    try {
        const HttpReply reply = co_await Http::send(request);
        // The cap itself still passes: 5242880 bytes are returned, one byte more gives the empty
        // result.
        if (reply.status == 200 && reply.body.size() <= pictureMaximumBytes)
            co_return reply.body;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading picture:" << errorText(e);
    }
    co_return QByteArray();
}

} // namespace api
