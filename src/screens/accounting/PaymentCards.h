#pragma once
// The payments list's cards: the display rows of the page shown, and how a card draws them.
#include <vector>
#include "core/Json.h"
#include "core/accounting/PaymentList.h"
#include "screens/partials/list/CardDelegate.h"

namespace paymentcards {

// The rows of the page the state shows, each with its place on the page ("index"); `filteredCount`
// is set to the number of payments that pass the state's filters.
std::vector<Json> pageRows(const accounting::PaymentListState &state, int &filteredCount);
void paintCard(const CardDelegate::Card &card);

} // namespace paymentcards
