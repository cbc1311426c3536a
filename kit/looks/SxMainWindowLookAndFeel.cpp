/*
 * Paints the main window's menus, menu bar and bubbles in the fixed colours of the class, mostly
 * bypassing the framework's colour settings. Backgrounds are flat fills, and items go through the
 * drawing shared with SxMainLookAndFeel, with flags that make the highlight fill the whole item.
 * Only a disabled menu bar reads a colour from the component.
 */
#include "kit/looks/SxMainWindowLookAndFeel.h"

#include "kit/looks/SxPopupMenuItemDrawing.h"
#include "kit/looks/SystemBeep.h"

void SxMainWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (menuBackground));
}

void SxMainWindowLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    // With the last flag true, an item's own colour and the highlight text colour are both
    // ignored, so highlighting changes the background alone.
    const SxPopupMenuItemColours colours { true, juce::Colour (highlightedItem), juce::Colour (menuText),
                                           juce::Colour (menuText), true };
    drawSxPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText,
                         icon, textColour, getPopupMenuFont(), getTickShape (1.0f), colours);
}

void SxMainWindowLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (juce::Colour (barBackground));
}

void SxMainWindowLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                               const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                               bool, juce::MenuBarComponent& bar)
{
    if (bar.isEnabled())
    {
        // An open menu keeps its bar item lit after the mouse has moved off it.
        if (isMenuOpen || isMouseOverItem)
        {
            g.setColour (juce::Colour (barItemHighlight));
            g.fillRect (0, 0, width, height);
        }
        g.setColour (juce::Colour (menuText));
    }
    else
    {
        const auto c = bar.findColour (juce::PopupMenu::textColourId);
        g.setColour (c.withMultipliedAlpha (0.5f));
    }
    g.setFont (getMenuBarFont (bar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void SxMainWindowLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                          const juce::Rectangle<float>& body)
{
    constexpr float cornerSize = 5.0f, maximumArrowBase = 15.0f, arrowBaseShare = 0.2f;
    juce::Path p;
    // addBubble draws the arrow only towards a tip inside the maximum area, hence the union with a
    // 1 px square at the tip. The arrow base is the smallest of three: for a 100 by 40 body, min
    // (15, 20, 8) = 8.
    p.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)), tip,
                 cornerSize,
                 juce::jmin (maximumArrowBase, body.getWidth() * arrowBaseShare, body.getHeight() * arrowBaseShare));
    g.setColour (juce::Colour (bubbleBody));
    g.fillPath (p);
    g.setColour (juce::Colour (bubbleOutline));
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

// Beeps on every call; the shell's alert switch that SxMainLookAndFeel checks is not asked here.
void SxMainWindowLookAndFeel::playAlertSound()
{
    playSystemBeep();
}
