/*
 * Models shortcuts as JSON records with a label, an icon and a target, and keeps the user's chosen
 * list in the preferences. QuickActionSelection holds two lists, the actions on offer and the
 * selected ones, and matches entries between them by identity(). initActions() fills the first
 * from the catalogue, then loads the second from the stored texts. Later edits change the lists,
 * emit changed() and then save, and only the selected list is stored. Reading for the dashboard is
 * a separate path that writes nothing back.
 */
#include "core/QuickActions.h"
#include "core/Preferences.h"

#include <QDebug>

// Accepts whole numbers from 1 to 0x10FFFF, the top of the Unicode range, so 62832 gives 0xF570. A
// missing, fractional, zero or negative icon gives nothing. Parsed non-negative integers are held
// as unsigned, hence the two branches.
std::optional<char32_t> QuickAction::iconCodePoint() const
{
    const Json &icon = json::at(record, "icon");
    if (!icon.is_number_integer())
        return std::nullopt;
    if (icon.is_number_unsigned()) {
        const auto v = icon.get<std::uint64_t>();
        if (v == 0 || v > 0x10FFFF)
            return std::nullopt;
        return static_cast<char32_t>(v);
    }
    const auto v = icon.get<std::int64_t>();
    if (v <= 0 || v > 0x10FFFF)
        return std::nullopt;
    return static_cast<char32_t>(v);
}

// The label tells actions apart, not the target: two catalogue entries open "/payments/customers"
// and still count as different actions. Entries made by custom() have no "label" and fall back to
// "custom_label".
QString QuickAction::identity() const
{
    return has("label") ? value("label") : value("custom_label");
}

