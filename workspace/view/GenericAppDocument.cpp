/*
 * Shows one picture at a zoom and offset, with an optional overlay, second image and mask tint,
 * and passes mouse events to the current tool. The setters keep a JUCE copy of each source image
 * and paint draws from those copies, so changed source pixels appear only after a setter or
 * repaintImageRegion copies them again. Calls to these from another thread post themselves to the
 * message thread. Coordinates map through one zoom and one offset pair, which the zoom methods,
 * panBy, resized and the animation timer change. A tool gets its document pointer before it paints
 * or receives a mouse event.
 */
#include "workspace/view/GenericAppDocument.h"

#include "imaging/SxCompositing.h"
#include "kit/animation/Ease.h"
#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "layers/tools/SxTool.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"

#include <optional>

GenericAppDocument* GenericAppDocument::instance = nullptr;

namespace
{
constexpr int sineEaseOut = 1;
constexpr int placeholderSide = 273;
constexpr float shadowOpacity = 0.7f;
constexpr int checkSize = 8;
// Must stay in ascending order, because both step searches return the first match from one end.
// The last entry is only returned by zoomStepBelow, for a zoom above 16.
constexpr float zoomSteps[] = { 0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };

// A null shell counts as not started by a host, so the constructor then creates the placeholder.
bool startedByHost (const LayerShell* shell)
{
    return shell != nullptr && shell->isHostMode (1);
}

bool isTouchHost (const LayerShell* shell)
{
    return shell != nullptr && (shell->isHostMode (5) || shell->isHostMode (6));
}

juce::Image shadowImage (const char* name)
{
    // kitimages keeps every decoded image for the life of the process.
    return kitimages::get (name);
}
} // namespace

GenericAppDocument::GenericAppDocument (LayerShell* shellToUse)
    : juce::Component ("GenericAppDocument"), shell (shellToUse)
{
    instance = this;

    if (! startedByHost (shell))
    {
        placeholder = std::make_unique<juce::ImageComponent> ("");
        placeholder->setImage (kitimages::get ("drag-image-here"), juce::RectanglePlacement::stretchToFit);
        placeholder->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*placeholder);
        SxBounds::set (*placeholder, "(parent.width / 2) - (width / 2), (parent.height / 2) - (height / 2), left + 273, top + 273");
        juce::ignoreUnused (placeholderSide);
    }
}

GenericAppDocument::~GenericAppDocument()
{
    // A view created later may have taken over the pointer, so only this view's own entry is
    // cleared.
    if (instance == this)
        instance = nullptr;

    // The unique_ptr owns the placeholder, so it must go before deleteAllChildren, which would
    // otherwise delete it a first time and leave the pointer to delete it again.
    placeholder.reset();
    deleteAllChildren();
}

//==============================================================================
juce::Point<float> GenericAppDocument::imageToView (juce::Point<float> p) const noexcept
{
    // The offset is where the image's top left corner lies in the view. At zoom 2 with offset
    // (100, 50), image point (10, 20) lands on (120, 90).
    return { p.x * zoom + offsetX, p.y * zoom + offsetY };
}

juce::Point<float> GenericAppDocument::viewToImage (juce::Point<float> p) const noexcept
{
    // The exact inverse of imageToView, so zoom must never be 0.
    return { p.x / zoom - offsetX / zoom, p.y / zoom - offsetY / zoom };
}

SxRectF GenericAppDocument::imageRectToView (const SxRectF& r) const noexcept
{
    return { r.left * zoom + offsetX, r.top * zoom + offsetY, r.right * zoom + offsetX, r.bottom * zoom + offsetY };
}

SxRectF GenericAppDocument::viewRectToImage (const SxRectF& r) const noexcept
{
    return { r.left / zoom - offsetX / zoom, r.top / zoom - offsetY / zoom,
             r.right / zoom - offsetX / zoom, r.bottom / zoom - offsetY / zoom };
}

