#pragma once
// The printed summary of a cash-up on an 80 mm roll: the session, the count (only denominations
// counted above 0, or the typed amount), the adjustments, the totals with the variance, and the
// session's completed orders.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include "core/pos/CashUp.h"
#include "core/pos/PosOrder.h"

// The totals are `figures`, as the completed view shows them.
QByteArray cashUpSummaryPdf(const pos::CashUpSession &session, const pos::CashUp &cashUp, const pos::ClosedFigures &figures,
                            const QList<pos::PosOrder> &orders, const QDateTime &printedAt = QDateTime::currentDateTime());
