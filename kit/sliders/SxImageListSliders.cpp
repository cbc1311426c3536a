/*
 * Assembles slider widgets that have one or two image lists beside the slider, some with a colour
 * chip, a second slider or a colour picker inside the list. The constructors do the layout;
 * afterwards selectItem and its variants pass a name to a list, and update refreshes the base
 * slider first and then the extra parts. Three of the widgets stop early when the caption is empty
 * and leave their extra children null, which is why their methods test the pointers. The other two
 * create every child unconditionally and use them without a test.
 */
#include "kit/sliders/SxImageListSliders.h"

#include "kit/layout/SxBounds.h"
#include "kit/lists/MultiSelectionImageList.h"
#include "kit/lists/SxColorPickerImageList.h"
#include "kit/sliders/SliderParts.h"

namespace
{
const char* const fillParent = "0, 0, left + parent.width, top + parent.height";

// Any style other than 0 counts as true. The list gets its parent before its bounds text is
// applied, as that text refers to the parent's width.
GenericImageList* addList (juce::Component& parent, int style, const juce::String& name, const SxImageListItems& items,
                           const juce::String& title, const juce::String& bounds)
{
    auto* list = new GenericImageList (style != 0, false, fillParent, false);
    parent.addAndMakeVisible (list);
    configureLabelledImageList (*list, name, items, title, bounds);
    return list;
}
} // namespace

SxColorChipImageListSlider::SxColorChipImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption, juce::uint32* bound,
                                                        const SxImageListItems& items, const juce::String& title,
                                                        bool flag)
    : SxSlider (name, popupParent), boundColour (bound)
{
    constexpr int captionTop = 10;
    setBounds ("0, 0, left + parent.width, top + 60");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", caption, captionTop);
    // The same flag goes to the picker as its full-window choice and, below, to the list as its
    // style.
    chip.reset (sliderparts::addChip (*this, name + "Color", flag, this));
    SxBounds::set (*chip, "parent.width - 50 - 55, 25, left + 44, top + 23");
    imageList.reset (addList (*this, flag ? 1 : 0, {}, items, title, "parent.width - 50 - 5, 10, left + 50, top + 50"));
    // At a width of 300 the slider ends at 5 + 300 - 122 = 183, the chip spans 195 to 239 and the
    // list 245 to 295. A change to one of these texts has to be matched in the others.
    SxBounds::set (*slider, "5, 20, left + parent.width - 10 - 50 - 60 - 2, top + 34");
}

void SxColorChipImageListSlider::selectItem (const juce::String& name)
{
    imageList->selectByFileName (name);
}

void SxColorChipImageListSlider::colourChosen (SxColorPicker*, juce::uint32 word)
{
    // The owner is told with the chip, not with this widget, so it has to compare against chip to
    // recognise the pick.
    sliderparts::storePick (boundColour, word, owner, chip.get());
    update();
}

void SxColorChipImageListSlider::update()
{
    SxSlider::update();
    // Shows the bound word as it is now, including a change the owner made while it was being told
    // of the pick.
    sliderparts::showWord (chip.get(), boundColour);
}

//==============================================================================
SxLabelDualImageListSlider::SxLabelDualImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& captionText, const SxImageListItems& items,
                                                        const juce::String& title, const SxImageListItems& secondItems,
                                                        const juce::String& secondTitle, int listStyle)
    : SxSlider (name, popupParent)
{
    constexpr int captionTop = 10;
    setBounds ("0, 0, left + parent.width, top + 60");
    caption.reset (sliderparts::addCaption (*this, "SxLabelSliderLabel", captionText, captionTop));
    imageList.reset (addList (*this, listStyle, {}, items, title, "parent.width - 50 - 65, 10, left + 50, top + 50"));
    secondImageList.reset (addList (*this, listStyle, {}, secondItems, secondTitle, "parent.width - 50 - 5, 10, left + 50, top + 50"));
    // At a width of 300 the slider ends at 173, the first list spans 185 to 235 and the second 245
    // to 295.
    SxBounds::set (*slider, "5, 20, left + parent.width - 10 - 60 - 60 - 2, top + 34");
}

void SxLabelDualImageListSlider::selectItem (const juce::String& name) { imageList->selectByFileName (name); }
// The two lists are selected independently; neither call touches the other list.
void SxLabelDualImageListSlider::selectSecondItem (const juce::String& name) { secondImageList->selectByFileName (name); }

//==============================================================================
SxLabelImageListTwoSliders::SxLabelImageListTwoSliders (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption, const juce::String& secondCaption,
                                                        const SxImageListItems& items, const juce::String& title,
                                                        int listStyle)
    : SxSlider (name, popupParent)
{
    // Without a caption the widget is the bare slider.
    if (caption.isEmpty())
        return;

    constexpr int captionTop = 5;
    setBounds ("0, 0, left + parent.width - 5, top + 60");
    sliderparts::addCaption (*this, "SxLabelImageListTwoSlidersLabel", caption, captionTop);
    auto* second = sliderparts::addCaption (*this, "SxLabelImageListTwoSlidersLabelSecondary", secondCaption, captionTop);
    // Replaces the position addCaption gave it, which would lie on top of the first caption.
    SxBounds::set (*second, "(parent.width / 2) - 30 - 5, 5, left + 190, top + 23");
    // Has the same name as the widget, so a listener should tell the two sliders apart by pointer,
    // not by name.
    secondSlider.reset (sliderparts::addSlider (*this, name, popupParent));
    // At a width of 300 the first slider spans 5 to 124, this one 124 to 248 and the list 249 to
    // 299, so the two sliders meet without a gap.
    SxBounds::set (*secondSlider, "(parent.width / 2) - 26, 22, left + (parent.width/2) - 26, top + 30");
    imageList.reset (addList (*this, listStyle, name, items, title, "parent.width - 50 - 1, 7, left + 50, top + 50"));
    SxBounds::set (*slider, "5, 22, left + (parent.width / 2) - 26 - 5, top + 30");
}