//==============================================================================
template <class Fn>
bool GenericAppDocument::postUnlessMessageThread (Fn&& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // False tells the caller to do the work itself, now; true means the work was posted and the
    // caller must return. Without a message manager nothing can be posted, so the work runs
    // directly.
    if (mm == nullptr || mm->isThisTheMessageThread())
        return false;

    // The safe pointer turns the posted call into a no-op if the view is deleted before it runs.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<GenericAppDocument> (this),
                                      call = std::forward<Fn> (fn)]() mutable
                                     {
                                         if (view != nullptr)
                                             call (*view);
                                     });
    return true;
}

void GenericAppDocument::refreshDisplay (juce::Image& display, const SxImageRgbaBytes& source)
{
    // An image of the same size is overwritten in place; a new JUCE image is made only when the
    // size differs or there was none.
    if (display.isValid() && display.getWidth() == source.width && display.getHeight() == source.height)
        source.drawIntoJuceImage (display, SxRectF::wholeImage (source.width, source.height), true);
    else
        display = source.toJuceImage();
}

void GenericAppDocument::setImage (SxImageRgbaBytes* newImage)
{
    // The posted call captures a reference of its own rather than the raw pointer, which the
    // caller may have let go by the time the call runs.
    if (postUnlessMessageThread ([ref = SxRef<SxImageRgbaBytes>::share (newImage)] (GenericAppDocument& view)
                                 { view.setImage (ref.get()); }))
        return;

    // paint prefers the overlay to the main image, so an overlay left in place would hide the new
    // picture.
    setOverlayImage (nullptr);
    placeholder.reset();

    if (newImage != nullptr)
    {
        // Passing the image already shown is allowed: the reference stays and the pixels are
        // copied again. Zoom and offset are left alone either way.
        if (image.get() != newImage)
            image = SxRef<SxImageRgbaBytes>::share (newImage);

        refreshDisplay (displayImage, *image);
    }
    else
    {
        image.reset();
        displayImage = {};
    }

    repaint();
}

void GenericAppDocument::setOverlayImage (SxImageRgbaBytes* overlay)
{
    if (postUnlessMessageThread ([ref = SxRef<SxImageRgbaBytes>::share (overlay)] (GenericAppDocument& view)
                                 { view.setOverlayImage (ref.get()); }))
        return;

    if (overlay == nullptr)
    {
        if (overlayImage == nullptr)
            return;

        overlayImage.reset();
        overlayDisplayImage = {};
    }
    else
    {
        if (overlayImage.get() != overlay)
            overlayImage = SxRef<SxImageRgbaBytes>::share (overlay);

        refreshDisplay (overlayDisplayImage, *overlayImage);
    }

    repaint();
}

void GenericAppDocument::setSecondImage (SxImageRgbaBytes* second, const SxRectF* region)
{
    // The region is copied because the caller's rectangle may be gone when a posted call runs.
    const std::optional<SxRectF> box = region != nullptr ? std::optional<SxRectF> (*region) : std::nullopt;

    if (postUnlessMessageThread ([ref = SxRef<SxImageRgbaBytes>::share (second), box] (GenericAppDocument& view)
                                 { view.setSecondImage (ref.get(), box ? &*box : nullptr); }))
        return;

    if (second == nullptr)
    {
        if (secondImage == nullptr)
            return;

        secondImage.reset();
        secondDisplayImage = {};
    }
    else if (secondImage.get() != second)
    {
        // A different image is converted whole and the region is ignored, since the old display
        // copy holds nothing of it. Only the same image at the same size can be updated in part.
        secondImage = SxRef<SxImageRgbaBytes>::share (second);
        secondDisplayImage = second->toJuceImage();
    }
    else if (secondDisplayImage.isValid() && secondDisplayImage.getWidth() == second->width
             && secondDisplayImage.getHeight() == second->height)
    {
        auto part = box.value_or (SxRectF());
        part.clipTo (SxRectF::wholeImage (second->width, second->height));
        second->drawIntoJuceImage (secondDisplayImage, part, true);
    }
    else
    {
        secondDisplayImage = second->toJuceImage();
    }

    repaint();
}

