#include "app/undo/SxUndo.h"

SxUndo::SxUndo() : entries ((size_t) capacity)
{
}

SxUndo::~SxUndo() = default;

void SxUndo::push (const SxPropertySet& snapshot)
{
    ++index;

    if (index >= capacity)
    {
        index = capacity - 1;
        entries.erase (entries.begin());
        entries.emplace_back();
    }

    top = index;
    entries[(size_t) index] = snapshot;
}

SxPropertySet SxUndo::undo()
{
    --index;

    if (index < 0)
    {
        index = 0;
        return {};
    }

    return entries[(size_t) index];
}

SxPropertySet SxUndo::redo()
{
    // At the newest snapshot there is nothing to redo, also when the history is
    // full (clamping the step to the last entry would hand back the current state).
    if (index + 1 > top || index + 1 >= capacity)
    {
        index = top;
        return {};
    }

    ++index;
    return entries[(size_t) index];
}

void SxUndo::reset()
{
    entries.clear();
    entries.resize ((size_t) capacity);
    index = -1;
    top = -1;
}
