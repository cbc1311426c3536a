#pragma once

#include "kit/KitClock.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/looks/SxColorComponent.h"

class PresetImageList;
class PresetImageListButton;

/** The large preview a thumbnail shows while the pointer rests on it: the
    thumbnail's picture under the style's name, 300 x 300. */
class PresetImageButtonHoverOverComponent : public SxColorComponent
{
public:
    PresetImageButtonHoverOverComponent (const juce::String& name, PresetImageListButton* button);

    PresetImageListButton* button;   // not owned

    static constexpr int size = 300;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageButtonHoverOverComponent)
};

/** One style's thumbnail in the style strip. While its list allows hover
    previews, resting on it opens a non-modal call-out with a large preview
    that leaves the pointer to the thumbnail; at most one such call-out is open
    in the process, owned by the thumbnail that shows it. While its list
    swallows releases, a release does not click it.
*/
class PresetImageListButton : public SxScaleToFillImageButton,
                              private KitMultiTimer
{
public:
    explicit PresetImageListButton (const juce::String& name);
    ~PresetImageListButton() override;

    PresetImageList* owner = nullptr;
    juce::Label* captionLabel = nullptr;   // a child of the list's content, not of the button
    juce::File presetFile;

    /** The text under the thumbnail (the style's name when there is no caption). */
    juce::String getCaption() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;

    /** The open hover call-out of any thumbnail, or null. */
    static SxCallOutBox* getHoverCallOut();
    PresetImageButtonHoverOverComponent* getHoverComponent() const noexcept { return hoverComponent.get(); }

    /** The hover preview closes by itself after ten seconds: long enough to
        look at it, and it never stays up over the list indefinitely. */
    static constexpr int hoverTimer = 1, hoverMs = 10000;

private:
    void timerCallback (int timerId) override;
    void closeHover();

    std::unique_ptr<PresetImageButtonHoverOverComponent> hoverComponent;
    std::unique_ptr<SxCallOutBox> hoverCallOut;   // set only while this thumbnail's call-out is open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListButton)
};
