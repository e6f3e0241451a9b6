#include "core/invoicing/LineEdits.h"

#include <algorithm>
#include <cmath>
#include "core/invoicing/InvoiceTotals.h"

namespace invoicing {

namespace {
qint64 storedQuantity(const Json &line)
{
    const Json &value = json::at(line, "quantity");
    const QuantityReading q = readQuantity(value);
    return value.is_null() || !q.readable ? 1 : q.value;
}

// A stored price: numbers as they are, texts as typed amounts (a host's discount line may be
// negative, so the sign of a text is kept, as the totals read it).
double storedPrice(const Json &value)
{
    if (value.is_number())
        return std::isfinite(value.get<double>()) ? value.get<double>() : 0.0;
    if (value.is_string())
        return parseUserDecimal(json::qstr(value.get<std::string>()), true);
    return 0.0;
}

bool unreadableTax(const Json &tax)
{
    if (tax.is_null() || tax.is_object())
        return false;
    if (tax.is_array())
        return !tax.empty();
    return !(tax.is_string() && tax.get<std::string>().empty());
}

QString lineIdText(const Json &line)
{
    const Json &id = json::at(line, "id");
    return id.is_null() ? QString() : json::text(id);
}
} // namespace

void LineEdit::mergeFrom(const LineEdit &newer)
{
    if (newer.quantity)
        quantity = newer.quantity;
    if (newer.price)
        price = newer.price;
    if (newer.description)
        description = newer.description;
    if (newer.discount)
        discount = newer.discount;
}

std::optional<LineChange> lineChange(const Json &line, const LineEdit &edit)
{
    const Json &tax = json::at(line, "tax");
    if (unreadableTax(tax))
        return std::nullopt;
    LineChange c;
    c.quantity = edit.quantity.value_or(storedQuantity(line));
    c.price = edit.price.value_or(storedPrice(json::at(line, "price")));
    c.description = edit.description.value_or(json::str(line, "description"));
    c.discount = edit.discount.value_or(readPlainDecimal(json::at(line, "discount")));
    const double gross = c.price * double(c.quantity);
    c.discountAmount = gross * c.discount / 100.0;
    c.net = gross - c.discountAmount;

    c.tax = tax.is_object() ? tax : Json::object();
    c.taxInclusive = json::at(line, "tax_inclusive").is_boolean() && json::at(line, "tax_inclusive").get<bool>();
    if (!c.tax.empty()) {
        const Json &included = json::at(c.tax, "included_in_price");
        c.taxInclusive = c.taxInclusive || (included.is_boolean() && included.get<bool>());
        c.taxRate = readPlainDecimal(json::at(c.tax, "amount")) / 100.0;
    } else {
        c.taxRate = readPlainDecimal(json::at(line, "tax_rate"));
    }
    if (c.taxInclusive && 1.0 + c.taxRate != 0.0)
        c.taxAmount = c.net - c.net / (1.0 + c.taxRate);
    else if (!c.taxInclusive)
        c.taxAmount = c.net * c.taxRate;
    const Json &recordId = json::at(c.tax, "id");
    c.taxId = recordId.is_null() ? json::at(line, "tax_id") : recordId;
    return c;
}

Json changedLine(const Json &line, const LineChange &change)
{
    Json kept = line;
    kept["quantity"] = change.quantity;
    kept["price"] = change.price;
    kept["description"] = change.description.toStdString();
    kept["discount"] = change.discount;
    kept["discount_amount"] = change.discountAmount;
    kept["subtotal"] = change.net;
    kept["tax_amount"] = change.taxAmount;
    kept["tax_inclusive"] = change.taxInclusive;
    kept["tax_rate"] = change.taxRate;
    if (change.tax.empty())
        kept.erase("tax");
    else
        kept["tax"] = change.tax;
    return kept;
}

LineEdit storedValues(const Json &line)
{
    LineEdit edit;
    edit.quantity = storedQuantity(line);
    edit.price = readPlainDecimal(json::at(line, "price"));
    edit.discount = readPlainDecimal(json::at(line, "discount"));
    edit.description = json::str(line, "description");
    return edit;
}

Json addedLine(const Json &hostId, const QString &productId, const QString &productName, const Json &dialogLine)
{
    Json line = Json::object();
    line["id"] = hostId;
    line["product_id"] = productId.toStdString();
    line["name"] = productName.toStdString();
    line["quantity"] = json::text(json::at(dialogLine, "quantity")).toStdString();
    line["price"] = json::text(json::at(dialogLine, "price")).toStdString();
    line["tax"] = json::at(dialogLine, "tax");
    for (const char *key : {"uom", "subtotal", "tax_amount", "description"})
        line[key] = json::at(dialogLine, key);
    return line;
}

void LineKeys::follow(const std::vector<Json> &lines)
{
    std::vector<quint64> keys(lines.size(), 0);
    std::vector<bool> taken(m_lines.size(), false);
    // Lines the host knows find their key by id.
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString id = lineIdText(lines[i]);
        if (id.isEmpty())
            continue;
        for (size_t j = 0; j < m_lines.size(); ++j)
            if (!taken[j] && lineIdText(m_lines[j]) == id) {
                taken[j] = true;
                keys[i] = m_keys[j];
                break;
            }
    }
    // The others by their order among the lines without an id.
    std::vector<size_t> oldLocal;
    for (size_t j = 0; j < m_lines.size(); ++j)
        if (lineIdText(m_lines[j]).isEmpty())
            oldLocal.push_back(j);
    size_t nextLocal = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lineIdText(lines[i]).isEmpty())
            continue;
        if (nextLocal < oldLocal.size())
            keys[i] = m_keys[oldLocal[nextLocal++]];
    }
    for (quint64 &key : keys)
        if (key == 0)
            key = m_next++;
    m_lines = lines;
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
        m_edits.erase(it);
        return next;
    }
    return std::nullopt;
}

void PendingLineEdits::restore(quint64 key, const LineEdit &failed)
{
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
    m_due.erase(std::remove(m_due.begin(), m_due.end(), key), m_due.end());
}

} // namespace invoicing