void GenericAppDocument::rebuildMaskTint (const SxRectF* region)
{
    // Both paths need maskImage and maskTintImage to be set and equal in size, which
    // setMaskOverlay arranges before it calls.
    if (region == nullptr)
    {
        maskTintImage->clear();
        fillColourThroughMask (*maskTintImage, maskTint, *maskImage);
        maskDisplayImage = maskTintImage->toJuceImage();
        return;
    }

    auto part = *region;
    part.clipTo (SxRectF::wholeImage (maskTintImage->width, maskTintImage->height));
    // The old tint inside the region is wiped before the mask is applied again, as clear does for
    // the whole image above.
    fillRect (*maskTintImage, part, 0u);
    fillColourThroughMask (*maskTintImage, maskTint, *maskImage, &part);
    maskTintImage->drawIntoJuceImage (maskDisplayImage, part, true);
}

void GenericAppDocument::setMaskOverlay (SxImageAlphaByte* mask, const SxRectF* region)
{
    const std::optional<SxRectF> box = region != nullptr ? std::optional<SxRectF> (*region) : std::nullopt;

    // The mask belongs to its layer, which keeps it alive until it clears the overlay.
    if (postUnlessMessageThread ([mask, box] (GenericAppDocument& view) { view.setMaskOverlay (mask, box ? &*box : nullptr); }))
        return;

    if (mask == nullptr)
    {
        maskImage = nullptr;
        maskTintImage.reset();
        maskDisplayImage = {};
    }
    else
    {
        // Has to be read before maskImage is replaced below, or it would always be true.
        const bool sameMask = mask == maskImage;

        if (maskTintImage != nullptr && (maskTintImage->width != mask->width || maskTintImage->height != mask->height))
            maskTintImage.reset();

        if (maskTintImage == nullptr)
            maskTintImage = makeSxRef<SxImageRgbaBytes> (mask->width, mask->height);

        maskImage = mask;

        const bool displayFits = maskDisplayImage.isValid() && maskDisplayImage.getWidth() == maskTintImage->width
                                 && maskDisplayImage.getHeight() == maskTintImage->height;

        // Outside the region the display copy must already show this mask. After a change of mask
        // or size it does not, so the whole tint is built again and the region is ignored.
        if (sameMask && displayFits)
        {
            const auto whole = SxRectF::wholeImage (mask->width, mask->height);
            rebuildMaskTint (box ? &*box : &whole);
        }
        else
        {
            rebuildMaskTint (nullptr);
        }
    }

    repaint();
}

//==============================================================================
SxRectF GenericAppDocument::getImageBounds() const
{
    if (image == nullptr)
        return { 0, 0, 0, 0 };

    return SxRectF::wholeImage (image->width, image->height);
}

