#pragma once
// How the outcome of a write whose answer never came is decided, from what the host lists once
// it is read again. The rules are the same for every write; only what is compared differs:
//
//  - A create made a record the host lists now and did not list before the write went out
//    (the baseline: its ids, or the content of records that have none), holding every field the
//    write sent that the host lists. One such record is the write's; several, or no baseline to
//    tell new from old, are the user's to choose among; none is "not found yet". When a record
//    was made decides nothing: another user's sale a minute earlier is kept out by the baseline,
//    not by a clock.
//  - A set is saved when the record, read again, holds the fields sent.
//  - A transition is done when the state read again says so (the caller's reading).
//
// Texts compare as the host keeps them: trimmed, inner spaces collapsed, e-mails in any case,
// and a text the host cut to its column still matches what was typed.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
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
    Text,      // trimmed, inner spaces collapsed; the listed text may be the sent one cut short
    Email,     // as Text, in any case
    Amount,    // money, to the cent
    Number,    // a decimal quantity or rate, by value
    Id,        // by text form (5 equals "5")
    Flag,      // true or "true"
    Date,      // the calendar day
    Moment,    // the same instant; a time without a zone is the host's UTC
    Method,    // a payment method: text in any case
};

// One field of a write. `sent` and `listed` are JSON pointers ("/name", "/partner/id"); an empty
// `listed` is the same place as `sent`. A field the write did not send, or that the host does not
// list, is left out of the comparison. A secret is never compared (the host masks it).
struct Field {
    std::string sent;
    std::string listed;
    As as = As::Text;
    bool secret = false;
};

// A list the write sent (lines, payments) that the host lists too: the same number of entries,
// each matched to one of the host's by its own fields, in any order.
struct ListField {
    std::string sent;
    std::string listed;
    std::vector<Field> fields;
};

// A comparison no single field makes (a figure the host lists as the sum of two sent, payments
// the host lists by method only): nothing when the record does not list what it compares.
using Check = std::function<std::optional<bool>(const Json &sent, const Json &record)>;

// What a write sent that shows it in the host's records.
struct Content {
    std::vector<Field> fields;
    std::vector<ListField> lists;
    std::vector<Check> checks;
};

// Texts as the host keeps them.
QString normalisedText(const QString &text);
bool sameText(const QString &sent, const QString &listed);
bool sameEmail(const QString &sent, const QString &listed);
// One value, compared as `as` says.
bool sameValue(const Json &sent, const Json &listed, As as);

struct Comparison {
    bool equal = true;
    int compared = 0;  // fields and lists the host listed and that were compared
};
// The record against what was sent, on the fields of `content` both hold.
Comparison compare(const Content &content, const Json &sent, const Json &record);

// How a record is known: its id, by text form; "" for a record without one.
using IdOf = std::function<QString(const Json &)>;
QString idField(const Json &record);  // the record's "id"

// What the host listed before the write went out.
struct Baseline {
    bool read = false;               // a read that succeeded before the send; false: none
    QSet<QString> ids;
    QHash<QString, int> contents;    // records without an id, counted by their text

    static Baseline of(const std::vector<Json> &records, const IdOf &idOf = idField);
    // {"ids": [...], "contents": {text: count}}; nothing read is null.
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

// Whether a set was saved: the record holds the fields sent (secrets and what it does not list
// left out).
bool holdsSent(const Content &content, const Json &sent, const Json &record);

// What the user reads.
QString notFoundYetText();   // "Not found yet: if the server is slow it may still arrive."
QString chooseText();        // records that may be the write's: the user says which
QString lookFailedText();    // the look could not be made: nothing is known yet
QString notSavedText();      // a set the record does not hold
QString notDoneText();       // a transition the state does not show

} // namespace outcome
