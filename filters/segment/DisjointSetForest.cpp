/*
 * Keeps a partition of the numbers 0 to count - 1 as parent links, where a root is its own parent.
 * Callers pass members through find first, then join the roots.
 */
#include "filters/segment/DisjointSetForest.h"

#include <new>

DisjointSetForest::DisjointSetForest (int count)
{
    if (count < 0)
        return;
    elements.reset (new (std::nothrow) ForestElement[(size_t) count + 1]);
    if (elements == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        elements[(size_t) i].parent = i;
    elementCount = setCount = count;
}

int DisjointSetForest::find (int x) noexcept
{
    int root = x;
    while (elements[(size_t) root].parent != root)
        root = elements[(size_t) root].parent;
    elements[(size_t) x].parent = root;
    return root;
}

// a and b must be two different roots: nothing is checked, and sizes are added and setCount
// lowered on each call. Rank grows only when two equal ranks meet.
void DisjointSetForest::join (int a, int b) noexcept
{
    auto& ea = elements[(size_t) a];
    auto& eb = elements[(size_t) b];
    if (ea.rank > eb.rank)
    {
        eb.parent = a;
        ea.size += eb.size;
    }
    else
    {
        ea.parent = b;
        eb.size += ea.size;
        if (ea.rank == eb.rank)
            ++eb.rank;
    }
    --setCount;
}
