/*
 * Works out what accounting setup shows and fills in, from the organisation's own accounts,
 * journals and taxes. Those three lists decide the sections and finished steps, pick the templates
 * that fit the country, and feed the suggested defaults. Rows sit inside groups in more than one
 * shape, so reading goes through `treeList` and `treeRows`, which hide the difference. The
 * defaults form is a JSON object over one shared key list: it starts empty, is filled from the
 * organisation, then gets suggestions for the gaps, in that order.
 */
#include "core/accounting/ChartSetup.h"
#include "core/HostMoments.h"

#include <QSet>

namespace accounting::setup {

namespace {
QString lowerCode(const Json &record) { return json::str(record, "country_code").toLower(); }

// Takes a real true or exactly the text "true"; a 1 or "True" does not count.
bool isDefaultFlag(const Json &value) { return value == Json(true) || (value.is_string() && value.get<std::string>() == "true"); }

// Suggestions look at the first group only; no groups gives no rows.
QList<Json> firstGroupRows(const QList<Json> &groups)
{
    return groups.isEmpty() ? QList<Json>{} : treeRows(groups.first());
}

// The first flagged row of the wanted kind: its "id", else its "code".
QString suggestion(const QList<Json> &rows, const char *field, const std::function<bool(const QString &)> &matches)
{
    for (const Json &row : rows) {
        if (!isDefaultFlag(json::at(row, "default")) || !matches(json::str(row, field)))
            continue;
        if (const QString id = json::str(row, "id"); !id.isEmpty())
            return id;
        // The first match ends the search even if its code is empty too; later flagged rows are
        // not tried.
        return json::str(row, "code");
    }
    return {};
}

const char *identityKeys(RowKind kind, int i)
{
    // Indexed by the number of the RowKind value, so the order of these rows must stay in step
    // with that enum, and `i` must be 0 to 2.
    static const char *keys[3][3] = {{"code", "name", "user_type_id"}, {"id", "name", "code"}, {"id", "name", "type_tax_use"}};
    return keys[int(kind)][i];
}
} // namespace

// A template section shows once the list before it exists and its own does not, then gives way to
// the list itself. With accounts and journals but no taxes the result is AccountStructure,
// Journals, TaxTemplates.
QList<Section> sectionsShown(const OwnLists &own)
{
    const bool a = own.hasAccounts(), j = own.hasJournals(), t = own.hasTaxes();
    QList<Section> shown{Section::AccountStructure};
    if (!a)
        shown << Section::ChartTemplates;
    if (a && !j)
        shown << Section::JournalTemplates;
    if (a && j)
        shown << Section::Journals;
    if (j && !t)
        shown << Section::TaxTemplates;
    if (j && t)
        shown << Section::Taxes;
    if (a && j && t)
        shown << Section::Defaults;
    return shown;
}

QList<bool> stepsDone(const OwnLists &own)
{
    const bool a = own.hasAccounts(), j = own.hasJournals(), t = own.hasTaxes();
    // Five flags by position: the first two both follow the accounts, and the last needs all three
    // lists.
    return {a, a, j, t, a && j && t};
}

// The empty choice is always first, even when `rows` is not a list. Rows without a value are
// skipped, and of rows sharing a value the first gives the label.
QList<Choice> uniqueChoices(const Json &rows, const char *valueKey, const std::function<QString(const Json &)> &label,
                            const QString &emptyLabel)
{
    QList<Choice> choices{Choice{QString(), emptyLabel}};
    if (!rows.is_array())
        return choices;
    QSet<QString> seen;
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        const QString value = json::str(row, valueKey);
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        choices << Choice{value, label(row)};
    }
    return choices;
}

namespace {
// The rows' list of a group, for a group read or changed alike.
template <typename Group>
Group *rowsOf(Group &group)
{
    if (!group.is_object())
        return nullptr;
    const auto tree = group.find("tree");
    if (tree == group.end())
        return nullptr;
    // A tree that is not an object is handed back as it is, whatever its type, so callers check
    // for an array themselves. In an object tree the first of the three keys present wins.
    if (!tree->is_object())
        return &*tree;
    for (const char *key : {"taxes", "charts", "journals"})
        if (const auto rows = tree->find(key); rows != tree->end())
            return &*rows;
    return nullptr;
}
} // namespace