SxRectF GenericAppDocument::imageRectInView (bool wholePixels) const
{
    const int w = displayImage.getWidth(), h = displayImage.getHeight();
    SxRectF r ((float) 0, 0.0f, (float) (w - 1), (float) (h - 1));
    // The bounds are inclusive, hence the minus one: a width of 301 at zoom 0.5 becomes 150 whole
    // pixels, from 0 to 149.
    const SxRectF z (0.0f, 0.0f, (float) ((int) ((float) w * zoom) - 1), (float) ((int) ((float) h * zoom) - 1));
    r.fitCentred (z);

    // paint asks for offsets cut to whole pixels, while getImageBoundsInView keeps the fractions.
    const float dx = wholePixels ? (float) (int) offsetX : offsetX;
    const float dy = wholePixels ? (float) (int) offsetY : offsetY;
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

SxRectF GenericAppDocument::getImageBoundsInView() const
{
    if (image == nullptr)
        return { 0, 0, 0, 0 };

    return imageRectInView (false);
}

float GenericAppDocument::getImageScaleFactor() const
{
    if (image == nullptr)
        return 1.0f;

    // Measured on the longer side: an image of 2048 by 1000 gives 2.0, and one smaller than 1024
    // gives less than 1.
    return (float) juce::jmax (image->width, image->height) / 1024.0f;
}

juce::Point<float> GenericAppDocument::getImageSize() const
{
    if (image == nullptr)
        return {};

    return { (float) image->width, (float) image->height };
}

void GenericAppDocument::repaintImageRegion (const SxRectF& region)
{
    if (postUnlessMessageThread ([region] (GenericAppDocument& view) { view.repaintImageRegion (region); }))
        return;

    if (image == nullptr || ! displayImage.isValid())
        return;

    // The overlay would cover the pixels about to be updated, so it is dropped first.
    setOverlayImage (nullptr);

    auto part = region;
    part.clipTo (SxRectF::wholeImage (image->width, image->height));
    image->drawIntoJuceImage (displayImage, part, true);

    // The edges are rounded outwards, and the inclusive right and bottom get one added. At zoom
    // 1.5 and offset 0, image columns 10 to 19 cover view pixels 15 to 30.
    const float x0 = std::floor (region.left) * zoom + offsetX;
    const float y0 = std::floor (region.top) * zoom + offsetY;
    const float x1 = std::ceil (std::ceil (region.right + 1.0f) * zoom + offsetX);
    const float y1 = std::ceil (std::ceil (region.bottom + 1.0f) * zoom + offsetY);
    const auto box = juce::Rectangle<float> (x0, y0, x1 - x0, y1 - y0)
                         .getIntersection (getLocalBounds().toFloat().expanded (1.0f));

    // A region scrolled out of view needs no repaint, but its pixels were already copied above and
    // show once it is panned back in.
    if (box.isEmpty())
        return;

    repaint ((int) box.getX(), (int) box.getY(), (int) box.getWidth(), (int) box.getHeight());

    // Paints before returning instead of waiting for the message loop, so the caller's update is
    // on screen at once.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

//==============================================================================
float GenericAppDocument::zoomStepBelow (float z) noexcept
{
    // The search runs from the top and is strict: 3.0 gives 2.0 and 1.0 gives 0.75. The lowest
    // step is the floor, so 0.125 stays as it is.
    for (int i = (int) std::size (zoomSteps); --i > 0;)
        if (z > zoomSteps[i])
            return zoomSteps[i];

    return zoomSteps[0];
}

float GenericAppDocument::zoomStepAbove (float z) noexcept
{
    // Up to the step of 8: the zoom-in button never goes beyond it.
    constexpr int highestTarget = 7;

    // Also strict, so 0.6 gives 0.75 and 1.0 gives 2.0. From 4 upwards the result is 8, even for a
    // zoom already above 8.
    for (int i = 0; i < highestTarget; ++i)
        if (z < zoomSteps[i])
            return zoomSteps[i];

    return zoomSteps[highestTarget];
}

void GenericAppDocument::keepViewCentre (float newZoom)
{
    // The offsets come first because getOffsetForZoom divides by the old zoom.
    const auto o = getOffsetForZoom (newZoom);
    offsetX = o.x;
    offsetY = o.y;
    zoom = newZoom;
}

void GenericAppDocument::zoomChanged()
{
    repaint();

    if (currentTool != nullptr)
        currentTool->viewChanged();
}

void GenericAppDocument::zoomOut()
{
    keepViewCentre (zoomStepBelow (zoom));
    zoomChanged();
}

void GenericAppDocument::zoomIn()
{
    // The table is "the step above", except that exactly a step moves up too.
    keepViewCentre (zoomStepAbove (zoom));
    zoomChanged();
}

// Scales the distance between the offset and the view centre, so the image point at the centre
// stays there. In a view 800 wide with offset 100, going from zoom 1 to 2 gives (100 - 400) * 2 +
// 400 = -200, and image x 300 is at view x 400 both times.
juce::Point<float> GenericAppDocument::getOffsetForZoom (float z) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    return { (offsetX - w * 0.5f) / zoom * z + w * 0.5f, (offsetY - h * 0.5f) / zoom * z + h * 0.5f };
}

// Keeps a strip of panMargin pixels of the picture inside the view: its left edge may go no
// further right than the width less the margin, and its right edge no further left than the
// margin. The same holds for top and bottom.
void GenericAppDocument::clampOffsetsToMargin()
{
    const auto size = getImageSize();
    const float w = (float) getWidth(), h = (float) getHeight();

    if (offsetX >= w - panMargin)
        offsetX = w - panMargin;
    if (size.x * zoom + offsetX <= panMargin)
        offsetX = panMargin - size.x * zoom;
    if (offsetY >= h - panMargin)
        offsetY = h - panMargin;
    if (size.y * zoom + offsetY <= panMargin)
        offsetY = panMargin - size.y * zoom;
}

void GenericAppDocument::setZoom (float z, bool animate)
{
    // The request is not used as given but moves up to the next step, so 0.6 becomes 0.75 and 1.0
    // becomes 2.0.
    const float newZoom = zoomStepAbove (z);

    if (animate)
    {
        const auto size = getImageSize();
        // The animated path centres the picture in the view and drops the current pan; the direct
        // path below keeps the view centre instead.
        startZoomAnimation (newZoom, ((float) getWidth() - size.x * newZoom) * 0.5f,
                            ((float) getHeight() - size.y * newZoom) * 0.5f);
        return;
    }

    keepViewCentre (newZoom);
    clampOffsetsToMargin();
    zoomChanged();
}

void GenericAppDocument::zoomAroundPoint (float z, juce::Point<float> viewPoint, bool animate)
{
    // Without animation the point is ignored and the zoom goes through the step table; the
    // animated path uses z exactly.
    if (! animate)
    {
        setZoom (z, false);
        return;
    }

    const auto o = getOffsetForZoom (z);
    // With this half factor a doubled zoom leaves the chosen point where it is. With the centre at
    // 400 and the point at 500, doubling alone would move it to 600, and the shift of 1 * (400 -
    // 500) brings it back to 500.
    const float r = z / zoom * 0.5f;
    startZoomAnimation (z, o.x + r * ((float) (getWidth() / 2) - viewPoint.x),
                        o.y + r * ((float) (getHeight() / 2) - viewPoint.y));
}

void GenericAppDocument::fitInWindow (bool animate)
{
    if (image == nullptr)
        return;

    const auto size = getImageSize();
    // The tighter side decides, with a margin of 5 percent. A 1600 by 600 image in an 800 by 600
    // view gives the smaller of 0.475 and 0.95, so it is 760 wide and starts at x 20.
    const float target = juce::jmin (0.95f * (float) getWidth() / size.x, 0.95f * (float) getHeight() / size.y);

    // A view without size (not laid out yet) keeps its zoom: zoom 0 would divide by zero later.
    if (! (target > 0.0f) || ! std::isfinite (target))
        return;

    const float x = ((float) getWidth() - size.x * target) * 0.5f;
    const float y = ((float) getHeight() - size.y * target) * 0.5f;

    if (animate)
    {
        startZoomAnimation (target, x, y);
        return;
    }

    zoom = target;
    offsetX = x;
    offsetY = y;
    zoomChanged();
}

void GenericAppDocument::actualSize()
{
    const auto size = getImageSize();
    zoom = 1.0f;
    offsetX = ((float) getWidth() - size.x) * 0.5f;
    offsetY = ((float) getHeight() - size.y) * 0.5f;
    zoomChanged();
}

void GenericAppDocument::panBy (juce::Point<float>& delta)
{
    const auto size = getImageSize();
    const float w = (float) getWidth(), h = (float) getHeight();

    // A step that would pass the limit pins the offset to it and clears that axis of delta, so the
    // additions at the end leave it there. The caller's delta then holds what was really applied
    // on top of the pin.
    if (delta.x + offsetX >= w - panMargin)
    {
        delta.x = 0.0f;
        offsetX = w - panMargin;
    }
    if (size.x * zoom + delta.x + offsetX <= panMargin)
    {
        delta.x = 0.0f;
        offsetX = panMargin - size.x * zoom;
    }
    if (delta.y + offsetY >= h - panMargin)
    {
        delta.y = 0.0f;
        offsetY = h - panMargin;
    }
    if (size.y * zoom + delta.y + offsetY <= panMargin)
    {
        delta.y = 0.0f;
        offsetY = panMargin - size.y * zoom;
    }

    offsetX += delta.x;
    offsetY += delta.y;
    repaint();
}

void GenericAppDocument::startZoomAnimation (float targetZoom, float targetX, float targetY)
{
    // Starts from the values on screen, so a call during a running animation carries on from where
    // that one stands.
    animStartZoom = zoom;
    animStartOffsetX = offsetX;
    animStartOffsetY = offsetY;
    animZoomChange = targetZoom - zoom;
    animOffsetXChange = targetX - offsetX;
    animOffsetYChange = targetY - offsetY;
    // Zero marks that no tick has come yet; the first tick puts in its own time.
    animStartTime = 0;
    animProgress = 0;
    animDuration = animationDurationMs;
    startTimer (animationTimer, animationTickMs);
}

void GenericAppDocument::timerCallback (int timerId)
{
    if (timerId != animationTimer)
        return;

    // Each tick stops the timer and starts it again only while progress is left, so the animation
    // ends by itself.
    stopTimer (animationTimer);
    const auto now = KitClock::get().getMillisecondCounter();

    if (animStartTime == 0)
        animStartTime = now;

    // The progress is the running sum of the times since the first tick (0, 30, 90, 180, …).
    animProgress = juce::jmin (animProgress + (int) (now - animStartTime), animDuration);

    const auto t = (float) animProgress, d = (float) animDuration;
    zoom = ease (sineEaseOut, t, animStartZoom, animZoomChange, d);
    // Offsets are cut to whole pixels on each tick, the last one included: a target of 20.5 ends
    // at 20. The zoom keeps its fraction.
    offsetX = (float) (int) ease (sineEaseOut, t, animStartOffsetX, animOffsetXChange, d);
    offsetY = (float) (int) ease (sineEaseOut, t, animStartOffsetY, animOffsetYChange, d);
    zoomChanged();

    if (animProgress < animDuration)
        startTimer (animationTimer, animationTickMs);
}

void GenericAppDocument::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // A picture that was fitted to the view stays fitted when a panel slides
    // in or out; a zoom the user chose is kept, centred as before.
    bool wasFitted = false;
    if (image != nullptr && previousWidth > 0.0f && previousHeight > 0.0f && ! isAnimatingZoom())
    {
        const auto size = getImageSize();
        if (size.x > 0.0f && size.y > 0.0f)
        {
            // Uses the same 0.95 rule as fitInWindow with the previous size, so it must run before
            // that size is overwritten below. The two factors have to change together, or a fitted
            // picture is no longer recognised.
            const float fitted = juce::jmin (0.95f * previousWidth / size.x, 0.95f * previousHeight / size.y);
            wasFitted = std::abs (zoom - fitted) <= fitted * 1.0e-4f;
        }
    }

    // The first layout has no earlier size and shifts nothing. Later, a view growing from 800 to
    // 1000 moves the picture by 100, which keeps the same image point at the centre.
    if (previousWidth != 0.0f || previousHeight != 0.0f)
    {
        offsetX += (w - previousWidth) * 0.5f;
        offsetY += (h - previousHeight) * 0.5f;
    }

    previousWidth = w;
    previousHeight = h;

    if (wasFitted)
        fitInWindow (false);
}

