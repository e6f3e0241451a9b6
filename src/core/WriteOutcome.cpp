#include "core/WriteOutcome.h"
#include "core/Dates.h"
#include "core/Decimal.h"
#include "core/Money.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace outcome {

namespace {
const Json &valueAt(const Json &object, const std::string &pointer)
{
    static const Json missing;
    if (pointer.empty() || !object.is_object())
        return missing;
    try {
        const Json::json_pointer where(pointer);
        return object.contains(where) ? object.at(where) : missing;
    } catch (const std::exception &) {
        return missing;
    }
}

bool holds(const Json &object, const std::string &pointer)
{
    if (pointer.empty() || !object.is_object())
        return false;
    try {
        return object.contains(Json::json_pointer(pointer));
    } catch (const std::exception &) {
        return false;
    }
}

const std::string &listedPlace(const std::string &sent, const std::string &listed) { return listed.empty() ? sent : listed; }

// An instant; a text without a zone is the host's UTC, whatever the machine's zone.
std::optional<QDateTime> instant(const Json &value)
{
    const QString text = json::text(value).trimmed();
    const std::optional<QDateTime> read = dates::parseIso(text);
    if (!read)
        return std::nullopt;
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d(:?\\d\\d)?)$"), QRegularExpression::CaseInsensitiveOption);
    const bool timed = text.size() > 10;
    if (timed && !zone.match(text).hasMatch()) {
        QDateTime utc(read->date(), read->time(), QTimeZone::utc());
        return utc;
    }
    return read->toUTC();
}

bool sameFields(const std::vector<Field> &fields, const Json &sent, const Json &listed, int &compared)
{
    for (const Field &field : fields) {
        if (field.secret || !holds(sent, field.sent) || !holds(listed, listedPlace(field.sent, field.listed)))
            continue;
        ++compared;
        if (!sameValue(valueAt(sent, field.sent), valueAt(listed, listedPlace(field.sent, field.listed)), field.as))
            return false;
    }
    return true;
}

