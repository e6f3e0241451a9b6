#pragma once
// How the outcome of a write whose answer never came is decided, from what the host lists once
// it is read again. The rules are the same for every write; only what is compared differs:
//
//  - A create made a record the host lists now and did not list just before the write went out
//    (the baseline: its ids, or the content of records that have none, counted), holding every
//    field the write sent that the host lists, each equal after the normalising of its kind. One
//    such record with an id is the write's; several, a record without an id, a record that holds
//    only the start of a text sent (or the reverse), or no baseline to tell new from old, are the
//    user's to choose among; none is "not found yet". When a record was made decides nothing.
//  - A set is judged against the record as it was before it: saved when every field it changed
//    reads as sent, not saved when every one reads as before, and not known otherwise (a changed
//    field the host does not list, a third value).
//  - A transition is done when the state read again says so (the caller's reading).
//
// What is compared is made from the body sent: every leaf of it (under `Content::sentRoot`) is
// compared with the record's value under the same name, or one of its declared other names,
// unless the declaration leaves it out with its reason. Only equality decides:
//   texts trimmed with inner spaces collapsed; e-mails in any case; phone numbers by their digits,
//   a leading 0 read as the organisation's calling code; web addresses with or without the scheme
//   and a trailing "/", the host name in any case; amounts to the cent; quantities and rates by
//   value; ids and codes by their text form; moments as the same instant (a time listed without a
//   zone is the echo of what was sent or the host's UTC); days as calendar days in the
//   organisation's zone, by either reading of the host's value; the host's empty forms (absent,
//   null, "", 0 for an amount, false for a flag) as empty. A record that differs only in a form no
//   declaration settles (a value against nothing, a day for a moment) is offered, never taken.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "core/Json.h"

namespace outcome {

enum class Kind {
    Create,      // a new record, payment, refund, copy, statement, stock move, order, points
    Set,         // fields of a record that exists
    Transition,  // confirm, cancel, close, complete, delete
};

// How one value sent compares with the value the host lists.
enum class As {
    Auto,      // by the value sent: a flag, a number by value, an ISO day or moment, else text;
               // by its name an e-mail, a phone number or a web address
    Text,      // trimmed, inner spaces collapsed
    Email,     // as Text, in any case
    Phone,     // by its digits, a leading 0 read as the organisation's calling code
    Web,       // without "http://" or "https://" and a trailing "/", the host name in any case
    Amount,    // money, to the cent
    Number,    // a decimal quantity or rate, by value
    Id,        // by text form (5 equals "5", 1 never equals 12)
    Flag,      // true or "true"
    Date,      // the calendar day, in the organisation's zone
    Moment,    // the same instant; a time without a zone is the host's UTC
    Method,    // a payment method: text in any case
};

// One field of a write. `sent` and `listed` are JSON pointers ("/name", "/partner/id"); an empty
// `listed` is the same place as `sent`. A field the write did not send, or that the host does not
// list, is left out of the comparison. A secret is never compared (the host masks it).
struct Field {
    std::string sent;
    std::string listed;
    As as = As::Auto;
    bool secret = false;
};

struct Content;

// A list the write sent (lines, payments) that the host lists too: the same number of entries,
// each matched to one of the host's by its own fields, in any order. Without `fields` an entry is
// compared leaf by leaf as `entry` says (by default every leaf, at its own name).
struct ListField {
    std::string sent;
    std::string listed;
    std::vector<Field> fields;
    std::shared_ptr<const Content> entry;
};

// A comparison no single field makes (a figure the host lists as the sum of two sent, payments
// the host lists by method only): nothing when the record does not list what it compares.
using Check = std::function<std::optional<bool>(const Json &sent, const Json &record)>;

// What a write sent that shows it in the host's records.
struct Content {
    // The body is compared leaf by leaf: every leaf under `sentRoot` ("/partner"; "" the body)
    // with the record's value at the same place under `listedRoot` ("" the record's top). A list
    // the body sent is compared entry by entry, unless `lists` says how.
    bool fromBody = true;
    std::string sentRoot;
    std::string listedRoot;
    // How a leaf compares, by its name ("email") or its place under the root ("/address/zip").
    std::vector<std::pair<std::string, As>> kinds;
    // Other places the host lists a leaf under, tried after its own ("zip_code" → "/zipcode"):
    // pointers into the record, relative to `listedRoot` ("/partner/id" for a partner's id).
    std::vector<std::pair<std::string, std::vector<std::string>>> otherNames;
    // Leaves never compared, each with the reason ("type": "the request's verb").
    std::vector<std::pair<std::string, std::string>> leftOut;
    // Leaves no read shows (a picture, a secret the host masks): never compared; a save that
    // changes one cannot be told saved.
    std::vector<std::pair<std::string, std::string>> unshown;
    // Fields compared at a place of their own, beyond the body's leaves.
    std::vector<Field> fields;
    std::vector<ListField> lists;
    std::vector<Check> checks;
    // Comparisons that at best show a likeness, never the record itself (a number the host shows
    // masked, "****2845"): holding, the record is only offered to the user; failing, it differs.
    std::vector<Check> likenesses;
    // Leaves the page always sends empty and the host fills with a value of its own (the
    // restaurant's cashier: the host names the signed-in user), each with the reason: sent empty,
    // never compared; sent filled, compared as any leaf.
    std::vector<std::pair<std::string, std::string>> hostFills;
    // Records the body names as a map of an "id" and a "name" ({"id": 1, "name": "Ann Smith"})
    // that the host may list at the same place by either alone (1, or "Ann Smith").
    std::vector<std::string> idOrName;
    // A set's fields as they read when the host leaves them out of the record (a flag false, a
    // text empty): the record's own "when missing" values, read so before the save and after it.
    std::vector<std::pair<std::string, Json>> missing;

