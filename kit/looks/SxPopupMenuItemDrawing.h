#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the parts of a popup-menu item go, shared by the application's two
    look-and-feels (they differ only in colours). popupFont is the
    look-and-feel's popup-menu font. */
struct SxPopupMenuItemLayout
{
    SxPopupMenuItemLayout (int width, int height, const juce::Font& popupFont);

    juce::Font font;              // the popup font, shrunk to height / 1.3 when taller
    int leftBorder;               // where the text starts
    juce::Rectangle<int> iconArea;
    juce::Rectangle<float> tickArea;
    juce::Rectangle<int> textArea, shortcutArea;
    float arrowX, arrowSize;      // the sub-menu triangle's left edge and height
};

/** The colours a look-and-feel gives an item. */
struct SxPopupMenuItemColours
{
    bool fillWholeItem;           // the window's menus fill edge to edge, the component's inset by 1
    juce::Colour highlightFill, highlightText, text;
    bool textColourOverridesItems; // the window's menus ignore an item's own text colour
};

void drawSxPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                          bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                          const juce::String& shortcutKeyText, const juce::Drawable* icon,
                          const juce::Colour* textColour, const juce::Font& popupFont,
                          const juce::Path& tickShape, const SxPopupMenuItemColours& colours);
