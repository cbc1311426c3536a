#pragma once

#include "kit/SxComponent.h"

/** A one-page hint: a dark veil over the main component with one picture in
    the middle, in a grey rounded frame, gone at the first click.

    A settings key ("SxWizardControllerShouldOpen_" + suffix) remembers that the
    hint was shown, so each suffix shows once per settings file unless forced.
    The overlay is made only through show(): it is modal without a nested loop,
    owns itself while it shows, and deletes itself after the dismissing click
    has been handled (never inside its constructor or its mouse handler).
*/
class SxWizardController : public SxComponent
{
public:
    /** Shows the hint over the main component when its key says it is due, or
        when forced; the returned pointer turns null once the hint is gone, and
        is null at once when nothing was shown (or no shell is installed). */
    static juce::Component::SafePointer<SxWizardController> show (const juce::Image& picture,
                                                                  const juce::String& suffix, bool force);

    /** The settings key of a suffix; absent reads as "show". */
    static juce::String settingsKey (const juce::String& suffix);

    /** Where the picture goes: half its pixel size (it is made at twice the
        screen resolution), centred in the overlay. */
    juce::Rectangle<int> getPictureArea() const;

    const juce::Image& getPicture() const noexcept { return picture; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    explicit SxWizardController (const juce::Image& picture);

    juce::Image picture;
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxWizardController)
};
