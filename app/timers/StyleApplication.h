#pragma once

#include "app/timers/DeferredWork.h"
#include "kit/SxCallbacks.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"

/** What applying a style asks of the main component. */
class StyleApplicationHost
{
public:
    virtual ~StyleApplicationHost() = default;

    /** A render thread exists or a render is about to start: a style chosen now is dropped. */
    virtual bool isRenderBusy() = 0;
    /** No canvas tool stays active across an effect style. */
    virtual void dropActiveTool() = 0;
    /** The stack changed: the layer list rebuilds its rows (its add button follows
        the layer count there), and a selected layer other than the photograph gets
        its adjust panel. */
    virtual void stackChanged() = 0;
    virtual void addUndoPoint() = 0;
    virtual void requestFullRender() = 0;
    virtual void removeBusyIndicator() = 0;
    /** Told when the "Too Many Layers" alert is answered. */
    virtual SxControlChangedCallback* getAlertCallback() = 0;
    /** The product works on the layers selected in the list. */
    virtual bool usesLayerSelection() const = 0;
};

/** Applies the style file the user chose, a short moment after the choice:
    the choice restarts the style timer, so of several quick clicks only the
    last style is applied. An effect style replaces the stack, a layer style
    adds its layers; a style that would take the stack past the layer limit
    changes nothing and says so. A file that is not a readable style changes
    nothing and says nothing (the browser lists whatever lies in the folders). */
class StyleApplication
{
public:
    StyleApplication (DeferredWork& deferredWork, LayerManager& manager, LayerCallback* layerCallback,
                      StyleApplicationHost& host);
    ~StyleApplication();

    /** Remembers the file and (re)starts the style timer. */
    void presetChosen (const juce::File& file);

    /** The style timer's work. */
    void applyPendingStyle();

    /** Applies the file now, as the style timer would. */
    void apply (const juce::File& file)
    {
        pending = file;
        applyPendingStyle();
    }

    const juce::File& getPendingFile() const noexcept { return pending; }

    static constexpr const char* exceededAlertName = "ExceededLayers";

private:
    void removeUserLayerControls();
    void applyToFirstUserLayer (SxPropertySet& set);

    DeferredWork& deferredWork;
    LayerManager& manager;
    LayerCallback* layerCallback;
    StyleApplicationHost& host;
    juce::File pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleApplication)
};
