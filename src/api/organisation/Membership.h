#pragma once
// Joining an organisation and the signed-in user's own settings.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "api/organisation/Users.h"
#include <optional>

namespace api::organisation {

Json acceptInvitationBody(const QString &orgId, const QString &email);
// "/organisation/users/acceptinvitation": asks to join the organisation with that id as the user
// with that address. Answers the reply's "message", "" when it has none. Without an answer: the
// user's organisations listing it.
api::Write<QString> acceptInvitationWrite(QString orgId, QString email);
// A request to join whose outcome is not known yet, made again from what was sent (any
// organisation: while one stands, no page offers to join another).
std::optional<api::Write<QString>> unresolvedJoin();

// "/organisation/useredit/": saves the user's settings (the body is built by the settings page,
// which owns their shape). Answers the reply's "message" when it is text, "" otherwise; a
// refusal without a text message fails as Refused with an empty text, for the page's own words.
// Without an answer: the user listed again (by the id sent) holding the body's "user" values and,
// for another user, the levels (the PIN left out: it is a secret, and a picture is stored as an
// address of its own); a disabled user is not told apart by the list, so that stays unknown.
api::Write<QString> editUserWrite(Json body);
// The settings page's save of the signed-in user's own settings, through the same request. The
// users' read lists no settings: one whose answer never came is unknown at once, and goes again
// only at the user's word.
api::Write<QString> settingsWrite(Json body);
// A user editor's save: the picture picked from that file, when one was, read (never more than
// kAvatarLimit: the file may have grown since it was picked) and sent with the edit. A file that
// cannot be read or is too large fails here, before anything is sent.
api::Write<QString> saveUserWrite(UserEdit edit, std::optional<QString> pictureFile, std::optional<QString> orgId);
// Whether the user as listed holds what the edit sent.
std::optional<bool> userHolds(const Json &sent, const Json &listed);
// The permission levels sent, as the user's first entry of "perms" lists them; nothing when it lists none.
std::optional<bool> permissionsHeld(const Json &sent, const Json &listed);

} // namespace api::organisation
