#include "core/WriteOutcome.h"
#include "core/Dates.h"
#include "core/HostMoments.h"
#include "core/Decimal.h"
#include "core/Money.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace outcome {

namespace {
QString g_callingCode = QStringLiteral("27");

bool holds(const Json &object, const std::string &pointer)
{
    if (pointer.empty() || !(object.is_object() || object.is_array()))
        return false;
    try {
        return object.contains(Json::json_pointer(pointer));
    } catch (const std::exception &) {
        return false;
    }
}

bool scalar(const Json &value) { return !value.is_object() && !value.is_array(); }

// The last key of a pointer ("/partner/zip_code" → "zip_code").
std::string lastName(const std::string &pointer)
{
    const auto slash = pointer.rfind('/');
    return slash == std::string::npos ? pointer : pointer.substr(slash + 1);
}

bool under(const std::string &pointer, const std::string &root)
{
    return root.empty() || pointer == root || (pointer.size() > root.size() && pointer.compare(0, root.size(), root) == 0
                                               && pointer[root.size()] == '/');
}

std::string escaped(const std::string &key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

template <typename Pairs>
auto findNamed(const Pairs &pairs, const std::string &relative) -> decltype(&pairs.front().second)
{
    const std::string name = lastName(relative);
    for (const auto &pair : pairs)
        if (pair.first == relative || pair.first == name || pair.first == "/" + name)
            return &pair.second;
    return nullptr;
}

// A leaf left out by its name, its place, or a map it is in ("permissions" leaves out every level).
template <typename Pairs>
auto findCovering(const Pairs &pairs, const std::string &relative) -> decltype(&pairs.front().second)
{
    if (const auto *found = findNamed(pairs, relative))
        return found;
    for (const auto &pair : pairs) {
        const std::string &entry = pair.first;
        if (entry.empty() || relative.empty())
            continue;
        if (entry.front() == '/') {
            if (relative.size() > entry.size() && relative.compare(0, entry.size(), entry) == 0 && relative[entry.size()] == '/')
                return &pair.second;
            continue;
        }
        // A map named by the entry anywhere above the leaf.
        const std::string segment = "/" + entry + "/";
        if (("/" + relative.substr(relative.front() == '/' ? 1 : 0)).find(segment) != std::string::npos)
            return &pair.second;
    }
    return nullptr;
}

// A text's digits, the calling code for a leading 0 and none for "00" or "+".
QString phoneDigits(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString digits;
    for (QChar c : trimmed)
        if (c.isDigit())
            digits += c;
    if (trimmed.startsWith(u'+'))
        return digits;
    if (digits.startsWith(QLatin1String("00")))
        return digits.mid(2);
    if (digits.startsWith(u'0'))
        return callingCode() + digits.mid(1);
    return digits;
}

QString webForm(const QString &text)
{
    QString address = text.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    address.remove(scheme);
    while (address.endsWith(u'/'))
        address.chop(1);
    const qsizetype slash = address.indexOf(u'/');
    return slash < 0 ? address.toLower() : address.left(slash).toLower() + address.mid(slash);
}

// A day alone: ISO ("2027-02-28"), or as the program writes one ("28/02/2027").
bool isDayText(const QString &text)
{
    static const QRegularExpression day(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}|\\d{1,2}/\\d{1,2}/\\d{4})$"));
    return day.match(text).hasMatch() && dates::dayNamed(text).has_value();
}

bool isMomentText(const QString &text)
{
    static const QRegularExpression moment(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}"));
    return moment.match(text).hasMatch() && dates::parseIso(text).has_value();
}

bool empty(const Json &value) { return value.is_null() || (value.is_string() && json::text(value).trimmed().isEmpty()); }

// Equal; texts cut short; forms no declaration settles (offered); a value of its own.
enum class Match { Equal, Partial, Unsettled, Differs };

As resolved(As as, const std::string &name, const Json &sent) { return as == As::Auto ? kindOf(name, sent) : as; }

Match matchValue(const Json &sent, const Json &listed, As as)
{
    if (sameValue(sent, listed, as))
        return Match::Equal;
    if (partialText(sent, listed, as))
        return Match::Partial;
    return unsettledValue(sent, listed, as) ? Match::Unsettled : Match::Differs;
}

// The record with each map sent as {"id", "name"} that it lists by one of them alone made a map
// again ({"id": 1} or {"name": "Ann Smith"}), so that each leaf is compared where it stands.
std::optional<Json> withRecordsNamed(const Content &content, const Json &sent, const Json &record)
{
    std::optional<Json> reformed;
    for (const std::string &name : content.idOrName) {
        const std::string relative = name.rfind('/', 0) == 0 ? name : "/" + escaped(name);
        const Json &map = valueAt(sent, content.sentRoot + relative);
        const std::string place = content.listedRoot + relative;
        const Json &listed = valueAt(reformed ? *reformed : record, place);
        if (!map.is_object() || listed.is_object() || listed.is_array() || listed.is_null())
            continue;
        Json byOne = Json::object();
        // A number, or the id's own text, stands for the id; any other text for the name.
        const bool byId = listed.is_number() || sameValue(json::at(map, "id"), listed, As::Id);
        byOne[byId ? "id" : "name"] = listed;
        if (!reformed)
            reformed = record;
        (*reformed)[Json::json_pointer(place)] = std::move(byOne);
    }
    return reformed;
}

// The value a set's field reads as when the host leaves it out; none when the record says none.
const Json *missingValue(const Content &content, const std::string &pointer)
{
    const std::string relative = under(pointer, content.sentRoot) ? pointer.substr(content.sentRoot.size()) : pointer;
    return findNamed(content.missing, relative);
}

Match worse(Match a, Match b) { return std::max(a, b); }

Match matchContent(const Content &content, const Json &sent, const Json &record, Comparison *comparison);

// Each sent entry matched to its own listed entry, any order: equal ones first, then those that
// differ only in texts cut short.
Match matchList(const Compared &field, const Json &sent, const Json &listed)
{
    if (!sent.is_array() || !listed.is_array() || sent.size() != listed.size())
        return Match::Differs;
    std::vector<bool> taken(listed.size(), false);
    Match overall = Match::Equal;
    auto entryMatch = [&field](const Json &a, const Json &b) {
        if (scalar(a))
            return scalar(b) ? matchValue(a, b, resolved(field.as, lastName(field.sent), a)) : Match::Differs;
        if (!field.entryFields.empty()) {
            const Content declared = outcome::only(field.entryFields);
            return matchContent(declared, a, b, nullptr);
        }
        static const Content every;
        return matchContent(field.entry ? *field.entry : every, a, b, nullptr);
    };
    for (const Json &entry : sent) {
        // The nearest entry not taken: equal, else one that differs only in texts cut short or in
        // forms no declaration settles.
        std::optional<size_t> nearest;
        Match near = Match::Differs;
        for (size_t i = 0; i < listed.size() && near != Match::Equal; ++i) {
            if (taken[i])
                continue;
            const Match m = entryMatch(entry, listed[i]);
            if (m < near) {
                near = m;
                nearest = i;
            }
        }
        if (!nearest)
            return Match::Differs;
        taken[*nearest] = true;
        overall = worse(overall, near);
    }
    return overall;
}

Match matchField(const Compared &field, const Json &sent, const Json &record, bool &listedThere)
{
    listedThere = false;
    const std::optional<std::string> place = listedAt(field, record);
    if (!place)
        return Match::Equal;
    listedThere = true;
    const Json &value = valueAt(sent, field.sent);
    const Json &listed = valueAt(record, *place);
    if (field.list)
        return matchList(field, value, listed);
    return matchValue(value, listed, resolved(field.as, lastName(field.sent), value));
}

Match matchContent(const Content &content, const Json &sent, const Json &given, Comparison *comparison)
{
    const std::optional<Json> reformed = withRecordsNamed(content, sent, given);
    const Json &record = reformed ? *reformed : given;
    Match overall = Match::Equal;
    int compared = 0;
    std::vector<std::string> differing;
    for (const Compared &field : comparedFields(content, sent)) {
        bool listedThere = false;
        const Match m = matchField(field, sent, record, listedThere);
        if (!listedThere)
            continue;
        ++compared;
        if (m != Match::Equal)
            differing.push_back(field.sent);
        overall = worse(overall, m);
    }
    for (const Check &check : content.checks) {
        const std::optional<bool> same = check(sent, record);
        if (!same)
            continue;
        ++compared;
        if (!*same) {
            differing.push_back("(check)");
            overall = Match::Differs;
        }
    }
    for (const Check &likeness : content.likenesses) {
        const std::optional<bool> alike = likeness(sent, record);
        if (!alike)
            continue;
        ++compared;
        differing.push_back("(likeness)");
        overall = worse(overall, *alike ? Match::Partial : Match::Differs);
    }
    if (comparison) {
        comparison->compared = compared;
        comparison->equal = overall == Match::Equal;
        comparison->partial = overall == Match::Partial;
        comparison->unsettled = overall == Match::Unsettled;
        comparison->differing = std::move(differing);
    }
    return overall;
}

// The leaves (and lists) of a sent value, with their pointers.
void leaves(const Json &value, const std::string &pointer, std::vector<std::pair<std::string, const Json *>> &out)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            leaves(it.value(), pointer + "/" + escaped(it.key()), out);
        return;
    }
    out.emplace_back(pointer, &value);
}

