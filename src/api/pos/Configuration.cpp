/*
 * Reads the point of sale's configuration record, sends it back edited, and settles a save that
 * got no answer. configGetBody serves both the ordinary read and the one made after an unanswered
 * save. configUpdateBody builds the body that goes out, and so also sets the form in which the
 * stored record is compared. configSaveWrite ties these together, handing sendConfig and
 * storedConfig to the write routine as functions to call.
 */
#include "api/pos/Configuration.h"
#include "api/ObjectList.h"
#include "api/pos/Load.h"
#include "api/pos/Requests.h"
#include "api/WriteCatalog.h"

namespace api::pos {

Json configGetBody(const Session &session) { return envelope(session, "config", "get"); }

QCoro::Task<::pos::PosConfig> loadConfig()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load configuration");
    rules.objectRequired = true;
    const Json reply = co_await read(configGetBody(Session::current()), rules);
    co_return ::pos::PosConfig::fromJson(objectOrEmpty(reply, "config"));
}

Json configUpdateBody(const Session &session, const ::pos::PosConfig &config)
{
    // Nothing is left out for being unchanged, so config has to hold the whole record: a field
    // left at its default goes out as that default.
    Json body = envelope(session, "config", "update");
    body["restaurant_mode"] = config.restaurantMode;
    body["allow_pay_later"] = config.allowPayLater;
    body["allow_discount"] = config.allowDiscount;
    body["allow_price_change"] = config.allowPriceChange;
    body["receipt_header"] = config.receiptHeader.toStdString();
    body["receipt_footer"] = config.receiptFooter.toStdString();
    body["auto_print_receipt"] = config.autoPrintReceipt;
    // Made as an array from the start, so that an empty list goes out as [] and not as null.
    Json methods = Json::array();
    for (const Id &id : config.paymentMethods)
        methods.push_back(id.toJson());
    body["payment_methods"] = std::move(methods);
    Json denominations = Json::array();
    for (const Money &value : config.cashDenominations)
        denominations.push_back(value.toJson());
    body["cash_denominations"] = std::move(denominations);
    body["enable_denominations"] = config.enableDenominations;
    // A default may be held as a whole record or as a bare id: {"id": 7} and 7 both send 7, and
    // null stays null.
    const auto idOf = [](const Json &configured) {
        return configured.is_object() ? json::at(configured, "id") : configured;
    };
    body["default_warehouse"] = idOf(config.defaultWarehouse);
    body["default_location"] = idOf(config.defaultLocation);
    body["default_sales_journal"] = idOf(config.defaultSalesJournal);
    body["default_coa_account"] = idOf(config.defaultCoaAccount);
    return body;
}

namespace {
QCoro::Task<int> sendConfig(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to save configuration");
    const Json reply = co_await post(key, std::move(body), rules);
    co_return int(json::toInt(json::at(reply, "fields_saved")));
}

// The configuration read again, as the host lists it: what it does not list is not taken for a
// default.
QCoro::Task<std::optional<Json>> storedConfig(Json)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load configuration");
    rules.objectRequired = true;
    // The sent body is not used here: the request names only the organisation, taken from the
    // current session.
    const Json reply = co_await read(configGetBody(Session::current()), rules);
    const Json &config = json::at(reply, "config");
    if (!config.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return config;
}

} // namespace

api::Write<int> configSaveWrite(const ::pos::PosConfig &config)
{
    using outcome::As;
    api::Look look;
    // Read again in the form it is sent in (configUpdateBody), every field at its own name.
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    // These names follow configUpdateBody: an id or amount field added there has to be listed here
    // too, or it is compared without its kind.
    look.content.kind({"default_warehouse", "default_location", "default_sales_journal", "default_coa_account", "payment_methods"}, As::Id);
    look.content.kind({"cash_denominations"}, As::Amount);
    // A default the host lists as the record it names.
    for (const char *key : {"default_warehouse", "default_location", "default_sales_journal", "default_coa_account"})
        look.content.alsoAs(key, {std::string("/") + key + "/id"});
    look.record = [](Json sent) { return storedConfig(std::move(sent)); };
    // The body is built now, so later edits to config do not reach this write.
    return api::Write<int>(api::declared::savePosConfig, QStringLiteral("configuration"), configUpdateBody(Session::current(), config),
                           sendConfig, std::move(look), [](const Json &) { return 0; });
}

QCoro::Task<::pos::ConfigDraft> loadConfigDraft()
{
    // The load's reply carries a configuration as well (data.config), but the draft takes this one
    // as the stored record. If this read fails, the load is not sent.
    const ::pos::PosConfig stored = co_await loadConfig();
    const ::pos::PosData data = co_await load();
    co_return ::pos::ConfigDraft::fromLoad(stored, data);
}

} // namespace api::pos
