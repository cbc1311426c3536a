/*
 * Shows the photograph with a crop rectangle over it and turns mouse drags into changes of that
 * rectangle. layoutPreview fixes imageRect once, and the drag limits, the painting and the
 * conversion to and from normalised values all measure against it. mouseDown chooses a drag mode,
 * mouseDrag applies it to cropRect, and paint draws the result. Right and bottom edges are
 * inclusive, so a width is right minus left plus one.
 */
#include "workspace/crop/CropInsideComponent.h"

#include "core/SxImageRgbaBytes.h"
#include "kit/looks/KitImages.h"
#include "workspace/crop/CropController.h"

namespace
{
constexpr float imageMargin = 10.0f;          // around the preview, along its longer side
constexpr float fallbackScale = 0.85f;        // when the margins leave no room
constexpr float previewOversize = 1.5f;       // the preview keeps detail for the crop's zoom
constexpr float outlineThickness = 3.0f;
constexpr int cornerImageSize = 20;
// Fixed-ratio rectangles cover 80 % of the image along their limiting side.
constexpr float fixedHalfExtent = 0.4f;

// Cuts towards zero rather than rounding: 517.5 becomes 517.
int whole (float v)
{
    return (int) v;
}
} // namespace

CropInsideComponent::CropInsideComponent() = default;
CropInsideComponent::~CropInsideComponent() = default;

// Left 20 and right 479 give 460 pixels. Before the layout all edges are 0, which gives a width of
// 1 and not 0.
int CropInsideComponent::wholeWidth() const { return whole (imageRect.right - imageRect.left + 1.0f); }
int CropInsideComponent::wholeHeight() const { return whole (imageRect.bottom - imageRect.top + 1.0f); }
// The distance from the first pixel to the last, 459 for a width of 460. It is 0 before the
// layout, which getCropRect uses to recognise that there is nothing to measure.
float CropInsideComponent::spanX() const { return (float) (wholeWidth() - 1); }
float CropInsideComponent::spanY() const { return (float) (wholeHeight() - 1); }

