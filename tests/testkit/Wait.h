#pragma once
// A wait inside a test's helper (an opening page that loads, a dialog that opens) that fails the
// test where it ran out, rather than letting the test go on against what never came.
#include <QTest>
#include <source_location>

namespace testkit {

// Waits for the condition; when the time runs out, the test fails at the caller's line naming
// `what`, and the answer is false.
template <typename Condition>
bool waitFor(Condition condition, const char *what, int timeoutMs = 5000,
             std::source_location at = std::source_location::current())
{
    if (QTest::qWaitFor(condition, timeoutMs))
        return true;
    QTest::qFail(what, at.file_name(), int(at.line()));
    return false;
}

} // namespace testkit
