/*
 * Supplies layers with the workspace's concrete list rows, canvas tools and colour picker, and
 * with the working image's colour at a point. Layers ask through the LayerWidgets interface, where
 * install registers the object that answers. Rows and the picker are returned as raw pointers that
 * nothing here keeps or deletes, while tools come back in a unique_ptr. Callbacks are connected
 * before an object is handed over.
 */
#include "workspace/WorkspaceLayerWidgets.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/stack/LayerCallbacks.h"
#include "workspace/colours/SxLabelColorPickerWithColorHistory.h"
#include "workspace/layerlist/LayerItem.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/tools/SxEllipseTool.h"
#include "workspace/tools/SxEyeDropperTool.h"
#include "workspace/view/GenericAppDocument.h"

void WorkspaceLayerWidgets::install()
{
    // Built on the first call; a repeated call registers the same object again.
    static WorkspaceLayerWidgets widgets;
    LayerWidgets::install (&widgets);
}

LayerItem* WorkspaceLayerWidgets::createLayerItem (Layer& layer)
{
    return new LayerItem (&layer);
}

LayerItem* WorkspaceLayerWidgets::createBlendLayerItem (Layer& layer, int* blendIndex,
                                                        const std::vector<LayerBlendChoice>& choices)
{
    auto* row = new CorvellaLayerItem (&layer, blendIndex);
    // Choices are added in the order given, and an empty list adds none.
    for (const auto& choice : choices)
        row->addBlendItem (choice.text, choice.id);
    return row;
}

std::unique_ptr<SxTool> WorkspaceLayerWidgets::createBrushLineTool (const juce::String& name, const juce::Image& normal,
                                                                    const juce::Image& over, const juce::Image& down,
                                                                    int mode, SxBrushLineToolCallback& owner)
{
    auto tool = std::make_unique<SxBrushLineTool> (name, normal, over, down, mode);
    // The tool keeps only the address, so the owner must outlive the tool's use of it.
    tool->lineCallback = &owner;
    tool->hideMaskPreview = true;
    return tool;
}

std::unique_ptr<SxTool> WorkspaceLayerWidgets::createEyeDropper (const juce::String& name, const juce::Image& normal,
                                                                 const juce::Image& over, const juce::Image& down,
                                                                 SxEyeDropperToolCallback* owner)
{
    return std::make_unique<SxEyeDropperTool> (name, normal, over, down, owner);
}

std::unique_ptr<SxTool> WorkspaceLayerWidgets::createEllipseTool (const juce::String& name, const juce::Image& normal,
                                                                  const juce::Image& over, const juce::Image& down,
                                                                  SxEllipseToolCallback& owner)
{
    auto tool = std::make_unique<SxEllipseTool> (name, normal, over, down);
    tool->ellipseCallback = &owner;
    return tool;
}

BrushColourPicker* WorkspaceLayerWidgets::createBrushColourPicker (const juce::String& name, const juce::String& caption,
                                                                   ColorHistoryAddon& history, juce::uint32* colour,
                                                                   SxControlChangedCallback* owner)
{
    auto* picker = new SxLabelColorPickerWithColorHistory (name, caption, history, colour, 0, true);
    picker->owner = owner;
    return picker;
}

// Returns the packed pixel under the point. The point is passed by reference and is changed: the
// caller gets back the limited coordinates. If there is no image to read, the result is 0 and the
// point stays as it was.
juce::uint32 WorkspaceLayerWidgets::workingColourAt (juce::Point<float>& imagePoint)
{
    // A null at any link is carried down the chain, so the one test on image covers a missing view
    // and a missing callback too.
    auto* view = GenericAppDocument::instance;
    auto* app = view != nullptr ? view->layerCallback : nullptr;
    auto* image = app != nullptr ? app->getWorkingImage() : nullptr;

    if (image == nullptr || ! image->hasPixels())
        return 0;

    imagePoint.x = juce::jlimit (0.0f, (float) image->width, imagePoint.x);
    imagePoint.y = juce::jlimit (0.0f, (float) image->height, imagePoint.y);
    // The casts cut off the fraction: (12.9, 7.2) reads column 12, row 7.
    return image->getPixel ((int) imagePoint.x, (int) imagePoint.y);
}
