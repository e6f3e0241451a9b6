#pragma once
// The one way a write reaches the host, and the one check that decides its outcome when its
// answer never comes (the connection dropped, its time ran out once it was sent, or what came
// back cannot be used: a reply cut off, a proxy's 502 or 504, a 200 that is not what the write
// reads).
//
// An area client does not send a write: it makes a `Write<T>`, a value that carries the write's
// declaration (WriteCatalog.h), the record it is for, the body, how to send it and how to look
// for its outcome. Only WriteRoutine sends it, because sending needs a WriteKey that only the
// routine can make:
//
//     api::Write<Placed> w = api::pos::orderWrite(body);        // nothing sent yet
//     api::Outcome<Placed> o = co_await api::WriteRoutine::send(w);
//
// Answered, refused, or failed before it went out: as any request. Without a usable answer the
// routine looks, the same way for every write (core/WriteOutcome.h):
//   - a create among the records listed now that were not listed just before it went out, by
//     every field it sent that the host lists: one is it (Found), several or only look-alikes are
//     the user's to choose (Choose), none is NotFoundYet;
//   - a set by the record read again, judged against the record as it was when its form opened
//     (Saved, NotSaved, or Unknown with what the host holds now); a transition by its state
//     (Done or NotDone);
//   - a look that fails leaves it Unknown: nothing is told as done or failed.
// Until it is decided the write is unresolved: that state belongs to the record, kept in a
// PendingStore (the program's, PendingWrites, or the record's own, such as a till's tab), so it
// survives the page that sent it and a restart. While it stands, sending the same
// write for the same record looks instead; "Send again" (sendAgain) looks once more first. One
// known not done is sent again on the next press, but looked for first: the host may have done
// it late.
//
// The routine's work is the same for every answer type and lives in Writes.cpp; the templates
// here only carry a page's answer type through it.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QSet>
#include <QThreadPool>
#include <QStringList>
#include <functional>
#include <future>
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
    // Kept for the signed-in user rather than the current organisation: a new organisation's
    // creation stays unresolved (and shown) whichever organisation is current meanwhile.
    bool userWide = false;
    // A server's failure (a 5xx, even in the host's words) may come after the work was done, and no
    // read shows it (an e-mail sent): told as not known, never as not done.
    bool serverFailureUnknown = false;
};

// How the outcome of a write without an answer is looked for. The functions take the body as it
// was sent; they only read.
struct Look {
    outcome::Content content;
    // What the write stands for beyond its body, as the host lists it: a value the body names by
    // an id the host lists by name ({"journalname": "Bank"} for the "journalid" sent). Kept with an
    // unresolved write, so a look after a restart compares it too.
    Json also = Json::object();
    outcome::IdOf idOf = outcome::idField;
    // Create: the records a new one joins, as the host lists them now.
    std::function<QCoro::Task<std::vector<Json>>(Json sent)> list;
    // Create: what the host lists just before the write goes out (by default a read of `list`).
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
    // The look reads by a secret sent (it signs in with the password sent): kept without it across
    // a restart, it is not made until the secret is typed again.
    bool needsSecrets = false;
};

// The record a new record's write is kept under until the host names it: "draft:" and the draft
// its form made when it opened (QUuid text). Two forms never share one, so a second new form never
// takes the first's unknown.
QString draftKey(const QString &draft);
// A new draft, for a form that opens on a record the host does not have yet.
QString newDraft();
// The draft of a record key made by draftKey; "" for any other key.
QString draftOf(const QString &record);

