#pragma once

#include "kit/buttons/SxKitImageButton.h"

class SxCheckbox;
class SxControlChangedCallback;

/** Pieces shared by the kit's sliding panels (the image list's and the slide
    layout's): pictures, fills and captions placed by bounds expressions, the
    "Close" button, the auto-close check box and its setting. Every piece is
    added to its host and owned by it from then on. */
namespace slidingpanel
{
/** The setting that makes a panel slide away after a choice (true unless set). */
inline constexpr const char* autoCloseSetting = "shouldCloseImageList";

/** A stretched interface picture that takes no clicks; bounds may be empty. */
juce::Component* addImage (juce::Component& host, const juce::String& name, const juce::String& imageName,
                           const juce::String& bounds);

/** A component filled with colour that takes no clicks. */
juce::Component* addFill (juce::Component& host, const juce::String& name, juce::Colour colour, const juce::String& bounds);

/** A centred caption in the panels' light text colour that takes no clicks. */
juce::Label* addCaption (juce::Component& host, const juce::String& name, const juce::String& text, float fontHeight);

/** The framed look: top, body and bottom tile strips reaching extra pixels past
    the host's right edge, and the three inset pictures. solidCentre makes the
    upper insets opaque and fills the centre with dark grey behind the content. */
void addInsetFrame (juce::Component& host, int extra, bool solidCentre);

/** An image button that deletes the captions or badges it carries. */
class CaptionedImageButton final : public SxKitImageButton
{
public:
    explicit CaptionedImageButton (const juce::String& name) : SxKitImageButton (name) {}
    ~CaptionedImageButton() override { deleteAllChildren(); }
};

/** The "ImageListCancel" button with its "Close" caption, sized to its picture,
    placed by bounds in host and reporting to listener. */
SxKitImageButton* addCloseButton (juce::Component& host, const juce::Image& normal, const juce::Image& down,
                                  const juce::String& bounds, juce::Button::Listener* listener,
                                  float hitTestAlphaThreshold = 0.0f);

/** The "Check to Auto-Close" box at the bottom of panel, ticked from the setting. */
SxCheckbox* addAutoCloseCheckbox (juce::Component& panel, SxControlChangedCallback* owner);

/** The setting's value (true without a shell). */
bool autoCloseWanted();

/** Stores the setting and saves the settings at once, so a restart keeps it. */
void storeAutoClose (bool shouldClose);
} // namespace slidingpanel
