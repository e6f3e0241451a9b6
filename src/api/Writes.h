#pragma once
// The one way a write reaches the host, and the one check that decides its outcome when its
// answer never comes (the connection dropped, or its time ran out once it was sent).
//
// An area client does not send a write: it makes a `Write<T>`, a value that carries the write's
// declaration (WriteCatalog.h), the record it is for, the body, how to send it and how to look
// for its outcome. Only WriteRoutine sends it, because sending needs a WriteKey that only the
// routine can make:
//
//     api::Write<Placed> w = api::pos::orderWrite(body);        // nothing sent yet
//     api::Outcome<Placed> o = co_await api::WriteRoutine::send(w);
//
// Answered, refused, or failed before it went out: as any request. Without an answer the routine
// looks, the same way for every write (core/WriteOutcome.h):
//   - a create among the records listed now that were not listed before it went out, by every
//     field it sent that the host lists: one is it (Found), several are the user's to choose
//     (Choose), none is NotFoundYet;
//   - a set by the record read again (Saved or NotSaved), a transition by its state (Done or NotDone);
//   - a look that fails leaves it Unknown: nothing is told as done or failed.
// Until it is decided the write is unresolved: that state belongs to the record, kept in a
// PendingStore (the program's, PendingWrites, or the record's own, such as a till's tab), so it
// survives the page that sent it and, for money, a restart. While it stands, sending the same
// write for the same record looks instead; "Send again" (sendAgain) looks once more first.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiError.h"
#include "core/Json.h"
#include "core/WriteKey.h"
#include "core/WriteOutcome.h"

namespace api {

// A write the program can send, declared once in WriteCatalog.cpp; the table of writes is made
// of these declarations.
struct WriteDecl {
    const char *id = "";        // the key its unknown outcome is kept under ("pos.order")
    const char *action = "";    // what the user does
    outcome::Kind kind = outcome::Kind::Create;
    const char *request = "";   // the path and what tells it apart
    const char *shownBy = "";   // the read that shows whether the host did it
    bool money = false;         // an unknown outcome is kept across restarts
    bool lookable = true;       // false: no read shows it; only the user says to send it again
};

// How the outcome of a write without an answer is looked for. The functions take the body as it
// was sent; they only read.
struct Look {
    outcome::Content content;
    outcome::IdOf idOf = outcome::idField;
    // Create: the records a new one joins, as the host lists them now.
    std::function<QCoro::Task<std::vector<Json>>(Json sent)> list;
    // Create: what the host listed before the write went out (by default a read of `list`).
    std::function<QCoro::Task<outcome::Baseline>(Json sent)> baseline;
    // Set: the record read again; nothing when the host does not list it.
    std::function<QCoro::Task<std::optional<Json>>(Json sent)> record;
    // Transition: the state read again shows it done.
    std::function<QCoro::Task<bool>(Json sent)> done;
    // How a record that may be the write's is shown to the user choosing among them: its number,
    // when it was made, what it holds.
    std::function<QString(const Json &record)> describe;
    // How a record the write made is named when it is told found: its number.
    std::function<QString(const Json &record)> name;
};

// What was sent without an answer and what is known of it since.
struct Pending {
    enum class State {
        Out,          // sent, no answer yet (a program that stopped while it was out finds this)
        Unknown,      // the look could not be made
        NotFoundYet,  // looked, nothing yet
        Choose,       // looked: records that may be it, for the user
    };
    State state = State::Out;
    QDateTime sentAt;              // when it went out, by this machine's clock (shown, never decides)
    Json sent = Json::object();
    outcome::Baseline baseline;
    QStringList excluded;          // records the user said are not it
    std::vector<Json> candidates;  // Choose
    bool mustAsk = false;          // nothing is taken without the user
    // What the page that sent it needs to show it again once it is left (a new document's
    // customer); never sent.
    Json context = Json::object();

