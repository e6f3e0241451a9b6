#pragma once
// Waiting on a signal of an object that may be destroyed before it fires. QCoro's own signal
// wait never resumes in that case: the waiting coroutine and its frame would be left behind.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <optional>
#include <type_traits>

namespace signalwait {

template <typename T, typename Arg>
class SignalOrGone {
public:
    using Value = std::decay_t<Arg>;

    SignalOrGone(T *object, void (T::*signal)(Arg)) : m_object(object), m_signal(signal) {}
    // Copies are made only before the wait starts (GCC copies the awaited value into the frame);
    // the connections exist from then on and refer to the copy that waits.
    ~SignalOrGone() { disconnect(); }

    bool await_ready() const noexcept { return m_object.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_fired = QObject::connect(m_object.data(), m_signal, [this, waiting](Arg value) {
            disconnect();
            m_value = value;
            waiting.resume();
        });
        m_gone = QObject::connect(m_object.data(), &QObject::destroyed, [this, waiting] {
            disconnect();
            // Resumed from the event loop: while the object is still being torn down, the waiting
            // code's own guards (QPointer to a page or dialog) may not read it as gone yet.
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
        });
    }

    std::optional<Value> await_resume() { return std::move(m_value); }

private:
    void disconnect()
    {
        QObject::disconnect(m_fired);
        QObject::disconnect(m_gone);
    }

    QPointer<T> m_object;
    void (T::*m_signal)(Arg);
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_gone;
    std::optional<Value> m_value;
};

} // namespace signalwait

// The signal's argument, or nothing when the object is (or becomes) destroyed first.
//     const std::optional<int> result = co_await signalOrGone(dialog, &QDialog::finished);
template <typename T, typename Arg>
signalwait::SignalOrGone<T, Arg> signalOrGone(std::type_identity_t<T> *object, void (T::*signal)(Arg))
{
    return {object, signal};
}
