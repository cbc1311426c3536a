#pragma once

#include "core/SxRectF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ColorHistoryAddon;
class SxTool;

/** The main component's services that layers and the layer manager reach
    without a LayerCallback. Whoever makes a LayerManager hands it its shell
    (the main component, or a test's fake); a layer reaches it through its
    manager (Layer::getShell), a tool through the layer that holds it, so two
    stacks in one process each reach their own. Everything here runs on the
    message thread, except that nothing here is called from a render.

    A stack without a shell answers as one without an application: no layer
    limit, no indicator, no container, and renders and tool changes do nothing.
*/
class LayerShell
{
public:
    virtual ~LayerShell() = default;

    /** The most user layers a stack may hold; -1 means no limit. */
    virtual int getMaxLayerCount() const = 0;

    /** Whether the render requested after an undo reload shows the "Rendering..."
        indicator (elsewhere called indicatesRestoreRender). */
    virtual bool showsRenderIndicator() const = 0;

    /** Renders the box of the stack on the next display frame and shows it (returns at once while a
        render thread runs); null means the whole image. */
    virtual void renderRegion (const SxRectF* box, bool flag) = 0;

    /** The component that hosts the layers' control panels; null before it exists. */
    virtual juce::Component* getControlContainer() = 0;

    /** Makes the tool the document's active canvas tool (null: none). */
    virtual void setActiveTool (SxTool* tool, bool flag) = 0;

    /** The tool is about to be deleted: when it is the current canvas tool, the
        main component and the document view forget it. */
    virtual void forgetTool (SxTool* tool) = 0;

    /** Whether the application was started by a host of that kind (1: any host). */
    virtual bool isHostMode (int kind) const = 0;

    /** Clears the layers and sets the defaults for the working image (the layer
        list's "Reset Layers"); nothing while no application is installed. */
    virtual void resetProjectForNewImage (bool keepImage) {}

    /** The next full render needs no "Rendering..." indicator (a visibility
        change that only recomposes); the shell may ignore it. */
    virtual void suppressRenderIndicatorOnce() {}

    /** The main component's colour history, which the brush panels' colour
        picker shows; null without one. */
    virtual ColorHistoryAddon* getColourHistory() { return nullptr; }

    /** Shows the text in the panel's title label. */
    virtual void setPanelTitle (const juce::String& title) {}

    /** Shows or hides the main component's "randomizeEffectButton". */
    virtual void setRandomizeButtonVisible (bool shouldBeVisible) {}

    /** Whether the view shows the unedited photograph while the compare button is held. */
    virtual bool isShowingOriginal() const { return false; }

    /** The layer rebuilt its panel while it is shown: put its new pages in place of the old. */
    virtual void showLayerPanel (class Layer* layer) {}
};
