#pragma once
// Every declared write (api/WriteCatalog.h), driven through its page as a user sends it, against a
// host that answers it in each of the ways a real host can leave its outcome unknown. A driver
// says how to reach the write on its page and how the host keeps the records it changes; the
// modes are the same for every write, and so are the checks: how often the write arrived, what
// the user is told, and what stays offered.
//
//     WRITE_DRIVER(ticketCreate) {
//         Driver d(api::declared::createTicket, "/support-tickets", "/help/create", "/help/tickets", "tickets");
//         d.open = [](Scene &s) { return s.open("/support-tickets"); };
//         d.press = [](Scene &s, QWidget *page) { ... type the subject, press "Submit" ... };
//         d.offered = [](Scene &s, QWidget *page) { return button(page, "newTicket")->isEnabled(); };
//         return d;
//     }
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "api/Writes.h"
#include "core/Json.h"
#include "testkit/FakeRecordBook.h"
#include "testkit/PageHarness.h"

namespace writemodes {

enum class Mode {
    DroppedBeforeBooking,   // the connection drops before the host books it
    BookedThenDropped,      // booked, then the connection drops
    TimedOutAfterSending,   // booked, and the answer never comes within the time
    SlowPressedTwice,       // the host is slow; the user presses again while it is out
    LookFailsOnce,          // booked, dropped, and the read that looks fails once
    BaselineFails,          // a create: the read before sending fails (an earlier look-alike is listed)
    BookedAfterTheLook,     // dropped, and the host books it only after the page has looked
    ColleagueSameContent,   // a create: a colleague's record of the same content appears meanwhile
    TimedReload,            // unresolved, the page reloads by itself
    LeftAndReopened,        // unresolved, the page is left and opened again
    // Made from what the write compares (its declaration, applied to the body the page sent):
    FieldOff,               // for each compared field, a record equal to what was sent but that field, one step off
    HostForms,              // the host lists every compared field in another of its forms
    UnlistedChange,         // a set: for each changed field, the host lists the record without it
    NotJsonAnswer,          // booked, and answered by a 200 that is not JSON
    ArrayAnswer,            // booked, and answered by a 200 holding an array
    GatewayAnswer,          // booked, and answered by a proxy's 502 page
    GatewayTimeout,         // booked, and answered by a proxy's 504
    CutAnswer,              // booked, and the answer cut off mid-body
    StaleBaseline,          // a create: a colleague's record of the same content, booked after the page read and before the send
    RowsWithoutIds,         // a create: the host lists its records without ids; after the user chooses, no id is sent empty
    RefusedAfterBooking,    // booked, then refused (400) with the host's message: the next press looks first
    FailedAfterBooking,     // booked, then a 500 with the host's message: the next press looks first
    RefusedNotBooked,       // refused without booking: the next press sends once more
    AnsweredEmpty,          // booked, and answered {}
    AnsweredMessageOnly,    // booked, and answered {"message": "ok"}
    AnsweredRecordNull,     // booked, and answered with the record's key null
    AnsweredRecordText,     // booked, and answered with the record's key holding a text
    RedirectedToMissing,    // booked, and answered 303 to an address that answers 404
    RedirectedToAnswer,     // booked, and answered 303 to an address that answers 200
    MomentForms,            // booked, dropped, and each moment and day sent listed in each of the host's forms, east and west of UTC
    LateLookAlike,          // a create not found yet; a colleague's of the same content appears, then ours late
    EmptyUnlisted,          // booked, dropped, and every field sent empty left out of the host's record
    // What each page does with its write (every page that writes):
    SecondForm,             // a create not known yet; a second new form of the same kind, filled otherwise, is sent
    ChangeWhileOut,         // a field changed while the save is out
    SendAgainNotFoundYet,   // "Send again" from "not found yet"
    SendAgainChoose,        // "Send again" over the records offered
    SendAgainLookFailed,    // "Send again" when the look cannot be made (or no read shows the write)
    SendAgainDiffers,       // "Send again" when the record reads neither as sent nor as before
    SaidNotDone,            // "It was not done" from an unresolved state
    Restarted,              // unresolved, and the program started again
    Narrow,                 // unresolved, in a window 400 px wide
    // The write's life around its send:
    SettledElsewhere,       // unresolved; settled as another page settles it; then every button of the old panel
    SaidNotDoneBookedLate,  // "It was not done", the host books it late; the next press looks first
    SameContentElsewhere,   // unresolved, booked late; the same content from a second form or page looks first
    SameContentNotBooked,   // unresolved, never booked; the same content from a second form or page goes once
    TypedWhileUnresolved,   // unresolved; a field typed, then Check again finds it
    AnsweredListLagging,    // a create answered 2xx without its record while the list lags: only looked for
    OtherUser,              // unresolved; another user signs in (same, then another organisation); then the first again
    RestartedAfterRefusal,  // refused after booking, the program started again; the next press looks first
};
QString modeName(Mode mode);
std::vector<Mode> allModes();

class Scene;

struct Driver {
    Driver(const api::WriteDecl &decl, QString name, QString writePath, QString readPath, std::string listKey)
        : decl(&decl), name(std::move(name)), writePath(std::move(writePath)), readPath(std::move(readPath)),
          listKey(std::move(listKey))
    {
    }

