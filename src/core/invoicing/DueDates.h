#pragma once
// The document date, payment terms and the due date that follows from them.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>
#include "core/DropdownEntries.h"
#include "core/Json.h"

namespace invoicing {

// Reads "yyyy-MM-dd" leniently: a day or month beyond its range rolls over into the next month
// or year ("2024-02-30" is 1 March 2024) and characters after the day's digits are ignored.
// Nothing for a text without three such parts ("2024-0", "", "abc").
std::optional<QDate> readDocumentDate(const QString &text);
QString dateText(QDate date);

// The number of days of the first term whose "code" (as text) is `code`; 0 when no term has it,
// there is no code, or its "days" is not a whole number.
int termDays(const std::vector<Json> &terms, const std::optional<QString> &code);

// The due date for a document date and a term; nothing when the date cannot be read.
std::optional<QDate> dueDate(const QString &documentDate, const std::vector<Json> &terms,
                             const std::optional<QString> &code);

// The payment-term choices: each term's code as value and its "paylabel" as text.
QList<DropdownEntry> termEntries(const std::vector<Json> &terms);
// The term a partner map starts the choice on: its "paymentTermId", else its "payment_term_id"
// (the key the partner page hands over), else "COD".
QString partnerTermCode(const Json &partner);

} // namespace invoicing
