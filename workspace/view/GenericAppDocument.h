#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "kit/KitClock.h"
#include "layers/tools/CanvasView.h"
#include "workspace/view/PointerTracker.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LayerCallback;
class LayerManager;
class LayerShell;
class SxTool;

/** The canvas: shows the rendered layer stack at a zoom and a pan offset,
    with a drop shadow and a backdrop around it, optional overlay, second and
    mask images over it, and hands its mouse events and paint hooks to the
    current canvas tool.

    The image setters and repaintImageRegion work synchronously on the message
    thread; called from another thread they post themselves there, so that a
    render thread never waits for the message-manager lock. The view holds one
    reference on every image it shows, except the mask (its owner keeps it). */
class GenericAppDocument : public juce::Component,
                           public KitMultiTimer,
                           public CanvasView
{
public:
    /** shell: the application's services (not owned; it must outlive the view);
        null makes a view that no host started. */
    explicit GenericAppDocument (LayerShell* shell = nullptr);
    ~GenericAppDocument() override;

    /** The shell the view was given, or null. */
    LayerShell* getShell() const noexcept { return shell; }

    /** The one view of the process (set by the constructor, cleared by the destructor). */
    static GenericAppDocument* instance;

    //==============================================================================
    juce::Point<float> imageToView (juce::Point<float> p) const noexcept;
    juce::Point<float> viewToImage (juce::Point<float> p) const noexcept;
    SxRectF imageRectToView (const SxRectF& r) const noexcept;
    SxRectF viewRectToImage (const SxRectF& r) const noexcept;

    //==============================================================================
    virtual void setOverlayImage (SxImageRgbaBytes* overlay);
    virtual void setSecondImage (SxImageRgbaBytes* second, const SxRectF* region = nullptr);
    virtual void setMaskOverlay (SxImageAlphaByte* mask, const SxRectF* region = nullptr);
    virtual SxRectF getImageBounds() const;
    SxRectF getImageBoundsInView() const override;
    /** max (width, height) / 1024 of the image; 1 without one. */
    virtual float getImageScaleFactor() const;
    virtual juce::Point<float> getImageSize() const;
    virtual void setImage (SxImageRgbaBytes* newImage);
    /** Copies region (image coordinates) of the shown image into the display
        copy, repaints the matching view box and flushes it to the screen. */
    virtual void repaintImageRegion (const SxRectF& region);
    virtual void zoomOut();
    virtual void zoomIn();
    virtual void setZoom (float z, bool animate);
    virtual juce::Point<float> getOffsetForZoom (float z) const;
    virtual void zoomAroundPoint (float z, juce::Point<float> viewPoint, bool animate);
    virtual void fitInWindow (bool animate);
    virtual void actualSize();
    /** Moves the image by delta, keeping 45 view pixels of it inside; delta is in and out. */
    virtual void panBy (juce::Point<float>& delta);
    void panBy (juce::Point<float>&& delta) { auto d = delta; panBy (d); }

    /** The zoom steps: the one below z, and the one above it. */
    static float zoomStepBelow (float z) noexcept;
    static float zoomStepAbove (float z) noexcept;

    //==============================================================================
    float getZoom() const noexcept { return zoom; }
    juce::Point<float> getOffset() const noexcept { return { offsetX, offsetY }; }
    void setOffset (juce::Point<float> o) noexcept { offsetX = o.x; offsetY = o.y; }
    const PointerTracker& getActiveMouseEvents() const noexcept { return activeMouseEvents; }
    SxImageRgbaBytes* getImage() const noexcept { return image.get(); }
    const juce::Image& getDisplayImage() const noexcept { return displayImage; }
    const juce::Image& getOverlayDisplayImage() const noexcept { return overlayDisplayImage; }
    const juce::Image& getMaskDisplayImage() const noexcept { return maskDisplayImage; }
    bool isAnimatingZoom() const { return isTimerRunning (animationTimer); }

    bool toolPaintingSuspended = false;
    SxTool* currentTool = nullptr;
    /** The stack whose one selected layer may draw over the view; set by the main component. */
    LayerManager* layerManager = nullptr;
    /** The main component as the layers see it (the working image); set by the main component. */
    LayerCallback* layerCallback = nullptr;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;

    static constexpr int animationTimer = 100;
    /** About 33 frames a second: smooth zoom steps without loading the
        message thread. */
    static constexpr int animationTickMs = 30;
    static constexpr int animationDurationMs = 400;
    /** View pixels of the image that panning always leaves inside the view. */
    static constexpr float panMargin = 45.0f;
    /** Red at alpha 89 (about 35 %), as a packed colour word. */
    static constexpr juce::uint32 maskTint = 0xff59u;

private:
    LayerShell* const shell;
    template <class Fn>
    bool postUnlessMessageThread (Fn&& fn);
    void refreshDisplay (juce::Image& display, const SxImageRgbaBytes& source);
    void keepViewCentre (float newZoom);
    void clampOffsetsToMargin();
    void startZoomAnimation (float targetZoom, float targetX, float targetY);
    void zoomChanged();
    void rebuildMaskTint (const SxRectF* region);
    SxRectF imageRectInView (bool wholePixels) const;
    void paintShadow (juce::Graphics&, const SxRectF& r);
    void paintBackdrop (juce::Graphics&, const SxRectF& r);
    template <class Fn>
    void forward (const juce::MouseEvent& e, Fn&& call);

    float zoom = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    SxRef<SxImageRgbaBytes> image;
    juce::Image displayImage;
    std::unique_ptr<juce::ImageComponent> placeholder;
    SxRef<SxImageRgbaBytes> overlayImage;
    juce::Image overlayDisplayImage;
    SxRef<SxImageRgbaBytes> secondImage;
    juce::Image secondDisplayImage;
    SxImageAlphaByte* maskImage = nullptr;
    SxRef<SxImageRgbaBytes> maskTintImage;
    juce::Image maskDisplayImage;

    float animStartZoom = 0, animStartOffsetX = 0, animStartOffsetY = 0;
    float animZoomChange = 0, animOffsetXChange = 0, animOffsetYChange = 0;
    juce::uint32 animStartTime = 0;
    int animProgress = 0, animDuration = animationDurationMs;

    PointerTracker activeMouseEvents;
    float previousWidth = 0.0f, previousHeight = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GenericAppDocument)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppDocument)
};
