#pragma once
// The fake host's demo data set: one JSON file per area (tests/fakehost/data/<area>.json) mapping
// each request path to its reply, {"status": N, "body": {...}}. The stand-alone fake host serves
// it, and client tests check that it reads in the shapes the host sends.
#include <QString>
#include <QTextStream>
#include "core/Json.h"
#include "testkit/FakeApiHost.h"

namespace testkit {

inline const char *const demoEmail = "demo@tarvel.test";
inline const char *const demoPassword = "demo123";

// The folder of the data files in the source tree.
QString demoDataFolder();

// Whether a request body meets the condition of an entry "PATH?CONDITION": parts joined by "&",
// each a key whose value is true or "true" ("stock_management"), or "key=value" where the key's
// value, in its text form, is exactly the value ("type=list").
bool bodyMatches(const Json &body, const QString &condition);

// Queues every reply of the folder's files on the host, then the behaviour a file cannot hold:
// sign-in accepts only the demo password, the logo is an image, and entries with a condition
// answer the requests that meet it. False, with a line on `err`, when a file cannot be read.
bool seedDemoData(FakeApiHost &host, const QString &folder, QTextStream &err);

} // namespace testkit
