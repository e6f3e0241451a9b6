#include "core/accounting/StatementAmounts.h"
#include "core/accounting/StatementReaders.h"

namespace accounting {

std::optional<Money> readAmount(QStringView text)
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
    return Money::parse(plain);
}

Money statementAmount(QStringView text, int line)
{
    if (const std::optional<Money> amount = readAmount(text))
        return *amount;
    throw StatementError(line, QStringLiteral("\"%1\" is not an amount").arg(text.toString()));
}

} // namespace accounting
