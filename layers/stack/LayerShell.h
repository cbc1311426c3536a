#pragma once

#include "core/SxRectF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxTool;

/** The main component's services that layers and the layer manager reach
    without a LayerCallback: the shell implements these and installs itself;
    layer tests install a fake. Everything here runs on the message thread,
    except that nothing here is called from a render.

    While none is installed the answers are those of a stack without an
    application: no layer limit, no indicator, no container, and renders and
    tool changes do nothing.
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

    /** Renders the box of the stack now and shows it (returns at once while a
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

    /** Sets the text of the panel title label above the layers' panels, without
        notification; nothing while no application is installed. */
    virtual void setPanelTitle (const juce::String& title) {}

    /** Shows or hides the main component's "randomizeEffectButton"; nothing while
        no application is installed. */
    virtual void setRandomizeButtonVisible (bool visible) {}

    /** The installed shell, or null. */
    static LayerShell* get();

    /** Installs a shell (not owned; it must outlive its use); null removes it. */
    static void install (LayerShell* shell);
};
