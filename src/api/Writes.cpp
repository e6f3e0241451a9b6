#include "api/Writes.h"
#include "api/WriteCatalog.h"
#include "core/PreferenceKeys.h"

namespace api {

namespace {
// Where the program keeps the unresolved writes of money between runs: a JSON list of
// {"decl", "record", "org_id", "pending"}.
const PreferenceKey<QString> kUnresolvedWrites{"unresolved_writes", QString()};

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
} // namespace

Json Pending::toJson() const
{
    Json object = Json::object();
    object["state"] = stateName(state);
    object["sent_at"] = sentAt.isValid() ? Json(sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json();
    object["sent"] = sent;
    object["baseline"] = baseline.toJson();
    Json ids = Json::array();
    for (const QString &id : excluded)
        ids.push_back(id.toStdString());
    object["excluded"] = std::move(ids);
    object["must_ask"] = mustAsk;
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
    pending.baseline = outcome::Baseline::fromJson(json::at(value, "baseline"));
    if (const Json &ids = json::at(value, "excluded"); ids.is_array())
        for (const Json &id : ids)
            pending.excluded << json::text(id);
    pending.mustAsk = json::isTrue(json::at(value, "must_ask"));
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

void PendingWrites::reload()
{
    m_entries.clear();
    const std::optional<Json> kept = json::parse(kUnresolvedWrites.get().toUtf8());
    if (!kept || !kept->is_array())
        return;
    for (const Json &entry : *kept) {
        const WriteDecl *decl = declared::byId(json::str(entry, "decl"));
        std::optional<Pending> pending = Pending::fromJson(json::at(entry, "pending"));
        if (!decl || !decl->money || !pending)
            continue;
        // What was out when the program stopped is not known: it is looked for.
        if (pending->state == Pending::State::Out)
            pending->state = Pending::State::Unknown;
        m_entries.push_back({QString::fromLatin1(decl->id), json::str(entry, "org_id") + QLatin1Char('/') + json::str(entry, "record"),
                             true, std::move(*pending)});
    }
}

void PendingWrites::save() const
{
    Json kept = Json::array();
    for (const Entry &entry : m_entries) {
        if (!entry.money)
            continue;
        Json object = Json::object();
        object["decl"] = entry.declId.toStdString();
        const qsizetype slash = entry.record.indexOf(QLatin1Char('/'));
        object["org_id"] = entry.record.left(slash).toStdString();
        object["record"] = entry.record.mid(slash + 1).toStdString();
        object["pending"] = entry.pending.toJson();
        kept.push_back(std::move(object));
    }
    kUnresolvedWrites.set(QString::fromUtf8(json::dump(kept)));
}

std::optional<Pending> PendingWrites::pending(const WriteDecl &decl, const QString &record) const
{
    // Records are the organisation's: another organisation's unresolved write is not this one.
    const QString key = currentOrg() + QLatin1Char('/') + record;
    for (const Entry &entry : m_entries)
        if (entry.declId == QLatin1String(decl.id) && entry.record == key)
            return entry.pending;
    return std::nullopt;
}

void PendingWrites::keep(const WriteDecl &decl, const QString &record, const Pending &kept)
{
    Pending pending = kept;
    if (pending.state == Pending::State::Out)
        pending.sentAt = QDateTime::currentDateTime();
    const QString key = currentOrg() + QLatin1Char('/') + record;
    bool found = false;
    for (Entry &entry : m_entries)
        if (entry.declId == QLatin1String(decl.id) && entry.record == key) {
            if (!pending.sentAt.isValid())
                pending.sentAt = entry.pending.sentAt;
            entry.pending = pending;
            found = true;
        }
    if (!pending.sentAt.isValid())
        pending.sentAt = QDateTime::currentDateTime();
    if (!found)
        m_entries.push_back({QString::fromLatin1(decl.id), key, decl.money, pending});
    if (decl.money)
        save();
    emit changed(QString::fromLatin1(decl.id), record);
}

void PendingWrites::resolve(const WriteDecl &decl, const QString &record, const QString &madeId)
{
    const QString key = currentOrg() + QLatin1Char('/') + record;
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry &e) { return e.declId == QLatin1String(decl.id) && e.record == key; });
    // The record it made is this write's: no other unresolved write of the kind takes it.
    if (!madeId.isEmpty())
        for (Entry &entry : m_entries)
            if (entry.declId == QLatin1String(decl.id) && !entry.pending.excluded.contains(madeId))
                entry.pending.excluded << madeId;
    if (before == m_entries.size() && madeId.isEmpty())
        return;
    if (decl.money)
        save();
    emit changed(QString::fromLatin1(decl.id), record);
}

QStringList PendingWrites::records(const WriteDecl &decl) const
{
    const QString prefix = currentOrg() + QLatin1Char('/');
    QStringList found;
    for (const Entry &entry : m_entries)
        if (entry.declId == QLatin1String(decl.id) && entry.record.startsWith(prefix))
            found << entry.record.mid(prefix.size());
    return found;
}

bool PendingWrites::lookAlike(const WriteDecl &decl, const QString &record, const Json &sent, const outcome::Content &content) const
{
    const QString key = currentOrg() + QLatin1Char('/') + record;
    for (const Entry &entry : m_entries)
        if (entry.declId == QLatin1String(decl.id) && entry.record != key && outcome::sameSent(content, sent, entry.pending.sent))
            return true;
    return false;
}

QCoro::Task<outcome::Baseline> WriteRoutine::baselineFor(const Look &look, Json sent)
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

QCoro::Task<WriteRoutine::Look2> WriteRoutine::lookFor(const WriteDecl &decl, QString record, Look look, PendingStore *store)
{
    Look2 result;
    std::optional<Pending> pending = store->pending(decl, record);
    if (!pending)
        co_return result;
    if (!decl.lookable) {
        pending->state = Pending::State::Unknown;
        store->keep(decl, record, *pending);
        co_return result;
    }
    const Json sent = pending->sent;
    try {
        switch (decl.kind) {
        case outcome::Kind::Create: {
            const std::vector<Json> now = co_await look.list(sent);
            // Read again: the store may have learnt of records other writes made meanwhile.
            pending = store->pending(decl, record).value_or(*pending);
            const bool mustAsk = pending->mustAsk || store->lookAlike(decl, record, sent, look.content);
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
                pending->candidates.clear();
                store->keep(decl, record, *pending);
                co_return result;
            }
            break;
        }
        case outcome::Kind::Set: {
            const std::optional<Json> now = co_await look.record(sent);
            // A record that lists none of the fields sent shows nothing either way: not saved would
            // invite a second save of what may be there, saved would tell what is not known. (A
            // write that declares nothing to compare, a recalculation, is shown by the record alone.)
            const bool compares = !look.content.fields.empty() || !look.content.lists.empty() || !look.content.checks.empty();
            if (compares && now && now->is_object() && outcome::compare(look.content, sent, *now).compared == 0)
                throw std::runtime_error("the record lists nothing that was sent");
            const bool saved = now && outcome::holdsSent(look.content, sent, *now);
            result.decided = saved ? Decided::Saved : Decided::NotSaved;
            result.record = now.value_or(Json::object());
            store->resolve(decl, record);
            co_return result;
        }
        case outcome::Kind::Transition: {
            const bool done = co_await look.done(sent);
            result.decided = done ? Decided::Done : Decided::NotDone;
            store->resolve(decl, record);
            co_return result;
        }
        }
    } catch (const std::exception &) {
    }
    // The look failed: nothing is known, and the write stays unresolved.
    pending = store->pending(decl, record).value_or(*pending);
    pending->state = Pending::State::Unknown;
    store->keep(decl, record, *pending);
    result.decided = Decided::Unknown;
    co_return result;
}

QString WriteRoutine::text(Told told)
{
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