// Binds the second slider only. In the bare form there is none and the call has no effect, so the
// value is never shown.
void SxLabelImageListTwoSliders::bindSecond (float* value)
{
    if (secondSlider != nullptr)
        secondSlider->bindFloat (value);
}

void SxLabelImageListTwoSliders::selectItem (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectByFileName (name);
}

// Registers one listener with both sliders, so it hears of changes to either. The null test covers
// only the second slider; the base class receives the pointer as it came.
void SxLabelImageListTwoSliders::addListener (juce::Slider::Listener* listener)
{
    SxSlider::addListener (listener);

    if (secondSlider != nullptr && listener != nullptr)
        secondSlider->addListener (listener);
}

// Both sliders are switched together, so the widget never ends up half enabled through this call.
void SxLabelImageListTwoSliders::setSliderEnabled (bool enabled)
{
    SxSlider::setSliderEnabled (enabled);

    if (secondSlider != nullptr)
        secondSlider->setSliderEnabled (enabled);
}

void SxLabelImageListTwoSliders::update()
{
    SxSlider::update();

    // The base update knows nothing of the second slider, so a value changed from outside would
    // stay stale on it without this call.
    if (secondSlider != nullptr)
        secondSlider->updateFromBoundValue();
}

//==============================================================================
SxLabelMultiSelectionImageListSlider::SxLabelMultiSelectionImageListSlider (
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText,
    const SxImageListItems& items, const juce::String& title, int listStyle, bool listFlag,
    const juce::String& listBounds, bool showNumbers, bool showSelectionMark)
    : SxSlider (name, popupParent)
{
    // Without a caption the widget is the bare slider.
    if (captionText.isEmpty())
        return;

    constexpr int captionTop = 5;
    setBounds ("0, 0, left + parent.width, top + 60");
    caption.reset (sliderparts::addCaption (*this, "SxLabelImageListSliderLabel", captionText, captionTop));

    imageList = std::make_unique<MultiSelectionImageList> (listStyle != 0, listFlag, listBounds);
    // Both display options are set before the list is given its items and title.
    imageList->showNumbers = showNumbers;
    imageList->showSelectionMarker = showSelectionMark;
    addAndMakeVisible (imageList.get());
    configureLabelledImageList (*imageList, name, items, title, "parent.width - 50 - 1, 10, left + 50, top + 50");
    // At a width of 300 the slider ends at 5 + 300 - 60 = 245, 4 short of the list at 249.
    SxBounds::set (*slider, "5, 18, left + parent.width - 50 - 10, top + 34");
}

void SxLabelMultiSelectionImageListSlider::selectItem (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectByFileName (name);
}

void SxLabelMultiSelectionImageListSlider::update()
{
    SxSlider::update();

    // The list's own update does nothing; it is called for the widgets that rely on it.
    if (imageList != nullptr)
        imageList->update();
}

//==============================================================================
SxLabelImageListSliderWithColorPickerInImageList::SxLabelImageListSliderWithColorPickerInImageList (
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText,
    const juce::String& pickerCaption, juce::uint32* boundColour, const SxImageListItems& items,
    const juce::String& title, int listStyle, bool listFlag, const juce::String& listBounds)
    : SxSlider (name, popupParent)
{
    // Without a caption the widget is the bare slider.
    if (captionText.isEmpty())
        return;

    setBounds ("0, 0, left + parent.width-5, top + 60");
    caption.reset (sliderparts::addCaption (*this, "SxLabelImageListSliderWithColorPickerInImageListLabel", captionText));

    // The colour word goes straight to the list. This widget keeps no copy of the pointer, so it
    // has no way to rebind the colour later.
    imageList = std::make_unique<SxColorPickerImageList> (pickerCaption, boundColour, listStyle != 0, listFlag, listBounds);
    addAndMakeVisible (imageList.get());
    configureLabelledImageList (*imageList, name, items, title, "parent.width - 50 - 5, 10, left + 50, top + 50");
    // At a width of 300 the slider ends at 240 and the list spans 245 to 295.
    SxBounds::set (*slider, "5, 18, left + parent.width - 50 - 15, top + 34");
}

void SxLabelImageListSliderWithColorPickerInImageList::selectItem (const juce::String&)
{
    // Kept for callers of the other image-list sliders; this one selects through selectItemByName.
}

// Does the selecting that selectItem leaves undone here; in the bare form it has no effect.
void SxLabelImageListSliderWithColorPickerInImageList::selectItemByName (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectByFileName (name);
}

void SxLabelImageListSliderWithColorPickerInImageList::update()
{
    SxSlider::update();

    // The list's own update does nothing; it is called for the widgets that rely on it.
    if (imageList != nullptr)
        imageList->update();
}
