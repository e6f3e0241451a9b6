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
#include "api/WriteCatalog.h"
#include "api/Writes.h"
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

// The wizard's writes, sent only through the write routine (api/Writes.h).
// "/organisation/create": the new organisation's id as the host sent it (a number or a text). A
// refusal fails as Refused with the reply's "message" or "Failed to create organisation"; a 200
// without "company" "id" fails as WrongShape. Without an answer: an organisation of the user's
// not listed before it went out, with the name sent (the e-mail sent is the user's own).
api::Write<Json> createWrite(QString name, QString email);
// The creation as it was sent, rebuilt for its form's draft taken up again (its list's head row).
api::Write<Json> createWriteOf(const Json &sent);
// "/organisation/update/info": without an answer, the organisation read again holding every
// field of "info" it lists. The templates page saves its settings through it, declared as its
// own write.
api::Write<StepReply> infoWrite(Json body, const api::WriteDecl &decl);
// The same request for one of the wizard's steps that save details ("name", "contact",
// "address"): each step is a write of its own, so that one left unresolved is never taken for
// another step's save.
api::Write<StepReply> stepWrite(Json body, const QString &step);
// "/organisation/update/logo": without an answer, the organisation read again showing a logo
// other than `logoBefore` (the one it had when the page sent it), or none when "" was sent.
api::Write<StepReply> logoWrite(Json orgId, QByteArray bytes, QString logoBefore);
// The wizard's step left unresolved for the organisation (its logo first), rebuilt from what was
// sent, so that a wizard opened again shows it and looks for it before anything goes again.
std::optional<api::Write<StepReply>> unresolvedStep(const Json &orgId);
// Whether the organisation, as listed, holds each field of the info sent that it lists.
std::optional<bool> holdsInfo(const Json &sent, const Json &organisation);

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
