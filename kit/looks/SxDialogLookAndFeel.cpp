/*
 * Redraws two parts of the framework's dialogs and leaves the rest to LookAndFeel_V4. The alert
 * drawing paints the frame, then a triangle or circle with a mark in it, then the text, which
 * moves right only when an icon was drawn. The file row drawing hands folders and narrow rows to
 * the base class whole; for a wide file row it lets the base class draw the name part and then
 * adds size and date itself. Neither keeps state between calls.
 */
#include "kit/looks/SxDialogLookAndFeel.h"

namespace
{
constexpr float cornerSize = 4.0f;
constexpr juce::uint32 warningColour = 0xffe0482a, infoColour = 0xff00a0aa, questionColour = 0xffc09a10;
// The file list's name column ends at 70 % of the row, the size column at 80 %.
constexpr float sizeColumnStart = 0.7f, dateColumnStart = 0.8f;
// A width of exactly 450 still goes to the framework; 451 is the first that gets its columns drawn
// here.
constexpr int detailsFromWidth = 450;
} // namespace

// With a text area starting at x = 10, the left edge is 10 + 80 - 16 - 48 = 26 and the right edge
// 74, which leaves 16 px before the text at 90. The lower limit of 2 holds the icon inside the box
// if the sum falls below it.
juce::Rectangle<float> SxDialogLookAndFeel::alertIconArea (const juce::Rectangle<int>& textArea)
{
    // Left in the column, clear of the text that starts at its right edge.
    constexpr float gapBeforeText = 16.0f;
    const float left = (float) (textArea.getX() + iconColumnWidth) - gapBeforeText - iconSide;
    return { juce::jmax (2.0f, left), (float) textArea.getY() + 2.0f, iconSide, iconSide };
}

void SxDialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                        juce::TextLayout& textLayout)
{
    // The 2 px outline is centred on the box's edge, so its outer half is clipped; the background,
    // inset by 1, then starts where the inner half ends.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = alertIconArea (textArea);
        juce::Path shape;
        juce::uint32 colour = 0;
        char character = '!';
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            shape = shape.createPathWithRoundedCorners (4.0f);
            colour = warningColour;
        }
        else
        {
            shape.addEllipse (area);
            colour = type == juce::MessageBoxIconType::InfoIcon ? infoColour : questionColour;
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        g.setColour (juce::Colour (colour));
        g.fillPath (shape);

        // The mark in the shape's lower, wider part, where a triangle has room for it.
        const auto markArea = type == juce::MessageBoxIconType::WarningIcon
                                  ? area.withTrimmedTop (area.getHeight() * 0.3f).withTrimmedBottom (area.getHeight() * 0.06f)
                                  : area;
        g.setColour (juce::Colours::white);
        // A triangle's mark area is 48 - 14.4 - 2.88 = 30.72 high, giving a font height of about
        // 24.6; a circle uses all 48 and gets 38.4.
        g.setFont (juce::Font (markArea.getHeight() * 0.8f, juce::Font::bold));
        g.drawText (juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), markArea,
                    juce::Justification::centred, false);
        iconSpaceUsed = iconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The width shrinks by as much as the start moves, so the text's right edge stays put with or
    // without an icon.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + iconSpaceUsed, textArea.getY(),
                                              textArea.getWidth() - iconSpaceUsed, textArea.getHeight())
                            .toFloat());
}

void SxDialogLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                              const juce::String& filename, juce::Image* icon,
                                              const juce::String& fileSizeDescription,
                                              const juce::String& fileTimeDescription, bool isDirectory,
                                              bool isItemSelected, int itemIndex,
                                              juce::DirectoryContentsDisplayComponent& dcc)
{
    if (width <= detailsFromWidth || isDirectory)
    {
        juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, fileSizeDescription,
                                                  fileTimeDescription, isDirectory, isItemSelected, itemIndex, dcc);
        return;
    }

    // The name as the framework draws it, without its size and date columns...
    juce::LookAndFeel_V4::drawFileBrowserRow (g, juce::roundToInt ((float) width * sizeColumnStart), height, file,
                                              filename, icon, {}, {}, isDirectory, isItemSelected, itemIndex, dcc);

    // ...which come here in the list's own text colour, a little dimmer.
    auto* list = dynamic_cast<juce::Component*> (&dcc);
    const auto colourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                         : juce::DirectoryContentsDisplayComponent::textColourId;
    const auto text = list != nullptr ? list->findColour (colourId) : findColour (colourId);
    g.setColour (text.withMultipliedAlpha (detailAlpha));
    g.setFont ((float) height * 0.55f);
    // For a row 600 wide the size column starts at 420 and the date column at 480: the size is
    // right-aligned to 472, the date to 592, each 8 px short of its column's end.
    const int sizeX = juce::roundToInt ((float) width * sizeColumnStart);
    const int dateX = juce::roundToInt ((float) width * dateColumnStart);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}