const Json &treeList(const Json &group)
{
    // The result is a reference, so a group without rows needs a null that outlives the call.
    // Otherwise it points into `group` and must not be used after that is gone.
    static const Json none;
    const Json *rows = rowsOf(group);
    return rows ? *rows : none;
}

// Points into `group`, so edits change it in place; null when the group holds no list.
Json *treeList(Json &group) { return rowsOf(group); }

// Gives copies of the rows that are objects, so changing them leaves the group as it was.
QList<Json> treeRows(const Json &group)
{
    const Json &rows = treeList(group);
    QList<Json> out;
    if (rows.is_array())
        for (const Json &row : rows)
            if (row.is_object())
                out << row;
    return out;
}

// A tax named "VAT" with amount "15" reads "VAT at 15%", with " - Inclusive" added only for a
// boolean true, not for the text "true".
QString taxLabel(const Json &row)
{
    QString label = json::str(row, "name") + QStringLiteral(" at ") + json::str(row, "amount") + u'%';
    if (json::at(row, "included_in_price") == Json(true))
        label += QStringLiteral(" - Inclusive");
    return label;
}

QString accountLabel(const Json &row) { return json::str(row, "code") + QStringLiteral(" - ") + json::str(row, "name"); }

const QStringList &formKeys()
{
    // The form is built, filled and checked from this one list, so a key added here also becomes
    // required by `isComplete`.
    static const QStringList keys{QStringLiteral("currency"), QStringLiteral("sales_tax"), QStringLiteral("purchases_tax"),
                                  QStringLiteral("product_cost_of_goods"), QStringLiteral("product_sales"),
                                  QStringLiteral("financial_year_end")};
    return keys;
}

Json emptyForm()
{
    Json form = Json::object();
    for (const QString &key : formKeys())
        form[key.toStdString()] = "";
    return form;
}

// An organisation with any content replaces the whole form, including values already entered or
// suggested; otherwise `form` comes back unchanged.
Json formFromOrganisation(const Json &organisation, const Json &form)
{
    if (!organisation.is_object() || organisation.empty())
        return form;
    Json filled = Json::object();
    for (const QString &key : formKeys())
        filled[key.toStdString()] = json::str(organisation, key.toUtf8().constData()).toStdString();
    return filled;
}

bool isComplete(const Json &form)
{
    for (const QString &key : formKeys())
        if (json::str(form, key.toUtf8().constData()).isEmpty())
            return false;
    return true;
}

// Brings singular and plural, in any case, to one spelling; anything else gives an empty text,
// which matches neither usage.
QString taxUsage(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"sale" || t == u"sales")
        return QStringLiteral("Sales");
    if (t == u"purchase" || t == u"purchases")
        return QStringLiteral("Purchases");
    return {};
}

void applySuggestions(Json &form, const OwnLists &own)
{
    // Held in locals because the table below keeps pointers to both lists.
    const QList<Json> taxes = firstGroupRows(own.taxes);
    const QList<Json> accounts = firstGroupRows(own.charts);
    struct Wanted {
        const char *key;
        const QList<Json> *rows;
        const char *field;
        std::function<bool(const QString &)> matches;
    };
    const Wanted wanted[] = {
        {"sales_tax", &taxes, "type_tax_use", [](const QString &v) { return taxUsage(v) == u"Sales"; }},
        {"purchases_tax", &taxes, "type_tax_use", [](const QString &v) { return taxUsage(v) == u"Purchases"; }},
        {"product_cost_of_goods", &accounts, "user_type_id", [](const QString &v) { return v.toLower() == u"direct_costs"; }},
        {"product_sales", &accounts, "user_type_id", [](const QString &v) { return v.toLower() == u"revenue"; }},
    };
    for (const Wanted &w : wanted) {
        // A value already in the form is kept; only gaps are filled, and a gap with no match stays
        // an empty text.
        if (!json::str(form, w.key).isEmpty())
            continue;
        form[w.key] = suggestion(*w.rows, w.field, w.matches).toStdString();
    }
}

QString yearEndText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

std::optional<QDate> yearEndDate(const QString &text)
{
    return dates::writtenDay(text);
}

