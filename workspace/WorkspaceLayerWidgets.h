#pragma once

#include "layers/tools/LayerWidgets.h"

/** The workspace's answer to what layers ask of it: the layer list's rows,
    the canvas tools and the brush colour picker. install() puts the one
    instance in place; the main component does so on construction and the
    tests that build layer panels do so before they start. */
class WorkspaceLayerWidgets final : public LayerWidgets
{
public:
    /** Installs the process's one instance (it lives until the process ends). */
    static void install();

    LayerItem* createLayerItem (Layer& layer) override;
    LayerItem* createBlendLayerItem (Layer& layer, int* blendIndex, const std::vector<LayerBlendChoice>& choices) override;
    std::unique_ptr<SxTool> createBrushLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                                 const juce::Image& down, int mode, SxBrushLineToolCallback& owner) override;
    std::unique_ptr<SxTool> createEyeDropper (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                              const juce::Image& down, SxEyeDropperToolCallback* owner) override;
    std::unique_ptr<SxTool> createEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                               const juce::Image& down, SxEllipseToolCallback& owner) override;
    BrushColourPicker* createBrushColourPicker (const juce::String& name, const juce::String& caption,
                                                ColorHistoryAddon& history, juce::uint32* colour,
                                                SxControlChangedCallback* owner) override;
    juce::uint32 workingColourAt (juce::Point<float>& imagePoint) override;
};
