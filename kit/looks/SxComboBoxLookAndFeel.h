#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's look of combo boxes, their pop-up menus and value bubbles. With
    typefaceItems each menu item is drawn in the installed typeface its text
    names (a font chooser). Every SxComboBox makes one for itself. */
class SxComboBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxComboBoxLookAndFeel() = default;

    bool typefaceItems = false;

    /** The framework's button shading rule, kept for the kit's combo drawings. */
    static juce::Colour createBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver, bool isDown);

    /** The installed font whose typeface name is name, or the default font (at its own height). */
    static juce::Font findTypeface (const juce::String& name);

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;

    /** Places the text label; an SxComboBox's chosen item font is kept here,
        because the framework re-sets the label's font on every layout. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The font no taller than the label's text room, so a small box shows its text whole. */
    static juce::Font fittedToLabel (juce::Font font, const juce::Label& label);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComboBoxLookAndFeel)
};
