#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace slidertest
{
/** Records the name of every slider that reports a change. */
struct ReportLog final : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { names.add (s->getName()); }
    juce::StringArray names;
};
} // namespace slidertest