    Json toJson() const;
    static std::optional<Pending> fromJson(const Json &value);
};

// Where unresolved writes are kept.
class PendingStore {
public:
    virtual ~PendingStore() = default;
    virtual std::optional<Pending> pending(const WriteDecl &decl, const QString &record) const = 0;
    virtual void keep(const WriteDecl &decl, const QString &record, const Pending &pending) = 0;
    // Decided: nothing is pending for the record. `madeId` is the record a create made ("" when
    // not known or not a create): no other unresolved write can take it.
    virtual void resolve(const WriteDecl &decl, const QString &record, const QString &madeId = {}) = 0;
    // Another unresolved write of the same declaration sent the same content: a record found
    // may be that one's, so nothing is taken without the user.
    virtual bool lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const = 0;
};

// The program's unresolved writes: for the program's life, and those of money across restarts
// (the preference "unresolved_writes").
class PendingWrites : public QObject, public PendingStore {
    Q_OBJECT
public:
    static PendingWrites &instance();

    std::optional<Pending> pending(const WriteDecl &decl, const QString &record) const override;
    void keep(const WriteDecl &decl, const QString &record, const Pending &pending) override;
    void resolve(const WriteDecl &decl, const QString &record, const QString &madeId = {}) override;
    bool lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const override;

    bool isUnresolved(const WriteDecl &decl, const QString &record) const { return pending(decl, record).has_value(); }
    // The records of this organisation with an unresolved write of the declaration (a list page
    // shows one whose record it no longer lists).
    QStringList records(const WriteDecl &decl) const;
    // Forgets every unresolved write and reads those of money again from the preferences (a new
    // run of the program; tests).
    void reload();

signals:
    void changed(const QString &declId, const QString &record);

private:
    PendingWrites();
    struct Entry {
        QString declId;
        QString record;
        bool money = false;
        Pending pending;
    };
    void save() const;
    std::vector<Entry> m_entries;
};

// What became of a write.
enum class Told {
    Answered,     // the host answered
    Found,        // no answer; the look found the record it made (or the user chose it)
    Choose,       // no answer; records that may be it: the user chooses, or says none is
    NotFoundYet,  // no answer; nothing found yet: it may still arrive
    Saved,        // no answer; the record holds what was sent
    NotSaved,     // no answer; the record does not hold it: it can be saved again
    Done,         // no answer; the state shows it done
    NotDone,      // no answer; the state shows it not done: it can be done again
    Unknown,      // no answer, and the look could not be made (or no read shows it)
    Settled,      // nothing was unresolved for the record: nothing was sent or looked for
};

template <typename T>
struct Outcome {
    Told told = Told::Answered;
    std::optional<T> value;          // Answered, Found, Saved, Done
    std::vector<Json> candidates;    // Choose
    Json record = Json::object();    // Found, Saved: the record as the host lists it
    // The write is known done: the page goes on as with an answer.
    bool done() const { return told == Told::Answered || told == Told::Found || told == Told::Saved || told == Told::Done; }
    // The write is known not done (or may be sent again at the user's word).
    bool notDone() const { return told == Told::NotSaved || told == Told::NotDone; }
    // It stays unresolved: the action is withheld.
    bool unresolved() const { return told == Told::Choose || told == Told::NotFoundYet || told == Told::Unknown; }
};

template <typename T>
class Write {
public:
    using Send = std::function<QCoro::Task<T>(WriteKey, Json)>;
    using FromRecord = std::function<T(const Json &)>;

    // `record` keys the write's unknown outcome: every write of this declaration for the same
    // record shares it ("" for a record not made yet: a new partner, a new ticket).
    Write(const WriteDecl &decl, QString record, Json body, Send send, Look look, FromRecord fromRecord)
        : m_decl(&decl), m_record(std::move(record)), m_body(std::move(body)), m_send(std::move(send)),
          m_look(std::move(look)), m_fromRecord(std::move(fromRecord))
    {
    }

