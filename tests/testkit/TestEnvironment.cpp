#include "testkit/TestEnvironment.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

void testkit::prepareEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir documents;
    DatabaseHelper::setDirectoryForTests(documents.path());
    Preferences::instance().clear();
}

void testkit::resetSession()
{
    DatabaseHelper::instance().resetForTests();
    QFile::remove(DatabaseHelper::databasePath());
    Preferences::instance().clear();
}
