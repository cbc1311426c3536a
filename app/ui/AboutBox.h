#pragma once

#include "kit/dialogs/SxInputCloseComponent.h"

/** The about box: the application's icon, name, maker and version on a rounded
    backdrop, modal over the main component. A click (on it or beside it) or
    Escape closes it; it then deletes itself. */
class AboutBox final : public SxInputCloseComponent
{
public:
    /** Builds the box into parent (the main component, whose panels place it)
        and shows it with appName. Returns it for tests; the box owns itself. */
    static AboutBox* show (juce::Component& parent, const juce::String& appName);

    bool keyPressed (const juce::KeyPress& key) override;
    /** Closes once; the box keeps its pixel bounds while it is taken apart. */
    void inputReleasedWhenModal() override;
    void mouseUp (const juce::MouseEvent&) override { inputReleasedWhenModal(); }

    static constexpr const char* companyName = "Vantoro Software";
    static constexpr const char* versionText = "1.0.7";

private:
    AboutBox();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
