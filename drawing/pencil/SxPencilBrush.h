#pragma once

#include "imaging/SxBrush.h"

/** A round pencil tip whose dab fades by the fourth power toward its rim, so
    strokes keep a dense core and a thin edge. With a shape image the dab is
    the ordinary brush's.
*/
class SxPencilBrush : public SxBrush
{
public:
    /** The diameter is the pencil size truncated to whole pixels (clamped to
        0 … maximumDiameter); softness and strength 1. */
    explicit SxPencilBrush (float pencilSize);

    void buildDab() override;

    /** Sets the diameter (clamped like the size) and strength, softness 1, and rebuilds the dab. */
    void setUp (float newDiameter, float newStrength);

    /** The whole-pixel diameter a pencil size gives: NaN and negatives give 0. */
    static float diameterForSize (float pencilSize) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPencilBrush)
};
