#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The framework colour selector with named, editable channel sliders
    ("Red", "Green", "Blue", "Alpha", text box on the left, 40 x 20).

    JUCE 7 fixes a selector's sections at construction and keeps its channel
    sliders private: the sliders are found among its children, and a selector
    whose sections must change is replaced by withSections(), which makes a new
    one with the same colour, listeners aside (the caller moves those over).
*/
class SxColorSelector : public juce::ColourSelector
{
public:
    SxColorSelector (int sectionsToShow, int edgeGap, int gapAroundColourSpace);

    /** The channel slider (0 red, 1 green, 2 blue, 3 alpha), or null without sliders. */
    juce::Slider* getChannelSlider (int channel) const;

    int getSections() const noexcept { return sections; }

    /** A new selector with other sections, this one's colour, gaps and look-and-feel. */
    std::unique_ptr<SxColorSelector> withSections (int newSections) const;

private:
    const int sections, edgeGap, gapAroundColourSpace;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorSelector)
};
