#pragma once
// Headers nearly every core file includes; precompiled to keep the build short. Kept to what
// most files use: a whole-module header here is mapped by every file and costs more than it saves.
#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QtCore/qfloat16.h>  // complete, so that comparing a Json in a test finds no half-declared type
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
