#pragma once
// For the tests of the request routine itself: a key to send one write directly, to see how it
// goes out. Pages and area clients send writes only through the write routine.
#include "core/WriteKey.h"

namespace testkit {

class DirectWrites {
public:
    static WriteKey key() { return WriteKey(); }
};

} // namespace testkit
