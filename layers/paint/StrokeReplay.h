#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/SxStroke.h"

#include <mutex>
#include <vector>

/** The colour selection of a paint layer: the photograph scaled to fit 750 x 750
    in Lab colours, kept until the photograph changes, from which selection masks
    are built. One belongs to one layer; the interactive selection and the
    replay of stored strokes each build into a mask of their own, so replaying
    never replaces the selection the user is painting through. Building locks:
    the rendering thread and the message thread may both build. */
class ColourSelectionBuilder
{
public:
    ColourSelectionBuilder() = default;

    /** The mask side lengths for a photograph: (0, 0, w - 1, h - 1) fitted into
        (0, 0, 749, 749) keeping its proportions, plus one; never more than 750. */
    static juce::Point<int> fittedSize (int photographWidth, int photographHeight) noexcept;

    /** Rebuilds the mask: made at the fitted size when missing (an existing one
        keeps its size); cleared and set where the Lab colour lies within
        tolerance of a listed colour, or filled with 255 without colours; then
        box-blurred twice by max (w, h) / 1024 x 1.75. */
    void buildSelectionMask (SxRef<SxImageAlphaByte>& mask, const SxImageRgbaBytes& photograph,
                             const std::vector<juce::uint32>& colours, float tolerance);

    /** Forgets the Lab image (a new photograph). */
    void dropLabImage();

    bool hasLabImage() const;

    /** Test seam for fuzzers: masks fitted into side x side instead (smaller is
        cheaper to build under instrumentation); 0 restores 750. */
    static void setLongestSideForTesting (int side) noexcept;

    /** The tolerance for a stroke's or the brush's hue variance: variance x 25 + 20. */
    static float toleranceForVariance (float hueVariance) noexcept { return hueVariance * 25.0f + 20.0f; }

private:
    mutable std::mutex lock;
    SxRef<SxImageRgbaFloat> labImage;

    JUCE_DECLARE_NON_COPYABLE (ColourSelectionBuilder)
};

/** Replays the strokes, in order, into target (cleared first). Each stroke is
    stamped into a scratch image of the target's size at its per-point diameters
    (style 0 its colour, 1 white for erasing, 2 the photograph's own pixels),
    through a selection mask rebuilt from its colour-mask list when it has one;
    the stroke's box is faded by its opacity and then erased from the target
    (style 1) or composited over it. photograph may be null or of another size:
    strokes that need it (style 2, colour masks) then stamp without it. */
void replayStrokes (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                    const SxImageRgbaBytes* photograph, ColourSelectionBuilder& selection);

/** The same replay one stroke and one dab after another over the whole picture:
    the form the banded replay above must equal byte for byte, and the one it
    takes for a list holding a value that is not finite. */
void replayStrokesOneAtATime (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                              const SxImageRgbaBytes* photograph, ColourSelectionBuilder& selection);
