/*
 * Computes what an edit does to an invoice line and keeps track of lines and edits while requests
 * run. A LineEdit is filled up from the stored line by lineChange, and changedLine writes the
 * resulting LineChange back into the line's map. LineKeys gives lines keys that outlast their
 * positions, and PendingLineEdits files edits under such keys. An edit goes through add, markDue
 * and takeDue, and comes back through restore if it failed.
 */
#include "core/invoicing/LineEdits.h"

#include <algorithm>
#include "core/invoicing/InvoiceTotals.h"

namespace invoicing {

namespace {
Decimal storedQuantity(const InvoiceLine &line)
{
    return !line.hasQuantity() || !line.quantity().readable ? Decimal::whole(1) : line.quantity().value;
}

} // namespace

void LineEdit::mergeFrom(const LineEdit &newer)
{
    // A field counts as changed when it is set, even to zero or to empty text, so clearing a
    // description replaces an older typed one. Unset fields leave the older value alone.
    if (newer.quantity)
        quantity = newer.quantity;
    if (newer.price)
        price = newer.price;
    if (newer.description)
        description = newer.description;
    if (newer.discount)
        discount = newer.discount;
}

std::optional<LineChange> lineChange(const InvoiceLine &line, const LineEdit &edit)
{
    if (line.taxSource() == TaxSource::Unreadable)
        return std::nullopt;
    LineChange c;
    c.quantity = edit.quantity.value_or(storedQuantity(line));
    c.price = edit.price.value_or(line.price());
    c.description = edit.description.value_or(line.description());
    c.discount = edit.discount.value_or(line.discountPercent().value_or(Decimal()));
    const Money gross = c.price.times(c.quantity);
    // The discount amount is worked out again from the percentage; the line's stored amount is not
    // read here. 3 × 9.99 at 10 % gives a gross of 29.97, a discount of 3.00 and a net of 26.97.
    c.discountAmount = gross.percentage(c.discount);
    c.net = gross - c.discountAmount;

    c.tax = line.taxRecord();
    c.taxInclusive = line.taxInclusive();
    c.taxRate = line.taxRate();
    const std::optional<TaxSplit> split = splitTax(c.net, c.taxRate, c.taxInclusive);
    if (!split)
        return std::nullopt;
    c.taxAmount = split->tax;
    c.taxId = line.taxId();
    return c;
}

InvoiceLine changedLine(const InvoiceLine &line, const LineChange &change)
{
    Json kept = line.raw();
    kept["quantity"] = change.quantity.toJson();
    kept["price"] = change.price.toJson();
    kept["description"] = change.description.toStdString();
    kept["discount"] = change.discount.toJson();
    kept["discount_amount"] = change.discountAmount.toJson();
    // This is the net before splitTax, so with a tax included in the price it still contains that
    // tax.
    kept["subtotal"] = change.net.toJson();
    kept["tax_amount"] = change.taxAmount.toJson();
    kept["tax_inclusive"] = change.taxInclusive;
    kept["tax_rate"] = change.taxRate.toJson();
    if (change.tax.empty())
        kept.erase("tax");
    else
        kept["tax"] = change.tax;
    // Reading the map again brings the line's typed fields in step with the keys just written.
    return InvoiceLine::fromJson(kept);
}

LineEdit storedValues(const InvoiceLine &line)
{
    LineEdit edit;
    edit.quantity = storedQuantity(line);
    // As stored: a number as it is, a text only when it reads as a plain number.
    edit.price = Money::fromJson(json::at(line.raw(), "price"));
    edit.discount = line.discountPercent().value_or(Decimal());
    edit.description = line.description();
    return edit;
}

bool holdsChange(const InvoiceLine &line, const LineChange &change)
{
    // The comparison goes through storedValues and so uses its fallbacks: a line without a
    // quantity matches a change whose quantity is 1.
    const LineEdit stored = storedValues(line);
    return stored.quantity == change.quantity && stored.price == change.price && stored.description == change.description
           && stored.discount == change.discount;
}

InvoiceLine addedLine(const Id &hostId, const Id &productId, const QString &productName, const Json &dialogLine)
{
    Json line = Json::object();
    line["id"] = hostId.toJson();
    line["product_id"] = productId.toJson();
    line["name"] = productName.toStdString();
    line["quantity"] = json::text(json::at(dialogLine, "quantity")).toStdString();
    line["price"] = json::text(json::at(dialogLine, "price")).toStdString();
    line["tax"] = json::at(dialogLine, "tax");
    // Only these keys are carried over; others in the dialog's line, such as the "quotetotal" that
    // dialogLine writes, are left behind.
    for (const char *key : {"uom", "subtotal", "tax_amount", "description"})
        line[key] = json::at(dialogLine, key);
    return InvoiceLine::fromJson(line);
}

// Matches by id first, then by order among lines without an id, and numbers the rest anew. With
// old ids [7, none, none] under keys [1, 2, 3], a new list [none, 7, 9] gets the keys [2, 1, 4]: 7
// keeps its key, the line without an id takes the first such key, 9 is new, and key 3 is
// forgotten.
void LineKeys::follow(const std::vector<InvoiceLine> &lines)
{
    // 0 stands for "no key yet"; m_next starts at 1, so a real key does not collide with it.
    std::vector<quint64> keys(lines.size(), 0);
    std::vector<bool> taken(m_lineIds.size(), false);
    // Lines the host knows find their key by id.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Id &id = lines[i].id();
        if (id.isEmpty())
            continue;
        // Each old entry serves only once, so two lines with the same id get separate keys in list
        // order instead of sharing one.
        for (size_t j = 0; j < m_lineIds.size(); ++j)
            if (!taken[j] && m_lineIds[j] == id) {
                taken[j] = true;
                keys[i] = m_keys[j];
                break;
            }
    }
    // The others by their order among the lines without an id.
    std::vector<size_t> oldLocal;
    for (size_t j = 0; j < m_lineIds.size(); ++j)
        if (m_lineIds[j].isEmpty())
            oldLocal.push_back(j);
    size_t nextLocal = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].id().isEmpty())
            continue;
        if (nextLocal < oldLocal.size())
            keys[i] = m_keys[oldLocal[nextLocal++]];
    }
    for (quint64 &key : keys)
        if (key == 0)
            key = m_next++;
    // The old ids are needed until every line has its key, so they are replaced only now.
    // m_lineIds and m_keys must stay parallel, entry for entry.
    m_lineIds.clear();
    for (const InvoiceLine &line : lines)
        m_lineIds.push_back(line.id());
    m_keys = std::move(keys);
}