//==============================================================================
void GenericAppDocument::paintShadow (juce::Graphics& g, const SxRectF& r)
{
    // The shadow starts a few pixels inside the picture, which is drawn over it afterwards. For a
    // very small picture R - L turns negative, and draw then skips the edge pieces.
    const int L = (int) r.left + 5, R = (int) r.right - 3, T = (int) r.top + 5, B = (int) r.bottom - 3;
    g.setOpacity (shadowOpacity);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto draw = [&g] (const juce::Image& im, int x, int y, int w, int h)
    {
        if (im.isValid() && w > 0 && h > 0)
            g.drawImage (im, x, y, w, h, 0, 0, im.getWidth(), im.getHeight());
    };
    const auto corner = [&] (const char* name, bool left, bool upper)
    {
        const auto im = shadowImage (name);
        const int w = im.getWidth(), h = im.getHeight();
        // Shadow images are drawn at half their pixel size. A left corner 40 pixels wide covers L
        // - 20 to L, while a right corner starts at R; the edge pieces are stretched between them.
        draw (im, left ? L - w / 2 : R, upper ? T - h / 2 : B, w / 2, h / 2);
    };

    corner ("doc_shadow-up-L", true, true);
    corner ("doc_shadow-up-R", false, true);
    corner ("doc_shadow-low-L", true, false);
    corner ("doc_shadow-low-R", false, false);

    const auto top = shadowImage ("doc_shadow-cntr-T");
    draw (top, L, T - top.getHeight() / 2, R - L, top.getHeight() / 2);
    const auto bottom = shadowImage ("doc_shadow-cntr-B");
    draw (bottom, L, B, R - L, bottom.getHeight() / 2);
    const auto left = shadowImage ("doc_shadow-cntr-L");
    draw (left, L - left.getWidth() / 2, T, left.getWidth() / 2, B - T);
    const auto right = shadowImage ("doc_shadow-cntr-R");
    draw (right, R, T, right.getWidth() / 2, B - T);

    // No graphics state is saved here, so without this reset the pictures drawn next would take on
    // the shadow's opacity.
    g.setOpacity (1.0f);
}

