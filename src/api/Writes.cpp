#include "api/Writes.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"
#include "core/OffThread.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/PrivateFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QCoroSignal>
#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <future>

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
// Who they belong to: the signed-in user ("" before anyone signed in).
QString signedInUser() { return prefs::userId.get(); }
} // namespace

QString draftKey(const QString &draft) { return QStringLiteral("draft:") + draft; }

QString newDraft() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString draftOf(const QString &record) { return record.startsWith(QLatin1String("draft:")) ? record.mid(6) : QString(); }

namespace {
// What was sent as it is written to disk: every member named as a secret taken out, at any depth.
Json withoutSecrets(Json value, const QStringList &secrets)
{
    if (secrets.isEmpty())
        return value;
    if (value.is_object()) {
        for (const QString &name : secrets)
            value.erase(name.toStdString());
        for (auto it = value.begin(); it != value.end(); ++it)
            it.value() = withoutSecrets(std::move(it.value()), secrets);
    } else if (value.is_array()) {
        for (Json &entry : value)
            entry = withoutSecrets(std::move(entry), secrets);
    }
    return value;
}
} // namespace

Json Pending::toJson(bool withBaseline) const
{
    Json object = Json::object();
    object["state"] = stateName(state);
    object["sent_at"] = sentAt.isValid() ? Json(sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json();
    object["sent"] = withoutSecrets(sent, secrets);
    if (also.is_object() && !also.empty())
        object["also"] = withoutSecrets(also, secrets);
    if (withBaseline)
        object["baseline"] = baseline.toJson();
    if (before)
        object["before"] = withoutSecrets(*before, secrets);
    Json ids = Json::array();
    for (const QString &id : excluded)
        ids.push_back(id.toStdString());
    object["excluded"] = std::move(ids);
    object["must_ask"] = mustAsk;
    object["found_nothing"] = foundNothing;
    object["context"] = withoutSecrets(context, secrets);
    if (booked)
        object["booked"] = true;
    if (!differing.empty()) {
        Json list = Json::array();
        for (const outcome::SetJudgement::Difference &d : differing)
            list.push_back(Json{{"field", d.field}, {"sent", withoutSecrets(d.sent, secrets)}, {"now", withoutSecrets(d.now, secrets)}});
        object["differing"] = std::move(list);
    }
    // Their names only: what they held is not written.
    if (!secrets.isEmpty()) {
        Json names = Json::array();
        for (const QString &name : secrets)
            names.push_back(name.toStdString());
        object["secrets"] = std::move(names);
    }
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
    pending.booked = json::isTrue(json::at(value, "booked"));
    if (const Json &list = json::at(value, "differing"); list.is_array())
        for (const Json &d : list)
            if (d.is_object())
                pending.differing.push_back({json::str(d, "field").toStdString(), json::at(d, "sent"), json::at(d, "now")});
    if (const Json &names = json::at(value, "secrets"); names.is_array())
        for (const Json &name : names)
            if (const QString text = json::text(name); !text.isEmpty())
                pending.secrets << text;
    pending.secretsGone = !pending.secrets.isEmpty();
    return pending;
}

PendingWrites::PendingWrites() : m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
    reload();
}

PendingWrites &PendingWrites::instance()
{
    static PendingWrites writes;
    return writes;
}

void PendingWrites::useFolder(const QString &folder) { folderForTests() = folder; }

QString PendingWrites::folder() { return storeFolder(); }

namespace {
// A damaged file (or folder) is kept beside, never written over: the name it went to, "" when it
// could not be moved.
QString setAsideAs(const QString &path)
{
    const QString target = privatefiles::damagedName(path);
    return QDir().rename(path, target) ? target : QString();
}
} // namespace

