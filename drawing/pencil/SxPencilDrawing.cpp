/*
 * Turns a picture into pencil strokes and renders them onto a target. The drawing functions check
 * that both images have an area, prepare a brush with its dab, collect strokes from one or more
 * builders and pass the list to draw(). The strokes are collected in full before anything is
 * drawn, so picture and target can be the same image. The sketch variant finds its edges in a
 * resized copy and maps the strokes back to the picture's size.
 */
#include "drawing/pencil/SxPencilDrawing.h"

#include "drawing/pencil/SxPencilBrush.h"
#include "drawing/pencil/SxPencilStrokeRendering.h"
#include "drawing/strokes/SxHatchingStrokes.h"
#include "drawing/strokes/SxSketchLines.h"
#include "drawing/strokes/SxSketchSegmentStrokes.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>

namespace
{
constexpr float contourSketchRadius = 10.0f;
constexpr juce::uint32 opaqueWhite = 0xffffffffu;


void draw (SxImageRgbaBytes& target, const juce::Array<SxStroke>& strokes, SxBrush& brush, const PencilPaper& paper,
           juce::Random* random)
{
    // The renderer shuffles the list it is given and clears it at the end, so it gets a copy.
    auto copy = strokes;
    renderPencilStrokes (target, copy, brush, paper.textureStrength, paper.texture, paper.textureScale, true, random);
}

/** The contour strokes read the picture as it was, even when the target is the picture. */
void addContours (const SxImageRgbaBytes& picture, const SxImageRgbaBytes& target, juce::Array<SxStroke>& strokes,
                  int density, int seed, const SxBrush& brush)
{
    if (&picture == &target)
    {
        const SxImageRgbaBytes copy (picture);
        buildSketchContourStrokes (copy, strokes, density, seed, contourSketchRadius, brush);
    }
    else
        buildSketchContourStrokes (picture, strokes, density, seed, contourSketchRadius, brush);
}
} // namespace

void pencilDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int count, int seed, float hatchLength,
                    float hatchVariation, float pencilSize, float hatchAngleOffset, const PencilPaper& paper,
                    juce::Random* random)
{
    if (! hasArea (picture) || ! hasArea (target))
        return;
    SxPencilBrush brush (pencilSize);
    brush.buildDab();
    HatchingSettings hatching;
    hatching.kind = hatchingGrid;
    hatching.count = count;
    // The hatching keeps a fixed seed; the caller's seed goes to the contour strokes alone.
    hatching.seed = 0;
    hatching.length = hatchLength;
    hatching.variation = hatchVariation;
    hatching.diameter = pencilSize;
    hatching.angleOffset = hatchAngleOffset;
    hatching.angleRange = 360.0f;
    hatching.opacityFromMask = false;
    hatching.usePictureColour = true;
    hatching.fixedColour = opaqueWhite;
    juce::Array<SxStroke> strokes;
    buildHatchingStrokes (picture, nullptr, hatching, brush, strokes);
    // The contours join the hatching in one list, so the renderer shuffles both kinds together.
    // The hatching count doubles as the contour density.
    addContours (picture, target, strokes, count, seed, brush);
    draw (target, strokes, brush, paper, random);
}

void pencilOutlineDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int density, int seed,
                           float pencilSize, const PencilPaper& paper, juce::Random* random)
{
    if (! hasArea (picture) || ! hasArea (target))
        return;
    SxPencilBrush brush (pencilSize);
    brush.buildDab();
    juce::Array<SxStroke> strokes;
    addContours (picture, target, strokes, density, seed, brush);
    draw (target, strokes, brush, paper, random);
}

juce::Point<int> sketchWorkingSize (int width, int height, int side) noexcept
{
    if (width <= 0 || height <= 0 || side <= 0)
        return {};
    // The 64-bit products keep large sizes from overflowing. A 3000 x 2000 picture with side 1500
    // gives a = 1000 and b = 1500, so 1501 x 1001.
    auto a = (juce::int64) height * side / width;
    juce::int64 b = side;
    // A tall picture overshoots and is fitted by its height instead: 2000 x 3000 first gives 2250,
    // then a = 1500 and b = 1000.
    if (a > side)
    {
        a = side;
        b = (juce::int64) side * width / height;
    }
    // The extra pixel also keeps very thin pictures from reaching zero: 10000 x 1 gives 1501 x 1.
    return { (int) b + 1, (int) a + 1 };
}

void buildScaledSketchStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                               float pencilSize, juce::uint32 strokeColour, float edgeDetail, int workingSide)
{
    if (! hasArea (picture))
        return;
    const auto size = sketchWorkingSize (picture.width, picture.height, workingSide);
    {
        // The inner block releases the working image before the strokes are mapped back.
        SxImageRgbaBytes working (size.x, size.y);
        if (! hasArea (working))
            return;
        drawScaled (working, picture, SxRectF (0, 0, (float) picture.width - 1, (float) picture.height - 1),
                    SxRectF (0, 0, (float) size.x - 1, (float) size.y - 1), 1);
        // No dab is built, because this brush is handed to the stroke finder and stamps nothing.
        const SxPencilBrush brush (pencilSize);
        buildSketchEdgeStrokes (working, strokes, density, seed, brush, edgeDetail);
    }
    for (auto& stroke : strokes)
    {
        // The picture's size comes first, then the size the strokes were found at: going from 1501
        // x 1001 to 3000 x 2000 about doubles the coordinates.
        stroke.rescale ({ (float) picture.width, (float) picture.height }, { (float) size.x, (float) size.y });
        stroke.mColor = strokeColour;
    }
}

void pencilSketchDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int density, int seed, float pencilSize,
                          const PencilPaper& paper, juce::uint32 strokeColour, float edgeDetail, juce::Random* random)
{
    if (! hasArea (picture) || ! hasArea (target))
        return;
    juce::Array<SxStroke> strokes;
    buildScaledSketchStrokes (picture, strokes, density, seed, pencilSize, strokeColour, edgeDetail);
    SxPencilBrush brush (pencilSize);
    brush.buildDab();
    draw (target, strokes, brush, paper, random);
}