    const WriteDecl &decl() const { return *m_decl; }
    const QString &record() const { return m_record; }
    const Json &body() const { return m_body; }
    const Look &look() const { return m_look; }
    // The record's unknown outcome is kept in the record's own store rather than the program's.
    Write &keptIn(std::shared_ptr<PendingStore> store)
    {
        m_store = std::move(store);
        return *this;
    }
    PendingStore &store() const { return m_store ? *m_store : PendingWrites::instance(); }
    // How a record it may have made is shown to the user choosing, and named once found (a page's
    // own words for it).
    Write &describedBy(std::function<QString(const Json &)> describe, std::function<QString(const Json &)> name = {})
    {
        m_look.describe = std::move(describe);
        if (name)
            m_look.name = std::move(name);
        return *this;
    }
    // What the page needs to show the unresolved write again once it is left (a new document's
    // customer), kept with it; never sent.
    Write &keptWith(Json context)
    {
        m_context = std::move(context);
        return *this;
    }
    // The id an answer names (a create's new record), for the store; "" when it names none.
    Write &answerNames(std::function<QString(const T &)> idOf)
    {
        m_answeredId = std::move(idOf);
        return *this;
    }

private:
    friend class WriteRoutine;
    const WriteDecl *m_decl = nullptr;
    QString m_record;
    Json m_body = Json::object();
    Send m_send;
    Look m_look;
    FromRecord m_fromRecord;
    std::function<QString(const T &)> m_answeredId;
    std::shared_ptr<PendingStore> m_store;
    Json m_context = Json::object();
};

// The one routine. Every function here is the only way its step happens for any write.
class WriteRoutine {
public:
    // Sends the write once, unless it is unresolved for its record: then it looks instead.
    template <typename T>
    static QCoro::Task<Outcome<T>> send(Write<T> write);
    // "Check again": looks for the unresolved write's outcome; nothing is sent.
    template <typename T>
    static QCoro::Task<Outcome<T>> check(Write<T> write);
    // "Send again": looks once more, and sends the write as it went the first time only when the
    // look finds nothing (or only records the user said are not it).
    template <typename T>
    static QCoro::Task<Outcome<T>> sendAgain(Write<T> write);
    // The user said this listed record is the write's.
    template <typename T>
    static Outcome<T> choose(const Write<T> &write, const Json &record);
    // The user said none of the candidates shown is the write's: NotFoundYet, and they are never
    // taken for it.
    template <typename T>
    static Outcome<T> noneOfThese(const Write<T> &write, const std::vector<Json> &candidates);

    // The user said the write was not done (an import whose file they no longer have, which no
    // look could settle): it is no longer unresolved, and the action may be taken again.
    template <typename T>
    static Outcome<T> notDone(const Write<T> &write);

