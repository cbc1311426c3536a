/*
 * Sets up each vertex as its own set, then links sets by rank while keeping sizes and the set
 * count current.
 */
#include "drawing/segment/DisjointSetForest.h"

#include <algorithm>
#include <new>

DisjointSetForest::DisjointSetForest (int count)
{
    if (count < 0)
        return;
    // The extra slot keeps the arrays non-empty for a count of zero.
    const size_t slots = (size_t) count + 1;
    parents.reset (new (std::nothrow) int[slots]);
    sizes.reset (new (std::nothrow) int[slots]);
    ranks.reset (new (std::nothrow) juce::uint8[slots]);
    colors.reset (new (std::nothrow) juce::uint32[slots]);
    if (parents == nullptr || sizes == nullptr || ranks == nullptr || colors == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        parents[(size_t) i] = i;
    std::fill_n (sizes.get(), slots, 1);
    std::fill_n (ranks.get(), slots, 0);
    std::fill_n (colors.get(), slots, 0u);
    // Set last, so a failed allocation leaves both counts at 0.
    elementCount = setCount = count;
}

void DisjointSetForest::join (int a, int b) noexcept
{
    // The arguments must be two different roots, since the set count drops unconditionally.
    if (ranks[(size_t) a] > ranks[(size_t) b])
    {
        parents[(size_t) b] = a;
        sizes[(size_t) a] += sizes[(size_t) b];
    }
    else
    {
        parents[(size_t) a] = b;
        sizes[(size_t) b] += sizes[(size_t) a];
        if (ranks[(size_t) a] == ranks[(size_t) b])
            ++ranks[(size_t) b];
    }
    --setCount;
}
