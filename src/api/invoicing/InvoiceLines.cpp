/*
 * Adds, changes and removes single lines of an invoice or a quotation. The body builders put the
 * document's keys around a "line_item", and the write functions pair such a body with its sender
 * and a look that reads the document's lines again when the answer is lost. The LineTarget decides
 * the address, the document's keys and where the lines are read from, so a body has to be sent
 * with the same target it was built for. A whole set of changes goes through changeLinesInTurn,
 * one after another.
 */
#include "api/invoicing/InvoiceLines.h"

#include <QDebug>

#include "api/WriteCatalog.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/sales/Quotations.h"
#include "core/AppError.h"
#include "core/Money.h"
#include "core/PreferenceKeys.h"

namespace api::invoicing {

namespace {
// Adding, changing and removing share the address. What is meant shows in "line_item": without an
// id it is a new line, with one a change, and with "delete" a removal.
QString linePath(LineTarget::Kind kind)
{
    return kind == LineTarget::Kind::Quotation ? QStringLiteral("/sales/addline") : QStringLiteral("/invoicing/addline");
}

// An invoice's id goes out twice, under "id" and "invoice_id"; idFirst only settles which is
// written first. A quotation has the single key "quote_id" and ignores idFirst.
Json documentBody(const Session &session, const LineTarget &target, bool idFirst)
{
    if (target.kind == LineTarget::Kind::Quotation) {
        Json body = Json::object();
        body["org_id"] = session.orgId;
        body["quote_id"] = target.documentId.toJson();
        return body;
    }
    const Id &invoiceId = target.documentId;
    const Json &id = invoiceId.toJson();
    Json body = Json::object();
    body["org_id"] = session.orgId;
    if (idFirst) {
        body["id"] = id;
        body["invoice_id"] = id;
    } else {
        body["invoice_id"] = id;
        body["id"] = id;
    }
    return body;
}

std::string fixed2(Money amount) { return amount.toText().toStdString(); }

} // namespace

std::string lineUserId()
{
    // Without a stored user id the lines carry the text "null", not a JSON null, so the value is a
    // string either way.
    const std::optional<QString> id = prefs::userId.read();
    return id ? id->toStdString() : std::string("null");
}

Json addLineBody(const Session &session, const Id &invoiceId, const Id &productId, const Json &dialogLine)
{
    return addLineBody(session, LineTarget{LineTarget::Kind::Invoice, invoiceId}, productId, dialogLine);
}

Json changeLineBody(const Session &session, const Id &invoiceId, const ::invoicing::InvoiceLine &line,
                    const ::invoicing::LineChange &change)
{
    return changeLineBody(session, LineTarget{LineTarget::Kind::Invoice, invoiceId}, line, change);
}

Json removeLineBody(const Session &session, const Id &invoiceId, const ::invoicing::InvoiceLine &line)
{
    return removeLineBody(session, LineTarget{LineTarget::Kind::Invoice, invoiceId}, line);
}

Json addLineBody(const Session &session, const LineTarget &target, const Id &productId, const Json &dialogLine)
{
    const Json &tax = json::at(dialogLine, "tax");
    const Json &amount = json::at(tax, "amount");
    // A missing tax amount and an unreadable one are kept apart: without an amount the default
    // Decimal stands, while an amount such as "abc" leaves rate empty and throws below, before any
    // body exists.
    std::optional<Decimal> rate = Decimal();
    if (!amount.is_null())
        rate = Decimal::read(amount);
    if (!rate)
        throw AppError(QStringLiteral("The tax rate \"%1\" is not a number").arg(json::text(amount)));
    const Json &included = json::at(tax, "included_in_price");

    Json item = Json::object();
    item["product_id"] = productId.toJson();
    item["quantity"] = json::toInt(json::at(dialogLine, "quantity"));
    item["price"] = Money::fromJson(json::at(dialogLine, "price")).toJson();
    item["tax_id"] = json::at(tax, "id");
    item["uom"] = json::at(dialogLine, "uom");
    item["userid"] = lineUserId();
    item["subtotal"] = Money::fromJson(json::at(dialogLine, "subtotal")).toJson();
    item["description"] = json::at(dialogLine, "description");
    item["tax_amount"] = Money::fromJson(json::at(dialogLine, "tax_amount")).toJson();
    // Only a real JSON boolean is taken over. A text "true" or a number 1 counts as not included.
    item["tax_inclusive"] = included.is_boolean() ? included.get<bool>() : false;
    item["tax_rate"] = rate->percent().toJson();

    Json body = documentBody(session, target, true);
    body["line_item"] = std::move(item);
    return body;
}

Json changeLineBody(const Session &session, const LineTarget &target, const ::invoicing::InvoiceLine &line,
                    const ::invoicing::LineChange &change)
{
    // Quotations take the figures as numbers, invoices as texts with two decimals.
    const bool numbers = target.kind == LineTarget::Kind::Quotation;
    // Only the discount amount, the subtotal and the tax amount depend on the kind: 12.5 goes as
    // the number 12.5 for a quotation and as the text "12.50" for an invoice. Price and quantity
    // are sent the same way for both.
    auto amount = [numbers](Money value) { return numbers ? value.toJson() : Json(fixed2(value)); };
    Json item = Json::object();
    item["id"] = line.id().toJson();
    item["product_id"] = line.productId().toJson();
    item["quantity"] = change.quantity.toJson();
    item["price"] = change.price.toJson();
    item["tax_id"] = change.taxId.toJson();
    // The unit is copied from the line as it was loaded, not taken from the change.
    item["uom"] = json::at(line.raw(), "uom");
    item["description"] = change.description.toStdString();
    item["discount"] = change.discount.toJson();
    item["discount_amount"] = amount(change.discountAmount);
    item["userid"] = lineUserId();
    item["subtotal"] = amount(change.net);
    item["tax_amount"] = amount(change.taxAmount);
    item["tax_inclusive"] = change.taxInclusive;
    item["tax_rate"] = change.taxRate.toJson();

    Json body = documentBody(session, target, false);
    body["line_item"] = std::move(item);
    return body;
}

Json removeLineBody(const Session &session, const LineTarget &target, const ::invoicing::InvoiceLine &line)
{
    // The line's id and the delete mark are enough for a removal; no figures are sent.
    Json item = Json::object();
    item["id"] = line.id().toJson();
    item["delete"] = true;
    Json body = documentBody(session, target, false);
    body["line_item"] = std::move(item);
    return body;
}

// For an invoice this must stay the same text as invoiceKey, so that an added line and the
// invoice's own actions share one key. The kind in front keeps quotation 8 apart from invoice 8.
QString documentKey(const LineTarget &target)
{
    return (target.kind == LineTarget::Kind::Quotation ? QStringLiteral("quotation:") : QStringLiteral("invoice:"))
        + target.documentId.text();
}

namespace {
QCoro::Task<AddedLine> addLine(WriteKey key, Json body, LineTarget::Kind kind)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to add line item");
    const Json reply = co_await post(key, linePath(kind), std::move(body), rules);
    // In this reply "items" is the one line added, an object, whereas a loaded invoice holds an
    // array under that name. Without the object there is no id to return, so the reply is treated
    // as unreadable.
    const Json &items = json::at(reply, "items");
    if (!items.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return AddedLine{Id::fromJson(json::at(items, "id")), json::messageText(reply)};
}

QCoro::Task<QString> changeLine(WriteKey key, Json body, LineTarget::Kind kind)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to update line item");
    const Json reply = co_await post(key, linePath(kind), std::move(body), rules);
    co_return json::str(reply, "message");
}

QCoro::Task<QString> removeLine(WriteKey key, Json body, LineTarget::Kind kind)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to remove line item");
    const Json reply = co_await post(key, linePath(kind), std::move(body), rules);
    co_return json::messageText(reply);
}

