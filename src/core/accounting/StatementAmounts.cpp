#include "core/accounting/StatementAmounts.h"
#include "core/accounting/StatementReaders.h"

#include <limits>

namespace accounting {

namespace {
template <typename View>
char32_t amountCharAt(View text, qsizetype i)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return text[i].unicode();
    else
        return char32_t(static_cast<unsigned char>(text[i]));
}

bool amountDigit(char32_t c) { return c >= u'0' && c <= u'9'; }
bool amountBlank(char32_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// The amount read straight from its characters into cents: statements hold many thousands of
// them, so no text is built for one (only an exponent goes the slow way, through Decimal).
// `pastRange` tells an amount past what the program holds from a text that is no amount.
template <typename View>
std::optional<Money> readAmountOf(View text, bool *pastRange = nullptr)
{
    qsizetype from = 0, to = text.size();
    while (from < to && amountBlank(amountCharAt(text, from)))
        ++from;
    while (to > from && amountBlank(amountCharAt(text, to - 1)))
        --to;
    qsizetype i = from;
    bool negative = false;
    if (i < to && (amountCharAt(text, i) == u'-' || amountCharAt(text, i) == u'+'))
        negative = amountCharAt(text, i++) == u'-';
    const qsizetype numberFrom = i;
    // The whole part: digits, or groups of three after commas ("1,234,567").
    __int128 cents = 0;
    constexpr __int128 kLimit = Money::maxCents;
    const auto past = [pastRange]() -> std::optional<Money> {
        if (pastRange)
            *pastRange = true;
        return std::nullopt;
    };
    int digits = 0;
    int groupDigits = 0;
    bool grouped = false;
    for (; i < to && (amountDigit(amountCharAt(text, i)) || amountCharAt(text, i) == u','); ++i) {
        if (amountCharAt(text, i) == u',') {
            if (groupDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        cents = cents * 10 + (amountCharAt(text, i) - u'0');
        if (cents > kLimit)
            return past();
        ++digits;
        ++groupDigits;
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;
    int decimals = 0;
    bool partOfACent = false;
    if (i < to && amountCharAt(text, i) == u'.') {
        for (++i; i < to && amountDigit(amountCharAt(text, i)); ++i, ++digits) {
            if (decimals < 2) {
                cents = cents * 10 + (amountCharAt(text, i) - u'0');
                ++decimals;
            } else if (amountCharAt(text, i) != u'0') {
                partOfACent = true;
            }
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < to && !grouped && (amountCharAt(text, i) == u'e' || amountCharAt(text, i) == u'E')) {
        // An exponent, as a bank's program may write a number ("1e2", "1.5E-1"): read exactly.
        QString plain;
        for (qsizetype k = numberFrom; k < to; ++k)
            plain += QChar(amountCharAt(text, k));
        const std::optional<Decimal> exact = Decimal::parse(plain);
        // Money is whole cents: a value with a part of a cent does not read.
        if (!exact || exact->scale() > 2)
            return std::nullopt;
        const std::optional<Money> amount = Money::parse(plain);
        if (!amount)
            return past();
        return negative ? -*amount : *amount;
    }
    if (i != to || partOfACent)
        return std::nullopt;
    for (; decimals < 2; ++decimals)
        cents *= 10;
    if (cents > kLimit)
        return past();
    return Money::fromCents(negative ? -qint64(cents) : qint64(cents));
}
} // namespace

std::optional<Money> readAmount(QStringView text) { return readAmountOf(text); }
std::optional<Money> readAmount(QByteArrayView text) { return readAmountOf(text); }

namespace {
template <typename View>
Money statementAmountOf(View text, int line)
{
    bool pastRange = false;
    if (const std::optional<Money> amount = readAmountOf(text, &pastRange))
        return *amount;
    QString shown;
    if constexpr (std::is_same_v<View, QStringView>)
        shown = text.toString();
    else
        shown = QString::fromUtf8(text);
    throw StatementError(line, (pastRange ? QStringLiteral("\"%1\" is past the range of amounts") : QStringLiteral("\"%1\" is not an amount")).arg(shown));
}
} // namespace

Money statementAmount(QStringView text, int line) { return statementAmountOf(text, line); }
Money statementAmount(QByteArrayView text, int line) { return statementAmountOf(text, line); }

} // namespace accounting
