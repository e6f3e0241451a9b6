#pragma once
// The records of the point of sale's data load, read once: products, categories, taxes, users
// (with their cashier PINs) and payment methods. Each keeps the host's map beside its values,
// so what is handed on (a salesperson kept with a tab, a product added to a cart) keeps the keys
// we do not read.
#include <QList>
#include <QString>
#include "core/Decimal.h"
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

// An id a record can be written or opened by: none, "", "null" and 0 name no record (a host
// that keeps no ids lists its rows so).
bool isRecordId(const Json &id);

struct PosProduct {
    Id id;
    QString name;        // "productname"
    Money price;         // "sellingPrice"; 0 when absent or unreadable
    Id salesTaxId;       // "defaultSalesTaxId"; no id when none
    QString barcode;     // text form; "" when absent
    QString sku;
    Id categoryId;       // "category"
    QString imageUrl;
    Decimal stock;       // "stockQuantity"; 0 when absent or unreadable
    Json raw = Json::object();

    static PosProduct fromJson(const Json &product);
    // Tiles offer only products in stock; a scanned code adds any product.
    bool inStock() const { return stock > Decimal(); }
};

struct PosCategory {
    Id id;
    Id parentId;         // no id (absent, null or "") for a top-level category; 0 is a parent
    QString name;        // "categoryname"
    Json raw = Json::object();

    static PosCategory fromJson(const Json &category);
    bool isTopLevel() const { return parentId.isEmpty(); }
};

struct PosTax {
    Id id;
    Decimal percent;     // "amount", the rate in percent
    bool included = false;   // "included_in_price": the price already holds the tax
    bool isSales = false;    // "type_tax_use" is "sale" or "sales", in any case
    bool isDefault = false;  // "default": the default tax of its use
    Json raw = Json::object();

    static PosTax fromJson(const Json &tax);
    Decimal fraction() const { return percent.percent(); }
};

struct PosUser {
    Id id;
    QString firstName;
    QString lastName;
    QString email;
    QString avatarUrl;
    bool isAdmin = false;

    static PosUser fromJson(const Json &user);
    // "First Last", else the e-mail address.
    QString displayName() const;
    // The record as the host sent it, without the cashier PIN: what may be kept (a tab's
    // salesperson, the tab cache) or handed on. The PIN never leaves this record.
    const Json &record() const { return m_record; }
    // The cashier PIN in its text form ("" when the user has none). Only the PIN check reads it;
    // it is never logged, shown or stored.
    const QString &pin() const { return m_pin; }

private:
    Json m_record = Json::object();
    QString m_pin;
};

// A record of a user map without its cashier PIN (a salesperson read back from a cache, or a map
// handed over by another screen).
Json withoutPin(Json user);

struct PaymentMethod {
    Id id;
    QString code;        // "cash", "card", ...
    QString name;        // "" when absent
    QString type;
    bool allowedInPos = false;
    Json raw = Json::object();

    static PaymentMethod fromJson(const Json &method);
    // The name, else the code.
    QString displayName() const { return name.isEmpty() ? code : name; }
    // A method is cash when its type or its code is "cash", in any case.
    bool isCash() const;
};

} // namespace pos
