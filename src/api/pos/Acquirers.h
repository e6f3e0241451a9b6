#pragma once
// Card payment acquirers, "/pointofsale" with the action "payment": the templates the host offers,
// the acquirers the organisation has configured, saving one's settings and deleting them. These
// requests name the organisation "orgid", a number (null when the session has none).
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/pos/Acquirers.h"

namespace api::pos {

// {"action": "payment", "type", "orgid"}.
Json acquirerBody(const Session &session, std::string_view type);
// "configure_acquirer" with "acquirer_name" and "config" (the form's values).
Json configureAcquirerBody(const Session &session, const QString &name, const Json &values);
// "delete_acquirer" with "acquirer_name".
Json deleteAcquirerBody(const Session &session, const QString &name);

struct AcquirerLists {
    QList<::pos::AcquirerTemplate> templates;
    QList<Json> configured;  // the configured acquirers, as the host lists them
};
// Both lists, templates first; a missing list is empty. Either refused fails the whole with the
// reply's "message" (when it is text) or "Failed to load payment acquirers": a configured list
// that was not read never shows every acquirer as unconfigured. Other failures (no answer, not
// JSON, a list that is not a list of objects) fail it too.
QCoro::Task<AcquirerLists> loadAcquirers();
// Saving an acquirer's settings, as a write; the reply is not read. Any status but 200 fails with
// "Failed to save configuration"; an organisation id that is not a number sends nothing and fails
// the same way. Without an answer the configured acquirers are read again: saved when the acquirer
// is listed holding the values sent that the host lists (its secrets, which the host masks, and
// what it does not list are left out). `readShows` false: no read shows what the save stored
// (readShows()), so the save is unlookable (declared::saveAcquirerUnread): told as not known at
// once, and sending it again, or saying it was not done, is the user's word.
api::Write<api::Nothing> acquirerSaveWrite(const ::pos::AcquirerTemplate &acquirer, Json values, bool readShows = true);
// Whether a read of the configured acquirers can show what saving `values` stores: the host lists
// some acquirer with its "config" map, or none yet (a list of names alone shows nothing), and no
// secret is given a new value (the host masks secrets in every read; one sent back as the form
// showed it changes nothing). The first acquirer's look finds it listed by its name alone on a
// host that lists no values: not known, with "Send again" and the user's word.
bool readShows(const ::pos::AcquirerTemplate &acquirer, const Json &values, const QList<Json> &configured);
// Deleting one, as a write. A refusal fails with "Failed to delete configuration"; without an
// answer the acquirers show whether it is still configured.
api::Write<api::Nothing> acquirerDeleteWrite(QString name);

} // namespace api::pos