QList<Json> filteredTemplates(const QList<Json> &templates, const OwnLists &own)
{
    if (!own.hasAccounts())
        return templates;
    // `first()` needs a non-empty list, which the `hasAccounts` check above has to guarantee.
    const QString country = lowerCode(own.charts.first());
    if (country.isEmpty())
        return templates;
    QList<Json> same, everywhere;
    for (const Json &t : templates) {
        const QString code = lowerCode(t);
        if (code == country)
            same << t;
        else if (code == u"all" || code.isEmpty())
            everywhere << t;
    }
    // Templates for all countries are offered only when none matches the country. For "za", a list
    // of "za", "all" and "gb" gives just "za"; without the "za" entry it gives "all".
    return same.isEmpty() ? everywhere : same;
}

// Two passes, so an exact match wins even when a general template comes earlier in the list.
// `country` is compared with a lowercased code and must itself be in lower case.
std::optional<Json> templateForCountry(const QList<Json> &templates, const QString &country)
{
    for (const Json &t : templates)
        if (lowerCode(t) == country)
            return t;
    for (const Json &t : templates)
        if (const QString code = lowerCode(t).trimmed(); code == u"all" || code.isEmpty())
            return t;
    return std::nullopt;
}

QString appliedMessage(const QString &message, std::optional<int> journals, std::optional<int> taxes)
{
    QStringList parts{message};
    if (journals)
        parts << QStringLiteral("Applied %1 journal(s).").arg(*journals);
    if (taxes)
        parts << QStringLiteral("Applied %1 tax template(s).").arg(*taxes);
    // An empty message would leave a leading space in the joined text. A count of 0 is still
    // reported; only an absent one is left out.
    parts.removeAll(QString());
    return parts.join(u' ');
}

QList<Json> appliedRows(const Json &templ)
{
    const Json &tree = json::at(templ, "tree");
    // A template without a list under "tree" counts as a single row, itself.
    if (!tree.is_array())
        return {templ};
    return QList<Json>(tree.begin(), tree.end());
}

// The preset types must be spelled as in the lists of choices below: a journal's is "Sale", a
// tax's is "Sales".
Json newRow(RowKind kind)
{
    Json row = Json::object();
    switch (kind) {
    case RowKind::Account:
        row["code"] = "";
        row["name"] = "";
        row["user_type_id"] = "liquidity";
        row["tax_ids"] = "";
        row["reconcile"] = false;
        break;
    case RowKind::Journal:
        row["id"] = "";
        row["name"] = "";
        row["code"] = "";
        row["type"] = "Sale";
        row["parent_coa"] = "";
        break;
    case RowKind::Tax:
        row["id"] = "";
        row["name"] = "";
        row["amount"] = "";
        row["type_tax_use"] = "Sales";
        row["included_in_price"] = false;
        row["coa"] = "";
        break;
    }
    return row;
}

// Removes only the first row whose three identity keys are all equal as JSON, so 5 and "5" differ.
// Two untouched new rows of a kind are alike, and the earlier one goes. False means nothing
// matched.
bool removeRow(QList<Json> &rows, const Json &row, RowKind kind)
{
    for (int i = 0; i < rows.size(); ++i) {
        bool same = true;
        for (int k = 0; k < 3 && same; ++k)
            same = json::at(rows[i], identityKeys(kind, k)) == json::at(row, identityKeys(kind, k));
        if (same) {
            rows.removeAt(i);
            return true;
        }
    }
    return false;
}

const QStringList &accountTypes()
{
    static const QStringList types{
        QStringLiteral("liquidity"), QStringLiteral("current_assets"), QStringLiteral("receivable"), QStringLiteral("prepayments"),
        QStringLiteral("expenses"), QStringLiteral("fixed_assets"), QStringLiteral("payable"), QStringLiteral("current_liabilities"),
        QStringLiteral("non_current_liabilities"), QStringLiteral("equity"), QStringLiteral("data_unaffected_earnings"),
        QStringLiteral("revenue"), QStringLiteral("other_income"), QStringLiteral("direct_costs")};
    return types;
}

const QStringList &journalTypes()
{
    static const QStringList types{QStringLiteral("Sale"), QStringLiteral("Purchase"), QStringLiteral("Miscellaneous"),
                                   QStringLiteral("Bank"), QStringLiteral("Cash")};
    return types;
}

// The same spellings `taxUsage` returns; keep the two in step.
const QStringList &taxUsages()
{
    static const QStringList usages{QStringLiteral("Sales"), QStringLiteral("Purchases")};
    return usages;
}

} // namespace accounting::setup
