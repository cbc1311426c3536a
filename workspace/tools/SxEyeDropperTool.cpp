/*
 * Follows the pointer with a round swatch of the colour beneath it and hands the release point to
 * a callback. Moving repaints only the area around the old and new pointer positions; painting
 * then reads the position again, maps it to image coordinates and asks the callback for the
 * colour. These steps do nothing until the document pointer is set, and the callback may be null.
 * A second, simpler tool reports its releases the same way.
 */
#include "workspace/tools/SxEyeDropperTool.h"

#include "kit/looks/KitImages.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
constexpr float swatchRight = 36.0f;  // the swatch stays this far inside the view's right edge
constexpr float swatchAbove = 30.0f;
constexpr float repaintRadius = 40.0f;
} // namespace

SxEyeDropperTool::SxEyeDropperTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down, SxEyeDropperToolCallback* callback)
    : SxCanvasTool (name, normal, over, down), colourCallback (callback)
{
}

SxEyeDropperTool::~SxEyeDropperTool() = default;

void SxEyeDropperTool::setActive (bool newActive)
{
    SxCanvasTool::setActive (newActive);

    if (! newActive || document == nullptr)
        return;

    const auto cursor = kitimages::get ("eyedropper_cursor");

    // At scale 2.0 two image pixels make one point, so half the pixel height is the full height in
    // points. A cursor 48 pixels high is 24 points high and gets its hot spot at y 23, in its
    // bottom row.
    if (cursor.isValid())
        document->setMouseCursor (juce::MouseCursor (juce::ScaledImage (cursor, 2.0), { 1,
                                                     (int) ((float) cursor.getHeight() * 0.5f - 1.0f) }));
}

void SxEyeDropperTool::toolMouseUp (const juce::MouseEvent& e)
{
    if (colourCallback != nullptr && document != nullptr)
        colourCallback->colourPicked (this, document->viewToImage (e.position), e.mods.isShiftDown());
}

// Does not test document itself; toolMouseMove and paintOverImage do so before they call it.
juce::Point<float> SxEyeDropperTool::currentMousePosition() const
{
    return document->getMouseXYRelative().toFloat();
}

void SxEyeDropperTool::toolMouseMove (const juce::MouseEvent&)
{
    if (document == nullptr)
        return;

    const auto p = currentMousePosition();
    // The union wipes the old swatch and draws the new one in one repaint. The radius of 40 is the
    // swatch's 10-pixel offset plus its diameter of 30.
    const auto box = juce::Rectangle<float> (p.x - repaintRadius, p.y - repaintRadius, 2 * repaintRadius, 2 * repaintRadius)
                         .getUnion ({ (float) lastMouseX - repaintRadius, (float) lastMouseY - repaintRadius,
                                      2 * repaintRadius, 2 * repaintRadius });
    document->repaint (box.getSmallestIntegerContainer());
    lastMouseX = (int) p.x;
    lastMouseY = (int) p.y;
}

// In a view 500 wide, a pointer at (480, 20) gives (464, 4): both limits apply, where the plain
// offsets would give (490, -10).
juce::Point<float> SxEyeDropperTool::swatchPosition (juce::Point<float> p, float viewWidth) noexcept
{
    return { juce::jmin (p.x + 10.0f, viewWidth - swatchRight), juce::jmax (p.y - swatchAbove, 4.0f) };
}

bool SxEyeDropperTool::showsSwatchAt (juce::Point<float> q, const SxRectF& bounds) noexcept
{
    // The image's width and height: the inclusive bounds end one short of them.
    return q.x > 0.0f && q.y > 0.0f && q.x < bounds.right + 1.0f && q.y < bounds.bottom + 1.0f;
}

void SxEyeDropperTool::paintOverImage (juce::Graphics& g, const SxRectF& imageInView)
{
    if (document == nullptr)
        return;

    if (colourCallback != nullptr)
        colourCallback->paintPreview (this, g, document, imageInView);

    const auto p = currentMousePosition();
    auto q = document->viewToImage (p);

    if (colourCallback == nullptr || ! showsSwatchAt (q, document->getImageBounds()))
        return;

    const auto at = swatchPosition (p, (float) document->getWidth());
    const auto c = colourCallback->getColourAt (this, q);

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // The colour is packed with alpha in the lowest byte, then red, green and blue: 0x302010FF is
    // red 0x10, green 0x20, blue 0x30, fully opaque.
    g.setColour (juce::Colour ((juce::uint8) (c >> 8), (juce::uint8) (c >> 16), (juce::uint8) (c >> 24), (juce::uint8) c));
    g.fillEllipse (at.x, at.y, swatchDiameter, swatchDiameter);
    g.setColour (juce::Colours::white);
    g.drawEllipse (at.x, at.y, swatchDiameter, swatchDiameter, 2.0f);
}

SxClickTool::SxClickTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                          const juce::Image& down, SxEyeDropperToolCallback* callback)
    : SxCanvasTool (name, normal, over, down), clickCallback (callback)
{
}

void SxClickTool::toolMouseUp (const juce::MouseEvent& e)
{
    SxCanvasTool::toolMouseUp (e);

    if (clickCallback != nullptr && document != nullptr)
        clickCallback->colourPicked (this, document->viewToImage (e.position), e.mods.isShiftDown());
}