namespace QuickActions {
namespace {

// The icon is stored as a number so that it survives the JSON text and iconCodePoint() can read
// it. The style stays outside the record and so is not saved with it.
QuickAction make(char32_t icon, bool regular, const char *label, const char *targetKey, const char *target)
{
    QuickAction a;
    a.record["icon"] = static_cast<std::uint32_t>(icon);
    a.record["label"] = label;
    a.record[targetKey] = target;
    a.regularIcon = regular;
    return a;
}

const QList<QuickAction> &catalogueRecords()
{
    // Order matters, since defaults() takes the first four entries. Labels must stay unique,
    // because readForEditor() and the selection find entries by them.
    static const QList<QuickAction> records = {
        make(0xF570, false, "home.quick_actions.invoice", "route", "/invoicing/invoice/new"),
        make(0xF15C, true, "home.quick_actions.quote", "route", "/sales/quotations/new"),
        make(0xF500, false, "home.quick_actions.customer", "route", "/crm/partners/new"),
        make(0xF274, true, "home.quick_actions.appointment", "action", meetingFormAction),
        make(0xF543, false, "home.quick_actions.invoices", "route", "/invoicing/invoices"),
        make(0xF468, false, "home.quick_actions.products", "route", "/inventory/products"),
        make(0xF46D, false, "home.quick_actions.quotations", "route", "/sales/quotes"),
        make(0xF073, true, "home.quick_actions.calendar", "route", "/sales/calendar"),
        make(0xF53A, false, "home.quick_actions.payments_customers", "route", "/payments/customers"),
        make(0xF1B8, false, "home.quick_actions.stock", "route", "/inventory/stock"),
        make(0xF571, false, "xpmenu.items.invoices_in", "route", "/invoicing/invoices/in"),
        make(0xF571, false, "xpmenu.items.invoices_out", "route", "/invoicing/invoices/out"),
        make(0xF571, false, "xpmenu.items.credits_in", "route", "/invoicing/credits/in"),
        make(0xF571, false, "xpmenu.items.credits_out", "route", "/invoicing/credits/out"),
        make(0xF53C, false, "xpmenu.items.payments_suppliers", "route", "/payments/suppliers"),
        make(0xF53C, false, "xpmenu.items.payments_customers", "route", "/payments/customers"),
        make(0xF466, false, "xpmenu.items.stock_management", "route", "/inventory/stock"),
        make(0xF46C, false, "xpmenu.items.stock_count", "route", "/inventory/count"),
        make(0xF362, false, "xpmenu.items.stock_transfers", "route", "/inventory/transfers"),
        make(0xF02D, false, "xpmenu.items.journals", "route", "/accounting/journals"),
        make(0xF19C, false, "xpmenu.items.banking", "route", "/accounting/banking"),
        make(0xF1AD, true, "xpmenu.items.organisations", "route", "/organisations"),
    };
    return records;
}

// A record read back from storage: a whole-number icon is an icon of the solid style.
std::optional<QuickAction> fromStored(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    QuickAction a;
    a.record = value;
    a.regularIcon = false;
    return a;
}

} // namespace

QList<QuickAction> defaults() { return catalogueRecords().mid(0, 4); }
QList<QuickAction> catalogue() { return catalogueRecords(); }

QString encode(const QuickAction &action)
{
    // The icon is already held as its code point; the style is not stored.
    return QString::fromUtf8(json::dump(action.record));
}

// The order of the texts is the order of the actions; no position is stored separately.
QStringList encodeAll(const QList<QuickAction> &actions)
{
    QStringList texts;
    texts.reserve(actions.size());
    for (const QuickAction &a : actions)
        texts << encode(a);
    return texts;
}

std::optional<QuickAction> decodeForDashboard(const QString &text, QString *error)
{
    // The record as it stands, or wrapped in a JSON string: decoding the string keeps any
    // quote characters inside the labels intact.
    if (const auto direct = json::parse(text.toUtf8())) {
        if (direct->is_object())
            return fromStored(*direct);
        if (direct->is_string()) {
            // The text was itself a JSON string, so its content is parsed a second time. If that
            // gives no record, the attempts below still run.
            if (const auto inner = json::parse(QByteArray::fromStdString(direct->get<std::string>()));
                inner && inner->is_object())
                return fromStored(*inner);
        }
    }
    // Texts escaped by hand (backslash-quote, wrapped in quotes) that are not valid JSON text.
    QString unescaped = text;
    unescaped.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    // Drops the first and last characters. A 15-character text "{"label":"x"}" is no valid JSON,
    // but the 13 characters inside the outer quotes are.
    if (unescaped.startsWith(u'"'))
        unescaped = unescaped.mid(1, unescaped.size() - 2);
    const auto decoded = json::parse(unescaped.toUtf8());
    if (!decoded) {
        if (error)
            *error = QStringLiteral("not JSON: ") + text;
        return std::nullopt;
    }
    if (!decoded->is_object()) {
        if (error)
            *error = QStringLiteral("not a record: ") + text;
        return std::nullopt;
    }
    return fromStored(*decoded);
}

// Texts that cannot be decoded are logged and skipped, so one bad entry does not hide the others.
// An empty list, or one with no usable entry, shows the defaults.
QList<QuickAction> readForDashboard(const QStringList &texts)
{
    QList<QuickAction> actions;
    for (const QString &text : texts) {
        QString error;
        if (auto a = decodeForDashboard(text, &error))
            actions << *a;
        else
            qDebug().noquote() << "Error loading quick action:" << error;
    }
    return actions.isEmpty() ? defaults() : actions;
}

// Takes a plain record or the bare label of a catalogue entry; other texts are dropped without a
// log line. An empty result is left empty, so the caller decides on the defaults.
QList<QuickAction> readForEditor(const QStringList &texts)
{
    QList<QuickAction> actions;
    for (const QString &text : texts) {
        const auto decoded = json::parse(text.toUtf8());
        if (decoded && decoded->is_object()) {
            // The dereference relies on the is_object() test above, the one condition fromStored()
            // checks.
            actions << *fromStored(*decoded);
            continue;
        }
        // A text such as home.quick_actions.stock is not a record, so the catalogue entry with
        // that label is taken, icon style included.
        for (const QuickAction &c : catalogueRecords()) {
            if (c.value("label") == text) {
                actions << c;
                break;
            }
        }
    }
    return actions;
}

// The first key present wins, in the order route, action, custom_route. A record with none of them
// gives a default Target.
Target targetOf(const QuickAction &action)
{
    if (action.has("route"))
        return {Target::Route, action.value("route")};
    if (action.has("action"))
        return {Target::Action, action.value("action")};
    if (action.has("custom_route"))
        return {Target::CustomRoute, action.value("custom_route")};
    return {};
}

// newIndex is a gap in the list as it stands before the move, so it may equal the size, meaning
// the end. An index out of range returns false and leaves the list untouched.
bool reorder(QList<QuickAction> &actions, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= actions.size() || newIndex < 0 || newIndex > actions.size())
        return false;
    // Taking the item out shifts later ones down by one. Moving A in A B C D from 0 to 3 becomes
    // an insert at 2 and gives B C A D; moving D from 3 to 1 needs no change and gives A D B C.
    if (oldIndex < newIndex)
        --newIndex;
    const QuickAction moved = actions.takeAt(oldIndex);
    actions.insert(newIndex, moved);
    return true;
}