void CropInsideComponent::layoutPreview()
{
    // One successful layout is final: a later change of the component's size does not refit the
    // image or touch the crop.
    if (laidOut)
        return;
    auto* source = controller != nullptr ? controller->uneditedImage : nullptr;
    // Nothing to show, or no room yet: the rectangles stay empty until a later call.
    if (source == nullptr || source->width <= 0 || source->height <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto image = source->toJuceImage();
    const float iw = (float) source->width, ih = (float) source->height;
    const float cw = (float) getWidth(), ch = (float) getHeight();
    // The smaller ratio makes both sides fit. A 4000 by 3000 photograph in a 500 by 400 component
    // gets min (0.125, 0.133) = 0.125, so the target is 500 by 375.
    const float s = juce::jmin (cw / iw, ch / ih);

    SxRectF fitted (0.0f, 0.0f, iw - 1.0f, ih - 1.0f);
    fitted.fitCentred ({ 0.0f, 0.0f, (float) whole (iw * s) - 1.0f, (float) whole (ih * s) - 1.0f });
    const int fittedW = whole (fitted.right - fitted.left + 1.0f), fittedH = whole (fitted.bottom - fitted.top + 1.0f);

    // The longer side gets the full margin and the shorter one a share in proportion, which keeps
    // the photograph's shape. At 4000 by 3000 mx is 10 and my is 7.5.
    const float aspect = iw / ih;
    const float mx = aspect < 1.0f ? imageMargin * aspect : imageMargin;
    const float my = aspect < 1.0f ? imageMargin : imageMargin / aspect;

    // The margins come off here and once more at the edges below. A fitted 500 by 375 gives 480 by
    // 360 here, then left 20 and right 479, so the preview ends up 460 by 345, still 4 to 3.
    const int w = whole ((float) fittedW - 2.0f * mx), h = whole ((float) fittedH - 2.0f * my);
    SxRectF r;
    r.left = (float) ((getWidth() - w) / 2) + mx;
    r.top = (float) ((getHeight() - h) / 2) + my;
    r.right = r.left + (float) w - 1.0f - 2.0f * mx;
    r.bottom = r.top + (float) h - 1.0f - 2.0f * my;

    // Taking four margins off a small image turns the rectangle inside out; with a margin of 10
    // that happens below 41 pixels. The fitted size times 0.85 is then centred without margins.
    if (r.left > r.right || r.top > r.bottom)
    {
        SxRectF scaled (fitted.left * fallbackScale, fitted.top * fallbackScale, fitted.right * fallbackScale,
                        fitted.bottom * fallbackScale);
        const int sw = whole (scaled.right - scaled.left + 1.0f), sh = whole (scaled.bottom - scaled.top + 1.0f);
        r.left = (float) ((getWidth() - sw) / 2);
        r.top = (float) ((getHeight() - sh) / 2);
        r.right = r.left + (float) sw - 1.0f;
        r.bottom = r.top + (float) sh - 1.0f;
    }

    imageRect = r;
    cropRect = r;
    laidOut = true;
    // The 460 by 345 area gets a 690 by 517 preview. If either side came out as 0, preview would
    // stay invalid and paint would draw nothing.
    const int pw = whole (previewOversize * (r.right - r.left + 1.0f)), ph = whole (previewOversize * (r.bottom - r.top + 1.0f));
    if (pw > 0 && ph > 0)
        preview = image.rescaled (pw, ph, juce::Graphics::highResamplingQuality);
}

void CropInsideComponent::setCropRect (const SxRectF& r)
{
    // A crop may be restored before the first layout worked, so it is tried again here. If it
    // still cannot run, both spans are 0 and the rectangle collapses onto the image's corner.
    layoutPreview();
    const float w = spanX(), h = spanY();
    // With the image from 20 to 479, a normalised left of 0.1 lands at 20 + 45.9 = 65.9. Nothing
    // is clamped here, so the caller must pass values from 0 to 1.
    cropRect = { imageRect.left + w * r.left, imageRect.top + h * r.top, imageRect.left + w * r.right,
                 imageRect.top + h * r.bottom };
    repaint();
}

SxRectF CropInsideComponent::getCropRect() const
{
    const float w = spanX(), h = spanY();
    // An image rectangle without extent (no image, or a panel with no room) has nothing cut off.
    if (w <= 0.0f || h <= 0.0f)
        return { 0.0f, 0.0f, 1.0f, 1.0f };
    // This undoes setCropRect. Right and bottom are measured back from the far edge, so a
    // rectangle that touches it gives exactly 1.
    return { (cropRect.left - imageRect.left) / w, (cropRect.top - imageRect.top) / h,
             1.0f - (imageRect.right - cropRect.right) / w, 1.0f - (imageRect.bottom - cropRect.bottom) / h };
}

double CropInsideComponent::getAspectRatio() const
{
    // Square is the one mode with a ratio of its own; any other takes the ratio of the image as
    // shown.
    if (aspectMode == 1)
        return 1.0;
    return wholeHeight() > 0 ? (double) wholeWidth() / wholeHeight() : 1.0;
}

void CropInsideComponent::setAspectMode (int mode)
{
    aspectMode = mode;
    // Going back to the free mode leaves the rectangle where it is.
    if (mode == 0 || wholeWidth() <= 0 || wholeHeight() <= 0)
        return;
    // q is the wanted ratio relative to the image's. Square on a 460 by 345 image gives 0.75, so
    // the height is the limiting side: top 0.1, bottom 0.9, left 0.2 and right 0.8, which is about
    // 275 pixels each way. The 0.1 and 0.9 belong to fixedHalfExtent and must change with it.
    const double q = getAspectRatio() / ((double) wholeWidth() / wholeHeight());
    if (q >= 1.0)
        setCropRect ({ 0.1f, (float) (0.5 - fixedHalfExtent / q), 0.9f, (float) (0.5 + fixedHalfExtent / q) });
    else
        setCropRect ({ (float) (0.5 - fixedHalfExtent * q), 0.1f, (float) (0.5 + fixedHalfExtent * q), 0.9f });
}

juce::Point<float> CropInsideComponent::constrainSize (juce::Point<float> size) const
{
    if (aspectMode != 1)
        return size;
    // Cutting down, 120 by 80 to 80 by 80, instead of growing the shorter side keeps the result
    // inside the limits already applied to the size.
    if (size.x < size.y)
        size.y = size.x;
    else
        size.x = size.y;
    return size;
}

juce::Point<float> CropInsideComponent::sizeForWidth (juce::Point<float> size) const
{
    if (aspectMode == 0 || wholeHeight() <= 0)
        return size;
    const double imageAspect = (double) wholeWidth() / wholeHeight();
    // The height follows from the width in normalised terms: on a 4 to 3 image a square 0.6 wide
    // is 0.6 / 0.75 = 0.8 high.
    return { size.x, (float) (size.x / (getAspectRatio() / imageAspect)) };
}

void CropInsideComponent::mouseDown (const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();
    const float x = (float) e.x, y = (float) e.y;
    const float right = cropRect.left + (float) whole (cropRect.right - cropRect.left + 1.0f) - 1.0f;
    const float bottom = cropRect.top + (float) whole (cropRect.bottom - cropRect.top + 1.0f) - 1.0f;
    const juce::Point<float> corners[] = { { cropRect.left, cropRect.top }, { right, cropRect.top },
                                           { cropRect.left, bottom }, { right, bottom } };
    // Modes 1 to 4 are the corners in the order of the array, 5 moves the whole rectangle and 0
    // does nothing. Corners are tested before the inside, and the first one within reach wins
    // where two overlap.
    dragMode = 0;
    for (int i = 0; i < 4 && dragMode == 0; ++i)
        if (corners[i].getDistanceFrom ({ x, y }) < cornerReach)
            dragMode = i + 1;
    if (dragMode == 0 && x >= cropRect.left && x <= right && y >= cropRect.top && y <= bottom)
        dragMode = 5;
    repaint();
}

void CropInsideComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 0 || ! laidOut)
        return;
    const float minX = imageRect.left, maxX = imageRect.left + (float) wholeWidth() - 1.0f;
    const float minY = imageRect.top, maxY = imageRect.top + (float) wholeHeight() - 1.0f;
    // The inner jmax keeps the upper limit from falling below the lower one, which jlimit
    // requires.
    const auto clampX = [&] (float v) { return juce::jlimit (minX, juce::jmax (minX, maxX), v); };
    const auto clampY = [&] (float v) { return juce::jlimit (minY, juce::jmax (minY, maxY), v); };
    const float x = clampX ((float) e.x), y = clampY ((float) e.y);
    auto& c = cropRect;

    switch (dragMode)
    {
        case 1:
        {
            // The bottom right corner stays fixed. With it at 300, 250 and the mouse at 290, 100,
            // nx is held at 280 and the size is 20 by 150; a square cuts that to 20 by 20, so the
            // new corner is 280, 230. The edges are rebuilt from the fixed corner because
            // constrainSize may have shortened a side.
            const float nx = clampX (juce::jmin (x, c.right - cornerReach)), ny = clampY (juce::jmin (y, c.bottom - cornerReach));
            const auto size = constrainSize ({ c.right - nx, c.bottom - ny });
            c.left = c.right - size.x;
            c.top = c.bottom - size.y;
            break;
        }
        case 2:
        {
            // The bottom left corner stays fixed here, so the right edge is held to the right of
            // it and the top edge above it.
            const float nx = clampX (juce::jmax (x, c.left + cornerReach)), ny = clampY (juce::jmin (y, c.bottom - cornerReach));
            const auto size = constrainSize ({ nx - c.left, c.bottom - ny });
            c.right = c.left + size.x;
            c.top = c.bottom - size.y;
            break;
        }
        case 3:
        {
            // The top right corner stays fixed.
            const float nx = clampX (juce::jmin (x, c.right - cornerReach)), ny = clampY (juce::jmax (y, c.top + cornerReach));
            const auto size = constrainSize ({ c.right - nx, ny - c.top });
            c.left = c.right - size.x;
            c.bottom = c.top + size.y;
            break;
        }
        case 4:
        {
            // The top left corner stays fixed.
            const float nx = clampX (juce::jmax (x, c.left + cornerReach)), ny = clampY (juce::jmax (y, c.top + cornerReach));
            const auto size = constrainSize ({ nx - c.left, ny - c.top });
            c.right = c.left + size.x;
            c.bottom = c.top + size.y;
            break;
        }
        // With left 60 and right 400 in an image from 20 to 479, dx is held between -79 and 40.
        // The same shift goes to both edges, so the size never changes.
        case 5:
        {
            // Positive d moves the rectangle left or up; each is limited by the image edges.
            const float dx = juce::jlimit (c.right - maxX, c.left - minX, (float) lastMouse.x - x);
            const float dy = juce::jlimit (c.bottom - maxY, c.top - minY, (float) lastMouse.y - y);
            c = { c.left - dx, c.top - dy, c.right - dx, c.bottom - dy };
            break;
        }
        default:
            break;
    }
    // The clamped point is stored, so the way the mouse travels outside the image does not count
    // in the next step.
    lastMouse = { (int) x, (int) y };
    repaint();
}

