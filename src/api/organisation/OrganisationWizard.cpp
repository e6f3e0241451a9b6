/*
 * Turns the wizard's field values into request bodies and wraps them in writes that can still be
 * settled when no answer comes. A send function posts the body and reads the reply, while the
 * write's look reads the user's organisations again to tell whether the step took effect. Pending
 * writes are found by record key, so the key a step is sent under and the key searched for later
 * must be built alike. The remaining functions work on field values alone: telephone numbers,
 * e-mail checks and what is still missing.
 */
#include "api/organisation/OrganisationWizard.h"
#include "core/Id.h"
#include "api/WriteCatalog.h"
#include "api/organisation/Organisations.h"
#include "api/crm/AddressDraft.h"

#include <QRegularExpression>

namespace api::organisation {

Json createBody(const QString &name, const QString &email)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["email"] = email.toStdString();
    return body;
}

namespace {
// An absent text becomes JSON null, so contactInfoBody still sends the "phone" and "mobile" keys
// when there is no number.
Json optionalText(const std::optional<QString> &text) { return text ? Json(text->toStdString()) : Json(nullptr); }

Json infoBody(const Json &orgId, Json info)
{
    Json body = Json::object();
    body["org_id"] = orgId;
    body["info"] = std::move(info);
    return body;
}
} // namespace

Json nameBody(const Json &orgId, const QString &name)
{
    Json fields = Json::object();
    fields["name"] = name.toStdString();
    return infoBody(orgId, std::move(fields));
}

Json contactInfoBody(const Json &orgId, const ContactInfo &info)
{
    Json fields = Json::object();
    fields["tax"] = info.tax;
    fields["taxnumber"] = info.taxNumber.toStdString();
    fields["phone"] = optionalText(info.phone);
    fields["mobile"] = optionalText(info.mobile);
    fields["website"] = info.website.toStdString();
    fields["email"] = info.email.toStdString();
    return infoBody(orgId, std::move(fields));
}

Json addressBody(const Json &orgId, const AddressInfo &info)
{
    Json fields = Json::object();
    fields["street"] = info.street.toStdString();
    fields["street1"] = info.street2.toStdString();
    fields["city"] = info.city.toStdString();
    fields["stateorprovince"] = info.stateOrProvince.toStdString();
    fields["zip"] = info.zip.toStdString();
    fields["country"] = info.country.toStdString();
    return infoBody(orgId, std::move(fields));
}

Json logoBody(const Json &orgId, const QByteArray &bytes)
{
    Json body = Json::object();
    body["org_id"] = orgId;
    body["logo"] = bytes.toBase64().toStdString();
    return body;
}

namespace {
// An extra key kept in the logo write's body so that logoReplaced can compare addresses later;
// sendLogo removes it from its own copy before posting.
const QString kLogoBefore = QStringLiteral("logo_before");

QCoro::Task<Json> sendCreate(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create organisation");
    rules.decodeFirst = false;
    rules.objectRequired = true;
    const HttpReply raw = co_await postRaw(key, QStringLiteral("/organisation/create"), std::move(body), organisationLimits);
    const Json reply = readReply(raw, rules);
    const Json &id = json::at(json::at(reply, "company"), "id");
    // A number or a text passes and is handed on as it came, so later bodies can carry the id in
    // the host's own type.
    if (id.is_null() || id.is_object() || id.is_array())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply has no company id"));
    co_return id;
}

// A status other than 200 leaves readStepReply as an exception, so a StepReply returned from here
// is an accepted one.
QCoro::Task<StepReply> sendInfo(WriteKey key, Json body)
{
    co_return readStepReply(co_await postRaw(key, QStringLiteral("/organisation/update/info"), std::move(body), organisationLimits));
}

QCoro::Task<StepReply> sendLogo(WriteKey key, Json body)
{
    // What the organisation showed before is the look's, not the host's.
    body.erase(kLogoBefore.toStdString());
    co_return readStepReply(co_await postRaw(key, QStringLiteral("/organisation/update/logo"), std::move(body), organisationLimits));
}

// No origin is passed, so a 403 met while looking fails as Refused without ending the session.
QCoro::Task<std::vector<Json>> usersOrganisations(Json)
{
    const OrganisationList lists = co_await listOrganisations(QPointer<QObject>());
    co_return std::vector<Json>(lists.organisations.begin(), lists.organisations.end());
}

QCoro::Task<std::optional<Json>> organisationOf(Json sent) { co_return co_await organisationListed(json::at(sent, "org_id")); }

// Sending no logo counts as done once none is shown; sending one counts once an address is shown
// that differs from the earlier one. With "a.png" before, "b.png" gives true, while "a.png" or
// nothing gives false.
QCoro::Task<bool> logoReplaced(Json sent)
{
    const std::optional<Json> organisation = co_await organisationListed(json::at(sent, "org_id"));
    // An organisation not listed shows nothing of its logo.
    if (!organisation)
        throw ApiError(Failure::Refused, QStringLiteral("The organisation is not listed"));
    const QString now = json::str(*organisation, "logo_url").trimmed();
    if (json::str(sent, "logo").isEmpty())
        co_return now.isEmpty();
    co_return !now.isEmpty() && now != json::str(sent, kLogoBefore.toStdString().c_str());
}

QString organisationName(const Json &organisation) { return json::str(organisation, "name"); }

// Status 200 makes accepted() true, as for a real answer; the last field marks that the host's
// answer never came.
StepReply savedStep(const Json &) { return StepReply{200, QStringLiteral("The organisation was saved"), true}; }
} // namespace

