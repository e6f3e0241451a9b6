#pragma once
// What a request that books or changes something needs to go out: only the one routine that
// decides a write's outcome when its answer never comes (api::WriteRoutine) can make one. A page
// or a client that tried to send a write any other way would not compile, so every write goes
// out with its declaration and is checked the same way when its answer is lost.
namespace api {
class WriteRoutine;
}
namespace testkit {
class DirectWrites;
}

class WriteKey {
public:
    WriteKey(const WriteKey &) = default;
    WriteKey &operator=(const WriteKey &) = default;

private:
    WriteKey() = default;
    friend class api::WriteRoutine;
    // The request routine's own tests send single writes to see how they go out.
    friend class testkit::DirectWrites;
};
