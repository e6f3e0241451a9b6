#pragma once
// How the invoice editor changes its lines, without widgets: the figures of a changed line, the
// line it keeps after the host accepted a change or an add, the stable keys that follow a line
// however the list moves, and the queue of edits that wait for the running line request.
#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/invoicing/InvoiceLine.h"

namespace invoicing {

// What the user changed on a line; a field left empty is taken from the line as stored.
struct LineEdit {
    std::optional<Decimal> quantity;  // may have decimals (2.5 kg)
    std::optional<Money> price;
    std::optional<QString> description;
    std::optional<Decimal> discount;  // in percent
    // Later values win, field by field.
    void mergeFrom(const LineEdit &newer);
    bool empty() const { return !quantity && !price && !description && !discount; }
};

// A line's values with an edit applied, as they are sent and then kept.
struct LineChange {
    Decimal quantity = Decimal::whole(1);
    Money price;
    QString description;
    Decimal discount;        // in percent
    Money discountAmount;    // price × quantity × discount ÷ 100, rounded once
    Money net;               // price × quantity − discount amount
    Money taxAmount;
    bool taxInclusive = false;
    Decimal taxRate;         // a fraction
    Json tax = Json::object();  // the line's tax record, empty when it has none
    Id taxId;                   // the record's "id", else the line's "tax_id"
};

// The change an edit makes to a line: unedited values come from the line (quantity 1 when it is
// missing or not a number, a typed-amount reading of the price, the discount in percent, 0 when
// unreadable). Nothing when the line's "tax" is neither a record nor empty, or its rate leaves
// no net amount: such a line cannot be priced, so it is not sent.
std::optional<LineChange> lineChange(const InvoiceLine &line, const LineEdit &edit);

// The line kept after the host accepted the change: its map with the changed keys written over
// it (amounts as the reals that were sent as texts) and "tax" removed when the line has no tax
// record; every other key stays as it was, in its place.
InvoiceLine changedLine(const InvoiceLine &line, const LineChange &change);

// The edit that resends a line as stored: its quantity (1 when missing or not a number), price and discount
// read as plain numbers (0 when unreadable) and its description.
LineEdit storedValues(const InvoiceLine &line);
// Whether the line as stored holds the change's quantity, price, description and discount: a
// change whose answer never came was stored when it does.
bool holdsChange(const InvoiceLine &line, const LineChange &change);

// The line appended after the host accepted an add: its id from the reply, the product's id and
// name, the dialog's quantity and price as texts, its tax record, unit, figures and description.
InvoiceLine addedLine(const Id &hostId, const Id &productId, const QString &productName, const Json &dialogLine);

// Keys that stay with a line while the list is reloaded, saved, added to or cut: a line the host
// knows keeps its key by its "id"; lines without one keep theirs by their order among such lines.
class LineKeys {
public:
    // Follows the list to its new content; keys of lines that went are forgotten.
    void follow(const std::vector<InvoiceLine> &lines);
    const std::vector<quint64> &keys() const { return m_keys; }
    // The line's position now; nothing when the line is gone.
    std::optional<int> positionOf(quint64 key) const;
    std::optional<quint64> keyAt(int position) const;

private:
    std::vector<Id> m_lineIds;
    std::vector<quint64> m_keys;
    quint64 m_next = 1;
};

// Edits waiting for their turn, one merged edit per line. An edit is "due" once its wait has
// passed; due lines are sent in the order they became due. A failed edit is put back without
// being due, so the line's next edit carries it to the host.
class PendingLineEdits {
public:
    // Merges the edit over what waits for the line.
    void add(quint64 key, const LineEdit &edit);
    // The line's edits are to be sent at the next turn.
    void markDue(quint64 key);
    // The next due line with its merged edit, taken out of the queue.
    std::optional<std::pair<quint64, LineEdit>> takeDue();
    // Puts a failed edit back under anything newer for the line, not due.
    void restore(quint64 key, const LineEdit &failed);
    // What waits for the line (merged), if anything.
    std::optional<LineEdit> peek(quint64 key) const;
    void drop(quint64 key);
    bool hasDue() const { return !m_due.empty(); }
    // The lines that have an edit waiting.
    std::vector<quint64> keys() const;
    bool isEmpty() const { return m_edits.empty(); }

private:
    std::map<quint64, LineEdit> m_edits;
    std::vector<quint64> m_due;
};

} // namespace invoicing
