#pragma once
// 128-bit helpers for the fixed-point types: scaled values are multiplied and divided in a wider
// type than they are kept in, so that no intermediate step wraps round.

namespace wide {

inline __int128 pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// numerator ÷ denominator rounded half away from zero; the denominator is positive.
inline __int128 divideRounded(__int128 numerator, __int128 denominator)
{
    const bool negative = numerator < 0;
    const __int128 n = negative ? -numerator : numerator;
    __int128 q = n / denominator;
    if ((n % denominator) * 2 >= denominator)
        ++q;
    return negative ? -q : q;
}

} // namespace wide
