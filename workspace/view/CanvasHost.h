#pragma once

#include "core/SxRectF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppDocument;
class SxImageRgbaBytes;
class SxTool;

/** What the document view and the canvas tools ask of the main component.
    The shell implements it and installs itself; tests install a recording
    fake. Message thread only. */
class CanvasHost
{
public:
    virtual ~CanvasHost() = default;

    /** Renders the layer stack inside region (image coordinates) at once and
        shows it through the view's repaintImageRegion. */
    virtual void renderRegion (const SxRectF& region, bool flag) = 0;

    /** 0 when started by the user; 5 and 6 are the touch hosts, where two
        pointers zoom and pan. */
    virtual int getHostKind() const = 0;

    /** Makes the tool current (null: none); see the main component. */
    virtual void setActiveTool (SxTool* tool) = 0;

    /** The image the eye dropper reads by default; null when none. */
    virtual SxImageRgbaBytes* getWorkingImage() = 0;

    /** Lets the one selected layer draw over the view; nothing by default. */
    virtual void paintSelectedLayerOverlay (juce::Graphics&, GenericAppDocument&, const SxRectF& imageInView,
                                            const SxRectF& viewRect) {}

    static CanvasHost* get();
    /** Installs a host (not owned); null removes it. */
    static void install (CanvasHost* host);
};
