#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxRectF.h"
#include "kit/SxCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class CropController;
class OverlayHost;
class StyleBrowserServices;
class SxCallOutBox;

/** The crop button's flow: a crop panel in a call-out over a copy of the
    in-memory original, and on Apply a new original cut from that copy.
    The source is taken from memory (not from a file written when the image was
    opened), so a crop never works on a missing or stale picture. Message thread only. */
class CropFlow : public SxControlChangedCallback
{
public:
    /** What the flow needs of the main component. */
    struct Host
    {
        /** The main component: the call-out's parent, holding "cropButton". */
        juce::Component& window;
        /** What the crop panel asks of the application. */
        StyleBrowserServices& services;
        OverlayHost& overlays;
        /** The in-memory original (null when none is open). */
        std::function<SxImageRgbaBytes*()> getOriginalImage;
        /** Quits the program when a quit was asked for meanwhile. */
        std::function<void()> quitIfRequested;
        std::function<void()> stopStyleThumbnails;
        /** Makes the cropped picture the new original and working image. */
        std::function<void (SxRef<SxImageRgbaBytes>)> replaceOriginal;
    };

    explicit CropFlow (Host host);
    ~CropFlow();

    /** The pixel rectangle a normalised rectangle selects in a w x h image: the
        rectangle is clamped to (0, 0, 1, 1) first; empty or inverted results
        are refused. square: both sides become the shorter one (the panel's
        square is square on its preview, whose pixels are not the image's). */
    static std::optional<juce::Rectangle<int>> pixelRectangle (int width, int height, SxRectF normalised, bool square = false);

    /** The rectangle's pixels as a new image; null when the rectangle is refused. */
    static SxRef<SxImageRgbaBytes> cropImage (const SxImageRgbaBytes& source, SxRectF normalised, bool square = false);

    /** Opens the panel and runs it modally until it closes (the crop button). */
    void start();
    bool isRunning() const noexcept { return callOut != nullptr; }
    /** Tests drive the open panel from outside instead of a nested loop. */
    bool runsModalLoop = true;

    /** The panel's Apply and the call-out's dismissal arrive here; Escape comes through the panel's onCancel. */
    void controlChanged (juce::Component* control) override;

    /** Forgotten when another image or project is opened. */
    void clearLastRectangle() noexcept { lastRect = {}; lastAspect = 0; }
    SxRectF getLastRectangle() const noexcept { return lastRect; }

    CropController* getPanel() const noexcept { return panel; }
    SxCallOutBox* getCallOut() const noexcept { return callOut.get(); }

private:
    void apply();
    void end();

    Host host;
    SxRef<SxImageRgbaBytes> source;
    std::unique_ptr<CropController> ownedPanel;
    CropController* panel = nullptr;
    std::unique_ptr<SxCallOutBox> callOut;
    SxRectF lastRect;
    int lastAspect = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropFlow)
};
