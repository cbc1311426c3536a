#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class BrushColourPicker;
class ColorHistoryAddon;
class Layer;
class LayerItem;
class SxBrushLineToolCallback;
class SxControlChangedCallback;
class SxEllipseToolCallback;
class SxEyeDropperToolCallback;
class SxTool;

/** One entry of a layer row's blend box: the text shown and the mode's id. */
struct LayerBlendChoice
{
    juce::String text;
    int id = 0;
};

/** What a layer asks of the workspace: its row in the layer list, its canvas
    tools and the brush colour picker. The workspace installs the one
    implementation (WorkspaceLayerWidgets) before any layer builds its panel;
    tests install it or a fake. Without one installed a layer makes no row, no
    tool and no picker, which is all a stack that only renders needs.
    Message thread only. */
class LayerWidgets
{
public:
    virtual ~LayerWidgets() = default;

    /** The plain row of the layer list for the layer (the caller owns it). */
    virtual LayerItem* createLayerItem (Layer& layer) = 0;
    /** A row with a blend box over the layer's blend index, filled in order. */
    virtual LayerItem* createBlendLayerItem (Layer& layer, int* blendIndex, const std::vector<LayerBlendChoice>& choices) = 0;

    /** A brush tool that reports its steps to owner and draws no mask preview;
        mode 0 paints, 1 erases. It also implements BrushCanvasTool. */
    virtual std::unique_ptr<SxTool> createBrushLineTool (const juce::String& name, const juce::Image& normal,
                                                         const juce::Image& over, const juce::Image& down, int mode,
                                                         SxBrushLineToolCallback& owner) = 0;
    /** An eye dropper reporting to owner; it also implements EyeDropperCanvasTool. */
    virtual std::unique_ptr<SxTool> createEyeDropper (const juce::String& name, const juce::Image& normal,
                                                      const juce::Image& over, const juce::Image& down,
                                                      SxEyeDropperToolCallback* owner) = 0;
    /** An ellipse tool over owner's ellipses; it also implements EllipseCanvasTool. */
    virtual std::unique_ptr<SxTool> createEllipseTool (const juce::String& name, const juce::Image& normal,
                                                       const juce::Image& over, const juce::Image& down,
                                                       SxEllipseToolCallback& owner) = 0;

    /** The brush colour row over the history, editing colour and reporting to
        owner; the panel page it is added to owns it. */
    virtual BrushColourPicker* createBrushColourPicker (const juce::String& name, const juce::String& caption,
                                                        ColorHistoryAddon& history, juce::uint32* colour,
                                                        SxControlChangedCallback* owner) = 0;

    /** The colour (packed word) of the document's working image at the point,
        clamped into the image; 0 without one. */
    virtual juce::uint32 workingColourAt (juce::Point<float>& imagePoint) = 0;

    /** The installed implementation, or null. */
    static LayerWidgets* installed() noexcept;
    /** Installs one (not owned; it must outlive its use); null removes it. */
    static void install (LayerWidgets* widgets) noexcept;
};