void GenericAppDocument::paintBackdrop (juce::Graphics& g, const SxRectF& r)
{
    if (isTouchHost (shell))
        return;

    juce::Graphics::ScopedSaveState state (g);
    int red = 255, green = 255, blue = 255, alpha = 0;

    if (auto* shell = KitShell::get())
    {
        auto& settings = shell->getUserSettings();
        red = settings.getIntValue ("backgroundColor.red", 255);
        green = settings.getIntValue ("backgroundColor.green", 255);
        blue = settings.getIntValue ("backgroundColor.blue", 255);
        // The default alpha of 0 leaves the checks visible until a background colour is set; an
        // opaque colour hides them.
        alpha = settings.getIntValue ("backgroundColor.alpha", 0);
    }

    const juce::Rectangle<int> box ((int) r.left, (int) r.top, (int) (r.right - r.left + 1.0f), (int) (r.bottom - r.top + 1.0f));
    g.setColour (juce::Colour::fromRGB (120, 120, 120));
    g.fillRect (box);

    g.reduceClipRegion (box);
    const auto light = juce::Colour::fromFloatRGBA (0.9f, 0.9f, 0.9f, 0.4f);
    const auto dark = juce::Colour::fromFloatRGBA (0.5f, 0.5f, 0.5f, 0.4f);
    const auto clip = g.getClipBounds().getIntersection (box);

    // Starts at the last check boundary at or before the clip, counted from the box corner, so
    // partial repaints line up with what is on screen. With the box at 10 and the clip at 45, the
    // first column is at 10 + 32 = 42.
    for (int y = box.getY() + ((clip.getY() - box.getY()) / checkSize) * checkSize; y < clip.getBottom(); y += checkSize)
        for (int x = box.getX() + ((clip.getX() - box.getX()) / checkSize) * checkSize; x < clip.getRight(); x += checkSize)
        {
            const bool first = (((x - box.getX()) / checkSize) + ((y - box.getY()) / checkSize)) % 2 == 0;
            g.setColour (first ? light : dark);
            g.fillRect (x, y, checkSize, checkSize);
        }

    g.setColour (juce::Colour::fromFloatRGBA ((float) red / 255.0f, (float) green / 255.0f, (float) blue / 255.0f,
                                              (float) alpha / 255.0f));
    g.fillRect (box);
}