// Fields the organisation does not list are skipped, and one mismatch among the listed ones is
// enough for false. Tax and phone sent, with only an equal tax listed, gives true; with neither
// listed nothing was compared, so the result is unknown.
std::optional<bool> holdsInfo(const Json &sent, const Json &organisation)
{
    const Json &info = json::at(sent, "info");
    if (!info.is_object())
        return std::nullopt;
    int compared = 0;
    for (auto it = info.begin(); it != info.end(); ++it) {
        const Json &listed = json::at(organisation, it.key().c_str());
        if (!organisation.contains(it.key()))
            continue;
        ++compared;
        const outcome::As as = it.key() == "tax" ? outcome::As::Flag
                             : it.key() == "email" ? outcome::As::Email : outcome::As::Text;
        if (!outcome::sameValue(it.value(), listed, as))
            return false;
    }
    return compared > 0 ? std::optional<bool>(true) : std::nullopt;
}

api::Write<Json> createWrite(QString name, QString email)
{
    using outcome::As;
    api::Look look;
    look.list = usersOrganisations;
    look.content.leave({"email"}, "the creating user's address, the same for every organisation the user makes; the host "
                                  "lists the organisation's own e-mail under that name, which the contact step sets");
    // The record is empty, for there is no organisation id yet to build a key from. The last
    // argument reads the id out of a listed organisation, so a creation found by the look answers
    // with an id just as sendCreate does.
    api::Write<Json> write(api::declared::createOrganisation, QString(), createBody(name, email), sendCreate, std::move(look),
                           [](const Json &organisation) { return json::at(organisation, "id"); });
    write.describedBy(organisationName);
    write.answerNames([](const Json &id) { return json::text(id); });
    return write;
}

namespace {
api::Write<StepReply> infoWriteFor(Json body, const api::WriteDecl &decl, const QString &record)
{
    api::Look look;
    // The details sent under "info" are listed at the organisation's top, each at its own name.
    look.content.sentRoot = "/info";
    look.content.leave({"org_id"}, outcome::reason::ownId);
    look.record = organisationOf;
    return api::Write<StepReply>(decl, record, std::move(body), sendInfo, std::move(look), savedStep);
}

// unresolvedStep searches these names in this order; a step saved through stepWrite under a name
// not listed here would not be found again.
const char *const kDetailSteps[] = {"name", "contact", "address"};

QString stepKey(const Json &orgId, const QString &step) { return organisationKey(orgId) + u'/' + step; }
} // namespace

api::Write<StepReply> infoWrite(Json body, const api::WriteDecl &decl)
{
    // The key is read before the body is moved: within a single call the order of evaluation is
    // not fixed, and "org_id" could already be gone.
    const QString record = organisationKey(json::at(body, "org_id"));
    return infoWriteFor(std::move(body), decl, record);
}

api::Write<StepReply> stepWrite(Json body, const QString &step)
{
    const QString record = stepKey(json::at(body, "org_id"), step);
    return infoWriteFor(std::move(body), api::declared::organisationInfo, record);
}

namespace {
// The upload as it goes out, with the logo the organisation showed before it.
api::Write<StepReply> logoWriteOf(Json body)
{
    api::Look look;
    look.done = logoReplaced;
    const QString record = organisationKey(json::at(body, "org_id"));
    return api::Write<StepReply>(api::declared::organisationLogo, record, std::move(body), sendLogo, std::move(look), savedStep);
}
} // namespace

api::Write<StepReply> logoWrite(Json orgId, QByteArray bytes, QString logoBefore)
{
    Json body = logoBody(orgId, bytes);
    // unresolvedStep rebuilds the write from the stored body alone, so the earlier address has to
    // be in it.
    body[kLogoBefore.toStdString()] = logoBefore.toStdString();
    return logoWriteOf(std::move(body));
}

api::Write<Json> createWriteOf(const Json &sent) { return createWrite(json::str(sent, "name"), json::str(sent, "email")); }

// Returns at most one step, the first found. The stored logo body is already encoded and holds the
// earlier address, so it goes straight to logoWriteOf and not through logoWrite.
std::optional<api::Write<StepReply>> unresolvedStep(const Json &orgId)
{
    const api::PendingWrites &store = api::PendingWrites::instance();
    if (const auto logo = store.pending(api::declared::organisationLogo, organisationKey(orgId)))
        return logoWriteOf(logo->sent);
    for (const char *step : kDetailSteps)
        if (const auto info = store.pending(api::declared::organisationInfo, stepKey(orgId, QLatin1String(step))))
            return stepWrite(info->sent, QLatin1String(step));
    return std::nullopt;
}

