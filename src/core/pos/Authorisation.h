#pragma once
// Line edits that need a colleague's say-so. The configuration decides whether a typed discount
// or price is refused, needs a cashier PIN, or goes through; the PIN is checked here, against
// the PINs of the users the data load brought.
//
//     const pos::Authorisation rule = pos::authorise(data.config, change);
//     switch (rule.verdict) { case Refuse: showError(rule.refusal); ... case AskPin: dialog(rule.title, rule.subtitle) }
//
// The comparison of PINs takes the same time wherever a typed PIN differs, and wrong PINs slow
// down (PinThrottle). PINs are never logged, shown or stored.
#include <QList>
#include <QString>
#include <QDeadlineTimer>
#include <chrono>
#include <optional>
#include "core/Decimal.h"
#include "core/Money.h"
#include "core/pos/Cart.h"
#include "core/pos/PosConfig.h"
#include "core/pos/PosRecords.h"

namespace pos {

struct Authorisation {
    enum class Verdict {
        Ignore,  // out of range (a discount beyond 0–100, a price of 0 or less): nothing, no message
        Refuse,  // not allowed at all: `refusal` on the red bar
        AskPin,  // a PIN must match: the dialog shows `title` and `subtitle`; `unauthorised` on no match
        Allow,
    };
    Verdict verdict = Verdict::Allow;
    QString refusal;
    QString title;
    QString subtitle;
    QString unauthorised;
};

// A discount: refused when discounts are not allowed ("Discount not allowed"); above the
// threshold (10 % unless configured; equal passes) it needs a PIN ("Discount Authorization",
// "Enter PIN to authorize 15.0% discount"; "Discount not authorized" without one).
Authorisation authoriseDiscount(const PosConfig &config, const Decimal &percent);
// A price: refused unless price changes are allowed ("Price change not allowed"); needs a PIN
// unless the configuration says otherwise ("Price Change Authorization", "Enter PIN to authorize
// price change"; "Price change not authorized").
Authorisation authorisePrice(const PosConfig &config, Money price);
// The rule for a change the keypad edit asks for.
Authorisation authorise(const PosConfig &config, const LineChange &change);

// The first user, in list order, whose cashier PIN (in its text form: 1234 and "1234" alike) is
// exactly the typed one; a user without a PIN never matches. Every user's PIN is compared in
// full, whether or not an earlier one matched.
std::optional<int> matchPin(const QList<PosUser> &users, const QString &typed);

// Wrong PINs slow down. The first five in a row cost nothing more; after the fifth the next
// attempt waits 2 s, and each further wrong PIN doubles the wait (up to 5 minutes). One throttle
// serves the whole program, so closing and opening the dialog does not start afresh; a matching
// PIN does.
class PinThrottle {
public:
    static constexpr int freeAttempts = 5;
    static PinThrottle &shared();

    void recordFailure();
    void recordSuccess() { reset(); }
    // How long until the next attempt is accepted; 0 when it is now.
    std::chrono::milliseconds wait() const;
    int failures() const { return m_failures; }
    void reset();

private:
    int m_failures = 0;
    QDeadlineTimer m_until;
};

} // namespace pos
