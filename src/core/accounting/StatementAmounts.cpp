#include "core/accounting/StatementAmounts.h"
#include "core/accounting/StatementReaders.h"

namespace accounting {

namespace {
// The amount's text without its grouping commas, as Money reads it; nothing when it is not written
// as an amount.
std::optional<QString> plainAmount(QStringView text)
{
    text = text.trimmed();
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        plain += text[i++];
    // The whole part: digits, or groups of three after commas ("1,234,567").
    int digits = 0;
    int groupDigits = 0;
    bool grouped = false;
    for (; i < text.size() && (text[i].isDigit() || text[i] == u','); ++i) {
        if (text[i] == u',') {
            if (groupDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        plain += text[i];
        ++digits;
        ++groupDigits;
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;
    if (i < text.size() && text[i] == u'.') {
        plain += text[i++];
        int decimals = 0;
        for (; i < text.size() && text[i].isDigit(); ++i, ++decimals) {
            if (decimals >= 2 && text[i] != u'0')
                return std::nullopt;  // a part of a cent
            plain += text[i];
            ++digits;
        }
    }
    if (i != text.size() || digits == 0)
        return std::nullopt;
    return plain;
}
} // namespace

std::optional<Money> readAmount(QStringView text)
{
    const std::optional<QString> plain = plainAmount(text);
    return plain ? Money::parse(*plain) : std::nullopt;
}

Money statementAmount(QStringView text, int line)
{
    const std::optional<QString> plain = plainAmount(text);
    if (!plain)
        throw StatementError(line, QStringLiteral("\"%1\" is not an amount").arg(text.toString()));
    if (const std::optional<Money> amount = Money::parse(*plain))
        return *amount;
    throw StatementError(line, QStringLiteral("\"%1\" is past the range of amounts").arg(text.toString()));
}

} // namespace accounting
