/*
 * Supplies the shared groundwork for tests that run each registered write through a list of
 * situations, such as a dropped connection or an answer that is cut off. Driver factories are
 * stored as they are registered, and the drivers themselves are built only when a test asks for
 * them; each driver's declaration id then places it in an area, so that tests can be split by
 * area. A scene owns a page harness with a start page at the bottom and, once a driver is given to
 * it, a fake record book wired to that harness's API. The book has to be set after the scene
 * exists, because it is built on the harness's API object.
 */
#include "pages/WriteModes.h"

#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"

#include <QTest>

namespace writemodes {

// Gives the readable text for a mode. A new mode needs a case here and an entry in allModes():
// this function does not feed that list, so a mode named only here is not among those returned
// there.
QString modeName(Mode mode)
{
    // There is no default branch, which lets a compiler with switch warnings on point out a mode
    // that has no text yet.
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
    case Mode::ColleagueSameContent:
        return QStringLiteral("a colleague's record of the same content");
    case Mode::TimedReload:
        return QStringLiteral("the page's timed reload while it waits");
    case Mode::LeftAndReopened:
        return QStringLiteral("the page left and opened again");
    case Mode::FieldOff:
        return QStringLiteral("each compared field one step off");
    case Mode::HostForms:
        return QStringLiteral("every field in the host's other forms");
    case Mode::UnlistedChange:
        return QStringLiteral("each changed field not listed");
    case Mode::NotJsonAnswer:
        return QStringLiteral("booked, answered by a 200 that is not JSON");
    case Mode::ArrayAnswer:
        return QStringLiteral("booked, answered by a 200 holding an array");
    case Mode::GatewayAnswer:
        return QStringLiteral("booked, answered by a proxy's 502 page");
    case Mode::GatewayTimeout:
        return QStringLiteral("booked, answered by a proxy's 504");
    case Mode::CutAnswer:
        return QStringLiteral("booked, the answer cut off mid-body");
    case Mode::StaleBaseline:
        return QStringLiteral("a colleague's record of the same content before the send");
    case Mode::RowsWithoutIds:
        return QStringLiteral("rows without ids");
    case Mode::RefusedAfterBooking:
        return QStringLiteral("booked, then refused with the host's message");
    case Mode::FailedAfterBooking:
        return QStringLiteral("booked, then a 500 with the host's message");
    case Mode::RefusedNotBooked:
        return QStringLiteral("refused without booking");
    case Mode::AnsweredEmpty:
        return QStringLiteral("booked, answered {}");
    case Mode::AnsweredMessageOnly:
        return QStringLiteral("booked, answered with a message only");
    case Mode::AnsweredRecordNull:
        return QStringLiteral("booked, answered with the record null");
    case Mode::AnsweredRecordText:
        return QStringLiteral("booked, answered with a text for the record");
    case Mode::RedirectedToMissing:
        return QStringLiteral("booked, redirected to an address that answers 404");
    case Mode::RedirectedToAnswer:
        return QStringLiteral("booked, redirected to an address that answers 200");
    case Mode::MomentForms:
        return QStringLiteral("moments and days in every host form");
    case Mode::LateLookAlike:
        return QStringLiteral("a look-alike after not found yet, then ours late");
    case Mode::EmptyUnlisted:
        return QStringLiteral("fields sent empty left out of the record");
    case Mode::SecondForm:
        return QStringLiteral("a second new form while the first is not known");
    case Mode::ChangeWhileOut:
        return QStringLiteral("a field changed while the save is out");
    case Mode::SendAgainNotFoundYet:
        return QStringLiteral("Send again from not found yet");
    case Mode::SendAgainChoose:
        return QStringLiteral("Send again over the records offered");
    case Mode::SendAgainLookFailed:
        return QStringLiteral("Send again when the look cannot be made");
    case Mode::SendAgainDiffers:
        return QStringLiteral("Send again when it reads neither as sent nor as before");
    case Mode::SaidNotDone:
        return QStringLiteral("It was not done");
    case Mode::Restarted:
        return QStringLiteral("the program started again");
    case Mode::Narrow:
        return QStringLiteral("at 400 px");
    case Mode::SettledElsewhere:
        return QStringLiteral("settled elsewhere, then the old panel's buttons");
    case Mode::SaidNotDoneBookedLate:
        return QStringLiteral("It was not done, then booked late");
    case Mode::SameContentElsewhere:
        return QStringLiteral("the same content from a second form, booked late");
    case Mode::SameContentNotBooked:
        return QStringLiteral("the same content from a second form, never booked");
    case Mode::TypedWhileUnresolved:
        return QStringLiteral("typed while unresolved");
    case Mode::AnsweredListLagging:
        return QStringLiteral("answered 2xx without the record while the list lags");
    case Mode::OtherUser:
        return QStringLiteral("another user signs in");
    case Mode::RestartedAfterRefusal:
        return QStringLiteral("refused after booking, then a restart");
    }
    // Reached only for a value that matches no case; the caller then gets a null string, which
    // also counts as empty.
    return QString();
}

