#pragma once
// The organisation wizard's requests and the rules its fields follow: creating the
// organisation, its contact information, address and logo, the telephone numbers with their
// calling codes, and what is still missing once a step is saved.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiError.h"
#include "api/home/OrganisationSetup.h"
#include "api/organisation/OrganisationRequests.h"
#include "core/CountryCodes.h"

namespace api::organisation {

// Logos up to this size are sent; a larger file is refused before anything is sent.
inline constexpr qint64 logoSizeLimit = 4 * 1024 * 1024;

struct ContactInfo {
    bool tax = false;
    QString taxNumber;
    std::optional<QString> phone, mobile;  // null when too short to be a number
    QString website, email;
};

struct AddressInfo {
    QString street, street2, city, stateOrProvince, zip, country;
};

Json createBody(const QString &name, const QString &email);
// An organisation that exists already takes a new name through its info, never a second create.
Json nameBody(const Json &orgId, const QString &name);
Json contactInfoBody(const Json &orgId, const ContactInfo &info);
Json addressBody(const Json &orgId, const AddressInfo &info);
// The bytes in standard Base64 with padding and no line breaks ("" for none).
Json logoBody(const Json &orgId, const QByteArray &bytes);

// "/organisation/create": the new organisation's id as the host sent it (a number or a text). A
// refusal fails as Refused with the reply's "message" or "Failed to create organisation"; a 200
// without "company" "id" fails as WrongShape.
QCoro::Task<Json> createOrganisation(QString name, QString email);
// "/organisation/update/info" and "/organisation/update/logo".
QCoro::Task<StepReply> updateInfo(Json body);
QCoro::Task<StepReply> updateLogo(Json body);

// The same creation and info step, read back when their answer never came. The user's
// organisations are listed before the creation; without its answer, the one listed afterwards and
// not before, with the name sent, is the one made, and answers with `unanswered` set. Otherwise it fails as
// OrganisationNotAnswered: looked for and not made, or not told (the list read afterwards failed:
// `before` is kept, so that the next press looks again instead of creating another). When the
// first list cannot be read either, nothing can be told and the no-answer failure stands.
// An info step without an answer is the organisation read again: holding the info sent, it
// answers as accepted with `unanswered` set; not holding it, it fails as Refused "The changes
// were not saved: they can be saved again". A read that fails leaves it unknown (NoAnswer).
class OrganisationNotAnswered : public ApiError {
public:
    OrganisationNotAnswered(std::optional<QList<Json>> before, bool looked);
    const std::optional<QList<Json>> &before() const { return m_before; }
    bool looked() const { return m_looked; }

private:
    std::optional<QList<Json>> m_before;
    bool m_looked = false;
};
struct CreatedOrganisation {
    Json id;
    bool unanswered = false;  // found by the list read afterwards
};
QCoro::Task<CreatedOrganisation> createOrganisationLookedFor(QString name, QString email, QPointer<QObject> origin);
// The organisation listed now and not in `before`, with the name sent: its id.
QCoro::Task<Json> organisationMadeSince(QList<Json> before, QString name, QPointer<QObject> origin);
QCoro::Task<StepReply> updateInfoReadBack(Json body, QPointer<QObject> origin);

// A telephone field: its country and its text.
struct PhoneField {
    Country country;
    QString text;
    bool operator==(const PhoneField &o) const { return country.isoCode == o.country.isoCode && text == o.text; }
};
// The field's country when the wizard opens.
Country unitedStates();
// A stored number split into its country and local part. `onOpening` also retries the pattern
// when a calling code matched but left nothing after it.
PhoneField splitStoredNumber(const QString &stored, const Country &current, bool onOpening);
// A text typed or pasted starting with "+" and a calling code moves the code to the country;
// nothing when the text is not such a number.
std::optional<PhoneField> takeTypedCallingCode(const QString &text, const Country &current);
// The country chosen in the picker: a leading "+" and one to three digits leave the text.
PhoneField withChosenCountry(const QString &text, const Country &chosen);
// "+", the calling code and the trimmed text, or null for three characters or fewer.
std::optional<QString> sanitizePhoneNumber(const QString &text, const Country &country);
// Empty is valid; otherwise the calling code and ten local digits, nothing else.
bool isValidPhoneNumber(const QString &text, const Country &country);
// The e-mail field's message, or "" when valid.
QString emailProblem(const QString &email);

// The wizard's fields as the pending-items prompt reads them.
struct WizardFields {
    QString email, phone, mobile, street, city, country, taxNumber;
    bool tax = false;
    bool hasLogo = false;  // a file picked or an address known
};
QList<OrganisationSetup::Item> pendingItems(const WizardFields &fields);
// "Contact Information", "Address", "Company Logo", "Tax Number".
QString pendingItemTitle(OrganisationSetup::Item item);
// The step that completes an item: 1, 2, 3, 1.
int stepOf(OrganisationSetup::Item item);

} // namespace api::organisation
