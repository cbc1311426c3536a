#pragma once

#include "../layers/LayerTestSupport.h"
#include "layers/stack/SubLayer.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/layerlist/LayerItem.h"

#include <gtest/gtest.h>

namespace layertest
{
/** The main component as the layer list sees it: a working image (or none) and undo points. */
struct ListMainCallback final : LayerCallback
{
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    void setActiveTool (SxTool*, bool) override {}

    SxRef<SxImageRgbaBytes> working = makePhotograph (8, 8);
    int undoPoints = 0;
};

/** A paint-type stand-in: its row is the taller one with the blend-mode box,
    filled with the paint layer's five modes. */
struct BlendStandIn final : StandInLayer
{
    BlendStandIn (juce::String classNameToUse, juce::String typeNameToUse, juce::uint32 tintToUse)
        : StandInLayer (std::move (classNameToUse), std::move (typeNameToUse), tintToUse)
    {
    }

    std::unique_ptr<Layer> createInstance() const override
    {
        return std::make_unique<BlendStandIn> (className, typeName, tint);
    }

    LayerItem* createLayerItem() override
    {
        auto* row = new CorvellaLayerItem (this, &blendIndex);
        for (auto [text, id] : { std::pair { "Color", 1 }, { "Tint", 2 }, { "Tone", 3 }, { "Multiply", 6 }, { "Soft Paint", 4 } })
            row->addBlendItem (text, id);
        return row;
    }

    int blendIndex = 0;
};

/** A sub-layer that counts the list's reports. */
struct CountingSubLayer final : SubLayer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<CountingSubLayer>(); }
    void subLayerChanged() override { ++changes; }
    int changes = 0;
};

/** A stack of stand-ins shown by a list 260 pixels wide, with a limit of 10 rows. */
struct ListFixture : ::testing::Test
{
    StandInPrototypes prototypes;
    FakeLayerShell shell;
    Stack stack { nullptr, &shell };
    ListMainCallback main;
    LayerController list { &stack.manager };

    ListFixture()
    {
        list.setSize (260, 600);
        list.layerCallback = &main;
        list.update();
    }

    Layer* newLayer (const juce::String& className)
    {
        auto layer = makeStandIn (className);
        layer->layerCallback = &stack.layerCallback;
        return layer.release();
    }

    LayerItem* addRow (const juce::String& className)
    {
        return list.addLayerItem (std::unique_ptr<Layer> (newLayer (className)), -1);
    }

    void click (juce::Button* button) { list.buttonClicked (button); }

    juce::MouseEvent releaseOn (juce::Component& c, juce::ModifierKeys mods = {})
    {
        auto& source = *juce::Desktop::getInstance().getMouseSource (0);
        return juce::MouseEvent (source, {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                 juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    }

    juce::Array<Layer*> selected() const { return stack.manager.getSelectedLayers(); }
};
} // namespace layertest