// Gives both kinds of document the same shape, a plain list of line rows, so the looks below need
// not know which one they read.
QCoro::Task<std::vector<Json>> documentLines(LineTarget target)
{
    Id id = target.documentId;
    if (target.kind == LineTarget::Kind::Quotation) {
        const api::sales::QuotationLines read = co_await api::sales::fetchLines(std::move(id));
        co_return read.lines;
    }
    co_return co_await fetchLines(std::move(id));
}

// Finds the sent line by its id among the lines the host lists now; empty when it is no longer
// there. A change compares the row it gets, while a removal only asks whether there is one.
QCoro::Task<std::optional<Json>> lineNow(Json sent, LineTarget target)
{
    const std::vector<Json> lines = co_await documentLines(std::move(target));
    co_return looks::rowWithId(lines, Id::fromJson(json::at(json::at(sent, "line_item"), "id")));
}

QCoro::Task<bool> lineGone(Json sent, LineTarget target) { co_return !(co_await lineNow(std::move(sent), std::move(target))); }

// What a line sent shows in the line the host lists: every field of the line, at its own name.
outcome::Content lineContent(bool withProduct)
{
    using outcome::As;
    outcome::Content content;
    // The comparison starts at the line inside the body. The two ids below are therefore written
    // as full paths: "/id" is the document's, "/line_item/id" the line's own.
    content.sentRoot = "/line_item";
    content.leave({"org_id", "userid"}, outcome::reason::session);
    content.leave({"quote_id", "invoice_id", "/id"}, "the document the line belongs to: the look reads that document's lines");
    content.leave({"/line_item/id"}, outcome::reason::ownId);
    if (!withProduct)
        content.leave({"product_id"}, "a line keeps its product: a change sends it only to name the line");
    // The kinds say how values are compared. This matters because the same figure is sent as a
    // number or as a text depending on the document.
    content.kind({"product_id", "tax_id"}, As::Id).kind({"price", "subtotal", "tax_amount", "discount_amount"}, As::Amount);
    content.kind({"quantity", "discount", "tax_rate"}, As::Number);
    // The line's tax is listed as its record; "name" is the product's, never the line's description.
    content.alsoAs("tax_id", {"/tax/id"});
    return content;
}

