/*
 * Turns presses, drags and releases on the document view into dabs in the mask that brushCallback
 * supplies. Pointer positions go through viewToImage and then the owner's mapPoint; the result
 * feeds stamp, and renderArea re-renders just the box that was touched. The fields pressed, moved,
 * lastX and lastY carry a stroke from event to event, and strokeFinished tells the owner that it
 * has ended. The ring cursor is separate state in view coordinates: viewChanged rebuilds its
 * image, trackCursor moves it and paintOverImage draws it.
 */
#include "workspace/tools/SxBrushTool.h"

#include "imaging/SxBrushStamps.h"
#include "imaging/SxCompositing.h"
#include "layers/stack/LayerShell.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
constexpr float maximumSoftnessShrink = 0.15f;
constexpr float eraseAmountPerStrength = 0.35f;
constexpr juce::uint32 opaqueRed = 0xff00u | 0xffu; // packed: alpha 255, red 255
} // namespace

SxBrushTool::SxBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                          const juce::Image& down, int toolMode)
    : SxCanvasTool (name, normal, over, down), mode ((juce::uint8) toolMode)
{
    // Needed here because dabWidth, stamp and getBrush dereference brush without a null check.
    rebuildBrush();
}

SxBrushTool::~SxBrushTool() = default;

void SxBrushTool::rebuildBrush()
{
    // Size, softness and strength are handed over at construction, so each setter has to come
    // through here. The size loses its fraction: 40.7 makes a brush of 40.
    brush = std::make_unique<SxBrush> ((float) (int) brushSize, brushSoftness, brushStrength);
    brush->buildDab();
}

float SxBrushTool::dabWidth()
{
    // Scale 1.0 leaves out the view's zoom, so spacing and render boxes come out in image pixels.
    return (float) brush->getScaledDab (1.0f).width;
}

int SxBrushTool::pointerCount() const
{
    return document != nullptr ? document->getActiveMouseEvents().size() : 0;
}

void SxBrushTool::setBrushSize (float size)
{
    // Kept so that the repaint below covers the larger ring: going from 40 to 60 at zoom 2 gives r
    // = (30 + 1) * 2 = 62 view pixels around the cursor.
    const float oldSize = brushSize;
    brushSize = size;
    rebuildBrush();

    if (active && document != nullptr)
        viewChanged();

    if (document != nullptr && cursorX != offView)
    {
        const float r = (juce::jmax (oldSize, size) * 0.5f + 1.0f) * document->getZoom();
        document->repaint ((int) (cursorX - r), (int) (cursorY - r), (int) (2.0f * r), (int) (2.0f * r));
    }
}

void SxBrushTool::setBrushOpacity (float opacity)
{
    brushStrength = opacity;
    rebuildBrush();

    if (active && document != nullptr)
        viewChanged();
}

void SxBrushTool::setBrushHardness (float softness)
{
    brushSoftness = softness;
    rebuildBrush();

    if (active && document != nullptr)
        viewChanged();
}

void SxBrushTool::setActive (bool newActive)
{
    // Goes first because viewChanged does nothing while active is false.
    SxCanvasTool::setActive (newActive);
    viewChanged();

    for (auto* slider : { touchSizeSlider, touchOpacitySlider })
        if (slider != nullptr)
            slider->setEnabled (newActive);
}