void CropInsideComponent::paint (juce::Graphics& g)
{
    if (! laidOut || ! preview.isValid())
        return;
    const auto imageArea = juce::Rectangle<int> (whole (imageRect.left), whole (imageRect.top), wholeWidth(), wholeHeight());
    const auto cropArea = juce::Rectangle<int> (whole (cropRect.left), whole (cropRect.top),
                                                whole (cropRect.right - cropRect.left + 1.0f),
                                                whole (cropRect.bottom - cropRect.top + 1.0f));
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // The first pass leaves out the crop area, which the second pass draws at full brightness.
        g.excludeClipRegion (cropArea);
        g.drawImage (preview, imageArea.toFloat());
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        // An alpha of 160 times 0.6 comes to 96 of 255. The cover is laid over the whole image,
        // the crop included, so it must come before the crop is drawn.
        g.setColour (juce::Colour ((juce::uint8) 15, 15, 15, (juce::uint8) 160).withMultipliedAlpha (0.6f));
        g.fillRect (imageArea);
        g.reduceClipRegion (cropArea);
        // The colour set above also lowers the opacity used for images, so without this the crop
        // would be drawn at the cover's alpha.
        g.setOpacity (1.0f);
        g.drawImage (preview, imageArea.toFloat());
    }

    g.setColour (juce::Colours::white);
    const float l = (float) cropArea.getX(), t = (float) cropArea.getY();
    const float r = l + (float) cropArea.getWidth(), b = t + (float) cropArea.getHeight();
    g.drawLine (l, t, r, t, outlineThickness);
    g.drawLine (r, t, r, b, outlineThickness);
    g.drawLine (r, b, l, b, outlineThickness);
    g.drawLine (l, b, l, t, outlineThickness);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Each 20 pixel handle is centred on its corner, so half of it lies outside the crop. The area
    // that grabs a corner in mouseDown reaches further, 20 pixels all round.
    const std::pair<const char*, juce::Point<float>> corners[] = {
        { "crop-circle-l.r", { l, t } }, { "crop-circle-l.l", { r, t } },
        { "crop-circle-u.r", { l, b } }, { "crop-circle-u.l", { r, b } } };
    for (const auto& [name, centre] : corners)
    {
        // The kit decodes each interface image once.
        const auto image = kitimages::get (name);
        const auto area = juce::Rectangle<float> ((float) cornerImageSize, (float) cornerImageSize).withCentre (centre);
        g.drawImage (image, area);
    }
}
