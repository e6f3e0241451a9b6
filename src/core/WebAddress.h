#pragma once
// Addresses that come from the server (document links, report links, pictures, an answer's
// web link) are opened or fetched only when they are http or https with a host: any other
// scheme could start a program or read a local file.
#include <QString>
#include <QUrl>

bool isWebAddress(const QUrl &url);
// The text read strictly as an address first.
bool isWebAddress(const QString &address);
