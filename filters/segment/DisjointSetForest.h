#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct ForestElement
{
    int rank = 0;
    int parent = 0;
    int size = 1;
    juce::uint32 color = 0; // pixel word: alpha, red, green, blue
};

/** Union by rank with one-step path compression. A count that cannot be allocated
    gives an empty forest (elementCount 0). */
class DisjointSetForest
{
public:
    explicit DisjointSetForest (int count);

    /** The root of x; x (only x) is re-pointed straight at it. */
    int find (int x) noexcept;
    /** Merges the sets of two roots. */
    void join (int a, int b) noexcept;

    ForestElement& element (int i) noexcept { return elements[(size_t) i]; }
    const ForestElement& element (int i) const noexcept { return elements[(size_t) i]; }
    int size (int root) const noexcept { return elements[(size_t) root].size; }

    int elementCount = 0;
    int setCount = 0;

private:
    std::unique_ptr<ForestElement[]> elements;

    JUCE_DECLARE_NON_COPYABLE (DisjointSetForest)
};