Country unitedStates()
{
    return CountryCodes::find(QStringLiteral("US"))
        .value_or(Country{QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("1")});
}

namespace {
std::optional<Country> countryWithCode(const QString &code)
{
    for (const Country &c : CountryCodes::all())
        if (c.callingCode == code)
            return c;
    return std::nullopt;
}

// The first group takes as many digits as it can, up to three, while leaving at least one for the
// second. "+1" has too few digits to match and comes back whole with the current country.
PhoneField splitByPattern(const QString &text, const Country &current)
{
    static const QRegularExpression whole(QStringLiteral("^\\+(\\d{1,3})(\\d+)$"));
    const auto m = whole.match(text);
    if (!m.hasMatch())
        return {current, text};
    return {countryWithCode(m.captured(1)).value_or(current), m.captured(2)};
}
} // namespace

// The first row whose code begins the number wins, so the table's order decides between countries
// sharing a code and codes sharing leading digits. If that row has code "1", "+12025550123" leaves
// "2025550123".
PhoneField splitStoredNumber(const QString &stored, const Country &current, bool onOpening)
{
    const QString text = stored.trimmed();
    if (!text.startsWith(u'+'))
        return {current, text};
    for (const Country &c : CountryCodes::all()) {
        const QString prefix = u'+' + c.callingCode;
        if (!text.startsWith(prefix))
            continue;
        const QString rest = text.mid(prefix.size());
        // On opening, a bare code ends the table search and the pattern decides; at other times it
        // selects the country with an empty text.
        if (rest.isEmpty() && onOpening)
            break;
        return {c, rest};
    }
    return splitByPattern(text, current);
}

// Here the digits are cut out first and the table is asked afterwards: "+1 2025550123" stops at
// the space and gives "1" and "2025550123". A code found in no row keeps the current country.
std::optional<PhoneField> takeTypedCallingCode(const QString &text, const Country &current)
{
    static const QRegularExpression typed(QStringLiteral("^\\+(\\d{1,3})(.*)$"));
    const auto m = typed.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return PhoneField{countryWithCode(m.captured(1)).value_or(current), m.captured(2).trimmed()};
}

PhoneField withChosenCountry(const QString &text, const Country &chosen)
{
    return {chosen, ::crm::AddressDraft::withoutDialCode(text)};
}

// The limit counts the trimmed text without the code: "123" gives nothing, while " 2025550123 "
// with code "1" gives "+12025550123". Spaces inside the number stay as typed.
std::optional<QString> sanitizePhoneNumber(const QString &text, const Country &country)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 3)
        return std::nullopt;
    return u'+' + country.callingCode + trimmed;
}

// The text is not trimmed here, and the match runs on code and text joined: "2025550123" with code
// "1" passes, "202 555 0123" fails on its spaces.
bool isValidPhoneNumber(const QString &text, const Country &country)
{
    if (text.isEmpty())
        return true;
    static const QRegularExpression valid(QStringLiteral("^\\+\\d{1,3}\\d{10}$"));
    return valid.match(u'+' + country.callingCode + text).hasMatch();
}

QString emailProblem(const QString &email)
{
    if (email.isEmpty())
        return QStringLiteral("Email is required");
    static const QRegularExpression valid(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return valid.match(email).hasMatch() ? QString() : QStringLiteral("Invalid email format");
}

QList<OrganisationSetup::Item> pendingItems(const WizardFields &fields)
{
    // The same rules as the home page's set-up reminder, read from the fields as they stand.
    Json map = Json::object();
    map["email"] = fields.email.toStdString();
    map["phone"] = fields.phone.toStdString();
    map["mobile"] = fields.mobile.toStdString();
    map["street"] = fields.street.toStdString();
    map["city"] = fields.city.toStdString();
    map["country"] = fields.country.toStdString();
    // Only the presence of a logo is known here, so a fixed non-empty text takes the place of its
    // address.
    map["logo_url"] = fields.hasLogo ? "picked" : "";
    map["tax"] = fields.tax;
    map["taxnumber"] = fields.taxNumber.toStdString();
    return OrganisationSetup::missingItems(map);
}

QString pendingItemTitle(OrganisationSetup::Item item)
{
    switch (item) {
    case OrganisationSetup::Item::Contact: return QStringLiteral("Contact Information");
    case OrganisationSetup::Item::Address: return QStringLiteral("Address");
    case OrganisationSetup::Item::Logo: return QStringLiteral("Company Logo");
    case OrganisationSetup::Item::Tax: return QStringLiteral("Tax Number");
    }
    return {};
}

// Tax shares step 1 with the contact details because contactInfoBody sends both in one request.
int stepOf(OrganisationSetup::Item item)
{
    switch (item) {
    case OrganisationSetup::Item::Address: return 2;
    case OrganisationSetup::Item::Logo: return 3;
    case OrganisationSetup::Item::Contact:
    case OrganisationSetup::Item::Tax: return 1;
    }
    return 1;
}

} // namespace api::organisation
