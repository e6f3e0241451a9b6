#pragma once
// Joining an organisation and the signed-in user's own settings.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/organisation/Users.h"
#include <optional>

namespace api::organisation {

Json acceptInvitationBody(const QString &orgId, const QString &email);
// "/organisation/users/acceptinvitation": asks to join the organisation with that id. Answers
// the reply's "message", "" when it has none.
QCoro::Task<QString> acceptInvitation(QString orgId, QString email);
// The same request as the signed-in user (the stored session record's username).
QCoro::Task<QString> requestAccess(QString orgId);

// "/organisation/useredit/": saves the user's settings (the body is built by the settings page,
// which owns their shape). Answers the reply's "message" when it is text, "" otherwise; a
// refusal without a text message fails as Refused with an empty text, for the page's own words.
QCoro::Task<QString> editUser(Json body);
// The same save read back when its answer never came (the repeat is harmless, but the user is
// never told it failed when it was done): the user listed again (by the id sent) holding the
// body's "user" values and levels answers with `unanswered` set; not holding them fails as
// Refused "The changes were not saved: they can be saved again"; a read that fails, or a user not
// listed, or a user disabled (the list does not tell it), leaves it unknown (NoAnswer).
struct EditOutcome {
    QString message;
    bool unanswered = false;
};
QCoro::Task<EditOutcome> editUserReadBack(Json body);
// A user editor's save: the picture picked from that file, when one was, read (never more than
// kAvatarLimit: the file may have grown since it was picked) and sent with the edit, read back
// as editUserReadBack reads it. A file that cannot be read or is too large fails before
// anything is sent.
QCoro::Task<EditOutcome> saveUserReadBack(UserEdit edit, std::optional<QString> pictureFile, std::optional<QString> orgId);

} // namespace api::organisation
