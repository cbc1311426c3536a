/*
 * Runs a crop from opening the panel to handing over the cut picture. start clones the original,
 * builds the panel inside a call-out and, where allowed, waits in a modal loop. Events from the
 * panel and the call-out arrive in controlChanged, which leads to apply or end; apply cuts from
 * the clone, closes the panel and passes the result to the host. The last applied rectangle and
 * aspect are kept for the next opening.
 */
#include "app/ui/CropFlow.h"

#include "app/ui/OverlayHost.h"
#include "app/ui/MainLayout.h"
#include "imaging/SxImageGeometry.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "workspace/crop/CropController.h"

namespace
{
constexpr float panelShare = 1.5f; // the panel's side is the window's smaller side divided by this
}

CropFlow::CropFlow (Host h) : host (std::move (h)) {}

CropFlow::~CropFlow()
{
    // The call-out was built around the panel, so it is destroyed first.
    callOut.reset();
    ownedPanel.reset();
}

std::optional<juce::Rectangle<int>> CropFlow::pixelRectangle (int width, int height, SxRectF r, bool square)
{
    // Clamping does not reliably remove a NaN, and converting one to int is undefined, so such
    // rectangles are refused here.
    if (width <= 0 || height <= 0 || ! std::isfinite (r.left) || ! std::isfinite (r.top)
        || ! std::isfinite (r.right) || ! std::isfinite (r.bottom))
        return std::nullopt;
    const float left = juce::jlimit (0.0f, 1.0f, r.left), top = juce::jlimit (0.0f, 1.0f, r.top);
    const float right = juce::jlimit (0.0f, 1.0f, r.right), bottom = juce::jlimit (0.0f, 1.0f, r.bottom);
    // A 300 x 200 image with the rectangle 0.25, 0.5, 0.75, 1.0 gives x 75, y 100, width 150 and
    // height 100; with square set, the size becomes 100 x 100 from the same top left corner.
    const int x = (int) ((float) width * left), y = (int) ((float) height * top);
    const int w = (int) ((right - left) * (float) width), h = (int) ((bottom - top) * (float) height);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // Truncation may reach one pixel past the edge; the copy never does.
    juce::Rectangle<int> area (x, y, juce::jmin (w, width - x), juce::jmin (h, height - y));
    if (square)
    {
        const int side = juce::jmin (area.getWidth(), area.getHeight());
        area.setSize (side, side);
    }
    return area;
}

SxRef<SxImageRgbaBytes> CropFlow::cropImage (const SxImageRgbaBytes& sourceImage, SxRectF normalised, bool square)
{
    const auto area = pixelRectangle (sourceImage.width, sourceImage.height, normalised, square);
    if (! area || area->isEmpty())
        return {};
    auto result = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (area->getWidth(), area->getHeight()));
    if (result->width != area->getWidth() || result->height != area->getHeight())
        return {};
    // The region names its last pixel, not the one after it: an area at x 10 with width 5 runs
    // from 10 to 14.
    const SxRectF region ((float) area->getX(), (float) area->getY(), (float) (area->getRight() - 1), (float) (area->getBottom() - 1));
    copyRect (*result, sourceImage, region, { 0.0f, 0.0f });
    return result;
}

void CropFlow::start()
{
    auto* original = host.getOriginalImage();
    // A call while the call-out is open does nothing, so the running crop keeps its source and
    // panel.
    if (callOut != nullptr || original == nullptr || original->width <= 0 || original->height <= 0)
        return;
    source = original->clone();

    ownedPanel = std::make_unique<CropController> (&host.services);
    panel = ownedPanel.get();
    panel->owner = this;
    panel->onCancel = [this] { end(); };
    panel->uneditedImage = source.get();
    auto* top = host.window.getTopLevelComponent();
    auto& window = top != nullptr ? *top : host.window;
    // A 1200 x 900 window gives the smaller of 800 and 600, so the panel is 600 x 600.
    const int side = (int) juce::jmin ((float) window.getWidth() / panelShare, (float) window.getHeight() / panelShare);
    panel->setSize (side, side);

    // The panel takes the keyboard focus as it builds, so it goes on screen first.
    juce::Rectangle<int> target;
    if (auto* button = host.window.findChildWithID ("cropButton"))
        target = button->getBounds();
    callOut = std::make_unique<SxCallOutBox> (*panel, target, &host.window, false);
    callOut->owner = this;
    panel->buildPanel();
    // An empty box means that no crop is remembered, and the panel then keeps its own starting
    // rectangle.
    if (! (lastRect == SxRectF::emptyBox()))
        panel->setCropRect (lastRect, lastAspect);
    host.overlays.show (callOut.get(), false);

#if JUCE_MODAL_LOOPS_PERMITTED
    if (! runsModalLoop)
        return;
    // The main component can be deleted while the nested loop runs; in that case start returns
    // without touching a member again.
    juce::Component::SafePointer<juce::Component> mainAlive (&host.window);
    callOut->runModalLoop();
    if (mainAlive == nullptr)
        return;
    // A quit asked for while the panel was up acts now that its loop is over.
    if (host.quitIfRequested)
        host.quitIfRequested();
#endif
}

void CropFlow::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return;
    if (callOut != nullptr && control == callOut.get())
    {
        end();
        return;
    }
    if (panel != nullptr && control == static_cast<juce::Component*> (panel->getApplyButton()))
        apply();
}

void CropFlow::apply()
{
    int aspect = 0;
    auto r = panel->getCropRect (&aspect);
    // Only the outer edges are limited here, so the rectangle remembered below never reaches
    // outside the picture.
    r.left = juce::jmax (0.0f, r.left);
    r.top = juce::jmax (0.0f, r.top);
    r.right = juce::jmin (1.0f, r.right);
    r.bottom = juce::jmin (1.0f, r.bottom);
    constexpr int squareAspect = 1; // the panel's "Square" choice
    auto cropped = source != nullptr ? cropImage (*source, r, aspect == squareAspect) : SxRef<SxImageRgbaBytes>();
    if (cropped == nullptr)
        return; // an empty or inverted rectangle leaves the photograph and the panel as they are

    lastRect = r;
    lastAspect = aspect;
    host.stopStyleThumbnails();
    // Closing releases the source clone, but the cropped picture is an image of its own. The panel
    // is off the screen before the original changes.
    end();
    host.replaceOriginal (std::move (cropped));
}

void CropFlow::end()
{
    // Moving the call-out into a local makes isRunning false at once, and a nested call to end
    // finds no box to close a second time.
    auto box = std::move (callOut);
    if (ownedPanel != nullptr)
        MainLayout::dropAllPositioners (*ownedPanel);
    if (box != nullptr)
    {
        host.overlays.hide (box.get());
        if (box->isCurrentlyModal (false))
            box->exitModalState (0);
    }
    box.reset();
    // Escape's report may still be on its way: the panel goes once messages run.
    if (ownedPanel != nullptr)
    {
        // The panel outlives this call, so its links back to the flow are cut before it is handed
        // to the message.
        ownedPanel->owner = nullptr;
        ownedPanel->onCancel = nullptr;
        // The empty message only holds the panel, which is deleted along with it. A shared pointer
        // is used because the callback must be copyable.
        juce::MessageManager::callAsync ([doomed = std::shared_ptr<CropController> (ownedPanel.release())] {});
    }
    panel = nullptr;
    source = {};
}
