#pragma once
// Pictures from web addresses (organisation logos, product and partner pictures): one fetch for
// every screen that shows them, with the same address rule, limits and size cap.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace api {

// Pictures stop downloading past this size.
inline constexpr qint64 pictureMaximumBytes = 5 * 1024 * 1024;

// Only http and https addresses with a host are fetched.
bool isPictureAddress(const QString &address);

// The picture's bytes: a GET with 20 s to connect and 60 s in all. Empty when the address is not
// a web address, the host answers other than 200, the reply passes the size cap or the fetch
// fails; a failure is logged without the address.
QCoro::Task<QByteArray> fetchPicture(QString address);

} // namespace api
