#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the kit's tab and tool bars need from the canvas tools, the layers and
    the main component, which live in higher areas and implement these. */

class SxToolBarItem;

/** The owner side of a canvas tool. */
class SxToolCallback
{
public:
    /** A control of a tool's options panel changed; the kit's implementations leave it empty. */
    virtual void toolControlChanged (juce::Component* control) {}

    /** Called by the tool's setActive with the tool and its new state. */
    virtual void toolActivated (SxToolBarItem* tool, bool active) {}

protected:
    ~SxToolCallback() = default;
};

/** A canvas tool as the tool bar sees it: a button-like component with an
    options panel, both owned by the tool (or its layer), never by the bar.
    The canvas tools of the workspace derive from it. */
class SxToolBarItem
{
public:
    virtual ~SxToolBarItem() = default;

    virtual bool isActive() const = 0;

    /** Sets the flag, then tells toolCallback (toolActivated) before any other callback. */
    virtual void setActive (bool active) = 0;

    /** The tool's button, placed on the bar. */
    virtual juce::Component& getToolComponent() = 0;

    /** The options panel (named "toolUIComponent"), shown while the tool is current; may be null. */
    virtual juce::Component* getToolUIComponent() = 0;

    /** The first callback; the tool bar sets itself here. Not owned. */
    SxToolCallback* toolCallback = nullptr;
};

/** A layer as the tool bar reads it. */
class SxToolLayer
{
public:
    /** The layer's tools in the order added. */
    virtual juce::Array<SxToolBarItem*> getTools() = 0;
    /** The layer's current tool, or null. */
    virtual SxToolBarItem* getCurrentTool() = 0;

protected:
    ~SxToolLayer() = default;
};

/** The layer manager and main component as the tool bar reads them. */
class SxToolBarSource
{
public:
    virtual int getNumSelectedLayers() = 0;
    /** The first selected layer (or sub-layer), null when none. */
    virtual SxToolLayer* getSelectedLayer() = 0;
    /** The tools that belong to the document rather than a layer (a copy). */
    virtual juce::Array<SxToolBarItem*> getDocumentTools() = 0;
    /** The pan tool, null before the interface is built. */
    virtual SxToolBarItem* getDefaultTool() = 0;
    /** Makes the tool the current canvas tool (see the main component). */
    virtual void setActiveTool (SxToolBarItem* tool) = 0;

protected:
    ~SxToolBarSource() = default;
};

/** Where a layer records the tab page the user chose. */
class SxTabIndexStore
{
public:
    virtual void setCurrentTabIndex (int index) = 0;

protected:
    ~SxTabIndexStore() = default;
};