// What was sent without an answer and what is known of it since.
struct Pending {
    enum class State {
        Out,          // sent, no answer yet (a program that stopped while it was out finds this)
        Unknown,      // the look could not be made, or what it read is neither as sent nor as before
        NotFoundYet,  // looked, nothing yet
        Choose,       // looked: records that may be it, for the user
    };
    State state = State::Out;
    QDateTime sentAt;              // when it went out, by this machine's clock (shown, never decides)
    Json sent = Json::object();
    Json also = Json::object();    // Look::also, as it was when it went out
    outcome::Baseline baseline;
    // A set: the record as read when its form opened, which the save is judged against.
    std::optional<Json> before;
    QStringList excluded;          // records the user said are not it
    std::vector<Json> candidates;  // Choose
    bool mustAsk = false;          // nothing is taken without the user
    // A look found nothing: a record of the same content listed since may be a colleague's, so it
    // is only offered from then on, never taken by itself.
    bool foundNothing = false;
    // What the page that sent it needs to show it again once it is left (a new document's
    // customer); never sent.
    Json context = Json::object();
    // The host answered 2xx, its word that it was done, but not with the record the write reads:
    // only a look can name what it made. Never sent again, never said not done.
    bool booked = false;
    // The names of the leaves of what was sent that hold a secret (a password, a token, a PIN):
    // kept in memory only, never written to disk with the rest.
    QStringList secrets;
    // Read back from disk, where its secrets were not kept: they must be typed again before it
    // can be looked for by them or sent again.
    bool secretsGone = false;
    // A set read again holding neither what was sent nor what was there before: each changed
    // field, what was sent and what the host held (shown again when its form is opened again).
    std::vector<outcome::SetJudgement::Difference> differing;

    // `withBaseline`: false leaves the baseline out (the store keeps it in a file of its own).
    Json toJson(bool withBaseline = true) const;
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
    // A write found not done after no answer: the next press sends it again, but looks first, for
    // the host may have done it late. Nothing is withheld meanwhile. (A store that keeps only
    // creates keeps none.)
    virtual void keepLookFirst(const WriteDecl &, const QString &, const Pending &) {}
    virtual std::optional<Pending> lookFirst(const WriteDecl &, const QString &) const { return std::nullopt; }
    virtual void clearLookFirst(const WriteDecl &, const QString &) {}
    // A create found not done (or refused) under another record that sent the same content (a new
    // form's draft of the same record made again): the record it is kept under, if any.
    virtual std::optional<QString> lookFirstLike(const WriteDecl &, const Json &, const outcome::Content &) const { return std::nullopt; }
    // An unresolved create of the same content kept under another record (the same write sent
    // from a second form): the record it is kept under, if any.
    virtual std::optional<QString> pendingLike(const WriteDecl &, const QString &, const Json &, const outcome::Content &) const { return std::nullopt; }
    // Moves what is kept of a write from one record to another (a second form takes up the
    // write of the same content a first one left unresolved).
    virtual void move(const WriteDecl &, const QString &, const QString &) {}
};

// The program's unresolved writes, kept across restarts in a file of their own beside the
// preferences ("unresolved_writes.json", the user's alone), each create's baseline in a file of
// its own written once per send ("write_baselines/"). Each belongs to the user who sent it and the
// organisation it was sent in (a new organisation's creation to the user alone): another user
// signed in on the same computer never sees it, and it is there again when its user signs in.
// Secrets in what was sent are never written to the files.
class PendingWrites : public QObject, public PendingStore {
    Q_OBJECT
public:
    static PendingWrites &instance();

    std::optional<Pending> pending(const WriteDecl &decl, const QString &record) const override;
    void keep(const WriteDecl &decl, const QString &record, const Pending &pending) override;
    void resolve(const WriteDecl &decl, const QString &record, const QString &madeId = {}) override;
    bool lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const override;
    void keepLookFirst(const WriteDecl &decl, const QString &record, const Pending &pending) override;
    std::optional<Pending> lookFirst(const WriteDecl &decl, const QString &record) const override;
    void clearLookFirst(const WriteDecl &decl, const QString &record) override;
    std::optional<QString> lookFirstLike(const WriteDecl &decl, const Json &sent, const outcome::Content &content) const override;
    std::optional<QString> pendingLike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const override;
    void move(const WriteDecl &decl, const QString &from, const QString &to) override;

    bool isUnresolved(const WriteDecl &decl, const QString &record) const { return find(decl, record, false) != nullptr; }
    // The records of this user and organisation with an unresolved write of the declaration (a
    // list page shows one whose record it no longer lists).
    QStringList records(const WriteDecl &decl) const;
    // Forgets every unresolved write and reads them again from their files (a new run of the
    // program; tests). A file that cannot be read is set aside beside it, never written over.
    void reload();
    // Forgets every unresolved write, its files too (tests: an earlier test's are not this one's).
    void forgetAll();
    // Where the files are kept (tests: a folder of their own, so that two runs never meet).
    static void useFolder(const QString &folder);
    // Waits until every baseline queued is written and every one being read is read (benchmarks).
    void waitForFiles() { m_writer->waitForDone(); }
    static QString folder();
    // The file of unresolved writes found damaged at the last reload, as it was set aside ("" when
    // none was): the start of the program tells the user.
    QString setAside() const { return m_setAside; }
    // Why the unresolved writes could not be written at the last keep ("" when they were).
    QString keepFailure() const { return m_keepFailure; }

