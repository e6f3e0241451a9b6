#include "api/organisation/OrganisationWizard.h"
#include "core/Id.h"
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

QCoro::Task<Json> createOrganisation(QString name, QString email)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create organisation");
    rules.decodeFirst = false;
    rules.objectRequired = true;
    const HttpReply raw = co_await postOrganisationRequest(QStringLiteral("/organisation/create"), createBody(name, email));
    const Json reply = readReply(raw, rules);
    const Json &id = json::at(json::at(reply, "company"), "id");
    if (id.is_null() || id.is_object() || id.is_array())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply has no company id"));
    co_return id;
}

QCoro::Task<StepReply> updateInfo(Json body)
{
    co_return co_await postStep(QStringLiteral("/organisation/update/info"), std::move(body));
}

QCoro::Task<StepReply> updateLogo(Json body)
{
    co_return co_await postStep(QStringLiteral("/organisation/update/logo"), std::move(body));
}

OrganisationNotAnswered::OrganisationNotAnswered(std::optional<QList<Json>> before, bool looked)
    : ApiError(Failure::NoAnswer, NoAnswerError::text()), m_before(std::move(before)), m_looked(looked)
{
}

namespace {
// The user's organisations; nothing when they cannot be read.
QCoro::Task<std::optional<QList<Json>>> organisationsNow(QPointer<QObject> origin)
{
    std::optional<QList<Json>> listed;
    try {
        listed = (co_await listOrganisations(origin)).organisations;
    } catch (const std::exception &) {
        // Unknown: nothing can be told apart.
    }
    co_return listed;
}
} // namespace

QCoro::Task<CreatedOrganisation> createOrganisationLookedFor(QString name, QString email, QPointer<QObject> origin)
{
    const std::optional<QList<Json>> before = co_await organisationsNow(origin);
    std::exception_ptr failure;
    try {
        Json made = co_await createOrganisation(name, email);
        co_return CreatedOrganisation{std::move(made), false};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isNoAnswer(failure) || !before)
        std::rethrow_exception(failure);
    Json found = co_await organisationMadeSince(*before, name, origin);
    co_return CreatedOrganisation{std::move(found), true};
}

QCoro::Task<Json> organisationMadeSince(QList<Json> before, QString name, QPointer<QObject> origin)
{
    const std::optional<QList<Json>> now = co_await organisationsNow(origin);
    if (!now)
        throw OrganisationNotAnswered(before, false);
    const std::optional<Json> made = recordMadeWith(before, *now, "name", name);
    if (!made)
        throw OrganisationNotAnswered(std::nullopt, true);
    co_return json::at(*made, "id");
}

QCoro::Task<StepReply> updateInfoReadBack(Json body, QPointer<QObject> origin)
{
    const Id id = Id::fromJson(json::at(body, "org_id"));
    const Json info = json::at(body, "info");
    std::exception_ptr failure;
    try {
        StepReply answered = co_await updateInfo(std::move(body));
        co_return answered;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    const std::optional<QList<Json>> now = co_await organisationsNow(origin);
    const std::optional<Json> organisation = now ? recordWithId(*now, id) : std::nullopt;
    if (!organisation)
        std::rethrow_exception(failure);
    if (!holdsEverySent(*organisation, info))
        throw ApiError(Failure::Refused, QStringLiteral("The changes were not saved: they can be saved again"));
    StepReply reply;
    reply.status = 200;
    reply.message = QStringLiteral("The organisation was saved");
    reply.unanswered = true;
    co_return reply;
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

PhoneField splitByPattern(const QString &text, const Country &current)
{
    static const QRegularExpression whole(QStringLiteral("^\\+(\\d{1,3})(\\d+)$"));
    const auto m = whole.match(text);
    if (!m.hasMatch())
        return {current, text};
    return {countryWithCode(m.captured(1)).value_or(current), m.captured(2)};
}
} // namespace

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
        if (rest.isEmpty() && onOpening)
            break;
        return {c, rest};
    }
    return splitByPattern(text, current);
}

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

std::optional<QString> sanitizePhoneNumber(const QString &text, const Country &country)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 3)
        return std::nullopt;
    return u'+' + country.callingCode + trimmed;
}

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
