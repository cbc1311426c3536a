#pragma once

#include "layers/stack/LayerSaveOptions.h"
#include "layers/stack/RenderContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SxImageRgbaBytes;
class SxPropertySet;

/** An add-on: a tool panel that a layer owns (brushes, detail ellipses). It
    registers with its layer when constructed and unregisters when deleted; the
    layer calls it in registration order. The layer type creates it in its
    constructor and hands it to the layer (Layer::adoptAddon), which deletes it
    after the controls are gone; one the layer does not own goes before the
    layer. Everything runs on the message thread except render. */
class AddonCallback
{
public:
    explicit AddonCallback (Layer* owner);
    virtual ~AddonCallback();

    virtual void updateControls() {}

    /** A widget of the layer's panel changed; tell which one it is. The layer ignores the result. */
    virtual bool controlChanged (juce::Component* control) = 0;

    /** Makes the add-on's canvas tools (called by its own createControls). */
    virtual void createTools() {}

    /** Creates the tools, registers them with the layer (Layer::addTool) and builds the controls. */
    virtual void createControls (Layer* layer) = 0;

    /** Reads the add-on's keys, before the layer reads its own. */
    virtual void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) = 0;

    /** Writes the add-on's keys, before the layer writes its own. */
    virtual void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) = 0;

    /** A new source image: cached masks are dropped. */
    virtual void sourceImageChanged (SxImageRgbaBytes* image, bool flag) = 0;

    /** Unregisters and deletes the add-on's tools and controls; safe to call twice. */
    virtual void removeControls() = 0;

    /** The document changed size: keep a copy of the data and rescale it. */
    virtual void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) = 0;

    /** Puts back the copy made by documentResized. */
    virtual void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) = 0;

    /** Runs on the rendering thread before the layer prepares its image. */
    virtual void render (RenderContext& context) {}

    Layer* const owner;

private:
    JUCE_DECLARE_NON_COPYABLE (AddonCallback)
};