void GenericAppDocument::paint (juce::Graphics& g)
{
    if (image == nullptr || ! displayImage.isValid())
        return;

    const bool toolPaints = currentTool != nullptr && currentTool->isActive();

    if (toolPaints)
    {
        currentTool->document = this;
        if (! toolPaintingSuspended)
            currentTool->paintUnderImage (g);
    }

    const auto r = imageRectInView (true);
    paintShadow (g, r);
    paintBackdrop (g, r);

    // Adds back the one that the inclusive bounds leave out.
    const juce::Rectangle<float> target (r.left, r.top, r.right - r.left + 1.0f, r.bottom - r.top + 1.0f);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    const auto drawWhole = [&g, &target] (const juce::Image& im)
    {
        g.drawImage (im, target, juce::RectanglePlacement::stretchToFit);
    };

    // The overlay replaces the main image, while the second image and the mask tint go on top.
    // They share one target rectangle, so copies of another size still line up.
    drawWhole (overlayDisplayImage.isValid() ? overlayDisplayImage : displayImage);

    if (secondDisplayImage.isValid())
        drawWhole (secondDisplayImage);

    if (maskDisplayImage.isValid())
        drawWhole (maskDisplayImage);

    if (layerManager != nullptr && layerManager->getSelectedLayers().size() == 1)
        if (auto* layer = layerManager->getSelectedLayer())
            layer->paintOverlay (g, *this, { r.left, r.top, r.right - r.left, r.bottom - r.top },
                                 { 0, 0, getWidth() - 1, getHeight() - 1 });

    // The pointer is tested again because the layer's own painting ran since toolPaints was set.
    if (toolPaints && currentTool != nullptr)
    {
        currentTool->document = this;
        if (! toolPaintingSuspended)
            currentTool->paintOverImage (g, r);
    }
}