    // Leaves these names out, each for the reason given.
    Content &leave(std::initializer_list<const char *> names, const char *reason);
    Content &leaveUnshown(std::initializer_list<const char *> names, const char *reason);
    Content &kind(std::initializer_list<const char *> names, As as);
    Content &alsoAs(const char *name, std::vector<std::string> others);
    Content &hostsToFill(std::initializer_list<const char *> names, const char *reason);
    Content &byIdOrName(std::initializer_list<const char *> names);
    Content &whenMissing(std::initializer_list<const char *> names, const Json &value);
};

// Why a leaf is left out, in the words most declarations share.
namespace reason {
inline constexpr const char *verb = "the request's verb and address, not a field of the record";
inline constexpr const char *session = "the session's organisation and user: the same for every record of this user";
inline constexpr const char *ownId = "the record's own id: it names the record the change is for";
inline constexpr const char *secret = "a secret: the host masks it in every read";
inline constexpr const char *picture = "a picture: the host lists an address of its own for it, never the bytes sent";
} // namespace reason

// A content of only the fields given (no leaf of the body compared by itself).
Content only(std::vector<Field> fields);

// The organisation's calling code ("27") that a phone number's leading 0 stands for; set by the
// session refresh from the organisation's country (South Africa's until then).
void setCallingCode(const QString &digits);
QString callingCode();

// Texts as the host keeps them.
QString normalisedText(const QString &text);
bool sameText(const QString &sent, const QString &listed);
bool sameEmail(const QString &sent, const QString &listed);
// The host's empty forms of a value of the kind: null, a blank text, and 0 for an amount or a
// number, false (or anything not true) for a flag. Every empty form equals every other.
bool emptyAs(const Json &value, As as);
// One value, compared as `as` says (Auto: by the sent value's kind).
bool sameValue(const Json &sent, const Json &listed, As as);
// One value the host lists in a form no declaration settles against what was sent: one of them
// empty and the other not, a figure, day or moment that does not read as one, or a day alone (or
// its midnight) for a moment of that day. Never equal; the record is at least offered.
bool unsettledValue(const Json &sent, const Json &listed, As as);
// The kind a value compares as when nothing is declared for it, by its name and its value.
As kindOf(const std::string &name, const Json &sent);
// One text is only the start of the other (after normalising): never equal, at most offered.
bool partialText(const Json &sent, const Json &listed, As as);

// One field of a write as the body and the declaration make it.
struct Compared {
    std::string sent;                 // where in the body
    std::vector<std::string> listed;  // where the record may list it, in order
    As as = As::Auto;
    bool list = false;                // a list, compared entry by entry (`entry`)
    std::vector<Field> entryFields;
    std::shared_ptr<const Content> entry;
};
// Every field the body sent that is compared, in the body's order, then the declared fields and
// lists.
std::vector<Compared> comparedFields(const Content &content, const Json &sent);
// The leaves the body sent that are neither compared nor left out (nor unshown) with a reason:
// a declaration that leaves something out says why.
QStringList unaccounted(const Content &content, const Json &sent);
// A field's value sent and a value listed are the same (a list entry by entry, in any order).
bool sameField(const Compared &field, const Json &sent, const Json &listed);
// The place a field is listed at in the record: its first listed place the record holds.
std::optional<std::string> listedAt(const Compared &field, const Json &record);
// The value at a JSON pointer; null when not there.
const Json &valueAt(const Json &object, const std::string &pointer);

struct Comparison {
    bool equal = true;    // every compared field equal
    bool partial = false; // not equal, but only texts that are the start of one another differ
    // Not equal, but only in forms no declaration settles (unsettledValue), or in those and texts
    // cut short: offered to the user, never taken.
    bool unsettled = false;
    int compared = 0;     // fields and lists the host listed and that were compared
    std::vector<std::string> differing;  // the sent places that differ
};
// The record against what was sent, on the fields of `content` both hold.
Comparison compare(const Content &content, const Json &sent, const Json &record);

// How a record is known: its id, by text form; "" for a record without one.
using IdOf = std::function<QString(const Json &)>;
QString idField(const Json &record);  // the record's "id"

// What the host listed before the write went out.
struct Baseline {
    bool read = false;                 // a read that succeeded before the send; false: none
    QSet<QString> ids;
    QHash<quint64, int> contents;      // records without an id, counted by a digest of their text