void PendingWrites::reload()
{
    m_writer->waitForDone();
    // What was held (baselines of many records) is freed on a pooled thread.
    offthread::release(std::exchange(m_entries, {}));
    m_orphans.clear();
    m_setAside.clear();
    // Entries kept before they had an owner are the user's who was signed in when they were kept.
    const QString userBefore = signedInUser();
    const QString path = storeFile();
    const QFileInfo info(path);
    if (!info.exists()) {
        readLegacy();
        return;
    }
    const std::optional<QByteArray> text = info.isFile() ? privatefiles::read(path) : std::nullopt;
    const std::optional<Json> kept = text ? json::parse(*text) : std::nullopt;
    const Json *entries = nullptr;
    if (kept && kept->is_array())
        entries = &*kept;
    else if (kept && kept->is_object() && json::at(*kept, "entries").is_array())
        entries = &json::at(*kept, "entries");
    if (!entries) {
        // Cut short, overwritten by something else, or not a file: set aside with its baselines,
        // and told; the writes it held are not known any more, and nothing of it is deleted.
        qDebug().noquote() << "The unresolved writes could not be read; set aside";
        m_setAside = setAsideAs(path);
        if (m_setAside.isEmpty())
            m_setAside = path;
        else if (QFileInfo(baselineFolder()).exists())
            setAsideAs(baselineFolder());
        return;
    }
    QSet<QString> referenced;
    for (const Json &entry : *entries) {
        std::optional<Entry> added = readEntry(entry, userBefore);
        if (!added)
            continue;
        added->baselineFile = json::str(entry, "baseline_file");
        // Read on the writer's thread, not before the first page is shown: ready by the time the
        // write is looked for.
        if (!added->baselineFile.isEmpty() && !added->baselineFile.contains(u'/')) {
            added->baselineLoaded = false;
            auto promise = std::make_shared<std::promise<outcome::Baseline>>();
            added->baselineRead = promise->get_future().share();
            const QString path = baselineFolder() + u'/' + added->baselineFile;
            m_writer->start([promise, path] {
                outcome::Baseline baseline;
                // A baseline whose file is gone is none: whatever a look finds is the user's to choose.
                if (const std::optional<QByteArray> text = privatefiles::read(path))
                    if (const std::optional<Json> read = json::parse(*text))
                        baseline = outcome::Baseline::fromJson(*read);
                promise->set_value(std::move(baseline));
            });
            referenced.insert(added->baselineFile);
        } else {
            added->baselineFile.clear();
        }
        m_entries.push_back(std::move(*added));
    }
    // Baselines of writes decided while their entry could not be written are gone with them.
    for (const QString &name : QDir(baselineFolder()).entryList(QDir::Files))
        if (!referenced.contains(name))
            QFile::remove(baselineFolder() + u'/' + name);
}

std::optional<PendingWrites::Entry> PendingWrites::readEntry(const Json &entry, const QString &userBefore)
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
    added.user = json::at(entry, "user").is_string() ? json::str(entry, "user") : userBefore;
    added.scope = json::str(entry, "org_id");
    added.record = json::str(entry, "record");
    added.lookFirst = json::isTrue(json::at(entry, "look_first"));
    added.pending = std::move(*pending);
    return added;
}

void PendingWrites::readLegacy()
{
    const std::optional<Json> kept = json::parse(kUnresolvedWrites.get().toUtf8());
    if (!kept || !kept->is_array())
        return;
    const QString userBefore = signedInUser();
    for (const Json &entry : *kept)
        if (std::optional<Entry> added = readEntry(entry, userBefore))
            m_entries.push_back(std::move(*added));
    if (!m_entries.empty())
        save();
    Preferences::instance().remove(kUnresolvedWrites.key());
}

void PendingWrites::forgetAll()
{
    m_writer->waitForDone();
    m_entries.clear();
    m_orphans.clear();
    m_out.clear();
    m_setAside.clear();
    m_keepFailure.clear();
    QFile::remove(storeFile());
    QDir(baselineFolder()).removeRecursively();
}

