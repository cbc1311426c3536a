#pragma once

#include "kit/SxComponent.h"

class EaseComponentAnimator;
class SxCaptionImageButton;

/** Pieces shared by the kit's alerts and fading message. */
namespace alertparts
{
inline constexpr const char* fillParent = "0, 0, left + parent.width, top + parent.height";
inline constexpr const char* pinnedBounds = "(parent.width / 2) - (width / 2), -25, left + 600, top + 200";
inline constexpr const char* labelName = "SxAlertLabel";
inline constexpr int buttonWidth = 97, buttonHeight = 31;

/** Names, sizes (600 x 200) and adds the alert to the main component, above the top edge. */
void addToMainComponent (SxComponent& alert);

/** Adds the dialog-panel backdrop over the whole alert, then the application
    icon stretched over "40, 40, 170, 170" (the last child afterwards). */
void addBackdropAndIcon (SxComponent& alert);

/** A 190 x 23 label in the kit's caption colour. */
juce::Label* makeLabel (const juce::String& name, const juce::String& text);

/** A dialog button: blue or dark normal and over images, the blue pressed image. */
SxCaptionImageButton* makeButton (const juce::String& name, const juce::String& labelName,
                                  const juce::String& caption, bool blue);

/** Slides the alert down so that its lower 175 pixels show (300 ms, curve 10). */
void slideIn (SxComponent& alert, EaseComponentAnimator& animator);

/** Slides it up out of view (300 ms, curve 9). */
void slideOut (SxComponent& alert, EaseComponentAnimator& animator);

/** Makes it the main component's modal overlay. */
void showAsOverlay (SxComponent& alert);

/** The timer steps every alert shares (its timer ids keep these values). */
enum SharedTimers { pinTimer = 1, deleteTimer = 3 };

/** Runs a shared step: the pin keeps a shown alert centred when the window is
    resized (not once it is leaving), the delete hides it and deletes it later.
    False for any other timer, which the alert handles itself. */
bool runSharedTimer (SxComponent& alert, int timerId, bool closing);
} // namespace alertparts
