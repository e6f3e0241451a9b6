#pragma once
// Lets a failed QCOMPARE of money or ids print the values ("12.50", "17") instead of nothing.
#include <QByteArray>
#include "core/Id.h"
#include "core/Money.h"

inline char *toString(const Money &amount) { return qstrdup(amount.toText().toUtf8().constData()); }
inline char *toString(const Id &id) { return qstrdup(id.isNull() ? "(no id)" : id.text().toUtf8().constData()); }