quint64 fnv1a(const QByteArray &bytes)
{
    quint64 hash = 1469598103934665603ULL;
    for (char c : bytes) {
        hash ^= quint64(static_cast<unsigned char>(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A whole number written as itself ("17", not "017" or "1e3"): such ids are kept as runs.
std::optional<qint64> wholeId(const QString &id)
{
    if (id.isEmpty() || id.size() > 18 || (id.size() > 1 && id.startsWith(u'0')))
        return std::nullopt;
    for (QChar c : id)
        if (!c.isDigit())
            return std::nullopt;
    return id.toLongLong();
}
} // namespace

Content &Content::leave(std::initializer_list<const char *> names, const char *why)
{
    for (const char *name : names)
        leftOut.emplace_back(name, why);
    return *this;
}

Content &Content::leaveUnshown(std::initializer_list<const char *> names, const char *why)
{
    for (const char *name : names)
        unshown.emplace_back(name, why);
    return *this;
}

Content &Content::kind(std::initializer_list<const char *> names, As as)
{
    for (const char *name : names)
        kinds.emplace_back(name, as);
    return *this;
}

Content &Content::alsoAs(const char *name, std::vector<std::string> others)
{
    otherNames.emplace_back(name, std::move(others));
    return *this;
}

Content &Content::hostsToFill(std::initializer_list<const char *> names, const char *why)
{
    for (const char *name : names)
        hostFills.emplace_back(name, why);
    return *this;
}

Content &Content::byIdOrName(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        idOrName.emplace_back(name);
    return *this;
}

Content &Content::whenMissing(std::initializer_list<const char *> names, const Json &value)
{
    for (const char *name : names)
        missing.emplace_back(name, value);
    return *this;
}

Content only(std::vector<Field> fields)
{
    Content content;
    content.fromBody = false;
    content.fields = std::move(fields);
    return content;
}

void setCallingCode(const QString &digits)
{
    QString kept;
    for (QChar c : digits)
        if (c.isDigit())
            kept += c;
    g_callingCode = kept.isEmpty() ? QStringLiteral("27") : kept;
}

QString callingCode() { return g_callingCode; }

const Json &valueAt(const Json &object, const std::string &pointer)
{
    static const Json missing;
    if (pointer.empty() || !(object.is_object() || object.is_array()))
        return pointer.empty() ? object : missing;
    try {
        const Json::json_pointer where(pointer);
        return object.contains(where) ? object.at(where) : missing;
    } catch (const std::exception &) {
        return missing;
    }
}

QString normalisedText(const QString &text) { return text.simplified(); }

bool sameText(const QString &sent, const QString &listed) { return normalisedText(sent) == normalisedText(listed); }

bool sameEmail(const QString &sent, const QString &listed) { return sameText(sent.toCaseFolded(), listed.toCaseFolded()); }

As kindOf(const std::string &name, const Json &sent)
{
    if (sent.is_boolean())
        return As::Flag;
    if (sent.is_number())
        return As::Number;
    const QString key = QString::fromStdString(name).toLower();
    if (key.contains(QLatin1String("email")))
        return As::Email;
    if (key.contains(QLatin1String("phone")) || key.contains(QLatin1String("mobile")) || key == QLatin1String("tel")
        || key.contains(QLatin1String("whatsapp")))
        return As::Phone;
    if (key.contains(QLatin1String("website")) || key == QLatin1String("web") || key == QLatin1String("url"))
        return As::Web;
    if (sent.is_string()) {
        const QString text = json::text(sent).trimmed();
        if (isDayText(text))
            return As::Date;
        if (isMomentText(text))
            return As::Moment;
    }
    return As::Text;
}

bool sameValue(const Json &sent, const Json &listed, As as)
{
    if (as == As::Auto)
        as = kindOf(std::string(), sent);
    const bool none = emptyAs(sent, as);
    if (none || emptyAs(listed, as))
        return none && emptyAs(listed, as);
    switch (as) {
    case As::Auto:
    case As::Text: {
        if (sameText(json::text(sent), json::text(listed)))
            return true;
        // A figure sent as text ("50.00") is the host's 50: text with a decimal point is read by value.
        const QString a = json::text(sent).trimmed();
        if (!a.contains(u'.') || !sent.is_string())
            return false;
        const std::optional<Decimal> x = Decimal::read(sent);
        const std::optional<Decimal> y = Decimal::read(listed);
        return x && y && *x == *y;
    }
    case As::Email:
        return sameEmail(json::text(sent), json::text(listed));
    case As::Phone: {
        const QString a = phoneDigits(json::text(sent));
        return !a.isEmpty() && a == phoneDigits(json::text(listed));
    }
    case As::Web:
        return webForm(json::text(sent)) == webForm(json::text(listed));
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
        if (a && b)
            return *a == *b;
        return !a && !b && sameText(json::text(sent), json::text(listed));
    }
    case As::Id:
        return json::text(sent).trimmed() == json::text(listed).trimmed();
    case As::Flag:
        return json::isTrue(sent) == json::isTrue(listed);
    case As::Date:
        // A day sent with a time of day is a moment: the same instant only.
        if (dates::namesTimeOfDay(json::text(sent)))
            return dates::sameMoment(json::text(sent), json::text(listed));
        return dates::sameDay(json::text(sent), json::text(listed));
    case As::Moment:
        if (!dates::namesTimeOfDay(json::text(sent)) && !isMomentText(json::text(sent).trimmed()))
            return dates::sameDay(json::text(sent), json::text(listed));
        return dates::sameMoment(json::text(sent), json::text(listed));
    }
    return false;
}

bool emptyAs(const Json &value, As as)
{
    if (empty(value))
        return true;
    switch (as) {
    case As::Amount: {
        const std::optional<Money> money = Money::read(value);
        return money && money->isZero();
    }
    case As::Number: {
        const std::optional<Decimal> number = Decimal::read(value);
        return number && number->isZero();
    }
    case As::Flag:
        return !json::isTrue(value);
    default:
        return false;
    }
}

bool unsettledValue(const Json &sent, const Json &listed, As as)
{
    if (as == As::Auto)
        as = kindOf(std::string(), sent);
    if (sameValue(sent, listed, as))
        return false;
    // Something sent that the host lists as nothing at all (it may not keep it): offered. A value
    // the host lists where nothing was sent is a value of its own unless the host's to fill, and
    // a zero against another figure is a figure of its own.
    if (emptyAs(sent, as) != emptyAs(listed, as))
        return empty(listed);
    switch (as) {
    case As::Amount:
        return !Money::read(listed).has_value();
    case As::Number:
        return sent.is_number() && !Decimal::read(listed).has_value();
    case As::Date:
    case As::Moment: {
        const QString day = json::text(listed).trimmed();
        if (!dates::dayNamed(day))
            return true;
        // A moment sent, and the host lists its day alone (or that day's midnight): no instant tells.
        return dates::namesTimeOfDay(json::text(sent)) && !dates::namesTimeOfDay(day) && dates::sameDay(json::text(sent), day);
    }
    default:
        return false;
    }
}

bool partialText(const Json &sent, const Json &listed, As as)
{
    if (as == As::Auto)
        as = kindOf(std::string(), sent);
    if (as != As::Text && as != As::Email && as != As::Web)
        return false;
    if (!sent.is_string() || !listed.is_string())
        return false;
    QString a = normalisedText(json::text(sent));
    QString b = normalisedText(json::text(listed));
    if (as != As::Text) {
        a = a.toCaseFolded();
        b = b.toCaseFolded();
    }
    return !a.isEmpty() && !b.isEmpty() && a != b && (a.startsWith(b) || b.startsWith(a));
}

std::vector<Compared> comparedFields(const Content &content, const Json &sent)
{
    std::vector<Compared> out;
    auto declaredList = [&content](const std::string &pointer) -> const ListField * {
        for (const ListField &list : content.lists)
            if (list.sent == pointer)
                return &list;
        return nullptr;
    };
    if (content.fromBody && sent.is_object()) {
        std::vector<std::pair<std::string, const Json *>> found;
        leaves(sent, std::string(), found);
        for (const auto &[pointer, value] : found) {
            if (declaredList(pointer))
                continue;
            const bool inside = under(pointer, content.sentRoot);
            const std::string relative = inside ? pointer.substr(content.sentRoot.size()) : pointer;
            if (findCovering(content.leftOut, relative) || findCovering(content.unshown, relative))
                continue;
            // Sent empty, the host fills it: whatever it lists at the leaf's own place is its own
            // (at another name, a record it names there is compared as any).
            const bool hostsOwn = findNamed(content.hostFills, relative) && emptyAs(*value, resolved(As::Auto, lastName(relative), *value));
            // A field declared at a place of its own is compared there only.
            if (std::any_of(content.fields.begin(), content.fields.end(), [&](const Field &f) { return f.sent == pointer; }))
                continue;
            Compared field;
            field.sent = pointer;
            if (!hostsOwn)
                field.listed.push_back(inside ? content.listedRoot + relative : pointer);
            if (const auto *other = findNamed(content.otherNames, relative))
                for (const std::string &name : *other)
                    field.listed.push_back(content.listedRoot + (name.rfind('/', 0) == 0 ? name : "/" + escaped(name)));
            // A map the host lists elsewhere ("permissions" as "/perms/0"): its leaves with it.
            for (const auto &[map, others] : content.otherNames) {
                const std::string segment = "/" + map + "/";
                const auto at = relative.find(segment);
                if (at == std::string::npos)
                    continue;
                for (const std::string &name : others)
                    field.listed.push_back(content.listedRoot + (name.rfind('/', 0) == 0 ? name : "/" + escaped(name))
                                           + relative.substr(at + segment.size() - 1));
            }
            if (const As *as = findNamed(content.kinds, relative))
                field.as = *as;
            field.list = value->is_array();
            if (!field.listed.empty())
                out.push_back(std::move(field));
        }
    }
    for (const Field &f : content.fields) {
        if (f.secret)
            continue;
        Compared field;
        field.sent = f.sent;
        field.listed.push_back(f.listed.empty() ? f.sent : f.listed);
        field.as = f.as;
        field.list = valueAt(sent, f.sent).is_array();
        out.push_back(std::move(field));
    }
    for (const ListField &list : content.lists) {
        Compared field;
        field.sent = list.sent;
        field.listed.push_back(list.listed.empty() ? list.sent : list.listed);
        field.list = true;
        field.entryFields = list.fields;
        field.entry = list.entry;
        out.push_back(std::move(field));
    }
    // Only what was sent is compared.
    std::erase_if(out, [&sent](const Compared &field) { return !holds(sent, field.sent); });
    return out;
}

QStringList unaccounted(const Content &content, const Json &sent)
{
    QStringList missing;
    if (!content.fromBody) {
        std::vector<std::pair<std::string, const Json *>> found;
        leaves(sent, std::string(), found);
        const std::vector<Compared> compared = comparedFields(content, sent);
        for (const auto &[pointer, value] : found) {
            const bool covered = std::any_of(compared.begin(), compared.end(), [&](const Compared &c) { return under(pointer, c.sent); });
            const std::string relative = under(pointer, content.sentRoot) ? pointer.substr(content.sentRoot.size()) : pointer;
            if (!covered && !findCovering(content.leftOut, relative) && !findCovering(content.unshown, relative)
                && !findNamed(content.hostFills, relative))
                missing << QString::fromStdString(pointer);
        }
    }
    return missing;
}

bool sameField(const Compared &field, const Json &sent, const Json &listed)
{
    if (field.list)
        return matchList(field, sent, listed) == Match::Equal;
    return sameValue(sent, listed, resolved(field.as, lastName(field.sent), sent));
}

std::optional<std::string> listedAt(const Compared &field, const Json &record)
{
    for (const std::string &place : field.listed) {
        if (!holds(record, place))
            continue;
        const Json &value = valueAt(record, place);
        // An object where a value is sent is not its listing (a partner's map for its id).
        if (value.is_object())
            continue;
        if (value.is_array() != field.list && !value.is_null())
            continue;
        return place;
    }
    return std::nullopt;
}

Comparison compare(const Content &content, const Json &sent, const Json &record)
{
    Comparison result;
    matchContent(content, sent, record, &result);
    return result;
}

QString idField(const Json &record)
{
    const Json &id = json::at(record, "id");
    return id.is_string() || id.is_number() ? json::text(id).trimmed() : QString();
}

quint64 Baseline::digest(const Json &record) { return fnv1a(json::dump(record)); }

Baseline Baseline::of(const std::vector<Json> &records, const IdOf &idOf)
{
    Baseline baseline;
    baseline.read = true;
    baseline.ids.reserve(qsizetype(records.size()));
    for (const Json &record : records) {
        const QString id = idOf(record);
        if (id.isEmpty())
            ++baseline.contents[digest(record)];
        else
            baseline.ids.insert(id);
    }
    return baseline;
}

Json Baseline::toJson() const
{
    if (!read)
        return Json();
    std::vector<qint64> whole;
    Json others = Json::array();
    whole.reserve(size_t(ids.size()));
    for (const QString &id : ids) {
        if (const std::optional<qint64> n = wholeId(id))
            whole.push_back(*n);
        else
            others.push_back(id.toStdString());
    }
    std::sort(whole.begin(), whole.end());
    Json runs = Json::array();
    for (size_t i = 0; i < whole.size();) {
        size_t j = i;
        while (j + 1 < whole.size() && whole[j + 1] == whole[j] + 1)
            ++j;
        runs.push_back(Json::array({whole[i], whole[j]}));
        i = j + 1;
    }
    Json counted = Json::array();
    for (auto it = contents.begin(); it != contents.end(); ++it)
        counted.push_back(Json::array({QString::number(it.key(), 16).toStdString(), it.value()}));
    Json object = Json::object();
    object["id_runs"] = std::move(runs);
    object["ids"] = std::move(others);
    object["content_digests"] = std::move(counted);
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
    if (const Json &runs = json::at(value, "id_runs"); runs.is_array())
        for (const Json &run : runs)
            if (run.is_array() && run.size() == 2 && run[0].is_number_integer() && run[1].is_number_integer())
                for (qint64 n = run[0].get<qint64>(), last = run[1].get<qint64>(); n <= last; ++n)
                    baseline.ids.insert(QString::number(n));
    if (const Json &digests = json::at(value, "content_digests"); digests.is_array())
        for (const Json &pair : digests)
            if (pair.is_array() && pair.size() == 2) {
                bool ok = false;
                const quint64 key = json::text(pair[0]).toULongLong(&ok, 16);
                if (ok)
                    baseline.contents.insert(key, int(json::toInt(pair[1])));
            }
    // Kept by an earlier version: the records' texts themselves.
    if (const Json &contents = json::at(value, "contents"); contents.is_object())
        for (auto it = contents.begin(); it != contents.end(); ++it)
            if (const std::optional<Json> record = json::parse(QByteArray::fromStdString(it.key())))
                baseline.contents[digest(*record)] += int(json::toInt(it.value()));
    return baseline;
}

std::vector<Json> recordsSince(const Baseline &baseline, const std::vector<Json> &now, const IdOf &idOf)
{
    // Without a read before the send every record listed may be new.
    std::vector<Json> since;
    QHash<quint64, int> before = baseline.contents;
    for (const Json &record : now) {
        const QString id = idOf(record);
        if (!id.isEmpty()) {
            if (!baseline.ids.contains(id))
                since.push_back(record);
            continue;
        }
        // A record without an id is new when more of its kind are listed than were before.
        int &left = before[Baseline::digest(record)];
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
    std::vector<Json> exact;
    std::vector<Json> offered;
    bool lone = true;  // the one exact record can be taken without the user
    for (const Json &record : recordsSince(baseline, now, idOf)) {
        const QString id = idOf(record);
        if (!id.isEmpty() && excluded.contains(id))
            continue;
        const Comparison c = compare(content, sent, record);
        if (c.equal && c.compared > 0) {
            exact.push_back(record);
            // Without an id it cannot be told from another of its content, nor kept from another write.
            if (id.isEmpty())
                lone = false;
        } else if (c.partial || c.unsettled || (c.equal && c.compared == 0)) {
            // Only the start of a text sent, a value in a form nothing settles (one side empty, a
            // day for a moment), or a record that lists nothing sent: the user's to say.
            offered.push_back(record);
        }
    }
    decision.candidates = exact;
    decision.candidates.insert(decision.candidates.end(), offered.begin(), offered.end());
    if (decision.candidates.empty())
        decision.result = CreateDecision::NotFoundYet;
    else if (exact.size() == 1 && offered.empty() && lone && baseline.read && !mustAsk)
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
    mirrored.listedRoot = mirrored.sentRoot;
    mirrored.otherNames.clear();
    for (Field &field : mirrored.fields)
        field.listed.clear();
    for (ListField &list : mirrored.lists) {
        list.listed.clear();
        for (Field &field : list.fields)
            field.listed.clear();
    }
    return compare(mirrored, a, b).equal && compare(mirrored, b, a).equal;
}

SetJudgement judgeSet(const Content &content, const Json &sent, const std::optional<Json> &before, const Json &now)
{
    SetJudgement judgement;
    if (!now.is_object())
        return judgement;
    // A write that declares nothing to compare (a recalculation): the record read again is its outcome.
    if (!content.fromBody && content.fields.empty() && content.lists.empty() && content.checks.empty()) {
        judgement.result = SetJudgement::Saved;
        return judgement;
    }
    bool asSent = true;
    bool asBefore = before.has_value();
    int changed = 0;
    // A change to what no read shows cannot be seen either way.
    bool unseen = false;
    if (sent.is_object()) {
        std::vector<std::pair<std::string, const Json *>> found;
        leaves(sent, std::string(), found);
        for (const auto &[pointer, value] : found) {
            const bool inside = under(pointer, content.sentRoot);
            const std::string relative = inside ? pointer.substr(content.sentRoot.size()) : pointer;
            if (!findCovering(content.unshown, relative) || empty(*value))
                continue;
            // Sent back as it was read (a masked secret left as it was): no change of it.
            const std::string place = inside ? content.listedRoot + relative : pointer;
            if (before && holds(*before, place) && sameValue(*value, valueAt(*before, place), As::Text))
                continue;
            unseen = true;
        }
    }
    for (const Compared &field : comparedFields(content, sent)) {
        const Json &value = valueAt(sent, field.sent);
        auto same = [&field](const Json &a, const Json &b) { return sameField(field, a, b); };
        // A field the record leaves out reads as its "when missing" value, where it has one.
        const Json *whenMissing = missingValue(content, field.sent);
        auto read = [&field, whenMissing](const Json &record) -> std::optional<Json> {
            if (const std::optional<std::string> place = listedAt(field, record))
                return valueAt(record, *place);
            return whenMissing ? std::optional<Json>(*whenMissing) : std::nullopt;
        };
        const std::optional<Json> was = before ? read(*before) : std::nullopt;
        if (was && same(value, *was))
            continue;  // unchanged: it neither makes a save saved nor not saved
        const std::optional<Json> is = read(now);
        // Sent empty where the host listed nothing, and lists nothing now: a host leaves empty
        // fields out of its records, so nothing changed.
        const As as = resolved(field.as, lastName(field.sent), value);
        if (!field.list && emptyAs(value, as) && (!was || emptyAs(*was, as)) && (!is || emptyAs(*is, as)))
            continue;
        ++changed;
        if (!is) {
            asSent = false;
            asBefore = false;
            judgement.differing.push_back({field.sent, value, Json()});
            continue;
        }
        if (!same(value, *is)) {
            asSent = false;
            judgement.differing.push_back({field.sent, value, *is});
        }
        if (!was || !same(*was, *is))
            asBefore = false;
    }
    for (const Check &check : content.checks) {
        if (before && check(sent, *before).value_or(false))
            continue;
        // A check with nothing to compare in this record compares nothing.
        const std::optional<bool> holdsNow = check(sent, now);
        if (!holdsNow)
            continue;
        ++changed;
        if (!*holdsNow) {
            asSent = false;
            judgement.differing.push_back({"(check)", Json(), Json()});
            // Not as sent is not yet as before: only a record that holds the earlier values, read by
            // the same check, or the very record as it was, is; any other is a third value.
            if (!before || !(check(*before, now).value_or(false) || *before == now))
                asBefore = false;
        } else {
            asBefore = false;
        }
    }
    if (unseen || changed == 0)
        judgement.result = SetJudgement::Unknown;
    else if (asSent)
        judgement.result = SetJudgement::Saved;
    else if (asBefore)
        judgement.result = SetJudgement::NotSaved;
    else
        judgement.result = SetJudgement::Unknown;
    return judgement;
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

QString differsText()
{
    return QStringLiteral("The server did not answer, and what it holds now is neither what was sent nor what was there "
                          "before: it may have been saved in part, or changed by someone else. Check again, or send it again.");
}

QString bookedText()
{
    return QStringLiteral("The server said it was done, but its answer did not say what it made. Check again to see it; "
                          "it is not sent again.");
}

} // namespace outcome
