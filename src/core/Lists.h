#pragma once
// Small look-ups over any sequence that the standard library words awkwardly.
#include <optional>
#include <utility>

// The first element passing the test, or nothing.
template <typename Sequence, typename Predicate>
auto firstWhereOrNull(const Sequence &list, Predicate &&test)
    -> std::optional<std::decay_t<decltype(*std::begin(list))>>
{
    for (const auto &element : list)
        if (test(element))
            return element;
    return std::nullopt;
}
