#pragma once
// The rules of the chart-of-accounts set-up, apart from its screen: which step is done and which
// section shows, the templates offered for the organisation's country, the choices of the
// defaults form and its suggestions, and the rows the template editors add and remove.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include "core/Json.h"

namespace accounting::setup {

// The organisation's own lists as "/accounting/coa" answers them.
struct OwnLists {
    QList<Json> charts, journals, taxes;
    bool hasAccounts() const { return !charts.isEmpty(); }
    bool hasJournals() const { return !journals.isEmpty(); }
    bool hasTaxes() const { return !taxes.isEmpty(); }
};

// The set-up's sections, in the order the page shows them.
enum class Section { AccountStructure, ChartTemplates, JournalTemplates, Journals, TaxTemplates, Taxes, Defaults };
// Which sections show: charts first, then journals, then taxes, then the defaults.
QList<Section> sectionsShown(const OwnLists &own);
// The five steps of the header (accounts, charts, journals, taxes, defaults): done or not.
QList<bool> stepsDone(const OwnLists &own);

// A drop-down choice: the value stored and the label shown.
struct Choice {
    QString value;
    QString label;
    bool operator==(const Choice &) const = default;
};
// The empty choice (value "", `emptyLabel`), then one choice per distinct non-empty value of the
// records among the rows, in order (the first row of a value gives its label).
QList<Choice> uniqueChoices(const Json &rows, const char *valueKey, const std::function<QString(const Json &)> &label,
                            const QString &emptyLabel = {});

// The rows of a group record: its "tree" as a list, or the "taxes", "charts" or "journals" list of
// a "tree" record; entries that are not records are left out.
QList<Json> treeRows(const Json &group);
// Where those rows lie, entries that are not records included: null when the group has none.
const Json &treeList(const Json &group);
Json *treeList(Json &group);

// "name at amount%", with " - Inclusive" for a tax included in the price.
QString taxLabel(const Json &row);
// "code - name".
QString accountLabel(const Json &row);

// The keys of the defaults form, in the order they are saved.
const QStringList &formKeys();
// A form of six empty texts.
Json emptyForm();
// The stored values of the organisation (missing or null → ""); an empty record keeps `form`.
Json formFromOrganisation(const Json &organisation, const Json &form);
bool isComplete(const Json &form);

// Fills the empty tax and account defaults with the rows the host flags as default ("default"
// true or "true") of the right usage or type, taken only from what the drop-downs offer: the
// rows of the organisation's first tax group and first chart. A value already set is kept.
void applySuggestions(Json &form, const OwnLists &own);

// Tax usage compares ignoring case and accepts "sale"/"sales", "purchase"/"purchases"; the
// editors store "Sales" and "Purchases". Empty when the text is neither.
QString taxUsage(const QString &text);

// The year end as it is saved: "05/03/2027".
QString yearEndText(const QDate &date);
// The date of a saved year end, when it reads as one.
std::optional<QDate> yearEndDate(const QString &text);

// The templates offered for the organisation's country: all of them while it has no chart;
// else those of its first chart's country (ignoring case), else those for every country ("all"
// or no code).
QList<Json> filteredTemplates(const QList<Json> &templates, const OwnLists &own);
// The template that goes with a chart of this (lower-cased) country: the first of that code,
// else the first for every country ("all" or a blank code); none for an empty list.
std::optional<Json> templateForCountry(const QList<Json> &templates, const QString &country);

// The message after a chart is applied: the host's message, then "Applied N journal(s)." and
// "Applied N tax template(s)." for the templates that went with it.
QString appliedMessage(const QString &message, std::optional<int> journals, std::optional<int> taxes);
// The rows the host will now hold for an applied template: its "tree" when that is a list, else
// the template itself.
QList<Json> appliedRows(const Json &templ);

// The three kinds of template row.
enum class RowKind { Account, Journal, Tax };
// A new row of the kind, as "Add Row" makes it.
Json newRow(RowKind kind);
// Removes the first row equal to `row` in its three identifying values; false when none is.
bool removeRow(QList<Json> &rows, const Json &row, RowKind kind);

// The fixed lists of the editors.
const QStringList &accountTypes();
const QStringList &journalTypes();
const QStringList &taxUsages();

} // namespace accounting::setup
