/*
 * Reads the maps of the data load into typed records and decides which ids name a record. Each
 * fromJson gives a default record for a non-object and otherwise keeps the map beside the values
 * read from it. Users differ: the PIN is split off into its own member, and the kept map goes
 * through withoutPin, which other code also uses on user maps.
 */
#include "core/pos/PosRecords.h"

namespace pos {

bool isRecordId(const Json &id)
{
    if (!id.is_string() && !id.is_number())
        return false;
    // Comparing as trimmed text lets one test cover both forms: the number 0 and the text " 0 "
    // are turned away alike, as are "NULL" and a text of blanks.
    const QString text = json::text(id).trimmed();
    return !text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0 && text != QLatin1String("0");
}

namespace {
// Reading and erasing the PIN share this key, so the one taken into m_pin is the one removed from
// the kept map.
const char *const kPinKey = "pos_pin";

bool isTextNamed(const Json &value, std::initializer_list<const char *> names)
{
    // Only the value is lowered, so the names passed in must be lower case already or they can
    // never match.
    const QString text = json::textOrEmpty(value).toLower();
    for (const char *name : names)
        if (text == QLatin1String(name))
            return true;
    return false;
}
} // namespace

PosProduct PosProduct::fromJson(const Json &product)
{
    PosProduct p;
    if (!product.is_object())
        return p;
    p.raw = product;
    p.id = Id::fromJson(json::at(product, "id"));
    p.name = json::str(product, "productname");
    p.price = Money::fromJson(json::at(product, "sellingPrice"));
    p.salesTaxId = Id::fromJson(json::at(product, "defaultSalesTaxId"));
    p.barcode = json::str(product, "barcode");
    p.sku = json::str(product, "sku");
    p.categoryId = Id::fromJson(json::at(product, "category"));
    p.imageUrl = json::str(product, "imageUrl");
    p.stock = Decimal::fromJson(json::at(product, "stockQuantity"));
    return p;
}

PosCategory PosCategory::fromJson(const Json &category)
{
    PosCategory c;
    if (!category.is_object())
        return c;
    c.raw = category;
    c.id = Id::fromJson(json::at(category, "id"));
    c.parentId = Id::fromJson(json::at(category, "parent_id"));
    c.name = json::str(category, "categoryname");
    return c;
}

PosTax PosTax::fromJson(const Json &tax)
{
    PosTax t;
    if (!tax.is_object())
        return t;
    t.raw = tax;
    t.id = Id::fromJson(json::at(tax, "id"));
    t.percent = Decimal::fromJson(json::at(tax, "amount"));
    t.included = json::isTrue(json::at(tax, "included_in_price"));
    t.isSales = isTextNamed(json::at(tax, "type_tax_use"), {"sale", "sales"});
    t.isDefault = json::isTrue(json::at(tax, "default"));
    return t;
}

Json withoutPin(Json user)
{
    // The map came by value, so the caller's own keeps its PIN. Erasing by key needs an object;
    // any other value is returned unchanged.
    if (user.is_object())
        user.erase(kPinKey);
    return user;
}

PosUser PosUser::fromJson(const Json &user)
{
    PosUser u;
    if (!user.is_object())
        return u;
    // The PIN is read from the incoming map, because m_record no longer holds it.
    u.m_pin = json::str(user, kPinKey);
    u.m_record = withoutPin(user);
    u.id = Id::fromJson(json::at(user, "id"));
    u.firstName = json::str(user, "first_name");
    u.lastName = json::str(user, "last_name");
    u.email = json::str(user, "email");
    u.avatarUrl = json::str(user, "avatar_url");
    u.isAdmin = json::isTrue(json::at(user, "is_admin"));
    return u;
}

QString PosUser::displayName() const
{
    // Trimming removes the joining blank when one name is missing: "Ana" and "" give "Ana". With
    // both empty only the blank was left, so the result is empty and the e-mail is used.
    const QString name = (firstName + u' ' + lastName).trimmed();
    return name.isEmpty() ? email : name;
}

PaymentMethod PaymentMethod::fromJson(const Json &method)
{
    PaymentMethod m;
    if (!method.is_object())
        return m;
    m.raw = method;
    m.id = Id::fromJson(json::at(method, "id"));
    m.code = json::str(method, "code");
    m.name = json::str(method, "name");
    m.type = json::str(method, "type");
    m.allowedInPos = json::isTrue(json::at(method, "allowed_in_pos"));
    return m;
}

bool PaymentMethod::isCash() const
{
    return type.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

} // namespace pos
