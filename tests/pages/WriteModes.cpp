#include "pages/WriteModes.h"

#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"

#include <QTest>

namespace writemodes {

QString modeName(Mode mode)
{
    switch (mode) {
    case Mode::DroppedBeforeBooking:
        return QStringLiteral("dropped before booking");
    case Mode::BookedThenDropped:
        return QStringLiteral("booked, then dropped");
    case Mode::TimedOutAfterSending:
        return QStringLiteral("timed out after sending");
    case Mode::SlowPressedTwice:
        return QStringLiteral("slow, pressed twice");
    case Mode::LookFailsOnce:
        return QStringLiteral("booked, then the look fails once");
    case Mode::BaselineFails:
        return QStringLiteral("the baseline read fails");
    case Mode::BookedAfterTheLook:
        return QStringLiteral("booked after the look");
    case Mode::ColleagueOtherContent:
        return QStringLiteral("a colleague's look-alike of other content");
    case Mode::ColleagueSameContent:
        return QStringLiteral("a colleague's record of the same content");
    case Mode::HostNormalises:
        return QStringLiteral("the host normalises texts and masks secrets");
    case Mode::RowsWithoutIds:
        return QStringLiteral("rows without ids");
    case Mode::TimedReload:
        return QStringLiteral("the page's timed reload while it waits");
    case Mode::LeftAndReopened:
        return QStringLiteral("the page left and opened again");
    }
    return QString();
}

std::vector<Mode> allModes()
{
    return {Mode::DroppedBeforeBooking, Mode::BookedThenDropped, Mode::TimedOutAfterSending, Mode::SlowPressedTwice,
            Mode::LookFailsOnce,        Mode::BaselineFails,     Mode::BookedAfterTheLook,   Mode::ColleagueOtherContent,
            Mode::ColleagueSameContent, Mode::HostNormalises,    Mode::RowsWithoutIds,       Mode::TimedReload,
            Mode::LeftAndReopened};
}

Scene::Scene()
{
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.language = QStringLiteral("en");
    options.size = QSize(1400, 900);
    options.standIns = {QStringLiteral("/write-modes-start")};
    m_harness = std::make_unique<testkit::PageHarness>(options);
    QVERIFY(m_harness->started());
    // A page under every page opened, so that leaving one is going back.
    m_harness->open(QStringLiteral("/write-modes-start"));
    Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
    Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
    Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
    // Drops are answered on kept connections, as a real host's are.
    m_harness->api().setKeepAlive(true);
    MessageBar::clearHistory();
}

QWidget *Scene::open(const QString &route, const QVariant &argument)
{
    QWidget *page = m_harness->open(route, argument);
    m_harness->settle();
    return page;
}

void Scene::backToStart()
{
    Navigator &navigator = m_harness->navigator();
    const QList<QWidget *> pages = navigator.pages();
    if (!pages.isEmpty())
        navigator.popUntil(pages.first());
    m_harness->settle();
}

void Scene::useBook(const Driver &driver)
{
    m_book = std::make_unique<testkit::FakeRecordBook>(m_harness->api(), driver.writePath, driver.readPath, driver.listKey);
    if (driver.isRead)
        m_book->setIsRead(driver.isRead);
    if (driver.recordOf)
        m_book->setRecordOf(driver.recordOf);
    if (driver.listReply)
        m_book->setListReply(driver.listReply);
    if (driver.removes)
        m_book->setRemoves(driver.removes);
}

namespace {
std::vector<std::function<Driver()>> &makers()
{
    static std::vector<std::function<Driver()>> all;
    return all;
}
} // namespace

std::vector<Driver> drivers()
{
    // Made when the test runs, not when the program starts: a driver may need the application.
    std::vector<Driver> all;
    for (const auto &make : makers())
        all.push_back(make());
    return all;
}

DriverRegistration::DriverRegistration(std::function<Driver()> make) { makers().push_back(std::move(make)); }

} // namespace writemodes
