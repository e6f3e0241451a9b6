#pragma once
#include <QString>

namespace testkit {
// Test mode for standard paths (nothing touches the user's real folders), a fresh
// preferences file and session database per executable.
void prepareEnvironment();
// A fresh, empty session store and preferences, for tests that start from nothing.
void resetSession();
}