    const api::WriteDecl *decl = nullptr;
    QString name;                // the row's name: the page and the action
    QString writePath;
    QString readPath;            // what the write's look reads
    std::string listKey;         // the list in that read's reply
    // Which requests to a shared path only read, and which are this write.
    std::function<bool(const Json &body)> isRead;
    std::function<bool(const Json &body)> isWrite;
    // The record the host keeps of what was sent (by default the body with an "id"); a write that
    // changes a record gives that record's id back.
    std::function<Json(const Json &sent, qint64 newId)> recordOf;
    // A write that removes a record (a deletion): the id of the record it removes.
    std::function<QString(const Json &sent)> removes;
    // The whole read reply made from the records (by default {listKey: [...]}).
    std::function<Json(const QList<Json> &records, const Json &body)> listReply;
    QStringList masked;          // keys the host masks (secrets)
    // Leaves the write sends and compares that the host's record (recordOf) does not list, each
    // with the reason ("/partner/street": "the host lists a partner's addresses apart").
    std::vector<std::pair<std::string, QString>> notListed;
    // The answer holds the record (answerOf) but the page reads nothing of it: why. An answer
    // without the record is then an answer, not a look.
    QString answerUnread;

    // What else the page needs from the host; records held before the page opens.
    std::function<void(Scene &)> setUp;
    // Opens the page, loaded.
    std::function<QWidget *(Scene &)> open;
    // The user's action up to the write going out.
    std::function<void(Scene &, QWidget *page)> press;
    // The page offers the action now, to be taken as a fresh write.
    std::function<bool(Scene &, QWidget *page)> offered;
    // The page shows its write unresolved (by default: its check view shows what the look found);
    // for a write that asks before it goes again, what says so.
    std::function<bool(Scene &, QWidget *page)> showsUnresolved;
    // Leaves the page as a user does (by default the back action); the page may be gone after.
    std::function<void(Scene &, QWidget *page)> leave;
    // The page's own timed reload; none: the page has no timed reload, and the mode is left out.
    std::function<void(Scene &, QWidget *page)> reload;
    // Modes that do not apply to this write (with the reason beside the driver).
    std::vector<Mode> skip;
    // A create whose page goes on editing the record it made (a form that stays open): its next
    // press must never make it a second time.
    bool editsWhatItMade = false;
    // A second new form of the same kind, filled with other content than press() types, and sent.
    std::function<void(Scene &, QWidget *page)> pressOther;
    // Changes a field while the write is out; answers the text typed, or nothing when the page let
    // nothing be changed. None: every line edit of the page is tried.
    std::function<std::optional<QString>(Scene &, QWidget *page)> changeWhileOut;
    // A new record not known yet, once its form is left, heads this list (a route), whose row opens
    // it again; empty: the page that sent it shows it when opened again.
    QString draftsRoute;
    // The page offers a new form of the kind while this one's write is unresolved (its form closed,
    // its write kept under its own draft): the action offered is that new form's, not this write's.
    bool offersNewForm = false;
    // Rows the write cannot meet on its page, each with the reason.
    std::vector<std::pair<Mode, QString>> cannotMeet;
    // The answer names the record another way as well (the till's receipt number): an answer whose
    // record key is null or a text, but which holds that, is an answer.
    QString answerNamedBy;
    // The area the write belongs to: the table runs one test per area, side by side.
    QString area() const;
};

// What a driver acts in: the window, the host and the write's records.
class Scene {
public:
    Scene();
    testkit::PageHarness &harness() { return *m_harness; }
    testkit::FakeApiHost &api() { return m_harness->api(); }
    testkit::FakeRecordBook &book() { return *m_book; }
    // Opens the route (with its argument) and waits until nothing is in flight.
    QWidget *open(const QString &route, const QVariant &argument = {});
    // Goes back to the page the scene started on (a stand-in under every page opened).
    void backToStart();
    void useBook(const Driver &driver);

private:
    std::unique_ptr<testkit::PageHarness> m_harness;
    std::unique_ptr<testkit::FakeRecordBook> m_book;
};

// Every driver, registered by WRITE_DRIVER in the drivers' files.
std::vector<Driver> drivers();
// The areas the table is run in, one test each: the first part of the declarations' ids, grouped.
QStringList areas();
struct DriverRegistration {
    explicit DriverRegistration(std::function<Driver()> make);
};

} // namespace writemodes

#define WRITE_DRIVER(name)                                                                   \
    static writemodes::Driver name##Driver();                                                \
    static writemodes::DriverRegistration name##Registration(name##Driver);                 \
    static writemodes::Driver name##Driver()