void SxBrushTool::viewChanged()
{
    if (document == nullptr || ! active)
        return;

    cursorImage.reset();
    // Softness shrinks the ring by up to 15 percent. The image is made at twice the drawn size:
    // size 40, softness 0 and zoom 1 give an 80 pixel image, which paintOverImage draws 40 wide.
    const float k = juce::jlimit (0.0f, maximumSoftnessShrink, brushSoftness * maximumSoftnessShrink);
    const float diameter = 2.0f * (float) (int) ((1.0f - k) * brushSize);
    const float zoomed = diameter * document->getZoom();
    const int side = (int) zoomed;

    if (side <= 0 || side > 16384)
    {
        // With both cursor images empty, paintOverImage draws no ring.
        cursorDisplayImage = {};
        return;
    }

    juce::Image ring (juce::Image::ARGB, side, side, true);
    {
        juce::Graphics g (ring);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 100));
        // The 3 pixel inset leaves room for the outer half of the 4 pixel stroke; the narrower
        // white line on top leaves a dark edge on both sides.
        g.drawEllipse (3.0f, 3.0f, zoomed - 6.0f, zoomed - 6.0f, 4.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (3.0f, 3.0f, zoomed - 6.0f, zoomed - 6.0f, 2.0f);
    }

    cursorDisplayImage = ring;
    cursorImage = makeSxRef<SxImageRgbaBytes> (ring);
    document->setMouseCursor (juce::MouseCursor::NoCursor);
}

void SxBrushTool::paintOverImage (juce::Graphics& g, const SxRectF& imageInView)
{
    // The red mask preview shows only during a stroke. Mapping two opposite corners of the mask to
    // the view makes it follow zoom and pan.
    if (brushCallback != nullptr && ! hideMaskPreview && pressed && document != nullptr)
    {
        if (auto* mask = brushCallback->getTargetMask())
        {
            SxImageRgbaBytes preview (mask->width, mask->height);
            fillColourThroughMask (preview, opaqueRed, *mask);
            const auto a = document->imageToView ({ 0.0f, 0.0f });
            const auto b = document->imageToView ({ (float) mask->width, (float) mask->height });
            g.drawImage (preview.toJuceImage(), { a.x, a.y, b.x - a.x, b.y - a.y }, juce::RectanglePlacement::stretchToFit);
        }
    }

    if (cursorImage != nullptr && cursorDisplayImage.isValid() && ! (cursorX == offView && cursorY == offView))
    {
        // A quarter of the double-size image is half the ring's drawn width, which centres it on
        // the cursor.
        const float d = (float) cursorDisplayImage.getWidth() * 0.25f;
        g.drawImage (cursorDisplayImage, { cursorX - d, cursorY - d, 2.0f * d, 2.0f * d });
    }
}

void SxBrushTool::trackCursor (juce::Point<float> viewPoint)
{
    if (document == nullptr)
        return;

    // The half width used in paintOverImage plus one pixel. An 80 pixel image gives c = 21, so the
    // box runs from x - 21 to x + 42. The old place must be joined in before cursorX and cursorY
    // are overwritten.
    const float c = (float) cursorDisplayImage.getWidth() * 0.25f + 1.0f;
    const float x = (float) (int) viewPoint.x, y = (float) (int) viewPoint.y;
    SxRectF area (x - c, y - c, x + 2.0f * c, y + 2.0f * c);

    if (cursorX != offView)
        area.unionWith ({ cursorX - c, cursorY - c, cursorX + 2.0f * c, cursorY + 2.0f * c });

    cursorX = viewPoint.x;
    cursorY = viewPoint.y;
    document->repaint ((int) area.left, (int) area.top, (int) (area.right - area.left + 1.0f), (int) (area.bottom - area.top + 1.0f));
}

void SxBrushTool::toolMouseEnter (const juce::MouseEvent&)
{
    if (document != nullptr)
        document->setMouseCursor (juce::MouseCursor::NoCursor);
}

void SxBrushTool::toolMouseMove (const juce::MouseEvent& e)
{
    trackCursor (e.position);
}