// Lists the modes by hand, since C++ offers no built-in way to walk an enum. The order is the same
// as that of the cases in modeName(), which makes the two easy to compare when a mode is added.
std::vector<Mode> allModes()
{
    // The sample body of a write is taken from its first rows; the stale baseline needs it.
    return {Mode::DroppedBeforeBooking, Mode::BookedThenDropped, Mode::TimedOutAfterSending, Mode::SlowPressedTwice,
            Mode::LookFailsOnce,        Mode::BaselineFails,     Mode::BookedAfterTheLook,   Mode::ColleagueSameContent,
            Mode::TimedReload,          Mode::LeftAndReopened,   Mode::FieldOff,             Mode::HostForms,
            Mode::UnlistedChange,       Mode::NotJsonAnswer,     Mode::ArrayAnswer,          Mode::GatewayAnswer,
            Mode::GatewayTimeout,       Mode::CutAnswer,         Mode::StaleBaseline,        Mode::RowsWithoutIds,
            Mode::RefusedAfterBooking,  Mode::FailedAfterBooking, Mode::RefusedNotBooked,    Mode::AnsweredEmpty,
            Mode::AnsweredMessageOnly,  Mode::AnsweredRecordNull, Mode::AnsweredRecordText,  Mode::RedirectedToMissing,
            Mode::RedirectedToAnswer,   Mode::MomentForms,       Mode::LateLookAlike,        Mode::EmptyUnlisted,
            Mode::SecondForm,           Mode::ChangeWhileOut,    Mode::SendAgainNotFoundYet, Mode::SendAgainChoose,
            Mode::SendAgainLookFailed,  Mode::SendAgainDiffers,  Mode::SaidNotDone,          Mode::Restarted,
            Mode::Narrow,               Mode::SettledElsewhere,  Mode::SaidNotDoneBookedLate, Mode::SameContentElsewhere,
            Mode::SameContentNotBooked, Mode::TypedWhileUnresolved, Mode::AnsweredListLagging, Mode::OtherUser,
            Mode::RestartedAfterRefusal};
}

namespace {
// The areas of the declarations' ids, grouped so that each test takes a similar share.
const QList<QPair<QString, QStringList>> &areaGroups()
{
    // Built on the first call and shared afterwards, so the reference handed out stays valid and
    // callers can loop over it without a copy. Prefixes are written without a trailing slash,
    // because area() adds the slash itself when it compares.
    static const QList<QPair<QString, QStringList>> groups{
        {QStringLiteral("till"), {QStringLiteral("pos/order"), QStringLiteral("pos/session"), QStringLiteral("pos/cashup"),
                                  QStringLiteral("pos/receipt")}},
        {QStringLiteral("pos"), {QStringLiteral("pos")}},
        {QStringLiteral("accounting"), {QStringLiteral("payments"), QStringLiteral("accounting")}},
        {QStringLiteral("banking"), {QStringLiteral("banking")}},
        {QStringLiteral("invoices"), {QStringLiteral("invoice"), QStringLiteral("document")}},
        {QStringLiteral("quotations"), {QStringLiteral("quotation")}},
        {QStringLiteral("stock"), {QStringLiteral("stock"), QStringLiteral("product")}},
        {QStringLiteral("partners"), {QStringLiteral("partner"), QStringLiteral("calendar")}},
        {QStringLiteral("people"), {QStringLiteral("message"), QStringLiteral("ticket"), QStringLiteral("account"),
                                    QStringLiteral("organisation"), QStringLiteral("user")}},
    };
    return groups;
}
} // namespace

// Finds the area by the longest prefix that matches the id in whole path segments. The declaration
// pointer is read without a check, so it must be set before this is called.
QString Driver::area() const
{
    const QString id = QString::fromLatin1(decl->id);
    // The most particular prefix names the area.
    QString best;
    // Starts below every possible length, so the first match is always taken.
    int length = -1;
    // An id such as pos/order/add matches both pos (3 characters) and pos/order (9), so it lands
    // in till rather than pos, whichever group is listed first. The added slash keeps pos/orders
    // from matching pos/order; it still matches pos and goes there. An id like position matches
    // neither.
    for (const auto &[area, prefixes] : areaGroups())
        for (const QString &prefix : prefixes)
            if ((id == prefix || id.startsWith(prefix + u'/')) && prefix.size() > length) {
                best = area;
                length = int(prefix.size());
            }
    // An id outside all the groups is still given an area, so a driver with a new kind of id is
    // not lost when tests are split by area.
    return best.isEmpty() ? QStringLiteral("other") : best;
}

