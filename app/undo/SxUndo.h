#pragma once

#include "core/SxPropertySet.h"

#include <vector>

/** The effect history: five whole-stack settings snapshots. Undo and redo hand
    back a neighbouring snapshot; an empty set means there is nowhere to go.
    Storing a snapshot after an undo makes the snapshots after it unreachable,
    so a new change always ends the redo path. Message thread only. */
class SxUndo
{
public:
    static constexpr int capacity = 5;

    SxUndo();
    virtual ~SxUndo();

    /** Stores a copy as the newest snapshot; the oldest is dropped once five are held. */
    void push (const SxPropertySet& snapshot);

    /** The previous snapshot, or an empty set at the oldest. */
    SxPropertySet undo();

    /** The next snapshot, or an empty set at the newest. */
    SxPropertySet redo();

    /** Forgets every snapshot. */
    void reset();

    int getIndex() const noexcept { return index; }
    int getTop() const noexcept { return top; }
    const SxPropertySet& getEntry (int i) const { return entries[(size_t) i]; }

private:
    std::vector<SxPropertySet> entries;
    int index = -1;
    int top = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxUndo)
};