    // The text the user reads of an outcome after no answer ("" for Answered and Settled).
    static QString text(Told told);

private:
    enum class Decided { Found, Choose, NotFoundYet, Saved, NotSaved, Done, NotDone, Unknown };
    struct Look2 {
        Decided decided = Decided::Unknown;
        Json record = Json::object();
        std::vector<Json> candidates;
    };
    // The look, the same for every write: reads, decides, and keeps or resolves the record's state.
    static QCoro::Task<Look2> lookFor(const WriteDecl &decl, QString record, Look look, PendingStore *store);
    static QCoro::Task<outcome::Baseline> baselineFor(const Look &look, Json sent);
    static WriteKey key() { return WriteKey(); }
    template <typename T>
    static Outcome<T> told(const Write<T> &write, const Look2 &look);
    template <typename T>
    static QCoro::Task<Outcome<T>> sendNew(Write<T> write, Pending previous, bool hadPrevious);
};

template <typename T>
Outcome<T> WriteRoutine::told(const Write<T> &write, const Look2 &look)
{
    Outcome<T> outcome;
    switch (look.decided) {
    case Decided::Found:
        outcome.told = Told::Found;
        outcome.value = write.m_fromRecord(look.record);
        outcome.record = look.record;
        break;
    case Decided::Saved:
        outcome.told = Told::Saved;
        outcome.value = write.m_fromRecord(look.record);
        outcome.record = look.record;
        break;
    case Decided::Done:
        outcome.told = Told::Done;
        outcome.value = write.m_fromRecord(look.record);
        break;
    case Decided::Choose:
        outcome.told = Told::Choose;
        outcome.candidates = look.candidates;
        break;
    case Decided::NotFoundYet:
        outcome.told = Told::NotFoundYet;
        break;
    case Decided::NotSaved:
        outcome.told = Told::NotSaved;
        break;
    case Decided::NotDone:
        outcome.told = Told::NotDone;
        break;
    case Decided::Unknown:
        outcome.told = Told::Unknown;
        break;
    }
    return outcome;
}

template <typename T>
QCoro::Task<Outcome<T>> WriteRoutine::sendNew(Write<T> write, Pending previous, bool hadPrevious)
{
    const WriteDecl &decl = write.decl();
    PendingStore &store = write.store();
    Pending pending;
    pending.sent = write.m_body;
    pending.excluded = previous.excluded;
    pending.context = write.m_context.empty() ? previous.context : write.m_context;
    if (decl.kind == outcome::Kind::Create && decl.lookable)
        pending.baseline = co_await baselineFor(write.m_look, write.m_body);
    // Kept before it goes out: a program that stops while it is out finds it unresolved.
    store.keep(decl, write.m_record, pending);
    std::exception_ptr failure;
    std::optional<T> value;
    try {
        value.emplace(co_await write.m_send(key(), write.m_body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (value) {
        store.resolve(decl, write.m_record, write.m_answeredId ? write.m_answeredId(*value) : QString());
        Outcome<T> outcome;
        outcome.value = std::move(value);
        co_return outcome;
    }
    if (!isNoAnswer(failure)) {
        // Refused, or failed before it went out: nothing was done by this send; an earlier send
        // without an answer stays as unresolved as it was.
        if (hadPrevious)
            store.keep(decl, write.m_record, previous);
        else
            store.resolve(decl, write.m_record);
        std::rethrow_exception(failure);
    }
    pending.state = Pending::State::Unknown;
    store.keep(decl, write.m_record, pending);
    const Look2 look = co_await lookFor(decl, write.m_record, write.m_look, &store);
    co_return told(write, look);
}

template <typename T>
QCoro::Task<Outcome<T>> WriteRoutine::send(Write<T> write)
{
    if (write.store().pending(write.decl(), write.record()))
        co_return co_await check(std::move(write));
    co_return co_await sendNew(std::move(write), Pending(), false);
}

template <typename T>
QCoro::Task<Outcome<T>> WriteRoutine::check(Write<T> write)
{
    if (!write.store().pending(write.decl(), write.record())) {
        Outcome<T> settled;
        settled.told = Told::Settled;
        co_return settled;
    }
    const Look2 look = co_await lookFor(write.decl(), write.record(), write.m_look, &write.store());
    co_return told(write, look);
}

template <typename T>
QCoro::Task<Outcome<T>> WriteRoutine::sendAgain(Write<T> write)
{
    const std::optional<Pending> before = write.store().pending(write.decl(), write.record());
    if (!before)
        co_return co_await sendNew(std::move(write), Pending(), false);
    if (write.decl().lookable) {
        const Look2 look = co_await lookFor(write.decl(), write.record(), write.m_look, &write.store());
        if (look.decided != Decided::NotFoundYet && look.decided != Decided::NotSaved && look.decided != Decided::NotDone)
            co_return told(write, look);
    }
    // It goes again as it went the first time.
    const std::optional<Pending> now = write.store().pending(write.decl(), write.record());
    Pending previous = now.value_or(*before);
    write.m_body = previous.sent;
    co_return co_await sendNew(std::move(write), std::move(previous), now.has_value());
}

template <typename T>
Outcome<T> WriteRoutine::choose(const Write<T> &write, const Json &record)
{
    write.store().resolve(write.decl(), write.record(), write.m_look.idOf(record));
    Outcome<T> outcome;
    outcome.told = Told::Found;
    outcome.value = write.m_fromRecord(record);
    outcome.record = record;
    return outcome;
}

template <typename T>
Outcome<T> WriteRoutine::noneOfThese(const Write<T> &write, const std::vector<Json> &candidates)
{
    Outcome<T> outcome;
    outcome.told = Told::NotFoundYet;
    std::optional<Pending> pending = write.store().pending(write.decl(), write.record());
    if (!pending)
        return outcome;
    for (const Json &candidate : candidates) {
        const QString id = write.m_look.idOf(candidate);
        if (!id.isEmpty())
            pending->excluded << id;
        else
            ++pending->baseline.contents[QString::fromUtf8(json::dump(candidate))];
    }
    pending->candidates.clear();
    pending->state = Pending::State::NotFoundYet;
    write.store().keep(write.decl(), write.record(), *pending);
    return outcome;
}

template <typename T>
Outcome<T> WriteRoutine::notDone(const Write<T> &write)
{
    write.store().resolve(write.decl(), write.record());
    Outcome<T> outcome;
    outcome.told = Told::NotDone;
    return outcome;
}

// For writes that answer nothing the page needs.
struct Nothing {};

} // namespace api
