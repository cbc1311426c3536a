/*
 * Draws a button of any width from a left cap, a stretched centre and a right cap. loadSlices
 * picks the resting images from the enabled state and alwaysActive, getSliceAreas turns their
 * sizes into rectangles, and paintButton fills these with the resting or the active set. A change
 * of enablement runs loadSlices again before repainting. The arrow variant reuses this painting
 * and adds its arrow on top.
 */
#include "kit/buttons/SxThreeImageButton.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxRoundRectangleButton.h"

namespace
{
// The slices are double resolution; the caps are drawn at half width.
constexpr float halfScale = 0.5f;
constexpr int capsPixelWidth = 12; // both caps together, at screen resolution
constexpr float hoverOpacity = 1.0f, idleOpacity = 0.9f;
} // namespace

SxThreeImageButton::SxThreeImageButton (const juce::String& name, const juce::String& text, bool active)
    : juce::Button (name), alwaysActive (active), caption (text)
{
    loadSlices();

    if (caption.isNotEmpty())
        captionLabel = makeButtonCaptionLabel (*this, caption);

    repaint();
}

SxThreeImageButton::~SxThreeImageButton() = default;

void SxThreeImageButton::loadSlices()
{
    leftActiveImage = kitimages::get ("Button_Cyan_Left_Active");
    centreActiveImage = kitimages::get ("Button_Cyan_Center_Active");
    rightActiveImage = kitimages::get ("Button_Cyan_Right_Active");

    if (alwaysActive && isEnabled())
    {
        // Assigning an image shares its pixel data, and showsActiveSlices relies on that when it
        // compares the two pointers. Loading separate copies here would make it return false.
        leftImage = leftActiveImage;
        centreImage = centreActiveImage;
        rightImage = rightActiveImage;
    }
    else
    {
        leftImage = kitimages::get ("Button_Cyan_Left");
        centreImage = kitimages::get ("Button_Cyan_Center");
        rightImage = kitimages::get ("Button_Cyan_Right");
    }
}

void SxThreeImageButton::enablementChanged()
{
    loadSlices();
    repaint();
}

// Areas are measured from the resting slices but also used for the active ones, so both sets need
// the same pixel widths to look alike. With caps 12 pixels wide and a button of width 100, the
// left cap covers 0 to 6, the centre 6 to 94 and the right cap 94 to 100.
SxThreeImageButton::SliceAreas SxThreeImageButton::getSliceAreas() const
{
    const int h = getHeight(), w = getWidth();
    const int leftWidth = (int) ((float) leftImage.getWidth() * halfScale);
    const int rightWidth = (int) ((float) rightImage.getWidth() * halfScale);
    const int rightX = (int) ((float) w - (float) rightImage.getWidth() * halfScale);
    return { { 0, 0, leftWidth, h }, { leftWidth, 0, w - capsPixelWidth, h }, { rightX, 0, rightWidth, h } };
}

void SxThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Full opacity is for hovering only; a pressed button falls back to 0.9 and is told apart by
    // its active slices.
    g.setOpacity (isMouseOver && ! isButtonDown ? hoverOpacity : idleOpacity);
    const auto areas = getSliceAreas();
    const auto draw = [&g] (const juce::Image& image, juce::Rectangle<int> r)
    {
        // A button narrower than both caps gives the centre a negative width, which counts as
        // empty and is skipped, as is a slice whose image could not be found.
        if (image.isValid() && ! r.isEmpty())
            g.drawImage (image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight());
    };

    draw (isButtonDown ? leftActiveImage : leftImage, areas.left);
    draw (isButtonDown ? centreActiveImage : centreImage, areas.centre);
    draw (isButtonDown ? rightActiveImage : rightImage, areas.right);
}

//==============================================================================
SxRightArrowThreeImageButton::SxRightArrowThreeImageButton (const juce::String& name, const juce::String& text)
    : SxThreeImageButton (name, text, false)
{
    constexpr int arrowHalfWidth = 12;

    if (auto* label = getLabel())
    {
        label->setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.95f, 0.81f, 0.3f, 1.0f));
        // Ending the label 12 short of the right edge centres the caption in the space beside the
        // arrow.
        SxBounds::set (*label, "0, 0, left + parent.width - " + juce::String (arrowHalfWidth) + ", top + parent.height - 2");
    }
}

void SxRightArrowThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    constexpr int rightMargin = 12 + 5;
    SxThreeImageButton::paintButton (g, isMouseOver, isButtonDown);

    const auto arrow = kitimages::get (isButtonDown ? "buttonArrowR-down" : "buttonArrowR");

    if (! arrow.isValid())
        return;

    // The arrow is also drawn at half its pixel size. A 24 by 24 image becomes 12 by 12; in a
    // button of 120 by 30 it sits at x 103 and y 9, which leaves 5 free on the right.
    const int w = arrow.getWidth() / 2, h = arrow.getHeight() / 2;
    // Being disabled dims just the arrow here; the slices keep the opacity the base class gave
    // them.
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    g.drawImage (arrow, getWidth() - rightMargin, (getHeight() - h) / 2, w, h, 0, 0, arrow.getWidth(), arrow.getHeight());
}
