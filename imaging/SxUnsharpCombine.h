#pragma once

#include <juce_core/juce_core.h>

/** The unsharp mask's last step, shared by both sharpens: each byte becomes
    clamp (trunc (o + (o - blurred) * amount)), written over the blurred bytes. */
inline void combineUnsharp (const juce::uint8* original, juce::uint8* blurred, size_t count, double amount) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        const double v = (double) original[i] + (double) (original[i] - blurred[i]) * amount;
        blurred[i] = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : (juce::uint8) (int) v);
    }
}
