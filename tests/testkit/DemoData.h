#pragma once
// The seeded demo data of the fake host (tests/fakehost/data, one JSON file per area mapping
// request paths to replies), for trying the program by hand and for the whole-page checks that
// need pages with rows in them.
#include <QHash>
#include <QString>
#include <optional>
#include <QTextStream>
#include "testkit/FakeApiHost.h"

namespace testkit {

inline constexpr const char *kDemoEmail = "demo@tarvel.test";
inline constexpr const char *kDemoPassword = "demo123";

// Queues every data file's replies on the host, plus what a file cannot hold: sign-in accepts
// only the demo password, and the logo is an image. False (with the reason on `err`) when a file
// cannot be read.
bool seedDemoData(FakeApiHost &host, const QString &folder, QTextStream &err);
// The replies of the data files as seedDemoData gives them to the host, by their entry's name
// ("PATH", or "PATH?conditions"); nothing (with the reason on `err`) when a file cannot be read.
std::optional<QHash<QString, ScriptedReply>> demoReplies(const FakeApiHost &host, const QString &folder, QTextStream &err);
// The folder of the program's demo data.
QString demoDataFolder();

} // namespace testkit
