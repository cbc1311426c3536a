#pragma once

#include <juce_core/juce_core.h>

/** The brushes the user paints with, as plain data. The document owns one
    (LayerManager::getBrushSettings; the main component installs its own so the
    brush outlives a new stack); tools, panels and add-ons read and write it
    there on the message thread. A render works from a copy taken when it is
    requested (RenderContext::brush), and a private stack (a style preview, the
    built-in styles' pictures) has its own, so no worker writes the user's brush. */
struct BrushSettings
{
    /** The paint and colourise layers' brush; a new layer starts with the brush last used. */
    struct Paint
    {
        float size = 120.0f;
        float opacity = 1.0f;
        float hardness = 1.0f;
        float colourVariance = 0.5f;
        int tool = 0; // 0 paint, 1 erase, 2 eye dropper, -1 none
    };

    /** The auto-paint layers' effect-mask brush, kept apart from the paint brush. */
    struct EffectMask
    {
        float size = 120.0f;
        float opacity = 1.0f;
        float hardness = 1.0f;
        /** Which tool was active when the controls were last removed. */
        bool paintToolWasActive = true, eraseToolWasActive = false, ellipseToolWasActive = false;
        /** Given to every recorded stroke (the mask uses only coverage). */
        juce::uint32 strokeColour = 0;
    };

    /** The brush of the add-on that stamps straight into its mask without recording strokes. */
    struct DirectMask
    {
        float size = 120.0f;
        /** Which tool was active when the controls were last removed. */
        bool paintToolWasActive = true, eraseToolWasActive = false;
    };

    Paint paint;
    EffectMask mask;
    DirectMask directMask;
};