// Returns the area names in group order with the fallback last. The fallback text must stay equal
// to the one in Driver::area(), or drivers that fall back would belong to an area this list does
// not hold.
QStringList areas()
{
    QStringList all;
    for (const auto &[area, prefixes] : areaGroups())
        all << area;
    return all << QStringLiteral("other");
}

// Builds the harness first, since the later steps go through it. The start page must be the first
// page opened, because backToStart() treats the first page of the navigator as the place to return
// to.
Scene::Scene()
{
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.language = QStringLiteral("en");
    options.size = QSize(1400, 900);
    // The route must be the same text as the one opened below.
    options.standIns = {QStringLiteral("/write-modes-start")};
    m_harness = std::make_unique<testkit::PageHarness>(options);
    // By default a failed check records the failure and returns from the constructor, so the steps
    // below are skipped although the object itself exists.
    QVERIFY(m_harness->started());
    // A page under every page opened, so that leaving one is going back.
    m_harness->open(QStringLiteral("/write-modes-start"));
    // Preferences are reached through one shared instance, so these values are not private to this
    // scene.
    Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
    Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
    Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
    // Drops are answered on kept connections, as a real host's are.
    m_harness->api().setKeepAlive(true);
    // Done last, so that messages left by an earlier scene or raised while this one was set up do
    // not show up in what a test reads from the history. The history is static, not held by the
    // scene.
    MessageBar::clearHistory();
}

// Opens a page on top of those already there and lets the harness settle before handing it back.
// The scene keeps no pointer to the page.
QWidget *Scene::open(const QString &route, const QVariant &argument)
{
    QWidget *page = m_harness->open(route, argument);
    m_harness->settle();
    return page;
}

// Pops the pages above the first one, so a page is left by going back and not by opening another
// over it.
void Scene::backToStart()
{
    Navigator &navigator = m_harness->navigator();
    // The list may be empty, and first() must not be called on an empty list, hence the check
    // before popping.
    const QList<QWidget *> pages = navigator.pages();
    if (!pages.isEmpty())
        navigator.popUntil(pages.first());
    m_harness->settle();
}

// Replaces the scene's book with one for the given driver's paths and list key. Call it again for
// each driver; the settings of the previous book are not carried over.
void Scene::useBook(const Driver &driver)
{
    // The new book is fully built before the assignment destroys the old one, so for a moment both
    // exist on the same API object.
    m_book = std::make_unique<testkit::FakeRecordBook>(m_harness->api(), driver.writePath, driver.readPath, driver.listKey);
    // This hook and the three after it are optional. One that the driver leaves unset is not
    // passed on, so the book keeps its own behaviour for that part instead of receiving an empty
    // function.
    if (driver.isRead)
        m_book->setIsRead(driver.isRead);
    if (driver.recordOf)
        m_book->setRecordOf(driver.recordOf);
    if (driver.listReply)
        m_book->setListReply(driver.listReply);
    if (driver.removes)
        m_book->setRemoves(driver.removes);
    // The host masks its secrets in every read.
    m_book->setMasked(driver.masked);
}

namespace {
// Holds the registered factories. Being a local static, the list is created on first use, so a
// registration that runs during program start finds it ready whatever order the source files are
// initialised in.
std::vector<std::function<Driver()>> &makers()
{
    static std::vector<std::function<Driver()>> all;
    return all;
}
} // namespace

// Runs every registered factory on each call, so two calls give separately built drivers. They
// come in order of registration, which C++ does not fix between source files when the
// registrations are globals; tests should not rely on a position in this list.
std::vector<Driver> drivers()
{
    // Made when the test runs, not when the program starts: a driver may need the application.
    std::vector<Driver> all;
    for (const auto &make : makers())
        all.push_back(make());
    return all;
}

// Only stores the factory and does not run it, which is what makes registering possible before the
// application exists. Nothing is removed when the registration object goes away, so whatever the
// factory captures must outlive later calls to drivers().
DriverRegistration::DriverRegistration(std::function<Driver()> make) { makers().push_back(std::move(make)); }

} // namespace writemodes
