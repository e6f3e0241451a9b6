/*
 * Plays the server's side of the order endpoint: answer() tells a list from a create by the body's
 * "type" and treats whatever is not a list as a create. A create first runs the hook, then the
 * scripted outcome decides whether booked() turns the body into a stored record and which reply
 * goes out. recordOf() shapes the records of creates and of saleOf()'s prepared sales alike, so
 * both list the same way. Creates, late bookings and the other till's sales draw ids from one
 * counter, so ids follow the order of booking, not of arrival.
 */
#include "testkit/FakeOrderBook.h"
#include "core/Money.h"
#include "core/pos/CartLine.h"

namespace testkit {

namespace {
QString timeText(const QDateTime &made) { return made.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
} // namespace

FakeOrderBook::FakeOrderBook(FakeApiHost &host, qint64 firstId) : m_host(host), m_nextId(firstId)
{
    // The handler captures this and the book keeps a reference to the host, so the host must
    // outlive the book.
    host.handle(QStringLiteral("/pointofsale/order"), [this](const RecordedRequest &r) { return answer(r); });
}

FakeOrderBook::~FakeOrderBook()
{
    // Replaces the handler that captured this; a later request would otherwise call into a
    // destroyed book.
    m_host.handle(QStringLiteral("/pointofsale/order"),
                  [](const RecordedRequest &) { return ScriptedReply::json(404, Json{{"message", "Not found"}}); });
}

Json FakeOrderBook::recordOf(const Json &create, qint64 id, const QDateTime &made)
{
    Json order = Json::object();
    order["id"] = id;
    order["session_id"] = json::at(create, "session_id");
    order["receipt_number"] = "R-" + std::to_string(id);
    order["pos_status"] = json::isTrue(json::at(create, "pay_later")) ? "draft" : "completed";
    order["created_at"] = timeText(made).toStdString();
    order["total"] = json::at(create, "total");
    order["subtotal"] = json::at(create, "subtotal");
    order["tax_total"] = json::at(create, "tax_total");
    // Added as Money: a voucher of 5.00 and points worth 2.50 are listed as one discount of 7.50.
    order["discount_total"] = (Money::fromJson(json::at(create, "voucher_discount"))
                               + Money::fromJson(json::at(create, "loyalty_discount")))
                                  .toJson();
    Json lines = Json::array();
    const Json &items = json::at(create, "items");
    // A body without an items array gets an empty "line_items" instead of failing.
    for (const Json &item : items.is_array() ? items : Json::array()) {
        const pos::CartLine line = pos::CartLine::fromJson(item);
        Json entry = Json::object();
        entry["description"] = line.productName.toStdString();
        entry["quantity"] = line.quantity;
        entry["price"] = line.price.toJson();
        entry["total"] = line.net().toJson();
        lines.push_back(std::move(entry));
    }
    order["line_items"] = std::move(lines);
    const Json &payments = json::at(create, "payments");
    // Only the first payment counts; with none, the key is left out altogether.
    if (payments.is_array() && !payments.empty())
        order["payment_method"] = json::at(payments[0], "method");
    return order;
}

Json FakeOrderBook::booked(const Json &create, qint64 id) const
{
    // With m_behind at 90, an order booked at 12:00:00 is stamped 11:58:30.
    const QDateTime now = QDateTime::currentDateTime().addSecs(-m_behind);
    Json order = recordOf(create, id, now);
    if (m_utc)
        order["created_at"] = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    return order;
}

void FakeOrderBook::anotherTillSells(const Json &create) { m_orders.push_back(booked(create, m_nextId++)); }

Json FakeOrderBook::saleOf(qint64 id, double total, const QDateTime &made, const QString &product, const QString &method)
{
    Json create = Json::object();
    // Fixed, so a list asking for a session other than 12 leaves this sale out.
    create["session_id"] = 12;
    create["total"] = total;
    create["subtotal"] = total;
    create["tax_total"] = 0.0;
    Json item = Json::object();
    item["product_id"] = 1;
    item["product_name"] = product.toStdString();
    item["quantity"] = 1;
    item["price"] = total;
    create["items"] = Json::array({item});
    if (!method.isEmpty())
        create["payments"] = Json::array({Json{{"method", method.toStdString()}, {"amount", total}}});
    Json order = recordOf(create, id, made.isValid() ? made : QDateTime::currentDateTime());
    // recordOf() always writes a time, so the current one is put in above and the key removed
    // here.
    if (!made.isValid())
        order.erase("created_at");
    return order;
}

void FakeOrderBook::bookLate()
{
    // Id and time are those of this moment: if another till took 812 after the create was held
    // back, the late order becomes 813.
    for (const Json &create : m_late)
        m_orders.push_back(booked(create, m_nextId++));
    m_late.clear();
}

ScriptedReply FakeOrderBook::answer(const RecordedRequest &request)
{
    // A request without a JSON body becomes an empty object and so counts as a create.
    const Json body = request.json.value_or(Json::object());
    if (json::str(body, "type") == QLatin1String("list")) {
        if (m_listFails)
            return ScriptedReply::json(500, Json{{"message", "Try later"}});
        Json listed = Json::array();
        for (const Json &order : m_orders)
            if (!body.contains("session_id") || json::at(order, "session_id") == json::at(body, "session_id"))
                listed.push_back(order);
        return ScriptedReply::json(200, Json{{"orders", listed}});
    }
    // Counted before the outcome is known, so refused and lost creates count too.
    ++m_creates;
    if (m_onCreate) {
        // A copy runs: the hook may set another in its place.
        const std::function<void()> onCreate = m_onCreate;
        onCreate();
    }
    // Read only after the hook, so a setCreate() made inside it already applies to this request.
    switch (m_create) {
    case Create::Refuse:
        return ScriptedReply::json(400, Json{{"message", "Session is closed"}});
    case Create::LoseOrder:
        return ScriptedReply::dropped();
    case Create::BookLate:
        m_late.push_back(body);
        return ScriptedReply::dropped();
    case Create::Answer:
    case Create::LoseAnswer:
    case Create::HoldAnswer:
    case Create::BookThenRefuse:
    case Create::BookThenRedirect:
        break;
    }
    // Taken after the hook: a sale it books gets 812 and this one 813. From here on the order
    // stays booked, whatever the reply says.
    const qint64 id = m_nextId++;
    m_orders.push_back(booked(body, id));
    if (m_create == Create::BookThenRefuse)
        return ScriptedReply::json(500, Json{{"message", "Stock could not be posted"}});
    if (m_create == Create::BookThenRedirect) {
        ScriptedReply moved = ScriptedReply::raw(303, QByteArray());
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("/pointofsale/moved"));
        return moved;
    }
    if (m_create == Create::LoseAnswer)
        return ScriptedReply::dropped();
    if (m_create == Create::HoldAnswer)
        return ScriptedReply::held();
    // Checked first, so it wins when m_receiptOnly is set as well.
    if (m_withoutId)
        return ScriptedReply::json(200, Json::object());
    if (m_receiptOnly)
        return ScriptedReply::json(200, Json{{"receipt_number", "R-" + std::to_string(id)}});
    return ScriptedReply::json(200, Json{{"order_id", id}, {"receipt_number", "R-" + std::to_string(id)}});
}

} // namespace testkit