    // A send of this declaration for the record is out from this program now.
    bool isOut(const QString &key) const { return m_out.contains(key); }
    void markOut(const QString &key, bool out);

signals:
    void changed(const QString &declId, const QString &record);
    // A send that was out came back (answered, looked for, or failed): `key` is "<decl>|<org>/<record>".
    void sendEnded(const QString &key);
    // The unresolved writes could not be written to their file: `why` says what failed.
    void keepFailed(const QString &why);

private:
    PendingWrites();
    struct Entry {
        QString declId;
        QString user;    // who sent it
        QString scope;   // the organisation it was sent in; "*" for a write of the user alone
        QString record;
        bool lookFirst = false;  // found not done: only looked for before the next send
        Pending pending;
        // What the entry is kept as (its baseline apart), made once per change of it.
        std::shared_ptr<const Json> kept;
        // The file its baseline is kept in: written when the baseline changes (a send), not at
        // every change of its write; read only when the write is looked for.
        QString baselineFile;
        bool baselineDirty = false;
        bool baselineLoaded = true;
        std::shared_future<outcome::Baseline> baselineRead;  // while not loaded: its file being read
    };
    // An entry as the file keeps it (its baseline apart); nothing for one of an unknown write.
    static std::optional<Entry> readEntry(const Json &entry, const QString &userBefore);
    bool owns(const Entry &entry, const WriteDecl &decl, const QString &record) const;
    bool ownsAny(const Entry &entry, const WriteDecl &decl) const;
    Entry *find(const WriteDecl &decl, const QString &record, bool lookFirst);
    const Entry *find(const WriteDecl &decl, const QString &record, bool lookFirst) const;
    // The entry's pending write, its baseline read from its file first when it was left there.
    const Pending &loaded(const Entry &entry) const;
    void save();
    void readLegacy();
    // Removes the entries `which` holds; their baselines go at the next write.
    qsizetype drop(const std::function<bool(const Entry &)> &which);
    std::vector<Entry> m_entries;
    QStringList m_orphans;
    // Baselines are written, and those of decided writes removed, on a thread of their own, in
    // the order given: a baseline of 100,000 records never holds the window. Drained before the
    // files are read again.
    std::unique_ptr<QThreadPool> m_writer;
    QSet<QString> m_out;
    QString m_setAside;
    QString m_keepFailure;
};

// What became of a write.
enum class Told {
    Answered,     // the host answered
    Found,        // no answer; the look found the record it made (or the user chose it)
    Choose,       // no answer; records that may be it: the user chooses, or says none is
    NotFoundYet,  // no answer; nothing found yet: it may still arrive
    Saved,        // no answer; the record holds what was sent
    NotSaved,     // no answer; the record holds what it held before: it can be saved again
    Done,         // no answer; the state shows it done
    NotDone,      // no answer; the state shows it not done: it can be done again
    Unknown,      // no answer, and the look could not be made, what it read decides nothing, or no read shows it
    // The host answered 2xx, its word that it was done, but not with what the write reads, and the
    // look has not named the record yet: only looked for again, never sent again.
    Booked,
    Settled,      // nothing was unresolved for the record: nothing was sent or looked for
};

template <typename T>
struct Outcome {
    Told told = Told::Answered;
    std::optional<T> value;          // Answered, Found, Saved, Done
    std::vector<Json> candidates;    // Choose
    Json record = Json::object();    // Found, Saved: the record as the host lists it; Unknown (a set): as it lists it now
    // Unknown (a set): each field changed that the host does not hold as sent.
    std::vector<outcome::SetJudgement::Difference> differing;
    // Done, though it was told not done (refused, or found not done) before this press looked.
    bool afterAll = false;
    // Choose: the host answered 2xx (its word that it was done); the records are offered to learn
    // which is it, and it is never sent again.
    bool booked = false;
    // Unknown: kept without its secrets across a restart, it is looked for (or sent again) only
    // once they are typed again.
    bool secretsNeeded = false;
    // The write is known done: the page goes on as with an answer.
    bool done() const { return told == Told::Answered || told == Told::Found || told == Told::Saved || told == Told::Done; }
    // The write is known not done (or may be sent again at the user's word).
    bool notDone() const { return told == Told::NotSaved || told == Told::NotDone; }
    // It stays unresolved: the action is withheld.
    bool unresolved() const { return told == Told::Choose || told == Told::NotFoundYet || told == Told::Unknown || told == Told::Booked; }
};

