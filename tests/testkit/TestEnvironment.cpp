#include "testkit/TestEnvironment.h"
#include "api/Writes.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/inventory/SavedCounts.h"
#include "core/printing/PrinterDiscovery.h"
#include "platform/PrinterChannel.h"
#include "services/NativePrinterService.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/FakePrinterNetwork.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

void testkit::prepareEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    // The preferences are the process's own: shards of one test program run side by side.
    static QTemporaryDir preferences;
    Preferences::useFolderForTests(preferences.path());
    // The session store and where an earlier version kept it, both the test's own.
    static QTemporaryDir folders;
    DatabaseHelper::setDirectoriesForTests(folders.filePath(QStringLiteral("data")), folders.filePath(QStringLiteral("Documents")));
    // Kept counts are files: a run of the suite beside another must not offer the other's.
    static QTemporaryDir counts;
    inventory::SavedCounts::useFolder(counts.path());
    // So are unresolved writes.
    static QTemporaryDir writes;
    api::PendingWrites::useFolder(writes.path());
    Preferences::instance().clear();
    // Printers are reached only through a test's own fakes: the host channel has no handler
    // (no test talks to the machine's print system), and discovery connects to 127.0.0.1 only.
    auto closed = std::make_unique<FakePrinterChannel>();
    closed->handled = false;
    PrinterChannels::install(std::move(closed));
    printing::defaultDiscoveryNetwork() = loopbackOnlyNetwork();
    NativePrinterService::instance().setDiscoveryNetwork(loopbackOnlyNetwork());
}

void testkit::ignoreBrokenPipes()
{
    ::signal(SIGPIPE, SIG_IGN);
}

void testkit::resetSession()
{
    DatabaseHelper::instance().resetForTests();
    QFile::remove(DatabaseHelper::databasePath());
    Preferences::instance().clear();
    inventory::SavedCounts::instance().clear();
    // Writes left unresolved by an earlier test are not this one's.
    api::PendingWrites::instance().forgetAll();
}