const Pending &PendingWrites::loaded(const Entry &entry) const
{
    if (!entry.baselineLoaded) {
        auto &e = const_cast<Entry &>(entry);
        e.baselineLoaded = true;
        e.pending.baseline = e.baselineRead.get();
        e.baselineRead = {};
    }
    return entry.pending;
}

void PendingWrites::save()
{
    // Each entry is written as it was made when it last changed, its baseline apart: a baseline
    // of many records is written once per send, never with every other change.
    QByteArray text = "{\"entries\":[";
    bool first = true;
    QString failure;
    for (Entry &entry : m_entries) {
        if (entry.baselineDirty) {
            if (!entry.baselineFile.isEmpty())
                m_orphans << entry.baselineFile;
            entry.baselineFile.clear();
            if (entry.pending.baseline.read) {
                // Written off the window's thread: a program that stops before it is written finds
                // no baseline, and what a look finds is then the user's to choose.
                entry.baselineFile = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json");
                const QString path = baselineFolder() + u'/' + entry.baselineFile;
                QPointer<PendingWrites> self(this);
                m_writer->start([self, path, baseline = entry.pending.baseline] {
                    QString why;
                    if (!privatefiles::write(path, json::dump(baseline.toJson()), "a write's baseline", &why))
                        QMetaObject::invokeMethod(
                            qApp, [self, why] { if (self) emit self->keepFailed(why); }, Qt::QueuedConnection);
                });
            }
            entry.baselineDirty = false;
            entry.kept.reset();
        }
        if (!entry.kept) {
            Json object = Json::object();
            object["decl"] = entry.declId.toStdString();
            object["user"] = entry.user.toStdString();
            object["org_id"] = entry.scope.toStdString();
            object["record"] = entry.record.toStdString();
            object["pending"] = entry.pending.toJson(false);
            object["look_first"] = entry.lookFirst;
            object["baseline_file"] = entry.baselineFile.toStdString();
            entry.kept = std::make_shared<const Json>(std::move(object));
        }
        if (!first)
            text += ',';
        first = false;
        text += json::dump(*entry.kept);
    }
    text += "]}";
    // A file set aside at the start stays as it was found; the writes kept since go to a new one.
    if (privatefiles::write(storeFile(), text, "the unresolved writes", &failure) && !m_orphans.isEmpty()) {
        // After the baselines queued before them: a file is never removed before it is written.
        QStringList paths;
        for (const QString &name : std::as_const(m_orphans))
            paths << baselineFolder() + u'/' + name;
        m_orphans.clear();
        m_writer->start([paths] {
            for (const QString &path : paths)
                QFile::remove(path);
        });
    }
    if (failure != m_keepFailure) {
        m_keepFailure = failure;
        if (!failure.isEmpty())
            emit keepFailed(failure);
    }
}

bool PendingWrites::ownsAny(const Entry &entry, const WriteDecl &decl) const
{
    return entry.declId == QLatin1String(decl.id) && entry.user == signedInUser() && entry.scope == scopeOf(decl);
}

bool PendingWrites::owns(const Entry &entry, const WriteDecl &decl, const QString &record) const
{
    return entry.record == record && ownsAny(entry, decl);
}

PendingWrites::Entry *PendingWrites::find(const WriteDecl &decl, const QString &record, bool lookFirst)
{
    for (Entry &entry : m_entries)
        if (entry.lookFirst == lookFirst && owns(entry, decl, record))
            return &entry;
    return nullptr;
}

const PendingWrites::Entry *PendingWrites::find(const WriteDecl &decl, const QString &record, bool lookFirst) const
{
    return const_cast<PendingWrites *>(this)->find(decl, record, lookFirst);
}

std::optional<Pending> PendingWrites::pending(const WriteDecl &decl, const QString &record) const
{
    if (const Entry *entry = find(decl, record, false))
        return loaded(*entry);
    return std::nullopt;
}

namespace {
bool sameBaseline(const outcome::Baseline &a, const outcome::Baseline &b)
{
    // Shared containers compare by their data first: a baseline handed back as it was read is the
    // same without a walk over its records.
    return a.read == b.read && a.ids == b.ids && a.contents == b.contents;
}
} // namespace