//==============================================================================
template <class Fn>
void GenericAppDocument::forward (const juce::MouseEvent& e, Fn&& call)
{
    // Events are dropped when no tool is active or no image is loaded, though the pointer list has
    // been updated by then.
    if (currentTool == nullptr || ! currentTool->isActive() || image == nullptr)
        return;

    currentTool->document = this;
    call (*currentTool, e);
}

void GenericAppDocument::mouseDown (const juce::MouseEvent& e)
{
    const int source = e.source.getIndex();

    // A release that a modal overlay swallowed leaves its pointer behind: the
    // new press drops it, and a stroke it left open is closed before a new one.
    const int dropped = activeMouseEvents.dropReleased ([source] (int s)
    {
        // A new press from this source proves that its earlier one is over, so it is never kept.
        if (s == source)
            return false;
        auto* src = juce::Desktop::getInstance().getMouseSource (s);
        return src != nullptr && src->isDragging();
    });

    // Called directly rather than through forward, so a tool that has become inactive can still
    // close its stroke.
    if (currentTool != nullptr && (dropped > 0 || currentTool->hasOpenStroke()))
    {
        currentTool->document = this;
        currentTool->closeOpenStroke();
    }

    // Recorded before forwarding, because a tool such as the pan tool counts the active pointers
    // while it handles the press.
    activeMouseEvents.press (source, e.position);
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseDown (ev); });
}

void GenericAppDocument::mouseDrag (const juce::MouseEvent& e)
{
    activeMouseEvents.drag (e.source.getIndex(), e.position);
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseDrag (ev); });
}

void GenericAppDocument::mouseUp (const juce::MouseEvent& e)
{
    // The tool therefore sees the list as it stands after the release.
    activeMouseEvents.release (e.source.getIndex());
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseUp (ev); });
}

void GenericAppDocument::mouseMove (const juce::MouseEvent& e)
{
    // Hover events leave the pointer list alone; it changes only with presses, drags and releases.
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseMove (ev); });
}

void GenericAppDocument::mouseEnter (const juce::MouseEvent& e)
{
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseEnter (ev); });
}

void GenericAppDocument::mouseExit (const juce::MouseEvent& e)
{
    forward (e, [] (SxTool& t, const juce::MouseEvent& ev) { t.toolMouseExit (ev); });
}
