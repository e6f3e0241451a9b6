#pragma once
#include <QString>

namespace testkit {
// Test mode for standard paths (nothing touches the user's real folders), a fresh
// preferences file and session database per executable.
void prepareEnvironment();
// A fresh, empty session store and preferences, for tests that start from nothing.
void resetSession();
// A peer that closes its end while a fake host still writes (a client that gave up mid-reply)
// must not end the run, as a server lives with that. Qt Test takes the signal over for each test
// class, so the hosts call this again on every start.
void ignoreBrokenPipes();
}