QuickAction custom(const QString &label, const QString &route)
{
    QuickAction a;
    a.record["custom_label"] = label.trimmed().toStdString();
    a.record["custom_route"] = route.trimmed().toStdString();
    a.record["icon"] = static_cast<std::uint32_t>(circleIcon);
    return a;
}

} // namespace QuickActions

QuickActionSelection::QuickActionSelection(QObject *parent) : QObject(parent) {}

// The offer must be filled first, because loadPreferences() appends to it. Starting again from the
// catalogue also drops custom actions that are no longer selected.
void QuickActionSelection::initActions()
{
    m_available = QuickActions::catalogue();
    loadPreferences();
}

void QuickActionSelection::loadPreferences()
{
    const QStringList texts =
        Preferences::instance().getStringList(QLatin1String(QuickActions::preferenceKey)).value_or(QStringList());
    QList<QuickAction> result = QuickActions::readForEditor(texts);
    // Nothing usable was stored, which includes a list the user emptied: the defaults then return
    // at the next load and are saved at once.
    const bool useDefaults = result.isEmpty();
    if (useDefaults)
        result = QuickActions::defaults();
    m_selected = result;
    if (useDefaults)
        savePreferences();
    offerMissing();
    emit changed();
}

void QuickActionSelection::offerMissing()
{
    for (const QuickAction &s : m_selected) {
        const QString id = s.identity();
        // m_available grows during the loop, so two selected entries with the same identity are
        // offered once.
        const bool offered = std::any_of(m_available.cbegin(), m_available.cend(),
                                         [&id](const QuickAction &a) { return a.identity() == id; });
        if (!offered)
            m_available << s;
    }
}

bool QuickActionSelection::savePreferences() const
{
    // A failed write is not reported: the lists on screen stay as they are.
    return Preferences::instance().setStringList(QLatin1String(QuickActions::preferenceKey),
                                                 QuickActions::encodeAll(m_selected));
}

// Does not look for duplicates; setOfferedSelected() does that before it calls here.
void QuickActionSelection::addAction(const QuickAction &action)
{
    m_selected << action;
    emit changed();
    savePreferences();
}

void QuickActionSelection::removeActionAt(int index)
{
    if (index < 0 || index >= m_selected.size())
        return;
    m_selected.removeAt(index);
    emit changed();
    savePreferences();
}

void QuickActionSelection::reorderSelected(int oldIndex, int newIndex)
{
    if (!QuickActions::reorder(m_selected, oldIndex, newIndex))
        return;
    emit changed();
    savePreferences();
}

// The offer is left alone, so custom actions can still be picked again.
void QuickActionSelection::resetToDefault()
{
    m_selected = QuickActions::defaults();
    emit changed();
    savePreferences();
}

void QuickActionSelection::addCustom(const QuickAction &action)
{
    QuickAction a = action;
    // Matches what fromStored() sets, so the icon keeps the same style after a restart.
    a.regularIcon = false;
    m_available << a;
    m_selected << a;
    emit changed();
    savePreferences();
}

bool QuickActionSelection::isSelected(const QuickAction &action) const
{
    const QString id = action.identity();
    return std::any_of(m_selected.cbegin(), m_selected.cend(), [&id](const QuickAction &s) { return s.identity() == id; });
}

void QuickActionSelection::setOfferedSelected(int availableIndex, bool on)
{
    if (availableIndex < 0 || availableIndex >= m_available.size())
        return;
    const QuickAction &offered = m_available.at(availableIndex);
    // Already in the wanted state: returning here keeps a repeated switch-on from adding the
    // action twice.
    if (on == isSelected(offered))
        return;
    if (on) {
        addAction(offered);
        return;
    }
    const QString id = offered.identity();
    for (int i = 0; i < m_selected.size(); ++i) {
        if (m_selected.at(i).identity() == id) {
            // Removal shifts the indexes and saves the list, so the loop ends here.
            removeActionAt(i);
            return;
        }
    }
}
