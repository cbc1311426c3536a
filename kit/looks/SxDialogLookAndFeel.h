#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own dialogs (alert boxes and the file chooser) as the
    application's default look: the framework's dark scheme, with the two
    drawings it makes illegible done again. The alert's icon sits whole in its
    own column left of the title instead of a large, half-clipped shape under
    the text; the file list's size and date columns take the list's text
    colour, dimmed, instead of a fixed dark grey on the dark background. */
class SxDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SxDialogLookAndFeel() = default;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** The alert icon's square: inside the box, in the column the framework
        keeps free of text at the box's left edge. */
    static juce::Rectangle<float> alertIconArea (const juce::Rectangle<int>& textArea);

    /** The framework leaves this many pixels at the text's left for the icon. */
    static constexpr int iconColumnWidth = 80;
    static constexpr float iconSide = 48.0f;
    /** How strongly the size and date columns show the list's text colour. */
    static constexpr float detailAlpha = 0.75f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxDialogLookAndFeel)
};
