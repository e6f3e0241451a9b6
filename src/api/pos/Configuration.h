#pragma once
// The point of sale's configuration record on the host, "/pointofsale/config": its read ("get")
// and its update ("update"), which only the configuration screen sends.
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/pos/ConfigDraft.h"
#include "core/pos/PosConfig.h"

namespace api::pos {

// {"action": "config", "type": "get", "org_id"}.
Json configGetBody(const Session &session);
// The reply's "config" (an empty record when it has none). A refusal fails with "Failed to load
// configuration" unless the reply says more; a "config" that is not a map as WrongShape.
QCoro::Task<::pos::PosConfig> loadConfig();

// The update, keys in this order: "action", "type" ("update"), "org_id", "restaurant_mode",
// "allow_pay_later", "allow_discount", "allow_price_change", "receipt_header", "receipt_footer"
// (as typed), "auto_print_receipt", "payment_methods" (the ids as they came),
// "cash_denominations" (reals), "enable_denominations", then the four defaults: each the id of
// its record (a record configured whole sends its "id"), or null. The PIN rules
// ("discount_auth_threshold", "require_auth_price_change") are never sent.
Json configUpdateBody(const Session &session, const ::pos::PosConfig &config);
// Saving the configuration, as a write: the number of fields the host says it saved ("fields_saved",
// 0 when none or when found saved after a lost answer). A refusal fails with "Failed to save
// configuration" unless the reply says more. Without an answer the configuration is read again and compared with what was sent.
api::Write<int> configSaveWrite(const ::pos::PosConfig &config);

// What the configuration screen edits: the stored record read against the data load's lists.
// The read goes first, then the load; either failing fails the whole.
QCoro::Task<::pos::ConfigDraft> loadConfigDraft();

} // namespace api::pos