void SxBrushTool::toolMouseExit (const juce::MouseEvent&)
{
    if (document == nullptr)
        return;

    // The ring's last place is repainted before the coordinates go back to offView, while it is
    // still known.
    if (cursorX != offView)
    {
        const float c = (float) cursorDisplayImage.getWidth() * 0.25f + 1.0f;
        document->repaint ((int) (cursorX - c), (int) (cursorY - c), (int) (3.0f * c + 1.0f), (int) (3.0f * c + 1.0f));
    }

    cursorX = cursorY = offView;
    document->setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SxBrushTool::stamp (juce::Point<float> p)
{
    auto* mask = brushCallback != nullptr ? brushCallback->getTargetMask() : nullptr;

    if (mask == nullptr)
        return;

    if (mode == 0)
    {
        // Scales the strength to a byte: 0.5 gives 127.5, cut to 127.
        const float v = brushStrength * 255.0f;
        const int value = (int) (v <= 1.0f ? v * 255.0f : v);
        stampBrushDab (*mask, nullptr, p, (juce::uint8) (value & 0xff), *brush);
    }
    else
    {
        eraseBrushDab (*mask, nullptr, p, *brush, brushStrength * eraseAmountPerStrength);
    }
}

void SxBrushTool::renderArea (const SxRectF& area)
{
    if (auto* target = findShell())
        target->renderRegion (&area, false);
}

void SxBrushTool::toolMouseDown (const juce::MouseEvent& e)
{
    // Also returns when there is no document, so the code below can use document unchecked.
    if (pressBelongsToGesture (e, gestureRunning))
        return;

    pressed = true;
    moved = false;
    auto p = document->viewToImage (e.position);

    if (brushCallback != nullptr)
        p = brushCallback->mapPoint (p);

    // The first drag measures its steps from this mapped point.
    lastX = p.x;
    lastY = p.y;
    stamp (p);
    // Half the dab's width in whole pixels plus the margin: a width of 41 gives 20 + 1 = 21 on
    // each side of p.
    const float h = (float) (int) (dabWidth() / 2.0f) + renderMargin();
    renderArea ({ p.x - h, p.y - h, p.x + h, p.y + h });
}

void SxBrushTool::toolMouseDrag (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    if (pointerCount() == 2)
    {
        SxCanvasTool::toolMouseDrag (e);
        return;
    }

    // gestureRunning outlasts the second finger, so the finger left over from a pinch lays no
    // dabs.
    if (gestureRunning || ! pressed)
        return;

    trackCursor (e.position);
    auto cur = document->viewToImage (e.position);

    if (brushCallback != nullptr)
        cur = brushCallback->mapPoint (cur);

    const float width = dabWidth();
    const float spacing = brushCallback != nullptr ? brushCallback->getDabSpacing (width) : defaultSpacing (width);
    SxRectF area;
    // Below one spacing this returns 0 and the last point stays, so short moves add up. With
    // spacing 8, a move of 5 gives no dab and a move of 20 gives dabs at 8 and 16.
    const int steps = stepTowards (cur, spacing, (float) (int) (width / 2.0f) + renderMargin(), area,
                                   [this] (juce::Point<float> p) { stamp (p); });

    if (steps > 0)
    {
        // The rest of the distance beyond the last step is dropped.
        lastX = cur.x;
        lastY = cur.y;
        moved = true;
        renderArea (area);
    }
}

void SxBrushTool::toolMouseUp (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    const int remaining = pointerCount();

    if (remaining == 1)
        SxCanvasTool::toolMouseUp (e);

    if (remaining == 0 && ! gestureRunning && pressed)
    {
        // A press that made no drag step is stamped once more, at the release point.
        if (! moved)
        {
            auto p = document->viewToImage (e.position);

            if (brushCallback != nullptr)
                p = brushCallback->mapPoint (p);

            stamp (p);
            const float h = (float) (int) (dabWidth() / 2.0f) + renderMargin();
            renderArea ({ p.x - h, p.y - h, p.x + h, p.y + h });
        }

        // Called after the last dab and while pressed is still true, so hasOpenStroke still
        // reports the stroke during the callback.
        if (brushCallback != nullptr)
            brushCallback->strokeFinished (this);
    }

    pressed = false;

    if (remaining == 0)
        gestureRunning = false;
}

// Ends a stroke without a release event: the owner is told as usual, but no further dab is laid.
// Without a stroke it just clears the flags.
void SxBrushTool::closeOpenStroke()
{
    if (pressed && brushCallback != nullptr)
        brushCallback->strokeFinished (this);

    pressed = false;
    moved = false;
    gestureRunning = false;
}
