#pragma once

#include <juce_core/juce_core.h>

class Layer;

/** What the style browser and the crop panel ask of the main component beyond
    the kit's shell (settings, overlays, the main component) and the layer shell
    (host kind). The main component implements it and hands itself to the
    browser, its image list and the crop panel as they are made; tests hand
    them a recording fake. Message thread only.

    Given none (null), they answer as a window without a photo: no layer
    types, the layered mode, no working image, and the save dialog does not
    open.
*/
class StyleBrowserServices
{
public:
    virtual ~StyleBrowserServices() = default;

    /** The layer types of the current category, in tab order (not owned). */
    virtual juce::Array<Layer*> getCurrentLayerPrototypes() = 0;

    /** The first user layer of the main stack, whose type names the style
        folder outside the layered mode; null when there is none. */
    virtual Layer* getFirstUserLayer() = 0;

    /** Whether the user selects layers in a list (effect styles then share one folder). */
    virtual bool usesLayerSelection() const = 0;

    /** Whether a photograph is loaded (clicks on styles do nothing without one). */
    virtual bool hasWorkingImage() const = 0;

    /** Opens the naming dialog that saves the current stack as a style. */
    virtual void showSavePresetDialog() = 0;

    /** The crop's confirmation was declined: the main component forgets the crop it was about to make. */
    virtual void clearCropPending() = 0;

    /** The layered mode, also without services. */
    static bool layeredMode (const StyleBrowserServices* services) { return services == nullptr || services->usesLayerSelection(); }
};
