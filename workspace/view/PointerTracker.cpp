/*
 * Keeps the pressed pointers packed at the front of a fixed array, so count alone marks the live
 * entries and removal preserves press order.
 */
#include "workspace/view/PointerTracker.h"

int PointerTracker::dropReleased (const std::function<bool (int)>& isSourceDown)
{
    int dropped = 0;

    // Runs backwards because removeAt shifts later entries down; a forward loop would skip the one
    // moved into slot i.
    for (int i = count; --i >= 0;)
    {
        if (! isSourceDown (pointers[(size_t) i].source))
        {
            removeAt (i);
            ++dropped;
        }
    }

    return dropped;
}

void PointerTracker::press (int source, juce::Point<float> position)
{
    if (count < maximumPointers)
        pointers[(size_t) count++] = { source, position, position };
}

void PointerTracker::drag (int source, juce::Point<float> position)
{
    for (int i = 0; i < count; ++i)
    {
        if (pointers[(size_t) i].source == source)
        {
            pointers[(size_t) i].position = position;
            return;
        }
    }
}

void PointerTracker::release (int source)
{
    // A lone entry goes even if its source differs from the released one.
    if (count < 2)
    {
        if (count > 0)
            --count;
        return;
    }

    for (int i = count; --i >= 0;)
        if (pointers[(size_t) i].source == source)
            removeAt (i);
}

void PointerTracker::removeAt (int index) noexcept
{
    // With count 3, removing index 0 copies slot 1 to 0 and 2 to 1; slot 2 turns stale.
    for (int i = index; i + 1 < count; ++i)
        pointers[(size_t) i] = pointers[(size_t) i + 1];

    --count;
}
