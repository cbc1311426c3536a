#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

/** The pressed pointers of the document view, one entry per input source, in
    press order. A fixed table: the mouse path records presses and drags
    without allocating. Kept apart from the view so that several pointers can be
    tested on a system with a single mouse source. */
class PointerTracker
{
public:
    struct Pointer
    {
        int source = 0;                     // the input source's index
        juce::Point<float> position;        // latest position (view coordinates)
        juce::Point<float> pressPosition;   // position at the press
    };

    /** More pointers than any touch screen reports; extra presses are not recorded. */
    static constexpr int maximumPointers = 16;

    /** Drops entries whose source is no longer down (a release that a modal
        overlay swallowed); returns how many went. */
    int dropReleased (const std::function<bool (int source)>& isSourceDown);

    /** Appends a pointer. */
    void press (int source, juce::Point<float> position);

    /** Updates the first entry of that source. */
    void drag (int source, juce::Point<float> position);

    /** With fewer than two entries the last one goes; otherwise every entry of
        that source, the others keeping their order. */
    void release (int source);

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    const Pointer& operator[] (int index) const noexcept { return pointers[(size_t) index]; }
    const Pointer* begin() const noexcept { return pointers.data(); }
    const Pointer* end() const noexcept { return pointers.data() + count; }
    void clear() noexcept { count = 0; }

private:
    void removeAt (int index) noexcept;

    std::array<Pointer, maximumPointers> pointers {};
    int count = 0;
};
