#pragma once

/** The three one-byte flags passed (by pointer) to every settings save and
    load of layers and add-ons. Only childSets means anything: the undo history
    stores each layer's settings as a nested set instead of XML text. A null
    pointer reads as all false. */
struct LayerSaveOptions
{
    bool childSets = false;
    bool reserved1 = false;
    bool reserved2 = false;

    static bool wantsChildSets (const LayerSaveOptions* options) noexcept
    {
        return options != nullptr && options->childSets;
    }
};
