/*
 * Gathers changes behind a single-shot timer whose running state is the only mark of a pending
 * write. The timeout, flush and destruction all end in write, which asks the producer for its
 * values only then.
 */
#include "core/DeferredWrite.h"
#include "core/AppLifecycle.h"
#include "core/Preferences.h"

DeferredWrite::DeferredWrite(Produce produce, std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent), m_produce(std::move(produce))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pause);
    connect(&m_timer, &QTimer::timeout, this, &DeferredWrite::write);
    connect(&AppLifecycle::instance(), &AppLifecycle::leaving, this, &DeferredWrite::flush);
}

DeferredWrite::~DeferredWrite() { flush(); }

void DeferredWrite::schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

bool DeferredWrite::flush()
{
    if (!m_timer.isActive())
        return true;
    // Stopping first clears the pending mark, so the pause cannot end in a second write.
    m_timer.stop();
    return write();
}

bool DeferredWrite::write()
{
    const QVariantMap values = m_produce ? m_produce() : QVariantMap();
    const bool ok = Preferences::instance().setValues(values);
    emit written(ok);
    return ok;
}
