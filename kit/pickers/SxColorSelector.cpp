/*
 * Prepares the framework selector's channel sliders and can make a copy of the selector with
 * different sections. The constructor arguments are kept because that copy needs them again. The
 * sliders are looked up among the children on each request, so no pointers to them are stored.
 */
#include "kit/pickers/SxColorSelector.h"

namespace
{
constexpr int textBoxWidth = 40, textBoxHeight = 20;
constexpr int numChannels = 4;
const char* const channelNames[numChannels] = { "Red", "Green", "Blue", "Alpha" };
} // namespace

SxColorSelector::SxColorSelector (int sectionsToShow, int gap, int colourSpaceGap)
    : juce::ColourSelector (sectionsToShow, gap, colourSpaceGap),
      sections (sectionsToShow), edgeGap (gap), gapAroundColourSpace (colourSpaceGap)
{
    for (int i = 0; i < numChannels; ++i)
    {
        // Without the slider section the lookup gives null, and there is nothing to name.
        if (auto* slider = getChannelSlider (i))
        {
            slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, textBoxWidth, textBoxHeight);
            slider->setName (channelNames[i]);
        }
    }
}

juce::Slider* SxColorSelector::getChannelSlider (int channel) const
{
    // The framework adds its four channel sliders in channel order; nothing else it adds is a slider.
    int found = 0;

    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            if (found++ == channel)
                return slider;

    return nullptr;
}

std::unique_ptr<SxColorSelector> SxColorSelector::withSections (int newSections) const
{
    auto other = std::make_unique<SxColorSelector> (newSections, edgeGap, gapAroundColourSpace);
    // The copy has no parent to inherit from yet, so the look-and-feel in effect here is set on it
    // directly.
    other->setLookAndFeel (&getLookAndFeel());
    other->setCurrentColour (getCurrentColour(), juce::dontSendNotification);
    other->setBounds (getBounds());
    return other;
}