std::optional<int> LineKeys::positionOf(quint64 key) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    if (it == m_keys.end())
        return std::nullopt;
    return int(it - m_keys.begin());
}

std::optional<quint64> LineKeys::keyAt(int position) const
{
    if (position < 0 || position >= int(m_keys.size()))
        return std::nullopt;
    return m_keys[size_t(position)];
}

void PendingLineEdits::add(quint64 key, const LineEdit &edit)
{
    m_edits[key].mergeFrom(edit);
}

void PendingLineEdits::markDue(quint64 key)
{
    // A key without an edit is not queued, and one already due keeps its place instead of moving
    // to the back.
    if (m_edits.count(key) && std::find(m_due.begin(), m_due.end(), key) == m_due.end())
        m_due.push_back(key);
}

std::optional<std::pair<quint64, LineEdit>> PendingLineEdits::takeDue()
{
    while (!m_due.empty()) {
        const quint64 key = m_due.front();
        m_due.erase(m_due.begin());
        const auto it = m_edits.find(key);
        if (it == m_edits.end())
            continue;
        std::pair<quint64, LineEdit> next{key, it->second};
        // The edit leaves the queue before it is sent, so what the user types meanwhile starts a
        // fresh entry under the same key.
        m_edits.erase(it);
        return next;
    }
    return std::nullopt;
}

void PendingLineEdits::restore(quint64 key, const LineEdit &failed)
{
    // The failed edit is the base and the waiting one goes over it: a failed quantity 2 and price
    // 5.00 under a waiting price 6.00 become quantity 2 and price 6.00. m_due is left alone, so a
    // line already due again stays due.
    LineEdit merged = failed;
    if (const auto it = m_edits.find(key); it != m_edits.end())
        merged.mergeFrom(it->second);
    m_edits[key] = merged;
}

std::optional<LineEdit> PendingLineEdits::peek(quint64 key) const
{
    const auto it = m_edits.find(key);
    if (it == m_edits.end())
        return std::nullopt;
    return it->second;
}

void PendingLineEdits::drop(quint64 key)
{
    m_edits.erase(key);
    // Both containers are cleared together; otherwise hasDue() would report a line with nothing to
    // send.
    m_due.erase(std::remove(m_due.begin(), m_due.end(), key), m_due.end());
}

std::vector<quint64> PendingLineEdits::keys() const
{
    // The keys come in ascending order, as the map holds them, not in the order the edits became
    // due.
    std::vector<quint64> waiting;
    waiting.reserve(m_edits.size());
    for (const auto &entry : m_edits)
        waiting.push_back(entry.first);
    return waiting;
}

} // namespace invoicing
