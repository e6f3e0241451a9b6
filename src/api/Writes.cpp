#include "api/Writes.h"
#include "api/WriteCatalog.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/PrivateFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QCoroSignal>
#include <algorithm>

namespace api {

namespace {
// Where an earlier version kept the unresolved writes of money: a JSON list of {"decl", "record",
// "org_id", "pending", "look_first"} in the preferences. Read once, then kept in files.
const PreferenceKey<QString> kUnresolvedWrites{"unresolved_writes", QString()};

QString &folderForTests()
{
    static QString folder;
    return folder;
}

QString storeFolder()
{
    return folderForTests().isEmpty() ? QFileInfo(Preferences::instance().filePath()).absolutePath() : folderForTests();
}

QString storeFile() { return storeFolder() + QStringLiteral("/unresolved_writes.json"); }
QString baselineFolder() { return storeFolder() + QStringLiteral("/write_baselines"); }

// What a baseline holds, in a few bytes: whether it changed since it was written.
quint64 fingerprint(const outcome::Baseline &baseline)
{
    if (!baseline.read)
        return 0;
    quint64 ids = 0;
    for (const QString &id : baseline.ids)
        ids ^= qHash(id, 0x5bd1e995);
    quint64 contents = 0;
    for (auto it = baseline.contents.begin(); it != baseline.contents.end(); ++it)
        contents ^= it.key() * 1099511628211ULL + quint64(it.value());
    return (ids * 31 + contents) * 31 + quint64(baseline.ids.size()) + (quint64(baseline.contents.size()) << 32) + 1;
}

const char *stateName(Pending::State state)
{
    switch (state) {
    case Pending::State::Out:
        return "out";
    case Pending::State::Unknown:
        return "unknown";
    case Pending::State::NotFoundYet:
        return "not_found_yet";
    case Pending::State::Choose:
        return "choose";
    }
    return "out";
}

Pending::State stateNamed(const QString &name)
{
    if (name == QLatin1String("unknown"))
        return Pending::State::Unknown;
    if (name == QLatin1String("not_found_yet"))
        return Pending::State::NotFoundYet;
    if (name == QLatin1String("choose"))
        return Pending::State::Choose;
    return Pending::State::Out;
}

QString currentOrg() { return prefs::orgId.get(); }
// Where a declaration's unresolved writes are kept: the current organisation's, or the user's.
QString scopeOf(const WriteDecl &decl) { return decl.userWide ? QStringLiteral("*") : currentOrg(); }
} // namespace

QString draftKey(const QString &draft) { return QStringLiteral("draft:") + draft; }

QString newDraft() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString draftOf(const QString &record) { return record.startsWith(QLatin1String("draft:")) ? record.mid(6) : QString(); }

Json Pending::toJson() const
{
    Json object = Json::object();
    object["state"] = stateName(state);
    object["sent_at"] = sentAt.isValid() ? Json(sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json();
    object["sent"] = sent;
    if (also.is_object() && !also.empty())
        object["also"] = also;
    object["baseline"] = baseline.toJson();
    if (before)
        object["before"] = *before;
    Json ids = Json::array();
    for (const QString &id : excluded)
        ids.push_back(id.toStdString());
    object["excluded"] = std::move(ids);
    object["must_ask"] = mustAsk;
    object["found_nothing"] = foundNothing;
    object["context"] = context;
    return object;
}

std::optional<Pending> Pending::fromJson(const Json &value)
{
    if (!value.is_object() || !json::at(value, "sent").is_object())
        return std::nullopt;
    Pending pending;
    pending.state = stateNamed(json::str(value, "state"));
    // Candidates are not kept: they are read again at the next look.
    if (pending.state == State::Choose)
        pending.state = State::Unknown;
    pending.sentAt = QDateTime::fromString(json::str(value, "sent_at"), Qt::ISODateWithMs);
    pending.sent = json::at(value, "sent");
    if (const Json &also = json::at(value, "also"); also.is_object())
        pending.also = also;
    pending.baseline = outcome::Baseline::fromJson(json::at(value, "baseline"));
    if (const Json &before = json::at(value, "before"); before.is_object())
        pending.before = before;
    if (const Json &ids = json::at(value, "excluded"); ids.is_array())
        for (const Json &id : ids)
            pending.excluded << json::text(id);
    pending.mustAsk = json::isTrue(json::at(value, "must_ask"));
    pending.foundNothing = json::isTrue(json::at(value, "found_nothing"));
    if (const Json &context = json::at(value, "context"); context.is_object())
        pending.context = context;
    return pending;
}

PendingWrites::PendingWrites() { reload(); }

PendingWrites &PendingWrites::instance()
{
    static PendingWrites writes;
    return writes;
}

void PendingWrites::useFolder(const QString &folder) { folderForTests() = folder; }

void PendingWrites::reload()
{
    m_entries.clear();
    const std::optional<QByteArray> text = privatefiles::read(storeFile());
    if (!text) {
        readLegacy();
        return;
    }
    const std::optional<Json> kept = json::parse(*text);
    if (!kept || !kept->is_array())
        return;
    for (const Json &entry : *kept) {
        std::optional<Entry> added = readEntry(entry);
        if (!added)
            continue;
        added->baselineFile = json::str(entry, "baseline_file");
        // A baseline whose file is gone is none: whatever a look finds is the user's to choose.
        if (!added->baselineFile.isEmpty() && !added->baselineFile.contains(u'/'))
            if (const std::optional<QByteArray> baseline = privatefiles::read(baselineFolder() + u'/' + added->baselineFile))
                if (const std::optional<Json> read = json::parse(*baseline))
                    added->pending.baseline = outcome::Baseline::fromJson(*read);
        added->baselineWritten = fingerprint(added->pending.baseline);
        m_entries.push_back(std::move(*added));
    }
}

std::optional<PendingWrites::Entry> PendingWrites::readEntry(const Json &entry)
{
    const WriteDecl *decl = declared::byId(json::str(entry, "decl"));
    std::optional<Pending> pending = Pending::fromJson(json::at(entry, "pending"));
    if (!decl || !pending)
        return std::nullopt;
    // What was out when the program stopped is not known: it is looked for.
    if (pending->state == Pending::State::Out)
        pending->state = Pending::State::Unknown;
    Entry added;
    added.declId = QString::fromLatin1(decl->id);
    added.record = json::str(entry, "org_id") + QLatin1Char('/') + json::str(entry, "record");
    added.lookFirst = json::isTrue(json::at(entry, "look_first"));
    added.pending = std::move(*pending);
    return added;
}

void PendingWrites::readLegacy()
{
    const std::optional<Json> kept = json::parse(kUnresolvedWrites.get().toUtf8());
    if (!kept || !kept->is_array())
        return;
    for (const Json &entry : *kept)
        if (std::optional<Entry> added = readEntry(entry))
            m_entries.push_back(std::move(*added));
    if (!m_entries.empty())
        save();
    Preferences::instance().remove(kUnresolvedWrites.key());
}

void PendingWrites::forgetAll()
{
    m_entries.clear();
    m_out.clear();
    QFile::remove(storeFile());
    QDir(baselineFolder()).removeRecursively();
}

void PendingWrites::save()
{
    // Each entry is written as it was made when it last changed, its baseline apart: a baseline
    // of many records is written once per send, never with every other change.
    QByteArray text = "[";
    bool first = true;
    QSet<QString> baselines;
    for (Entry &entry : m_entries) {
        const quint64 now = fingerprint(entry.pending.baseline);
        if (now != entry.baselineWritten || (now != 0 && entry.baselineFile.isEmpty())) {
            if (!entry.baselineFile.isEmpty())
                QFile::remove(baselineFolder() + u'/' + entry.baselineFile);
            entry.baselineFile.clear();
            if (now != 0) {
                const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json");
                if (privatefiles::write(baselineFolder() + u'/' + name, json::dump(entry.pending.baseline.toJson()), "a write's baseline"))
                    entry.baselineFile = name;
            }
            entry.baselineWritten = now;
            entry.kept.reset();
        }
        if (!entry.baselineFile.isEmpty())
            baselines.insert(entry.baselineFile);
        if (!entry.kept) {
            Json object = Json::object();
            object["decl"] = entry.declId.toStdString();
            const qsizetype slash = entry.record.indexOf(QLatin1Char('/'));
            object["org_id"] = entry.record.left(slash).toStdString();
            object["record"] = entry.record.mid(slash + 1).toStdString();
            Json pending = entry.pending.toJson();
            pending.erase("baseline");
            object["pending"] = std::move(pending);
            object["look_first"] = entry.lookFirst;
            object["baseline_file"] = entry.baselineFile.toStdString();
            entry.kept = std::make_shared<const Json>(std::move(object));
        }
        if (!first)
            text += ',';
        first = false;
        text += json::dump(*entry.kept);
    }
    text += ']';
    privatefiles::write(storeFile(), text, "the unresolved writes");
    // The baselines of writes decided since are gone with them.
    for (const QString &name : QDir(baselineFolder()).entryList(QDir::Files))
        if (!baselines.contains(name))
            QFile::remove(baselineFolder() + u'/' + name);
}

PendingWrites::Entry *PendingWrites::find(const WriteDecl &decl, const QString &record, bool lookFirst)
{
    const QString key = scopeOf(decl) + QLatin1Char('/') + record;
    for (Entry &entry : m_entries)
        if (entry.lookFirst == lookFirst && entry.declId == QLatin1String(decl.id) && entry.record == key)
            return &entry;
    return nullptr;
}

const PendingWrites::Entry *PendingWrites::find(const WriteDecl &decl, const QString &record, bool lookFirst) const
{
    return const_cast<PendingWrites *>(this)->find(decl, record, lookFirst);
}

std::optional<Pending> PendingWrites::pending(const WriteDecl &decl, const QString &record) const
{
    // Records are the organisation's: another organisation's unresolved write is not this one.
    if (const Entry *entry = find(decl, record, false))
        return entry->pending;
    return std::nullopt;
}

void PendingWrites::keep(const WriteDecl &decl, const QString &record, const Pending &kept)
{
    Pending pending = kept;
    if (pending.state == Pending::State::Out && !pending.sentAt.isValid())
        pending.sentAt = QDateTime::currentDateTime();
    // An unresolved write replaces what was known not done of it.
    std::erase_if(m_entries, [&](const Entry &e) {
        return e.lookFirst && e.declId == QLatin1String(decl.id) && e.record == scopeOf(decl) + QLatin1Char('/') + record;
    });
    if (Entry *entry = find(decl, record, false)) {
        if (!pending.sentAt.isValid())
            pending.sentAt = entry->pending.sentAt;
        entry->pending = std::move(pending);
        entry->kept.reset();
    } else {
        if (!pending.sentAt.isValid())
            pending.sentAt = QDateTime::currentDateTime();
        Entry added;
        added.declId = QString::fromLatin1(decl.id);
        added.record = scopeOf(decl) + QLatin1Char('/') + record;
        added.pending = std::move(pending);
        m_entries.push_back(std::move(added));
    }
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

void PendingWrites::resolve(const WriteDecl &decl, const QString &record, const QString &madeId)
{
    const QString key = scopeOf(decl) + QLatin1Char('/') + record;
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry &e) { return e.declId == QLatin1String(decl.id) && e.record == key; });
    // The record it made is this write's: no other unresolved write of the kind takes it.
    if (!madeId.isEmpty())
        for (Entry &entry : m_entries)
            if (entry.declId == QLatin1String(decl.id) && !entry.pending.excluded.contains(madeId)) {
                entry.pending.excluded << madeId;
                entry.kept.reset();
            }
    if (before == m_entries.size() && madeId.isEmpty())
        return;
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

void PendingWrites::keepLookFirst(const WriteDecl &decl, const QString &record, const Pending &pending)
{
    const QString key = scopeOf(decl) + QLatin1Char('/') + record;
    std::erase_if(m_entries, [&](const Entry &e) { return e.declId == QLatin1String(decl.id) && e.record == key; });
    Entry entry;
    entry.declId = QString::fromLatin1(decl.id);
    entry.record = key;
    entry.lookFirst = true;
    entry.pending = pending;
    entry.pending.state = Pending::State::Unknown;
    m_entries.push_back(std::move(entry));
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

std::optional<Pending> PendingWrites::lookFirst(const WriteDecl &decl, const QString &record) const
{
    if (const Entry *entry = find(decl, record, true))
        return entry->pending;
    return std::nullopt;
}

void PendingWrites::clearLookFirst(const WriteDecl &decl, const QString &record)
{
    const QString key = scopeOf(decl) + QLatin1Char('/') + record;
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry &e) { return e.lookFirst && e.declId == QLatin1String(decl.id) && e.record == key; });
    if (before != m_entries.size())
        save();
}

std::optional<QString> PendingWrites::lookFirstLike(const WriteDecl &decl, const Json &sent, const outcome::Content &content) const
{
    const QString prefix = scopeOf(decl) + QLatin1Char('/');
    for (const Entry &entry : m_entries)
        if (entry.lookFirst && entry.declId == QLatin1String(decl.id) && entry.record.startsWith(prefix)
            && (entry.pending.sent == sent || outcome::sameSent(content, entry.pending.sent, sent)))
            return entry.record.mid(prefix.size());
    return std::nullopt;
}

void PendingWrites::markOut(const QString &key, bool out)
{
    if (out) {
        m_out.insert(key);
        return;
    }
    m_out.remove(key);
    emit sendEnded(key);
}

QStringList PendingWrites::records(const WriteDecl &decl) const
{
    const QString prefix = scopeOf(decl) + QLatin1Char('/');
    QStringList found;
    for (const Entry &entry : m_entries)
        if (!entry.lookFirst && entry.declId == QLatin1String(decl.id) && entry.record.startsWith(prefix))
            found << entry.record.mid(prefix.size());
    return found;
}

bool PendingWrites::lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const
{
    const QString key = scopeOf(decl) + QLatin1Char('/') + record;
    for (const Entry &entry : m_entries)
        if (!entry.lookFirst && entry.declId == QLatin1String(decl.id) && entry.record != key
            && outcome::sameSent(content, sent, entry.pending.sent))
            return true;
    return false;
}

namespace detail {

PendingStore &AnyWrite::storeRef() const { return store ? *store : PendingWrites::instance(); }

namespace {
enum class Decided { Found, Choose, NotFoundYet, Saved, NotSaved, Done, NotDone, Unknown };

struct Looked {
    Decided decided = Decided::Unknown;
    Json record = Json::object();
    std::vector<Json> candidates;
    std::vector<outcome::SetJudgement::Difference> differing;
};

// After a write went out, what came back decides nothing when it is not the host's own answer:
// no answer at all, a reply cut off, a gateway's 502, 503 or 504, a 5xx that is not the host's
// JSON (all told NoAnswer by the request routine), or a 200 the write cannot read (not JSON, not
// the shape it reads, too large to read). Only the host's refusal says it was not done.
bool noUsableAnswer(std::exception_ptr failure, const WriteKey &key)
{
    if (!failure)
        return false;
    if (isNoAnswer(failure))
        return true;
    // A read the send made before the write went out failed: nothing was sent. A 4xx is the
    // host's refusal, however its body reads.
    if (!key.sent() || (key.answeredStatus() >= 400 && key.answeredStatus() < 500))
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        return e.kind() == Failure::NotJson || e.kind() == Failure::WrongShape || e.kind() == Failure::TooLarge;
    } catch (...) {
    }
    return false;
}

QCoro::Task<outcome::Baseline> baselineFor(const Look &look, Json sent)
{
    // A baseline that cannot be read is none: whatever a later look finds is the user's to choose.
    try {
        if (look.baseline)
            co_return co_await look.baseline(sent);
        if (look.list) {
            const std::vector<Json> listed = co_await look.list(sent);
            co_return outcome::Baseline::of(listed, look.idOf);
        }
    } catch (const std::exception &) {
    }
    co_return outcome::Baseline();
}

// Every record offered now was among those the user was shown.
bool allShown(const std::vector<Json> &offered, const std::vector<Json> &shown, const outcome::IdOf &idOf)
{
    for (const Json &record : offered) {
        const QString id = idOf(record);
        const bool seen = std::any_of(shown.begin(), shown.end(), [&](const Json &s) {
            return id.isEmpty() ? outcome::Baseline::digest(s) == outcome::Baseline::digest(record) : idOf(s) == id;
        });
        if (!seen)
            return false;
    }
    return true;
}

// The look, the same for every write: reads, decides, and keeps or resolves the record's state.
// `given` is what was sent when it is not the store's unresolved write (one found not done, looked
// for before it is sent again).
QCoro::Task<Looked> lookFor(const WriteDecl &decl, QString record, Look look, PendingStore *store, std::optional<Pending> given = {})
{
    Looked result;
    const bool kept = !given;
    std::optional<Pending> pending = kept ? store->pending(decl, record) : given;
    if (!pending)
        co_return result;
    if (!decl.lookable) {
        if (kept) {
            pending->state = Pending::State::Unknown;
            store->keep(decl, record, *pending);
        }
        co_return result;
    }
    // What the host lists of it: the body, and what the body names by an id the host lists otherwise.
    Json sent = pending->sent;
    if (sent.is_object() && pending->also.is_object())
        for (auto it = pending->also.begin(); it != pending->also.end(); ++it)
            sent[it.key()] = it.value();
    try {
        switch (decl.kind) {
        case outcome::Kind::Create: {
            const std::vector<Json> now = co_await look.list(sent);
            // Read again: the store may have learnt of records other writes made meanwhile.
            if (kept)
                pending = store->pending(decl, record).value_or(*pending);
            const bool mustAsk = pending->mustAsk || pending->foundNothing || store->lookAlike(decl, record, sent, look.content);
            const outcome::CreateDecision decision =
                outcome::decideCreate(pending->baseline, now, sent, look.content, pending->excluded, mustAsk, look.idOf);
            switch (decision.result) {
            case outcome::CreateDecision::Found:
                result.decided = Decided::Found;
                result.record = decision.candidates.front();
                store->resolve(decl, record, look.idOf(result.record));
                co_return result;
            case outcome::CreateDecision::Choose:
                result.decided = Decided::Choose;
                result.candidates = decision.candidates;
                pending->state = Pending::State::Choose;
                pending->candidates = decision.candidates;
                store->keep(decl, record, *pending);
                co_return result;
            case outcome::CreateDecision::NotFoundYet:
                result.decided = Decided::NotFoundYet;
                pending->state = Pending::State::NotFoundYet;
                pending->foundNothing = true;
                pending->candidates.clear();
                if (kept)
                    store->keep(decl, record, *pending);
                co_return result;
            }
            break;
        }
        case outcome::Kind::Set: {
            const std::optional<Json> now = co_await look.record(sent);
            const outcome::SetJudgement judged =
                outcome::judgeSet(look.content, sent, pending->before, now.value_or(Json()));
            result.record = now.value_or(Json::object());
            if (judged.result == outcome::SetJudgement::Saved) {
                result.decided = Decided::Saved;
                store->resolve(decl, record);
                co_return result;
            }
            if (judged.result == outcome::SetJudgement::NotSaved) {
                result.decided = Decided::NotSaved;
                store->resolve(decl, record);
                store->keepLookFirst(decl, record, *pending);
                co_return result;
            }
            // Neither as sent nor as before: the user sees what the host holds now.
            result.decided = Decided::Unknown;
            result.differing = judged.differing;
            pending->state = Pending::State::Unknown;
            store->keep(decl, record, *pending);
            co_return result;
        }
        case outcome::Kind::Transition: {
            const bool done = co_await look.done(sent);
            result.decided = done ? Decided::Done : Decided::NotDone;
            store->resolve(decl, record);
            if (!done)
                store->keepLookFirst(decl, record, *pending);
            co_return result;
        }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "The look for" << decl.id << "could not be made:" << e.what();
    }
    // The look failed: nothing is known, and the write stays unresolved.
    if (kept)
        pending = store->pending(decl, record).value_or(*pending);
    pending->state = Pending::State::Unknown;
    store->keep(decl, record, *pending);
    result.decided = Decided::Unknown;
    co_return result;
}

AnyOutcome told(const Looked &look)
{
    AnyOutcome outcome;
    outcome.record = look.record;
    switch (look.decided) {
    case Decided::Found:
        outcome.told = Told::Found;
        break;
    case Decided::Saved:
        outcome.told = Told::Saved;
        break;
    case Decided::Done:
        outcome.told = Told::Done;
        outcome.record = Json::object();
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
        outcome.differing = look.differing;
        break;
    }
    return outcome;
}

QCoro::Task<AnyOutcome> sendNew(WriteKey key, AnyWrite write, Pending previous, bool hadPrevious)
{
    const WriteDecl &decl = *write.decl;
    PendingStore &store = write.storeRef();
    Pending pending;
    pending.sent = write.body;
    pending.also = write.look.also;
    pending.before = write.before;
    pending.context = write.context.empty() ? previous.context : write.context;
    pending.excluded = previous.excluded;
    // A create's baseline is read just before each send: a read made earlier (when the page
    // opened, when the till took the session up) would count a colleague's record made since as ours.
    if (decl.kind == outcome::Kind::Create && decl.lookable)
        pending.baseline = co_await baselineFor(write.look, write.body);
    // Kept before it goes out: a program that stops while it is out finds it unresolved.
    store.keep(decl, write.record, pending);
    std::exception_ptr failure;
    std::shared_ptr<void> answer;
    try {
        answer = co_await write.send(key, write.body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (answer) {
        const bool refusal = write.refusedBy && write.refusedBy(answer.get());
        if (refusal && hadPrevious) {
            store.keep(decl, write.record, previous);
        } else if (refusal) {
            store.resolve(decl, write.record);
            if (key.sent() && decl.lookable)
                store.keepLookFirst(decl, write.record, pending);
        } else {
            store.resolve(decl, write.record, write.answeredId ? write.answeredId(answer.get()) : QString());
        }
        AnyOutcome outcome;
        outcome.answer = std::move(answer);
        co_return outcome;
    }
    if (!noUsableAnswer(failure, key)) {
        // Refused, or failed before it went out: nothing was done by this send; an earlier send
        // without an answer stays as unresolved as it was. The host's refusal is its word, but a
        // host may refuse what it booked (a failure after the booking): the next press of the
        // same write looks first, against this send's baseline.
        if (hadPrevious) {
            store.keep(decl, write.record, previous);
        } else {
            store.resolve(decl, write.record);
            if (key.sent() && decl.lookable)
                store.keepLookFirst(decl, write.record, pending);
        }
        std::rethrow_exception(failure);
    }
    pending.state = Pending::State::Unknown;
    store.keep(decl, write.record, pending);
    const Looked look = co_await lookFor(decl, write.record, write.look, &store);
    co_return told(look);
}
} // namespace

namespace {
std::function<void(const AnyWrite &)> &observer()
{
    static std::function<void(const AnyWrite &)> seen;
    return seen;
}
} // namespace

void observeForTests(std::function<void(const AnyWrite &)> seen) { observer() = std::move(seen); }

// While a send of a write is out, it is marked so: a second send of the same write for the same
// record (a setting changed again while the first save is out) waits until the first came back.
struct OutMark {
    QString key;
    explicit OutMark(QString k) : key(std::move(k)) { PendingWrites::instance().markOut(key, true); }
    ~OutMark() { PendingWrites::instance().markOut(key, false); }
    OutMark(const OutMark &) = delete;
    OutMark &operator=(const OutMark &) = delete;
};

QCoro::Task<AnyOutcome> run(AnyWrite write, Step step)
{
    if (observer())
        observer()(write);
    PendingStore &store = write.storeRef();
    const WriteDecl &decl = *write.decl;
    // A change made while the record's earlier send is out waits for that send's outcome, then goes
    // (or is looked for, when that outcome is not known): it is never dropped, nor told by the other's.
    const QString outKey = QString::fromLatin1(decl.id) + u'|' + scopeOf(decl) + u'/' + write.record;
    if (step != Step::Check)
        while (PendingWrites::instance().isOut(outKey))
            co_await qCoro(&PendingWrites::instance(), &PendingWrites::sendEnded);
    const std::optional<OutMark> out = step == Step::Check ? std::nullopt : std::make_optional<OutMark>(outKey);
    const std::optional<Pending> before = store.pending(decl, write.record);
    switch (step) {
    case Step::Check: {
        if (!before) {
            AnyOutcome settled;
            settled.told = Told::Settled;
            co_return settled;
        }
        co_return told(co_await lookFor(decl, write.record, write.look, &store));
    }
    case Step::Send: {
        if (before) {
            const Looked look = co_await lookFor(decl, write.record, write.look, &store);
            // A save of other content than the unresolved one (more changed since) goes once the
            // earlier one is looked for, whatever that look tells: it sets every field it sends, so
            // it replaces the earlier save, and it is never told by the earlier one's outcome.
            const bool other = decl.kind == outcome::Kind::Set && before->sent != write.body
                && !outcome::sameSent(write.look.content, before->sent, write.body);
            if (!other)
                co_return told(look);
            store.clearLookFirst(decl, write.record);
            store.resolve(decl, write.record);
            co_return co_await sendNew(WriteRoutine::key(), std::move(write), Pending(), false);
        }
        // A create refused or found not done under another record (its form's draft) whose content
        // this one sends again: it is that create made again, looked for first under its record.
        if (decl.kind == outcome::Kind::Create && !store.lookFirst(decl, write.record))
            if (const std::optional<QString> other = store.lookFirstLike(decl, write.body, write.look.content)) {
                const std::optional<Pending> earlier = store.lookFirst(decl, *other);
                store.clearLookFirst(decl, *other);
                if (earlier && decl.lookable)
                    store.keepLookFirst(decl, write.record, *earlier);
            }
        // Found not done after no answer: the host may have done it since. Looked for first when
        // the same is sent again; a different body (a save with more changed) simply goes.
        if (const std::optional<Pending> notDone = store.lookFirst(decl, write.record)) {
            store.clearLookFirst(decl, write.record);
            if (decl.lookable && (notDone->sent == write.body || outcome::sameSent(write.look.content, notDone->sent, write.body))) {
                const Looked look = co_await lookFor(decl, write.record, write.look, &store, notDone);
                if (look.decided == Decided::Done || look.decided == Decided::Saved || look.decided == Decided::Found) {
                    AnyOutcome outcome = told(look);
                    outcome.afterAll = true;
                    co_return outcome;
                }
                if (look.decided == Decided::Unknown || look.decided == Decided::Choose) {
                    // What it read decides nothing: kept unresolved, for the user.
                    if (!store.pending(decl, write.record)) {
                        Pending kept = *notDone;
                        kept.state = Pending::State::Unknown;
                        store.keep(decl, write.record, kept);
                    }
                    co_return told(look);
                }
                // The look found it not done again; a look-first was kept by it: this send replaces it.
                store.clearLookFirst(decl, write.record);
            }
        }
        co_return co_await sendNew(WriteRoutine::key(), std::move(write), Pending(), false);
    }
    case Step::SendAgain: {
        if (!before)
            co_return co_await sendNew(WriteRoutine::key(), std::move(write), Pending(), false);
        // The user's word: it goes, after one look that may find it done. A look that decides
        // nothing (it could not be made, it reads neither as sent nor as before) never swallows
        // the press, nor do records the user was shown and sends again over: those are not this
        // write's. Records the user has not seen yet are shown first: one may be it.
        if (decl.lookable) {
            const Looked look = co_await lookFor(decl, write.record, write.look, &store);
            if (look.decided == Decided::Found || look.decided == Decided::Saved || look.decided == Decided::Done)
                co_return told(look);
            if (look.decided == Decided::Choose && !look.candidates.empty()) {
                if (!allShown(look.candidates, before->candidates, write.look.idOf))
                    co_return told(look);
                detail::noneOfThese(write, look.candidates);
            }
            store.clearLookFirst(decl, write.record);
        }
        // It goes again as it went the first time.
        const std::optional<Pending> now = store.pending(decl, write.record);
        Pending previous = now.value_or(*before);
        write.body = previous.sent;
        if (previous.before)
            write.before = previous.before;
        co_return co_await sendNew(WriteRoutine::key(), std::move(write), std::move(previous), now.has_value());
    }
    }
    co_return AnyOutcome();
}

AnyOutcome choose(const AnyWrite &write, const Json &record)
{
    write.storeRef().resolve(*write.decl, write.record, write.look.idOf(record));
    AnyOutcome outcome;
    outcome.told = Told::Found;
    outcome.record = record;
    return outcome;
}

AnyOutcome notDone(const AnyWrite &write)
{
    write.storeRef().resolve(*write.decl, write.record);
    AnyOutcome outcome;
    outcome.told = Told::NotDone;
    return outcome;
}

AnyOutcome noneOfThese(const AnyWrite &write, const std::vector<Json> &candidates)
{
    AnyOutcome outcome;
    outcome.told = Told::NotFoundYet;
    std::optional<Pending> pending = write.storeRef().pending(*write.decl, write.record);
    if (!pending)
        return outcome;
    for (const Json &candidate : candidates) {
        const QString id = write.look.idOf(candidate);
        if (!id.isEmpty())
            pending->excluded << id;
        else
            ++pending->baseline.contents[outcome::Baseline::digest(candidate)];
    }
    pending->candidates.clear();
    pending->state = Pending::State::NotFoundYet;
    write.storeRef().keep(*write.decl, write.record, *pending);
    return outcome;
}

} // namespace detail

QString WriteRoutine::text(Told told, bool afterAll)
{
    if (afterAll && (told == Told::Found || told == Told::Done || told == Told::Saved))
        return QStringLiteral("It was not done when last told, but it is done now.");
    switch (told) {
    case Told::Choose:
        return outcome::chooseText();
    case Told::NotFoundYet:
        return QStringLiteral("The server did not answer. ") + outcome::notFoundYetText();
    case Told::NotSaved:
        return outcome::notSavedText();
    case Told::NotDone:
        return outcome::notDoneText();
    case Told::Unknown:
        return outcome::lookFailedText();
    case Told::Saved:
        return QStringLiteral("The connection dropped, but the changes were saved.");
    case Told::Found:
    case Told::Done:
        return QStringLiteral("The connection dropped, but it was done.");
    case Told::Answered:
    case Told::Settled:
        break;
    }
    return QString();
}

} // namespace api
