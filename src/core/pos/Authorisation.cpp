/*
 * Decides whether a line edit passes, is refused or needs a PIN, finds the user a typed PIN
 * belongs to, and spaces out repeated wrong PINs. The parts do not call one another: matchPin does
 * not consult the throttle, so the caller has to check wait() first and report the outcome
 * afterwards.
 */
#include "core/pos/Authorisation.h"
#include "core/Http.h"

#include <algorithm>

namespace pos {

Authorisation authoriseDiscount(const PosConfig &config, const Decimal &percent)
{
    Authorisation rule;
    // The range is tested before the permission, so 110 % is ignored without a message even where
    // discounts are not allowed.
    if (percent < Decimal() || percent > Decimal::whole(100)) {
        rule.verdict = Authorisation::Verdict::Ignore;
    } else if (!config.allowDiscount) {
        rule.verdict = Authorisation::Verdict::Refuse;
        rule.refusal = QStringLiteral("Discount not allowed");
    } else if (percent > config.discountAuthThreshold) {
        rule.verdict = Authorisation::Verdict::AskPin;
        rule.title = QStringLiteral("Discount Authorization");
        rule.subtitle = QStringLiteral("Enter PIN to authorize %1% discount").arg(money::fixed(percent.toDouble(), 1));
        rule.unauthorised = QStringLiteral("Discount not authorized");
    }
    return rule;
}

Authorisation authorisePrice(const PosConfig &config, Money price)
{
    Authorisation rule;
    if (!price.isPositive()) {
        rule.verdict = Authorisation::Verdict::Ignore;
    } else if (!config.allowPriceChange) {
        rule.verdict = Authorisation::Verdict::Refuse;
        rule.refusal = QStringLiteral("Price change not allowed");
    } else if (config.requireAuthPriceChange) {
        rule.verdict = Authorisation::Verdict::AskPin;
        rule.title = QStringLiteral("Price Change Authorization");
        rule.subtitle = QStringLiteral("Enter PIN to authorize price change");
        rule.unauthorised = QStringLiteral("Price change not authorized");
    }
    return rule;
}

Authorisation authorise(const PosConfig &config, const LineChange &change)
{
    return change.mode == EditMode::Discount ? authoriseDiscount(config, change.discount)
                                             : authorisePrice(config, change.price);
}

namespace {
// Compares a fixed number of bytes whatever the texts hold, so the time taken says nothing of
// where they differ or how long the stored PIN is. Longer texts than that never match.
constexpr qsizetype kCompared = 64;

bool sameText(const QByteArray &stored, const QByteArray &typed)
{
    // The lengths must count as well: missing bytes are read as 0 below, so a text and the same
    // text with a zero byte added would otherwise compare equal.
    unsigned difference = stored.size() > kCompared || typed.size() > kCompared ? 1u : 0u;
    difference |= unsigned(stored.size() ^ typed.size());
    for (qsizetype i = 0; i < kCompared; ++i) {
        const unsigned char a = i < stored.size() ? uchar(stored.at(i)) : 0;
        const unsigned char b = i < typed.size() ? uchar(typed.at(i)) : 0;
        difference |= unsigned(a ^ b);
    }
    return difference == 0;
}
} // namespace

std::optional<int> matchPin(const QList<PosUser> &users, const QString &typed)
{
    const QByteArray entered = typed.toUtf8();
    std::optional<int> matched;
    for (int i = 0; i < users.size(); ++i) {
        const QString &pin = users.at(i).pin();
        // Two empty texts compare equal, so the empty PIN is ruled out separately, and only after
        // the comparison has run.
        const bool same = sameText(pin.toUtf8(), entered) && !pin.isEmpty();
        if (same && !matched)
            matched = i;
    }
    return matched;
}

PinThrottle &PinThrottle::shared()
{
    static PinThrottle throttle;
    return throttle;
}

void PinThrottle::recordFailure()
{
    ++m_failures;
    if (m_failures < freeAttempts)
        return;
    using std::chrono::milliseconds;
    // The fifth failure gives 0 doublings and 2 s, the sixth 4 s, the twelfth 256 s; the
    // thirteenth would give 512 s and is cut to 300 s. Stopping at 8 also keeps the shift from
    // overflowing.
    const int doublings = std::min(m_failures - freeAttempts, 8);
    const milliseconds wait = std::min(milliseconds(2000) * (1 << doublings), milliseconds(300000));
    m_until = QDeadlineTimer(Timeouts::scale(wait));
}

std::chrono::milliseconds PinThrottle::wait() const
{
    // An expired wait leaves the count as it is, so the next wrong PIN goes on doubling.
    if (m_failures < freeAttempts || m_until.hasExpired())
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(m_until.remainingTime());
}

void PinThrottle::reset()
{
    m_failures = 0;
    m_until = QDeadlineTimer();
}

} // namespace pos
