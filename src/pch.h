#pragma once
// Headers nearly every file includes; precompiled to keep the build short.
#include <QtCore>
#include <QtWidgets>
#include <QtNetwork>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <optional>
#include <memory>
#include <functional>
