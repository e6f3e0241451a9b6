/*
 * Builds JSON replies that fit together by their ids and installs them on the fake host. The
 * organisation's tax and account defaults point into the accounts reply, and the product's moves
 * point into the locations, so a change to an id in one sample has to be followed in the others.
 * serveEditor() installs the complete set, and a test then calls answer() for the one path it
 * wants to behave differently. productsOf() instead builds its reply from records kept during the
 * test.
 */
#pragma once
// Replies the product editor's tests script on the fake host: an organisation with its accounts
// and taxes, locations with bins, and one stored product with stock, moves and attributes.
#include <QList>
#include "core/Json.h"
#include "testkit/FakeApiHost.h"

namespace productkit {

// The defaults refer to accounts(): taxes 7 and 8, income account 40 and cost account 50 all exist
// there. A new product is expected to start with exactly these, and the currency shows up in the
// texts of the stock and variants tabs.
inline Json linkReply()
{
    return Json::parse(R"({
      "user": {"org_id": "9", "first_name": "Ann"},
      "organisation": {"name": "Acme", "currency": "KES", "sales_tax": 7, "purchases_tax": 8,
                       "product_sales": 40, "product_cost_of_goods": 50, "financial_year_end": "12-31"},
      "categories": [{"id": 1, "categoryname": "Lighting"}, {"id": 2, "categoryname": "Lamps", "parent_id": 1}]
    })");
}

inline Json accounts(bool withJournals = true)
{
    Json reply = Json::parse(R"({
      "coa": [{"name": "Chart", "tree": [{"id": 40, "code": "4000", "name": "Sales", "user_type_id": "revenue"},
                        {"id": 41, "code": "1000", "name": "Bank", "user_type_id": "bank"},
                        {"id": 50, "code": "5000", "name": "Cost of goods", "user_type_id": "direct_costs"}]}],
      "journals": [{"name": "Journals", "tree": [{"id": 1, "code": "INV", "name": "Sales journal", "type": "Sale"}]}],
      "taxes": [{"name": "Taxes", "tree": [{"id": 7, "name": "VAT", "amount": 16, "included_in_price": false, "type_tax_use": "Sales"},
                          {"id": 8, "name": "Input VAT", "amount": 16, "included_in_price": false, "type_tax_use": "Purchases"}]}]
    })");
    // Only the journals are emptied; the chart and the taxes stay. The missing journals alone must
    // therefore be enough to send the user away from the editor.
    if (!withJournals)
        reply["journals"] = Json::array();
    return reply;
}

// Covers a stock location with bins, one without the "bins" key and one that is not of type stock.
// There is no location 77, which a move in detailReply() relies on.
inline Json locations()
{
    return Json::parse(R"({"locations": [
      {"id": 1, "name": "Main store", "type": "stock", "bins": [{"id": 11, "name": "Shelf A"}, {"id": 12, "name": "Shelf B"}]},
      {"id": 2, "name": "Customers", "type": "customer"},
      {"id": 3, "name": "Back room", "type": "stock"}
    ]})");
}

// The product as the list hands it to the editor.
inline Json productMap()
{
    // Ids are text here but numbers in detailReply(), so the editor has to cope with both. The
    // sales tax and both accounts are null so that the organisation's defaults can be seen to fill
    // in, while purchase tax 8 is the product's own.
    return Json::parse(R"({"id": "41", "productname": "Desk lamp", "imageUrl": null, "stockQuantity": 12,
      "costPrice": 8.0, "sellingPrice": 19.5, "description": "Warm light", "sku": "LMP-1", "barcode": "400123",
      "defaultSalesTaxId": null, "defaultPurchaseTaxId": "8", "defaultIncomeAccount": null,
      "defaultExpenseAccount": null, "hasVariants": true, "category": "2", "producttype": "Stockable", "uom": "kg"})");
}

// The first move comes from location 77, which locations() does not list, and goes to 1; the
// second names no locations at all. The product's attribute 5 refers to the global attribute 2,
// which also has "green". The stock value agrees with the rest: 12 pieces at 8 make 96.
inline Json detailReply()
{
    return Json::parse(R"({
      "products": [{
        "id": 41, "productname": "Desk lamp", "sku": "LMP-1", "barcode": "400123", "stockQuantity": 12,
        "sellingPrice": 19.5, "costPrice": 8, "description": "Warm light", "hasVariants": true, "category": 2,
        "uom": "kg", "defaultPurchaseTaxId": 8, "is_variant": false,
        "variants": [{"id": 42, "productname": "Desk lamp / red", "stockQuantity": 4, "sellingPrice": 12}],
        "product_attributes": [{"id": 5, "attribute_name": "Colour", "attribute_values": ["red", "blue"], "parent_attr": 2}],
        "stocks": {"on_hand": 12, "forecasted": 10, "stock_value": 96,
                   "stockloc": [{"loc_name": "Main store", "bins": [{"bin_code": "A", "on_hand": 12, "forecasted": 10, "stock_value": 96}]}]},
        "moves": [{"move_id": 9, "datetime": "2026-01-05 10:00", "moved_qty": 3, "initial_qty": 0, "status": "completed",
                   "location_origin": 77, "location_destination": 1, "bin_destination": 11, "created_at": "2026-01-05"},
                  {"move_id": 10, "datetime": "2026-01-06 11:00", "moved_qty": 1, "status": "draft"}]
      }],
      "global_attributes": [{"id": 2, "attribute_name": "Colour", "attribute_values": ["red", "blue", "green"]}]
    })");
}

// The products a read lists: the one asked for by id, or every one; a removed one is gone.
inline Json productsOf(const QList<Json> &records, const Json &body)
{
    // An empty or absent id in the request lists every record that is not deleted. Otherwise ids
    // are compared as text, because the request sends text where a record may hold a number.
    Json rows = Json::array();
    const QString id = json::str(body, "id");
    for (const Json &record : records)
        if (!json::isTrue(json::at(record, "deleted")) && (id.isEmpty() || json::str(record, "id") == id))
            rows.push_back(record);
    // The detail reply serves as the envelope, so the global attributes stay in place and only the
    // products are exchanged.
    Json reply = detailReply();
    reply["products"] = rows;
    return reply;
}

// From now on the path answers this (queued replies would be used up first).
inline void answer(testkit::FakeApiHost &host, const QString &path, const testkit::ScriptedReply &reply)
{
    // The handler keeps its own copy of the reply, since the caller's is often a temporary that is
    // gone by the time a request comes. The tests call this again for the same path to change the
    // answer halfway through.
    host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
}

// Every load of the editor answered as an organisation with everything set up would be.
inline void serveEditor(testkit::FakeApiHost &host, bool withJournals = true)
{
    using testkit::ScriptedReply;
    answer(host, QStringLiteral("/users/link/"), ScriptedReply::json(200, linkReply()));
    answer(host, QStringLiteral("/accounting/coa"), ScriptedReply::json(200, accounts(withJournals)));
    answer(host, QStringLiteral("/inventory/ops/getdata"), ScriptedReply::json(200, locations()));
    answer(host, QStringLiteral("/inventory/getproducts"), ScriptedReply::json(200, detailReply()));
}

} // namespace productkit