    static Baseline of(const std::vector<Json> &records, const IdOf &idOf = idField);
    // The digest records without an id are counted by.
    static quint64 digest(const Json &record);
    // Kept compactly: whole-number ids as runs ("5-900"), other ids as they are, the contents as
    // [digest, count] pairs; nothing read is null. Linear in the records (sorting aside).
    Json toJson() const;
    static Baseline fromJson(const Json &value);
};

// The records listed now that the baseline does not hold (all of them without a baseline).
std::vector<Json> recordsSince(const Baseline &baseline, const std::vector<Json> &now, const IdOf &idOf = idField);

struct CreateDecision {
    enum Result {
        Found,        // one record is the write's: candidates[0]
        Choose,       // the user chooses among the candidates, or says none is it
        NotFoundYet,  // nothing yet: if the host is slow it may still arrive
    };
    Result result = NotFoundYet;
    std::vector<Json> candidates;
};

// What a create's look found. `excluded` are records the user said are not it, or that another
// unresolved write of this program holds; `mustAsk` keeps a lone candidate for the user too (a
// look-alike write of the same content is unresolved beside this one).
CreateDecision decideCreate(const Baseline &baseline, const std::vector<Json> &now, const Json &sent,
                            const Content &content, const QStringList &excluded = {}, bool mustAsk = false,
                            const IdOf &idOf = idField);

// Two writes sent the same content (each read as sent): a record one made may be the other's.
bool sameSent(const Content &content, const Json &a, const Json &b);

// A set judged against the record as it was before it went out.
struct SetJudgement {
    enum Result {
        Saved,     // every field it changed reads as sent
        NotSaved,  // every field it changed reads as before
        Unknown,   // anything else: a changed field not listed, a third value, nothing changed that a read shows
    };
    Result result = Unknown;
    // The changed fields that do not read as sent: place, what was sent, what the host holds now
    // (null when it does not list it).
    struct Difference {
        std::string field;
        Json sent;
        Json now;
    };
    std::vector<Difference> differing;
};
// `before`: the record as read when its form opened; nothing when the page had none (then every
// field sent counts as changed, and nothing is ever "not saved").
SetJudgement judgeSet(const Content &content, const Json &sent, const std::optional<Json> &before, const Json &now);

// Whether the record holds every field sent that it lists (a look-alike of a set; tests).
bool holdsSent(const Content &content, const Json &sent, const Json &record);

// What the user reads.
QString notFoundYetText();   // "Not found yet: if the server is slow it may still arrive."
QString chooseText();        // records that may be the write's: the user says which
QString lookFailedText();    // the look could not be made: nothing is known yet
QString notSavedText();      // a set the record does not hold
QString notDoneText();       // a transition the state does not show
QString differsText();       // a set whose record reads neither as sent nor as before
QString bookedText();        // answered 2xx without what the write reads, and not found yet

} // namespace outcome