namespace detail {
// A write with its answer type taken out: what the routine works on.
struct AnyWrite {
    const WriteDecl *decl = nullptr;
    QString record;
    Json body = Json::object();
    std::optional<Json> before;
    Json context = Json::object();
    Look look;
    std::shared_ptr<PendingStore> store;  // none: the program's
    std::function<QCoro::Task<std::shared_ptr<void>>(WriteKey, Json)> send;
    std::function<QString(const void *answer)> answeredId;
    std::function<bool(const void *answer)> refusedBy;
    PendingStore &storeRef() const;
};

struct AnyOutcome {
    Told told = Told::Answered;
    bool afterAll = false;  // done, found by the look a press makes first after it was told not done
    bool booked = false;    // the host answered 2xx without what the write reads
    bool secretsNeeded = false;  // kept without its secrets: they must be typed again
    std::shared_ptr<void> answer;  // Answered
    Json record = Json::object();
    std::vector<Json> candidates;
    std::vector<outcome::SetJudgement::Difference> differing;
};

enum class Step { Send, Check, SendAgain };
QCoro::Task<AnyOutcome> run(AnyWrite write, Step step);
// The key a write goes out with: made by the routine alone.
WriteKey newWriteKey();
// Tests see each write as the routine takes it (its declaration, look and body), to make the cases
// of the table of writes from what a page really sent.
void observeForTests(std::function<void(const AnyWrite &)> observer);
AnyOutcome choose(const AnyWrite &write, const Json &record);
AnyOutcome noneOfThese(const AnyWrite &write, const std::vector<Json> &candidates);
AnyOutcome notDone(const AnyWrite &write);

template <typename T>
QCoro::Task<std::shared_ptr<void>> answerOf(std::function<QCoro::Task<T>(WriteKey, Json)> send, WriteKey key, Json body)
{
    co_return std::make_shared<T>(co_await send(key, std::move(body)));
}
} // namespace detail

template <typename T>
class Write {
public:
    using Send = std::function<QCoro::Task<T>(WriteKey, Json)>;
    using FromRecord = std::function<T(const Json &)>;

    // `record` keys the write's unknown outcome: every write of this declaration for the same
    // record shares it ("" for a record not made yet: a new partner, a new ticket).
    Write(const WriteDecl &decl, QString record, Json body, Send send, Look look, FromRecord fromRecord)
        : m_fromRecord(std::move(fromRecord))
    {
        m_any.decl = &decl;
        m_any.record = std::move(record);
        m_any.body = std::move(body);
        m_any.look = std::move(look);
        m_any.send = [send = std::move(send)](WriteKey key, Json body) { return detail::answerOf<T>(send, key, std::move(body)); };
    }

    const WriteDecl &decl() const { return *m_any.decl; }
    const QString &record() const { return m_any.record; }
    const Json &body() const { return m_any.body; }
    const Look &look() const { return m_any.look; }
    // The record's unknown outcome is kept in the record's own store rather than the program's.
    Write &keptIn(std::shared_ptr<PendingStore> store)
    {
        m_any.store = std::move(store);
        return *this;
    }
    PendingStore &store() const { return m_any.storeRef(); }
    // How a record it may have made is shown to the user choosing, and named once found (a page's
    // own words for it).
    Write &describedBy(std::function<QString(const Json &)> describe, std::function<QString(const Json &)> name = {})
    {
        m_any.look.describe = std::move(describe);
        if (name)
            m_any.look.name = std::move(name);
        return *this;
    }
    // What the page needs to show the unresolved write again once it is left (a new document's
    // customer), kept with it; never sent.
    Write &keptWith(Json context)
    {
        m_any.context = std::move(context);
        return *this;
    }
    // The id an answer names (a create's new record), for the store; "" when it names none.
    Write &answerNames(std::function<QString(const T &)> idOf)
    {
        m_any.answeredId = [idOf = std::move(idOf)](const void *answer) { return idOf(*static_cast<const T *>(answer)); };
        return *this;
    }
    // An answer that is the host's refusal in the page's own terms (a status the answer carries):
    // handed to the page as any answer, but the write is then looked for before it goes again, as
    // after any refusal (the host may refuse what it did).
    Write &answerRefuses(std::function<bool(const T &)> refused)
    {
        m_any.refusedBy = [refused = std::move(refused)](const void *answer) { return refused(*static_cast<const T *>(answer)); };
        return *this;
    }
    // A new record's write, kept under its form's own draft (see draftKey).
    Write &forDraft(const QString &draft)
    {
        m_any.record = draftKey(draft);
        return *this;
    }
    // A set: the record as read when its form opened. Without it every field sent counts as
    // changed, and a save is never told "not saved".
    Write &judgedAgainst(Json before)
    {
        m_any.before = std::move(before);
        return *this;
    }
    const std::optional<Json> &before() const { return m_any.before; }

