#pragma once
// What a request that books or changes something needs to go out: only the one routine that
// decides a write's outcome when its answer never comes (api::WriteRoutine) can make one. A page
// or a client that tried to send a write any other way would not compile, so every write goes
// out with its declaration and is checked the same way when its answer is lost.
//
// The key also tells the routine whether the write itself went out: a send that fails on a read
// made before it (a link fetched first) did nothing, while an unusable answer to the write may
// follow a booking.
#include <memory>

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

    // The request routine marks the key when the write's request is made.
    void markSent() const { m_state->sent = true; }
    bool sent() const { return m_state->sent; }
    // The status of the write's reply, once one came (0 before).
    void markAnswered(int status) const { m_state->status = status; }
    int answeredStatus() const { return m_state->status; }

private:
    WriteKey() = default;
    friend class api::WriteRoutine;
    // The request routine's own tests send single writes to see how they go out.
    friend class testkit::DirectWrites;
    struct State {
        bool sent = false;
        int status = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
