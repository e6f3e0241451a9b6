#pragma once
// What the invoicing and quotation writes show in the host's lists once their answer is lost: the
// comparisons their looks share (a refund's total listed by its size, a number compared only when
// one was sent, a status among several), the documents read again by id, and how a document that
// may be the write's is shown to the user choosing.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>
#include "core/Id.h"
#include "core/Json.h"
#include "core/WriteOutcome.h"

namespace api::invoicing::looks {

// An amount compared only when the write sent one (a document without a figure sends ""); with
// `anySign` by its size alone, as a credit note may list the refunded total as negative.
outcome::Check amountWhenSent(std::string sent, std::string listed, bool anySign = false);
// A text compared only when the write sent one that is not empty (a new document's number that
// its load did not give), with the host's normalising.
outcome::Check textWhenSent(std::string sent, std::string listed);
// A field compared as `as` compares it, where a blank value sent and a blank value listed are the
// same (a date or a figure left empty); nothing when the record does not list it.
outcome::Check blankOrSame(std::string sent, std::string listed, outcome::As as);
// The listed status (at `listed`) is one of `statuses`, in any case; nothing when none is listed.
outcome::Check statusIn(std::string listed, QStringList statuses);

// The row of `rows` with this id; none when it is not listed.
std::optional<Json> rowWithId(const std::vector<Json> &rows, const Id &id);

// A document as the user knows it: "#" and its number (its id without one), its date, its
// partner's name and its total, as far as the row lists them.
QString describeDocument(const Json &row, bool quotation);
// "#" and its number, or its id.
QString documentName(const Json &row, bool quotation);

} // namespace api::invoicing::looks
