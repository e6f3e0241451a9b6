#pragma once
// A write to the preferences that waits a moment. The store rewrites its whole file on every
// change, while a till changes its cart at every scan: the first change starts a short pause, and
// one write at its end carries every change made meanwhile (the pause is not restarted, so a
// stream of changes is still written every pause). What is written is produced at the time of
// the write, so it is always the latest state.
//
//     DeferredWrite m_write{[this] { return QVariantMap{{key, text()}}; }};
//     m_write.schedule();   // after each change
//
// A pending write goes out at the end of the pause, on flush(), when the application is left
// (AppLifecycle::leaving) and when the writer is destroyed. Its producer still runs then: declare
// the writer after the members the producer reads, so that it is destroyed before them.
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>

class DeferredWrite : public QObject {
    Q_OBJECT
public:
    using Produce = std::function<QVariantMap()>;
    static constexpr std::chrono::milliseconds defaultPause{400};

    explicit DeferredWrite(Produce produce, std::chrono::milliseconds pause = defaultPause, QObject *parent = nullptr);
    ~DeferredWrite() override;

    // A change was made: write within the pause.
    void schedule();
    bool isPending() const { return m_timer.isActive(); }
    // Writes now when a write is pending; false only when the store could not write its file.
    bool flush();
    // Drops a pending write (what it would have written is no longer wanted).
    void cancel() { m_timer.stop(); }

signals:
    // A write was made; ok is false when the store could not write its file.
    void written(bool ok);

private:
    bool write();
    Produce m_produce;
    QTimer m_timer;
};