qsizetype PendingWrites::drop(const std::function<bool(const Entry &)> &which)
{
    // Their baselines go with them, once the entries without them are written.
    for (const Entry &entry : m_entries)
        if (!entry.baselineFile.isEmpty() && which(entry))
            m_orphans << entry.baselineFile;
    return std::erase_if(m_entries, which);
}

void PendingWrites::keep(const WriteDecl &decl, const QString &record, const Pending &kept)
{
    Pending pending = kept;
    // An unresolved write replaces what was known not done of it.
    drop([&](const Entry &e) { return e.lookFirst && owns(e, decl, record); });
    if (Entry *entry = find(decl, record, false)) {
        if (!pending.sentAt.isValid())
            pending.sentAt = entry->pending.sentAt;
        if (!sameBaseline(loaded(*entry).baseline, pending.baseline))
            entry->baselineDirty = true;
        entry->pending = std::move(pending);
        entry->kept.reset();
    } else {
        if (!pending.sentAt.isValid())
            pending.sentAt = QDateTime::currentDateTime();
        Entry added;
        added.declId = QString::fromLatin1(decl.id);
        added.user = signedInUser();
        added.scope = scopeOf(decl);
        added.record = record;
        added.baselineDirty = pending.baseline.read;
        added.pending = std::move(pending);
        m_entries.push_back(std::move(added));
    }
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

void PendingWrites::resolve(const WriteDecl &decl, const QString &record, const QString &madeId)
{
    const auto before = m_entries.size();
    drop([&](const Entry &e) { return !e.lookFirst && owns(e, decl, record); });
    // The record it made is this write's: no other unresolved write of the kind takes it.
    bool others = false;
    if (!madeId.isEmpty())
        for (Entry &entry : m_entries)
            if (ownsAny(entry, decl) && !entry.pending.excluded.contains(madeId)) {
                entry.pending.excluded << madeId;
                entry.kept.reset();
                others = true;
            }
    if (before == m_entries.size() && !others)
        return;
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

void PendingWrites::keepLookFirst(const WriteDecl &decl, const QString &record, const Pending &kept)
{
    drop([&](const Entry &e) { return owns(e, decl, record); });
    Entry entry;
    entry.declId = QString::fromLatin1(decl.id);
    entry.user = signedInUser();
    entry.scope = scopeOf(decl);
    entry.record = record;
    entry.lookFirst = true;
    entry.pending = kept;
    entry.pending.state = Pending::State::Unknown;
    entry.baselineDirty = kept.baseline.read;
    m_entries.push_back(std::move(entry));
    save();
    emit changed(QString::fromLatin1(decl.id), record);
}

std::optional<Pending> PendingWrites::lookFirst(const WriteDecl &decl, const QString &record) const
{
    if (const Entry *entry = find(decl, record, true))
        return loaded(*entry);
    return std::nullopt;
}

void PendingWrites::clearLookFirst(const WriteDecl &decl, const QString &record)
{
    const auto before = m_entries.size();
    drop([&](const Entry &e) { return e.lookFirst && owns(e, decl, record); });
    if (before != m_entries.size())
        save();
}

std::optional<QString> PendingWrites::lookFirstLike(const WriteDecl &decl, const Json &sent, const outcome::Content &content) const
{
    for (const Entry &entry : m_entries)
        if (entry.lookFirst && ownsAny(entry, decl) && (entry.pending.sent == sent || outcome::sameSent(content, entry.pending.sent, sent)))
            return entry.record;
    return std::nullopt;
}

std::optional<QString> PendingWrites::pendingLike(const WriteDecl &decl, const QString &record, const Json &sent,
                                                  const outcome::Content &content) const
{
    // One out now is not left unresolved yet: its send is still to come back.
    for (const Entry &entry : m_entries)
        if (!entry.lookFirst && entry.record != record && entry.pending.state != Pending::State::Out && ownsAny(entry, decl)
            && (entry.pending.sent == sent || outcome::sameSent(content, entry.pending.sent, sent)))
            return entry.record;
    return std::nullopt;
}

void PendingWrites::move(const WriteDecl &decl, const QString &from, const QString &to)
{
    if (from == to)
        return;
    drop([&](const Entry &e) { return owns(e, decl, to); });
    bool moved = false;
    for (Entry &entry : m_entries)
        if (owns(entry, decl, from)) {
            entry.record = to;
            entry.kept.reset();
            moved = true;
        }
    if (!moved)
        return;
    save();
    emit changed(QString::fromLatin1(decl.id), from);
    emit changed(QString::fromLatin1(decl.id), to);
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
    QStringList found;
    for (const Entry &entry : m_entries)
        if (!entry.lookFirst && ownsAny(entry, decl))
            found << entry.record;
    return found;
}

bool PendingWrites::lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const
{
    for (const Entry &entry : m_entries)
        if (!entry.lookFirst && entry.record != record && ownsAny(entry, decl) && outcome::sameSent(content, sent, entry.pending.sent))
            return true;
    return false;
}

namespace detail {

PendingStore &AnyWrite::storeRef() const { return store ? *store : PendingWrites::instance(); }

namespace {
enum class Decided { Found, Choose, NotFoundYet, Saved, NotSaved, Done, NotDone, Unknown, Booked };

struct Looked {
    Decided decided = Decided::Unknown;
    bool secretsNeeded = false;  // what was kept lacks the secrets the look reads by
    bool booked = false;         // the host answered 2xx: done by its word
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

QString secretsGoneText()
{
    return QStringLiteral("For safety, passwords and other secrets are not kept when the program stops: type them again, "
                          "then check or send it again.");
}

// A member's name as one step of a JSON pointer.
std::string pointerStep(std::string name)
{
    for (size_t at = 0; (at = name.find('~', at)) != std::string::npos; at += 2)
        name.replace(at, 1, "~0");
    for (size_t at = 0; (at = name.find('/', at)) != std::string::npos; at += 2)
        name.replace(at, 1, "~1");
    return name;
}

// Where a member of that name first stands in a body (a secret under "config"), as a JSON pointer.
std::optional<std::string> placeOf(const Json &value, const std::string &name, const std::string &at = {})
{
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string here = at + '/' + pointerStep(it.key());
            if (it.key() == name)
                return here;
            if (std::optional<std::string> inside = placeOf(it.value(), name, here))
                return inside;
        }
    else if (value.is_array())
        for (size_t i = 0; i < value.size(); ++i)
            if (std::optional<std::string> inside = placeOf(value[i], name, at + '/' + std::to_string(i)))
                return inside;
    return std::nullopt;
}

// What was sent, with the secrets a restart left out of it typed again (in `fresh`, the write as
// the page makes it now); nothing when one is still missing.
std::optional<Pending> withSecrets(Pending pending, const Json &fresh)
{
    if (!pending.secretsGone)
        return pending;
    for (const QString &name : pending.secrets) {
        const std::optional<std::string> place = placeOf(fresh, name.toStdString());
        const Json &typed = place ? fresh[Json::json_pointer(*place)] : Json();
        if (typed.is_null() || (typed.is_string() && typed.get<std::string>().empty()))
            return std::nullopt;
        pending.sent[Json::json_pointer(*place)] = typed;
    }
    pending.secretsGone = false;
    return pending;
}

// The look, the same for every write: reads, decides, and keeps or resolves the record's state.
// `given` is what was sent when it is not the store's unresolved write (one found not done, looked
// for before it is sent again). `fresh` is the write as the page makes it now: secrets a restart
// left out of what was kept are taken from it.
QCoro::Task<Looked> lookFor(const WriteDecl &decl, QString record, Look look, PendingStore *store, std::optional<Pending> given = {},
                            Json fresh = Json::object())
{
    Looked result;
    const bool kept = !given;
    std::optional<Pending> pending = kept ? store->pending(decl, record) : given;
    if (!pending)
        co_return result;
    // The host said it was done: what the look cannot show done is not known yet, never not done.
    const bool booked = pending->booked;
    result.booked = booked;
    auto stillBooked = [&](std::vector<outcome::SetJudgement::Difference> differing = {}) {
        result.decided = Decided::Booked;
        result.differing = std::move(differing);
        pending->differing = result.differing;
        if (pending->state != Pending::State::NotFoundYet)
            pending->state = Pending::State::Unknown;
        store->keep(decl, record, *pending);
        return result;
    };
    if (!decl.lookable) {
        if (kept) {
            pending->state = Pending::State::Unknown;
            store->keep(decl, record, *pending);
        }
        co_return result;
    }
    if (pending->secretsGone) {
        if (std::optional<Pending> typed = withSecrets(*pending, fresh)) {
            pending = std::move(typed);
            if (kept)
                store->keep(decl, record, *pending);
        } else if (look.needsSecrets) {
            // Looked for by what was kept only: it is not known until they are typed again.
            result.decided = booked ? Decided::Booked : Decided::Unknown;
            result.secretsNeeded = true;
            co_return result;
        }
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
                result.decided = booked ? Decided::Booked : Decided::NotFoundYet;
                pending->state = Pending::State::NotFoundYet;
                pending->foundNothing = true;
                pending->candidates.clear();
                if (kept || booked)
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
            if (booked)
                co_return stillBooked(judged.differing);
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
            pending->differing = judged.differing;
            store->keep(decl, record, *pending);
            co_return result;
        }
        case outcome::Kind::Transition: {
            const bool done = co_await look.done(sent);
            if (!done && booked)
                co_return stillBooked();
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
    // The look failed: nothing is known, and the write stays unresolved (what an earlier look
    // read is no longer what the host holds).
    if (kept)
        pending = store->pending(decl, record).value_or(*pending);
    pending->state = Pending::State::Unknown;
    pending->differing.clear();
    store->keep(decl, record, *pending);
    result.decided = booked ? Decided::Booked : Decided::Unknown;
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
    case Decided::Booked:
        outcome.told = Told::Booked;
        outcome.differing = look.differing;
        break;
    }
    outcome.booked = look.booked;
    outcome.secretsNeeded = look.secretsNeeded;
    return outcome;
}

// The names of the leaves a write sends that hold a secret, as its declaration leaves them out.
QStringList secretNames(const outcome::Content &content)
{
    QStringList names;
    auto add = [&names](const std::vector<std::pair<std::string, std::string>> &leaves) {
        for (const auto &[leaf, reason] : leaves)
            if (reason == outcome::reason::secret) {
                const QString name = QString::fromStdString(leaf.substr(leaf.rfind('/') + 1));
                if (!name.isEmpty() && !names.contains(name))
                    names << name;
            }
    };
    add(content.leftOut);
    add(content.unshown);
    return names;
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
    pending.secrets = secretNames(write.look.content);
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
    // A server's failure (a 5xx, even in its own words) may come after the work was done: for a
    // write no read can show that says so (an e-mail sent), that is no answer either, and it goes
    // again only at the user's word.
    const bool serverFailed = failure && key.sent() && key.answeredStatus() >= 500;
    if (!noUsableAnswer(failure, key) && !(serverFailed && decl.serverFailureUnknown)) {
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
    // A whole 2xx is the host's word that it was done, whatever its body: the look only names what
    // it made.
    const int status = key.answeredStatus();
    pending.booked = status >= 200 && status < 300 && !isNoAnswer(failure);
    pending.state = Pending::State::Unknown;
    store.keep(decl, write.record, pending);
    const Looked look = co_await lookFor(decl, write.record, write.look, &store);
    co_return told(look);
}

// A press of the write when nothing of it is unresolved: one known not done is looked for first,
// for the host may have done it late; then it goes.
QCoro::Task<AnyOutcome> sendLookingFirst(AnyWrite write)
{
    PendingStore &store = write.storeRef();
    const WriteDecl &decl = *write.decl;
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
        if (decl.lookable && (notDone->sent == write.body || outcome::sameSent(write.look.content, notDone->sent, write.body))) {
            // Kept while it is looked for (a look may read what was kept with it: the balance
            // before some points went), then cleared: the look decides what comes next.
            const Looked look = co_await lookFor(decl, write.record, write.look, &store, notDone, write.body);
            // Found done, a change or a transition stays to be looked for: the same sent again
            // (the page's second event of one edit) is found done again, never sent twice.
            if (look.decided != Decided::Done && look.decided != Decided::Saved)
                store.clearLookFirst(decl, write.record);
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
        }
        store.clearLookFirst(decl, write.record);
    }
    co_return co_await sendNew(newWriteKey(), std::move(write), Pending(), false);
}

// "Send again" of an unresolved write (or the same write pressed again from another form): it goes
// as it went, after one look that may find it done.
QCoro::Task<AnyOutcome> sendAgainAfterLook(AnyWrite write, Pending before, bool sendOnUnknown)
{
    PendingStore &store = write.storeRef();
    const WriteDecl &decl = *write.decl;
    // The user's word: it goes, after one look that may find it done. A look that decides
    // nothing (it could not be made, it reads neither as sent nor as before) never swallows
    // the press, nor do records the user was shown and sends again over: those are not this
    // write's. Records the user has not seen yet are shown first: one may be it.
    if (decl.lookable) {
        const Looked look = co_await lookFor(decl, write.record, write.look, &store, {}, write.body);
        if (look.decided == Decided::Found || look.decided == Decided::Saved || look.decided == Decided::Done
            || look.decided == Decided::Booked || look.secretsNeeded)
            co_return told(look);
        if (look.decided == Decided::Choose && !look.candidates.empty()) {
            if (!sendOnUnknown || !allShown(look.candidates, before.candidates, write.look.idOf))
                co_return told(look);
            detail::noneOfThese(write, look.candidates);
        }
        if (look.decided == Decided::Unknown && !sendOnUnknown)
            co_return told(look);
        store.clearLookFirst(decl, write.record);
    }
    // It goes again as it went the first time (with the secrets typed again, when a restart left
    // them out of what was kept).
    const std::optional<Pending> now = store.pending(decl, write.record);
    Pending previous = now.value_or(before);
    if (previous.secretsGone) {
        std::optional<Pending> typed = withSecrets(previous, write.body);
        if (!typed)
            throw AppError(secretsGoneText());
        previous = std::move(*typed);
    }
    write.body = previous.sent;
    if (previous.before)
        write.before = previous.before;
    co_return co_await sendNew(newWriteKey(), std::move(write), std::move(previous), now.has_value());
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

WriteKey newWriteKey() { return WriteRoutine::key(); }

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
    const QString outKey = QString::fromLatin1(decl.id) + u'|' + signedInUser() + u'@' + scopeOf(decl) + u'/' + write.record;
    if (step != Step::Check)
        while (PendingWrites::instance().isOut(outKey))
            co_await qCoro(&PendingWrites::instance(), &PendingWrites::sendEnded);
    const std::optional<OutMark> out = step == Step::Check ? std::nullopt : std::make_optional<OutMark>(outKey);
    std::optional<Pending> before = store.pending(decl, write.record);
    switch (step) {
    case Step::Check: {
        if (!before) {
            AnyOutcome settled;
            settled.told = Told::Settled;
            co_return settled;
        }
        co_return told(co_await lookFor(decl, write.record, write.look, &store, {}, write.body));
    }
    case Step::Send: {
        // The same create sent again from another form (a second new form, the same content typed
        // again) is the write left unresolved there: this form takes it up, and it is looked for
        // before it goes.
        if (!before && decl.kind == outcome::Kind::Create)
            if (const std::optional<QString> other = store.pendingLike(decl, write.record, write.body, write.look.content)) {
                store.move(decl, *other, write.record);
                if (const std::optional<Pending> taken = store.pending(decl, write.record))
                    co_return co_await sendAgainAfterLook(std::move(write), *taken, false);
            }
        // Kept without its secrets across a restart and no read shows it: pressed again with them
        // typed, it goes as "Send again" would.
        if (before && before->secretsGone && !decl.lookable && withSecrets(*before, write.body))
            co_return co_await sendAgainAfterLook(std::move(write), *before, true);
        if (before) {
            const Looked look = co_await lookFor(decl, write.record, write.look, &store, {}, write.body);
            // A save of other content than the unresolved one (more changed since) goes once the
            // earlier one is looked for, whatever that look tells: it sets every field it sends, so
            // it replaces the earlier save, and it is never told by the earlier one's outcome.
            const bool other = decl.kind == outcome::Kind::Set && before->sent != write.body
                && !outcome::sameSent(write.look.content, before->sent, write.body);
            if (!other)
                co_return told(look);
            store.clearLookFirst(decl, write.record);
            store.resolve(decl, write.record);
            co_return co_await sendNew(newWriteKey(), std::move(write), Pending(), false);
        }
        co_return co_await sendLookingFirst(std::move(write));
    }
    case Step::SendAgain: {
        if (!before) {
            // Settled meanwhile, here or on another page: nothing goes. One said not done is
            // looked for first, as any press of it.
            if (store.lookFirst(decl, write.record))
                co_return co_await sendLookingFirst(std::move(write));
            AnyOutcome settled;
            settled.told = Told::Settled;
            co_return settled;
        }
        // The host said it was done: only looked for.
        if (before->booked)
            co_return told(co_await lookFor(decl, write.record, write.look, &store, {}, write.body));
        co_return co_await sendAgainAfterLook(std::move(write), *before, true);
    }
    }
    co_return AnyOutcome();
}

AnyOutcome choose(const AnyWrite &write, const Json &record)
{
    AnyOutcome outcome;
    // Settled meanwhile, here or on another page: the choice is no longer asked.
    if (!write.storeRef().pending(*write.decl, write.record)) {
        outcome.told = Told::Settled;
        return outcome;
    }
    write.storeRef().resolve(*write.decl, write.record, write.look.idOf(record));
    outcome.told = Told::Found;
    outcome.record = record;
    return outcome;
}

AnyOutcome notDone(const AnyWrite &write)
{
    AnyOutcome outcome;
    PendingStore &store = write.storeRef();
    const std::optional<Pending> pending = store.pending(*write.decl, write.record);
    if (!pending) {
        outcome.told = Told::Settled;
        return outcome;
    }
    // The host said it was done: not the user's to undo.
    if (pending->booked) {
        outcome.told = Told::Booked;
        outcome.booked = true;
        return outcome;
    }
    store.resolve(*write.decl, write.record);
    // The host may do it late: the next press of the same write looks first.
    if (write.decl->lookable)
        store.keepLookFirst(*write.decl, write.record, *pending);
    outcome.told = Told::NotDone;
    return outcome;
}

AnyOutcome noneOfThese(const AnyWrite &write, const std::vector<Json> &candidates)
{
    AnyOutcome outcome;
    outcome.told = Told::NotFoundYet;
    std::optional<Pending> pending = write.storeRef().pending(*write.decl, write.record);
    if (!pending) {
        outcome.told = Told::Settled;
        return outcome;
    }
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
    if (pending->booked) {
        outcome.told = Told::Booked;
        outcome.booked = true;
    }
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
    case Told::Booked:
        return outcome::bookedText();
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

QString WriteRoutine::secretsGoneText() { return detail::secretsGoneText(); }

} // namespace api
