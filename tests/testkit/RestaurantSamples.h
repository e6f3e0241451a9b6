#pragma once
// A table's order as the restaurant checkout hands it to printing: two burgers at R 85.50 and a
// soda whose line has a "name" but no "product_name", at table 7 "Patio 2" of an organisation
// with a street and a phone. The order total is R 196.00; a R 20 tip was left beside it and is in
// no figure here. The paid form adds a card payment and a cash payment with R 54.00 change and
// the booked receipt number.
#include "core/Preferences.h"
#include "core/pos/PosPreferences.h"
#include "core/restaurant/RestaurantTicket.h"
#include "testkit/JsonText.h"

namespace testkit {

inline pos::RestaurantTicket restaurantDinner()
{
    pos::RestaurantTicket t;
    t.lines = {js("{'product_name': 'Burger', 'quantity': 2, 'price': 85.5, 'tax_rate': 0.15}"),
               js("{'name': 'Soda', 'quantity': 1, 'price': 25.0}")};
    t.subtotal = Money::fromCents(17043);
    t.tax = Money::fromCents(2557);
    t.total = Money::fromCents(19600);
    t.tableId = 7;
    t.tableName = QStringLiteral("Patio 2");
    t.organisation = js("{'name': 'Harbour Grill', 'street1': '1 Dock Road', 'phone': '021 555 0101', 'logo_url': ''}");
    return t;
}

inline pos::RestaurantTicket restaurantPaidDinner()
{
    pos::RestaurantTicket t = restaurantDinner();
    t.payments = {js("{'method': 1, 'method_name': 'Card', 'amount': 100.0, 'tendered': 100.0, 'journal_field_id': 3}"),
                  js("{'method': 2, 'method_name': 'Cash', 'amount': 96.0, 'tendered': 150.0, 'journal_field_id': 4}")};
    t.receiptNumber = QStringLiteral("POS-0042");
    return t;
}

// An order in progress kept on this machine for the table (an empty cart is enough to mark it).
inline void storeTableOrder(qint64 table)
{
    prefs::posTableOrder.set(QString::number(table), QStringLiteral(R"({"cartItems":[]})"));
}

} // namespace testkit
