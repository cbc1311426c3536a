#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxGeometry.h"

/** A rotated ellipse with a soft edge: the detail ellipses of the auto-paint
    layer, vignettes and the ellipse tool. Its mask rises by a smoothstep from
    0 at the centre (and within the falloff start inner) to 255 on and beyond
    the outline, with a dither of up to +-1.5. Layers store centre, radii and
    mOrientation under "ellipseXValue", "ellipseYValue", "ellipseRadiusXValue",
    "ellipseRadiusYValue" and "mOrientation".

    The trigonometric cache is refreshed by updateTrig (and by the render and
    draw operations themselves); the other queries read it as it stands.
*/
struct FalloffShape
{
    void updateTrig() noexcept;

    /** Writes the falloff into the mask (every pixel, or only the bounding box). */
    void renderMask (SxImageAlphaByte& mask, bool invert, bool boxOnly);
    /** Blends the colour over the image with its alpha scaled by the falloff. */
    void renderColour (SxImageRgbaBytes& image, juce::uint32 colour, bool invert);

    /** Elliptical distance from the centre in units of the radii (1 on the outline). */
    double normalizedDistance (SxPoint p) const noexcept;
    bool isInside (SxPoint p) const noexcept;
    /** The whole-pixel box of the rotated rectangle of the radii. */
    SxRectF boundingBox() const noexcept;
    /** Midpoint of edge i (top, right, bottom, left); (0, 0) for any other i. */
    SxPoint edgeHandle (int i) const noexcept;
    SxPoint cornerPoint (int i) const noexcept;
    SxPoint pointAtAngle (double t) const noexcept;
    double radiusAt (double t) const noexcept;
    /** From the shape's unit space (outline at distance 1) to image pixels, and back. */
    SxPoint toImage (SxPoint unit) const noexcept;
    SxPoint toUnit (SxPoint p) const noexcept;
    /** Centre, then radii, through Size::scaleToFit; refresh the cache afterwards. */
    void rescale (SxPoint newSize, SxPoint oldSize, int mode) noexcept;

    void drawOutline (SxImageAlphaByte& mask, bool erase);
    void drawOutlineRgba (SxImageRgbaBytes& image, bool dark);
    void drawHandles (SxImageRgbaBytes& image, bool dark, float radius, float crossHalf, bool rings);

    SxPoint centre { 0.0f, 0.0f };
    SxPoint radius { 1.0f, 1.0f };
    double mOrientation = 0.0;
    double inner = 0.0;
    bool selected = false;

    double cosAngle = 1.0, sinAngle = 0.0, cosNegAngle = 1.0, sinNegAngle = 0.0;
    double invRadiusX = 1.0, invRadiusY = 1.0;

private:
    /** The falloff value s at a pixel, before dither. */
    float falloffAt (float x, float y, bool invert) const noexcept;
    /** The falloff value for an elliptical distance d (1 on the outline). */
    float falloffFromDistance (double d, bool invert) const noexcept;
    template <class DrawLine>
    void drawOutlineWith (double step, DrawLine&& drawLine);
};
