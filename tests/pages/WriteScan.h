#pragma once
// Finds, in the program's sources, every function that sends a request the program does not
// declare repeatable: the writes. A request is a read only where its call says so (Repeatable, a
// GET, a request marked repeatable) or, for the point of sale, where its body is one the request
// routine itself sends as a read. Anything the scan cannot decide counts as a write, so a new
// write is found even when it is sent an unusual way; a routine that hands its caller's body or
// choice on (a file's own sending helper) is judged at its callers.
#include <QString>
#include <QStringList>

namespace writescan {

// "<path under the source folder> <function>", sorted: "api/pos/Sessions.cpp createSession".
QStringList writesIn(const QString &sourceRoot);

} // namespace writescan
