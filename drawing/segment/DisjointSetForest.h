#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** One vertex's record, as read from the forest. */
struct ForestElement
{
    int rank = 0;
    int parent = 0;
    int size = 1;           // meaningful at roots
    juce::uint32 color = 0; // pixel word: alpha, red, green, blue
};

/** Union by rank with one-step path compression. The fields live in separate arrays so
    the walks of find, which read only parents, touch as little memory as they can. A
    count that cannot be allocated gives an empty forest (elementCount 0). */
class DisjointSetForest
{
public:
    explicit DisjointSetForest (int count);

    /** The root of x; x (only x) is re-pointed straight at it. */
    int find (int x) noexcept
    {
        int root = x;
        while (parents[(size_t) root] != root)
            root = parents[(size_t) root];
        parents[(size_t) x] = root;
        return root;
    }

    /** Merges the sets of two roots. */
    void join (int a, int b) noexcept;

    ForestElement element (int i) const noexcept { return { ranks[(size_t) i], parents[(size_t) i], sizes[(size_t) i], colors[(size_t) i] }; }
    int size (int root) const noexcept { return sizes[(size_t) root]; }
    juce::uint32 color (int i) const noexcept { return colors[(size_t) i]; }
    void setColor (int i, juce::uint32 c) noexcept { colors[(size_t) i] = c; }

    int elementCount = 0;
    int setCount = 0;

private:
    std::unique_ptr<int[]> parents, sizes;
    std::unique_ptr<juce::uint8[]> ranks; // a rank never exceeds log2 of the count
    std::unique_ptr<juce::uint32[]> colors;

    JUCE_DECLARE_NON_COPYABLE (DisjointSetForest)
};
