/*
 * Keeps the one list of test classes that registrars fill.
 */
#include "testkit/TestRegistry.h"

std::vector<testkit::Registration> &testkit::registry()
{
    // Built on first call, as static registrars across sources run in no fixed order.
    static std::vector<Registration> list;
    return list;
}
