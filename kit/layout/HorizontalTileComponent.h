#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A bar drawn from three double-resolution images: the caps at half their pixel
    width on either side, the middle piece stretched between them, all at full height. */
class HorizontalTileComponent : public juce::Component
{
public:
    HorizontalTileComponent() = default;

    void paint (juce::Graphics& g) override;

    juce::Image leftImage, centreImage, rightImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalTileComponent)
};