// Each sent entry matched to its own listed entry.
bool sameList(const ListField &list, const Json &sent, const Json &listed)
{
    if (!sent.is_array() || !listed.is_array() || sent.size() != listed.size())
        return false;
    std::vector<bool> taken(listed.size(), false);
    for (const Json &entry : sent) {
        bool matched = false;
        for (size_t i = 0; i < listed.size() && !matched; ++i) {
            int compared = 0;
            if (!taken[i] && sameFields(list.fields, entry, listed[i], compared)) {
                taken[i] = true;
                matched = true;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}
} // namespace

QString normalisedText(const QString &text) { return text.simplified(); }

bool sameText(const QString &sent, const QString &listed)
{
    const QString a = normalisedText(sent);
    const QString b = normalisedText(listed);
    if (a == b)
        return true;
    // A host that cuts a text to its column keeps its start.
    return !b.isEmpty() && b.size() < a.size() && a.startsWith(b);
}

bool sameEmail(const QString &sent, const QString &listed) { return sameText(sent.toCaseFolded(), listed.toCaseFolded()); }

bool sameValue(const Json &sent, const Json &listed, As as)
{
    if (sent.is_null() || listed.is_null())
        return (sent.is_null() || json::text(sent).trimmed().isEmpty()) && (listed.is_null() || json::text(listed).trimmed().isEmpty());
    switch (as) {
    case As::Text:
        return sameText(json::text(sent), json::text(listed));
    case As::Email:
        return sameEmail(json::text(sent), json::text(listed));
    case As::Method:
        return normalisedText(json::text(sent)).compare(normalisedText(json::text(listed)), Qt::CaseInsensitive) == 0;
    case As::Amount: {
        const std::optional<Money> a = Money::read(sent);
        const std::optional<Money> b = Money::read(listed);
        return a && b && *a == *b;
    }
    case As::Number: {
        const std::optional<Decimal> a = Decimal::read(sent);
        const std::optional<Decimal> b = Decimal::read(listed);
        return a && b && *a == *b;
    }
    case As::Id:
        return json::text(sent).trimmed() == json::text(listed).trimmed();
    case As::Flag:
        return json::isTrue(sent) == json::isTrue(listed);
    case As::Date: {
        const std::optional<QDate> a = dates::parseIsoDate(json::text(sent));
        const std::optional<QDate> b = dates::parseIsoDate(json::text(listed));
        return a && b && *a == *b;
    }
    case As::Moment: {
        const std::optional<QDateTime> a = instant(sent);
        const std::optional<QDateTime> b = instant(listed);
        return a && b && *a == *b;
    }
    }
    return false;
}

Comparison compare(const Content &content, const Json &sent, const Json &record)
{
    Comparison result;
    if (!sameFields(content.fields, sent, record, result.compared)) {
        result.equal = false;
        return result;
    }
    for (const ListField &list : content.lists) {
        if (!holds(sent, list.sent) || !holds(record, listedPlace(list.sent, list.listed)))
            continue;
        ++result.compared;
        if (!sameList(list, valueAt(sent, list.sent), valueAt(record, listedPlace(list.sent, list.listed)))) {
            result.equal = false;
            return result;
        }
    }
    for (const Check &check : content.checks) {
        const std::optional<bool> same = check(sent, record);
        if (!same)
            continue;
        ++result.compared;
        if (!*same) {
            result.equal = false;
            return result;
        }
    }
    return result;
}

QString idField(const Json &record)
{
    const Json &id = json::at(record, "id");
    return id.is_string() || id.is_number() ? json::text(id).trimmed() : QString();
}

Baseline Baseline::of(const std::vector<Json> &records, const IdOf &idOf)
{
    Baseline baseline;
    baseline.read = true;
    for (const Json &record : records) {
        const QString id = idOf(record);
        if (id.isEmpty())
            ++baseline.contents[QString::fromUtf8(json::dump(record))];
        else
            baseline.ids.insert(id);
    }
    return baseline;
}

Json Baseline::toJson() const
{
    if (!read)
        return Json();
    Json object = Json::object();
    Json list = Json::array();
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    for (const QString &id : sorted)
        list.push_back(id.toStdString());
    object["ids"] = std::move(list);
    Json counted = Json::object();
    for (auto it = contents.begin(); it != contents.end(); ++it)
        counted[it.key().toStdString()] = it.value();
    object["contents"] = std::move(counted);
    return object;
}

Baseline Baseline::fromJson(const Json &value)
{
    Baseline baseline;
    if (!value.is_object())
        return baseline;
    baseline.read = true;
    if (const Json &ids = json::at(value, "ids"); ids.is_array())
        for (const Json &id : ids)
            baseline.ids.insert(json::text(id));
    if (const Json &contents = json::at(value, "contents"); contents.is_object())
        for (auto it = contents.begin(); it != contents.end(); ++it)
            baseline.contents.insert(QString::fromStdString(it.key()), int(json::toInt(it.value())));
    return baseline;
}

std::vector<Json> recordsSince(const Baseline &baseline, const std::vector<Json> &now, const IdOf &idOf)
{
    // Without a read before the send every record listed may be new, but for those the user has
    // already said are not it.
    std::vector<Json> since;
    QHash<QString, int> before = baseline.contents;
    for (const Json &record : now) {
        const QString id = idOf(record);
        if (!id.isEmpty()) {
            if (!baseline.ids.contains(id))
                since.push_back(record);
            continue;
        }
        // A record without an id is new when more of its kind are listed than were before.
        int &left = before[QString::fromUtf8(json::dump(record))];
        if (left > 0)
            --left;
        else
            since.push_back(record);
    }
    return since;
}

CreateDecision decideCreate(const Baseline &baseline, const std::vector<Json> &now, const Json &sent,
                            const Content &content, const QStringList &excluded, bool mustAsk, const IdOf &idOf)
{
    CreateDecision decision;
    bool everyFieldCompared = true;
    for (const Json &record : recordsSince(baseline, now, idOf)) {
        const QString id = idOf(record);
        if (!id.isEmpty() && excluded.contains(id))
            continue;
        const Comparison c = compare(content, sent, record);
        if (!c.equal)
            continue;
        // A record the host lists with nothing the write sent shows nothing of it.
        if (c.compared == 0)
            everyFieldCompared = false;
        decision.candidates.push_back(record);
    }
    if (decision.candidates.empty())
        decision.result = CreateDecision::NotFoundYet;
    else if (decision.candidates.size() == 1 && baseline.read && everyFieldCompared && !mustAsk)
        decision.result = CreateDecision::Found;
    else
        decision.result = CreateDecision::Choose;
    return decision;
}

bool sameSent(const Content &content, const Json &a, const Json &b)
{
    Content mirrored = content;
    // A check compares a sent body with a record: two sent bodies only by their fields.
    mirrored.checks.clear();
    for (Field &field : mirrored.fields)
        field.listed.clear();
    for (ListField &list : mirrored.lists) {
        list.listed.clear();
        for (Field &field : list.fields)
            field.listed.clear();
    }
    return compare(mirrored, a, b).equal;
}

bool holdsSent(const Content &content, const Json &sent, const Json &record)
{
    return record.is_object() && compare(content, sent, record).equal;
}

QString notFoundYetText() { return QStringLiteral("Not found yet: if the server is slow it may still arrive."); }

QString chooseText()
{
    return QStringLiteral("The server did not answer, and records that may be this one are listed now. Choose the one "
                          "that is, or say that none of these is.");
}

QString lookFailedText()
{
    return QStringLiteral("The server did not answer, and what it holds could not be read: it may have been done. "
                          "Check again before doing it again.");
}

QString notSavedText() { return QStringLiteral("The server did not answer, and the changes were not saved: they can be saved again."); }

QString notDoneText() { return QStringLiteral("The server did not answer, and it was not done: it can be done again."); }

} // namespace outcome