    const detail::AnyWrite &any() const { return m_any; }
    Outcome<T> outcomeOf(detail::AnyOutcome any) const
    {
        Outcome<T> outcome;
        outcome.told = any.told;
        outcome.afterAll = any.afterAll;
        outcome.booked = any.booked || any.told == Told::Booked;
        outcome.secretsNeeded = any.secretsNeeded;
        outcome.candidates = std::move(any.candidates);
        outcome.differing = std::move(any.differing);
        if (any.told == Told::Answered && any.answer)
            outcome.value = std::move(*std::static_pointer_cast<T>(any.answer));
        else if (outcome.done())
            outcome.value = m_fromRecord(any.record);
        outcome.record = std::move(any.record);
        return outcome;
    }

private:
    detail::AnyWrite m_any;
    FromRecord m_fromRecord;
};

// The one routine. Every function here is the only way its step happens for any write.
class WriteRoutine {
public:
    // Sends the write once, unless it is unresolved for its record: then it looks instead.
    template <typename T>
    static QCoro::Task<Outcome<T>> send(Write<T> write) { return run(std::move(write), detail::Step::Send); }
    // "Check again": looks for the unresolved write's outcome; nothing is sent.
    template <typename T>
    static QCoro::Task<Outcome<T>> check(Write<T> write) { return run(std::move(write), detail::Step::Check); }
    // "Send again": looks once more, and sends the write as it went the first time only when the
    // look finds nothing (or only records the user said are not it).
    template <typename T>
    static QCoro::Task<Outcome<T>> sendAgain(Write<T> write) { return run(std::move(write), detail::Step::SendAgain); }
    // The user said this listed record is the write's.
    template <typename T>
    static Outcome<T> choose(const Write<T> &write, const Json &record) { return write.outcomeOf(detail::choose(write.any(), record)); }
    // The user said none of the candidates shown is the write's: NotFoundYet, and they are never
    // taken for it.
    template <typename T>
    static Outcome<T> noneOfThese(const Write<T> &write, const std::vector<Json> &candidates)
    {
        return write.outcomeOf(detail::noneOfThese(write.any(), candidates));
    }

    // The user said the write was not done (an import whose file they no longer have, which no
    // look could settle): it is no longer unresolved, and the action may be taken again; the host
    // may do it late, so the next press of the same write looks first. A write the host answered
    // 2xx (Booked) is not the user's to undo: it stays as it was.
    template <typename T>
    static Outcome<T> notDone(const Write<T> &write) { return write.outcomeOf(detail::notDone(write.any())); }

    // The text the user reads of an outcome after no answer ("" for Answered and Settled);
    // `afterAll`: done, though told not done before.
    static QString text(Told told, bool afterAll = false);
    // What the user reads when a write kept across a restart lacks the secrets it needs.
    static QString secretsGoneText();

private:
    friend WriteKey detail::newWriteKey();
    static WriteKey key() { return WriteKey(); }
    template <typename T>
    static QCoro::Task<Outcome<T>> run(Write<T> write, detail::Step step)
    {
        detail::AnyOutcome any = co_await detail::run(write.any(), step);
        co_return write.outcomeOf(std::move(any));
    }
};

// For writes that answer nothing the page needs.
struct Nothing {};

} // namespace api
