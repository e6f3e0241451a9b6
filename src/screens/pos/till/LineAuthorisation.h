#pragma once
// Puts a price or discount the cashier typed (the cart's keypad edit) onto its line, by the
// configuration's rules: a refused edit shows its red message bar, an edit that needs a
// colleague's say-so asks for a cashier PIN first, and without a match shows "Discount not
// authorized" or "Price change not authorized" and leaves the line as it was.
//
//     const pos::QuickEditResult result = cart.applyQuickEdit();
//     if (result.change)
//         QCoro::connect(applyLineChange(this, &cart, *result.change, data.config, data.users), this, [](bool) {});
#include <QList>
#include <exception>
#include <qcoro/qcorotask.h>
#include "core/pos/Cart.h"
#include "core/pos/PosConfig.h"
#include "core/pos/PosRecords.h"

class QWidget;

// True when the line changed. The cart and the page may go while the PIN dialog is open: then
// nothing changes.
QCoro::Task<bool> applyLineChange(QWidget *page, pos::Cart *cart, pos::LineChange change, pos::PosConfig config,
                                  QList<pos::PosUser> users);

// The point of sale's message bars: 2 s, red for errors, green for successes.
void showPosNotice(QWidget *page, const pos::Notice &notice);
// A failure as the point of sale tells it: the host's or the program's own words, without the
// "Exception: " that other pages put before them.
QString posErrorText(const std::exception &e);
