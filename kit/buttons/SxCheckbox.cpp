/*
 * Provides a checkbox and the placement rules of two image buttons, one fitting its picture inside
 * the button and one covering the button with it. The checkbox has no flag for its state:
 * setChecked() swaps the button's images and isChecked() reads the state back from the normal one.
 * A click toggles first and then tells the owner. The covering button also takes dropped image
 * files and hands one path to its callback.
 */
#include "kit/buttons/SxCheckbox.h"

#include "kit/dialogs/ImageFileChooser.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"

#include <optional>

namespace
{
// Both buttons keep an unscaled image at its own size, centred, and stretch it
// over the whole button when proportions are not kept; only the fitted case differs.
std::optional<juce::Rectangle<int>> placeUnfitted (const SxKitImageButton& b, int iw, int ih)
{
    const int w = b.getWidth(), h = b.getHeight();

    // An image 40 wide in a button 100 wide starts at 30; a larger image gets a negative start and
    // overflows evenly.
    if (! b.getRescaleImages())
        return juce::Rectangle<int> ((w - iw) / 2, (h - ih) / 2, iw, ih);

    // Empty images and buttons without width end here too, which protects the divisions by iw and
    // w in both callers.
    if (! b.getPreserveProportions() || iw <= 0 || ih <= 0 || w <= 0)
        return juce::Rectangle<int> (0, 0, w, h);

    return std::nullopt;
}
} // namespace

SxCheckboxImageButton::SxCheckboxImageButton (const juce::String& name) : SxImageButton (name) {}

juce::Rectangle<int> SxCheckboxImageButton::placeImage (int iw, int ih) const
{
    if (const auto r = placeUnfitted (*this, iw, ih))
        return *r;

    const int w = getWidth(), h = getHeight();
    int dw = w, dh = h;

    // When the picture is taller in proportion than the button, the height is the limit. A square
    // image of 62 in a 190 x 31 button becomes 31 x 31.
    if ((double) ih / iw > (double) h / w)
        dw = juce::roundToInt ((double) h * iw / ih);
    else
        dh = juce::roundToInt ((double) w * ih / iw);

    // The picture stays at the left edge, which leaves the rest of the width to the caption.
    return { 0, (h - dh) / 2, dw, dh };
}

//==============================================================================
SxCheckbox::SxCheckbox (const juce::String& name, const juce::String& caption, SxControlChangedCallback* o)
    : SxComponent (name), owner (o)
{
    constexpr int defaultWidth = 190, defaultHeight = 31, labelHeight = 23;
    constexpr float captionFontHeight = 11.0f;

    setBounds (0, 0, defaultWidth, defaultHeight);
    uncheckedImage = kitimages::get ("check_box_square_inactive");
    checkedImage = kitimages::get ("check_box_square_active");

    button = std::make_unique<SxCheckboxImageButton> (name);
    addAndMakeVisible (button.get());
    SxBounds::set (*button, "0,0, parent.width, parent.height");
    setPlainImages (*button, true, uncheckedImage, uncheckedImage, checkedImage);
    button->addListener (this);

    label = std::make_unique<juce::Label> ("SxPanelComponentTitleLabel", caption);
    label->setColour (juce::Label::textColourId, juce::Colour (240, 240, 240));
    label->setFont (juce::Font (captionFontHeight));
    addAndMakeVisible (label.get());
    label->setSize (getWidth(), labelHeight);
    // The caption starts just right of a square box as wide as the checkbox is high. The cast
    // comes before the division, so 11 / 2 gives 5. At height 31, x is 32 and y is (15.5 - 1) -
    // (31 - 5) / 2 = 1.5.
    SxBounds::set (*label, "parent.height +1, (parent.height/2-1) - (parent.height - " + juce::String ((int) captionFontHeight / 2)
                               + ")/2 , parent.width - " + juce::String (uncheckedImage.getWidth()) + ", parent.height");
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);

    // The button lies over the caption, so a click on the caption toggles too.
    button->toFront (false);
}

SxCheckbox::~SxCheckbox()
{
    if (button != nullptr)
        button->removeListener (this);
}

bool SxCheckbox::isChecked() const
{
    // This compares the identity of the shared pixel data, not the pixels, so the button must be
    // given these same image objects. The validity test keeps two missing images from counting as
    // checked.
    return button->getNormalImage().getPixelData() == checkedImage.getPixelData() && checkedImage.isValid();
}

void SxCheckbox::setChecked (bool checked)
{
    // The last image passed is that of the opposite state. Setting the state from code does not
    // notify the owner.
    const auto& shown = checked ? checkedImage : uncheckedImage;
    const auto& other = checked ? uncheckedImage : checkedImage;
    setPlainImages (*button, true, shown, shown, other);
    button->repaint();
}

void SxCheckbox::buttonClicked (juce::Button*)
{
    // Toggled before the call, so the owner already reads the new state from isChecked().
    setChecked (! isChecked());

    if (owner != nullptr)
        owner->controlChanged (this);
}

void SxCheckbox::fitWidthToCaption()
{
    constexpr float maxFontHeight = 15.0f, fontShare = 0.6f;
    constexpr int smallBoxLimit = 24, smallBoxExtra = 8, largeBoxExtra = 32;
    const int h = getHeight();
    // The font height is 0.6 of the height, at most 15. At height 31 that is 15, and a text 80
    // wide gives a width of 112; at height 20 the font is 12 and 28 is added to the text width.
    const juce::Font font (juce::jmin ((float) h * fontShare, maxFontHeight));
    const int textWidth = font.getStringWidth (label->getText());
    setSize (textWidth + (h < smallBoxLimit ? h + smallBoxExtra : largeBoxExtra), h);
}

//==============================================================================
SxScaleToFillImageButton::SxScaleToFillImageButton (const juce::String& name, SxFileDropCallback* cb, bool accepts)
    : SxImageButton (name), dropCallback (cb), acceptsDrops (accepts)
{
}

juce::Rectangle<int> SxScaleToFillImageButton::placeImage (int iw, int ih) const
{
    if (const auto placed = placeUnfitted (*this, iw, ih))
        return *placed;

    const int w = getWidth(), h = getHeight();
    // For a 200 x 100 picture in a 100 x 100 button, r is 0.5, less than the button's 1. The width
    // becomes 100 / 0.5 = 200 and x is -50, so 50 is cut off on each side.
    const double r = (double) ih / iw;
    int dw = w, dh = h;

    // Cover the button: the picture overflows on one axis, centred.
    if ((double) h / w > r)
        dw = juce::roundToInt (h / r);
    else
        dh = juce::roundToInt (w * r);

    return { (w - dw) / 2, (h - dh) / 2, dw, dh };
}

bool SxScaleToFillImageButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    // This is where drops are switched off and file types are checked; filesDropped() does not
    // test the extension again.
    return acceptsDrops && hasImageFileExtension (files);
}

void SxScaleToFillImageButton::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first file is passed on, and the drop position is not used.
    if (dropCallback != nullptr && ! files.isEmpty())
        dropCallback->fileDropped (files[0]);
}
