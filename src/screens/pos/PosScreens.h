#pragma once
// Screens the till opens that other areas own: each installs its factory when its routes are
// registered. Until then the control that opens it is shown disabled, so it never pretends to work.
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Money.h"

struct PosScreens {
    // The cash-up of a session: its id and the session record as listed.
    using CashUpFactory = std::function<QWidget *(qint64 sessionId, const Json &session)>;
    static CashUpFactory &cashUpFactory();

    // Counts the drawer by denomination and answers the total, nothing when cancelled.
    using FloatCalculator = std::function<QCoro::Task<std::optional<Money>>(QWidget *parent, QList<Money> denominations)>;
    static FloatCalculator &floatCalculator();

    // What the completion view offers for the receipt of a booked sale (print, PDF, send): a
    // section built from the receipt record ("header", "footer", "receipt_number", "items" with
    // "name", "quantity", "price", "total", "payments" with "method_name", "amount", and
    // "change"). Until one is installed the view shows "Print Receipt" disabled.
    using ReceiptOutputFactory = std::function<QWidget *(const Json &receipt, QWidget *parent)>;
    static ReceiptOutputFactory &receiptOutputFactory();
};
