#include "core/inventory/SavedCounts.h"
#include "core/AppLifecycle.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QCoroFuture>

namespace inventory {

namespace {
QString &testFolder()
{
    static QString folder;
    return folder;
}

const char *fileName(SavedCounts::Kind kind) { return kind == SavedCounts::Selective ? "selective_count.json" : "full_count.json"; }

// Where a previous version kept the count.
QString legacyKey(SavedCounts::Kind kind)
{
    return kind == SavedCounts::Selective ? prefs::selectiveCountState.key() : prefs::fullCountState.key();
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // What was counted is the business's, as the preferences are: the user's alone.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qDebug() << "Error writing a saved count:" << file.errorString();
        return false;
    }
    file.write(text);
    if (!file.commit()) {
        qDebug() << "Error writing a saved count:" << file.errorString();
        return false;
    }
    return true;
}
} // namespace

SavedCounts &SavedCounts::instance()
{
    static SavedCounts *store = [] {
        const QString folder = testFolder().isEmpty() ? QFileInfo(Preferences::instance().filePath()).absolutePath() : testFolder();
        return new SavedCounts(folder, &Preferences::instance());
    }();
    return *store;
}

void SavedCounts::useFolder(const QString &folder) { testFolder() = folder; }

SavedCounts::SavedCounts(QString folder, Preferences *legacy, std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_legacy(legacy)
{
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
    for (const Kind kind : {Selective, Full}) {
        QTimer &timer = m_pauses[kind];
        timer.setSingleShot(true);
        timer.setInterval(pause);
        connect(&timer, &QTimer::timeout, this, [this, kind] { writeTaken(kind); });
    }
    // A window left behind keeps what was typed at once, written off its thread as ever; only the
    // program's end waits for the writing.
    connect(&AppLifecycle::instance(), &AppLifecycle::leaving, this, [this] {
        takeNow(Selective);
        takeNow(Full);
    });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SavedCounts::flush);
}

SavedCounts::~SavedCounts() { flush(); }

QString SavedCounts::filePath(Kind kind) const { return m_folder + QLatin1Char('/') + QLatin1String(fileName(kind)); }

void SavedCounts::changed(Kind kind, Take take)
{
    m_waiting[kind] = std::move(take);
    if (!m_pauses[kind].isActive())
        m_pauses[kind].start();
}

void SavedCounts::takeNow(Kind kind)
{
    if (m_pauses[kind].isActive()) {
        m_pauses[kind].stop();
        writeTaken(kind);
    }
}

void SavedCounts::writeTaken(Kind kind)
{
    Take take = std::exchange(m_waiting[kind], Take());
    if (!take)
        return;
    // Taken here, on the window's thread: the sheet shares the page's rows and counts, so this
    // costs nothing, and what the page changes next leaves this copy as it is.
    auto count = std::make_shared<const CountSnapshot>(take());
    // Told back on the window's thread; the store outlives its thread's work (it waits for it).
    m_thread.start([this, count, path = filePath(kind), kind] {
        const bool ok = writeFile(path, savedCountText(count->sheet, count->at, count->searchTerm));
        QMetaObject::invokeMethod(
            this,
            [this, kind, ok] {
                if (ok)
                    forgetLegacy(kind);
                emit written(kind, ok);
            },
            Qt::QueuedConnection);
    });
}

void SavedCounts::forgetLegacy(Kind kind)
{
    if (m_legacy && m_legacy->containsKey(legacyKey(kind)))
        m_legacy->remove(legacyKey(kind));
}

QCoro::Task<std::optional<SavedCount>> SavedCounts::read(Kind kind)
{
    // The latest change is written first, and read back in its turn.
    takeNow(kind);
    const std::optional<QString> legacy = m_legacy ? m_legacy->getString(legacyKey(kind)) : std::nullopt;
    auto promise = std::make_shared<QPromise<std::optional<SavedCount>>>();
    QFuture<std::optional<SavedCount>> read = promise->future();
    promise->start();
    m_thread.start([promise, path = filePath(kind), legacy] {
        std::optional<SavedCount> saved;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            saved = readSavedCount(file.readAll());
        else if (legacy)
            saved = readSavedCount(*legacy);
        promise->addResult(std::move(saved));
        promise->finish();
    });
    co_return co_await read;
}

void SavedCounts::remove(Kind kind)
{
    m_pauses[kind].stop();
    m_waiting[kind] = Take();
    forgetLegacy(kind);
    m_thread.start([path = filePath(kind)] { QFile::remove(path); });
}

void SavedCounts::flush()
{
    for (const Kind kind : {Selective, Full})
        takeNow(kind);
    m_thread.waitForDone();
    // What the writes tell arrives on this thread's next turn; a flush asked for it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SavedCounts::clear()
{
    for (const Kind kind : {Selective, Full}) {
        m_pauses[kind].stop();
        m_waiting[kind] = Take();
        remove(kind);
    }
    m_thread.waitForDone();
}

} // namespace inventory