// Changes and removals of one line share this key, "line:31" for id 31. An added line has no id
// yet and is kept under its document's key instead.
QString lineKey(const Json &body) { return QStringLiteral("line:") + Id::fromJson(json::at(json::at(body, "line_item"), "id")).text(); }

QString describeLine(const Json &line)
{
    // Reads like "Paint × 3 @ 12.5", with the product's name when the description is empty. All
    // three texts go into one arg call, so a "%2" typed in a description is not taken for a place
    // to fill.
    return QStringLiteral("%1 × %2 @ %3").arg(json::str(line, "description").isEmpty() ? json::str(line, "name") : json::str(line, "description"),
                                             json::textOrEmpty(json::at(line, "quantity")), json::textOrEmpty(json::at(line, "price")));
}
} // namespace

api::Write<AddedLine> addLineWrite(Json body, LineTarget target)
{
    api::Look look;
    look.content = lineContent(true);
    // A new line has no id to look up, so all the document's lines are listed and compared with
    // the content sent. The target is captured by value because the look may run after this
    // function has returned.
    look.list = [target](Json) { return documentLines(target); };
    api::Write<AddedLine> write(
        api::declared::addInvoiceLine, documentKey(target), std::move(body),
        [kind = target.kind](WriteKey key, Json sent) { return addLine(key, std::move(sent), kind); }, std::move(look),
        [](const Json &line) { return AddedLine{Id::fromJson(json::at(line, "id")), QString()}; });
    write.describedBy(describeLine);
    write.answerNames([](const AddedLine &added) { return added.id.text(); });
    return write;
}

api::Write<QString> changeLineWrite(Json body, LineTarget target)
{
    api::Look look;
    look.content = lineContent(false);
    // The line exists already and is known by its id, so the look fetches that single record
    // instead of searching a list.
    look.record = [target](Json sent) { return lineNow(std::move(sent), target); };
    // Taken before the body is moved into the write, since the order in which the arguments are
    // evaluated is not fixed.
    const QString key = lineKey(body);
    return api::Write<QString>(
        api::declared::changeInvoiceLine, key, std::move(body),
        [kind = target.kind](WriteKey writeKey, Json sent) { return changeLine(writeKey, std::move(sent), kind); }, std::move(look),
        [](const Json &) { return QString(); });
}

api::Write<QString> removeLineWrite(Json body, LineTarget target)
{
    api::Look look;
    // A removal leaves no record to compare, so its look only answers whether the line is gone and
    // needs no content.
    look.done = [target](Json sent) { return lineGone(std::move(sent), target); };
    const QString key = lineKey(body);
    return api::Write<QString>(
        api::declared::removeInvoiceLine, key, std::move(body),
        [kind = target.kind](WriteKey writeKey, Json sent) { return removeLine(writeKey, std::move(sent), kind); }, std::move(look),
        [](const Json &) { return QString(); });
}

QCoro::Task<void> changeLinesInTurn(std::vector<LineChangeSent> changes, LineTarget target)
{
    // Each change is awaited before the next is sent, so they reach the host in the order given.
    // The list is the coroutine's own copy, which lets the loop move bodies and lines out of it.
    for (LineChangeSent &change : changes) {
        // The try stands inside the loop, so a change that throws is logged and the ones after it
        // are still sent. Nothing is returned or thrown for it: a caller that must know what was
        // saved has to read the lines again.
        try {
            api::Write<QString> write = changeLineWrite(std::move(change.body), target);
            // Has to come before the send, which takes the write away.
            write.judgedAgainst(std::move(change.line));
            const api::Outcome<QString> outcome = co_await api::WriteRoutine::send(std::move(write));
            // An outcome that is not done arrives as a value, not as an exception, so it needs
            // this test besides the handler below.
            if (!outcome.done())
                qDebug().noquote() << "Line item update not known to be saved:" << api::WriteRoutine::text(outcome.told);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error updating line item:" << errorText(e);
        }
    }
}

} // namespace api::invoicing
