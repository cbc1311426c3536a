#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/panels/SxPanelComponent.h"

class SxRoundRectangleButton;

/** The pieces the kit's sliding dialogs share: they hang from the main
    component's top edge, carry a prompt and an Ok / Cancel pair under their
    editor, slide in modally and slide up and out when a button closes them. */
namespace sxdialog
{
/** Adds dialog to the main component (when a shell is installed), sizes it,
    places it by expression (entirely above the top edge) and builds its frame. */
void attachAboveMainComponent (SxPanelComponent& dialog, int width, int height, const juce::String& expression);

/** The white 12-point prompt centred at half the width and 0.3 of the height; takes no clicks. */
juce::Label* addPromptLabel (juce::Component& dialog, const juce::String& text);

/** The cyan Ok and the grey Cancel button, 12 pixels under editorBottom, left and right of the centre. */
struct OkCancel { SxRoundRectangleButton* ok; SxRoundRectangleButton* cancel; };
OkCancel addOkCancelButtons (juce::Component& dialog, juce::Button::Listener& listener,
                             const juce::String& okName, const juce::String& cancelName, int editorBottom);

/** Escape acts as a click on cancel, Return as one on ok (both true); other keys are not handled. */
bool handleKey (const juce::KeyPress& key, juce::Button::Listener& listener, juce::Button* ok, juce::Button* cancel);

/** Slides the dialog down until only its top 25 pixels stay above the edge, then makes it modal. */
void slideIn (EaseComponentAnimator& animator, juce::Component& dialog);

/** Slides the dialog up and out of sight and takes the keyboard focus from everything. */
void slideOut (EaseComponentAnimator& animator, juce::Component& dialog);
} // namespace sxdialog
