#pragma once

#include "layers/paint/CorvellaPaintLayer.h"

/** The colourise layer: a paint layer whose brush brings back the photograph's
    own colours (the colourise brush add-on) and whose blend list adds "Paint".
    Its settings keys, replay, render and panel are the paint layer's. */
class CorvellaColorizeLayer : public CorvellaPaintLayer
{
public:
    CorvellaColorizeLayer();
    ~CorvellaColorizeLayer() override;

    std::unique_ptr<Layer> createInstance() const override;
    juce::String getTypeName() const override { return "Colorize"; }
    juce::String getClassName() const override { return "CorvellaColorizeLayer"; }

    /** Every new colourise layer starts with this brush colour, whatever the settings hold. */
    static constexpr juce::uint32 startColour = 0x8080ffffu; // alpha 255, red 255, green 128, blue 128

protected:
    void addBlendItems (std::vector<LayerBlendChoice>& row) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaColorizeLayer)
};
