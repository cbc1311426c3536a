#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxSlider.h"
#include "kit/lists/SxLabelImageList.h"

class MultiSelectionImageList;
class SxColorPickerImageList;

/** A slider, a colour chip bound to the owner's word and an image list (which
    keeps its own name). A pick writes the word and tells owner with the chip. */
class SxColorChipImageListSlider : public SxSlider,
                                   public SxColorPickerCallback
{
public:
    /** flag is both the chip's full-window switch and the list's style. */
    SxColorChipImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                juce::uint32* boundColour, const SxImageListItems& items, const juce::String& title,
                                bool flag);

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    virtual void selectItem (const juce::String& name);
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    std::unique_ptr<GenericImageList> imageList;
    std::unique_ptr<SxColorPicker> chip;
    SxControlChangedCallback* owner = nullptr;
    juce::uint32* boundColour = nullptr;
};

/** A slider with two image lists at its right end. */
class SxLabelDualImageListSlider : public SxSlider,
                                   public SxColorPickerCallback
{
public:
    SxLabelDualImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                const SxImageListItems& items, const juce::String& title,
                                const SxImageListItems& secondItems, const juce::String& secondTitle, int listStyle);

    virtual void selectItem (const juce::String& name);
    virtual void selectSecondItem (const juce::String& name);
    /** It has no chip: nothing happens. */
    void colourChosen (SxColorPicker*, juce::uint32) override {}

    std::unique_ptr<GenericImageList> imageList;
    std::unique_ptr<GenericImageList> secondImageList;
    std::unique_ptr<juce::Label> caption;
};

/** Two sliders and an image list. Without a caption only the bare slider exists,
    and selectItem and the second binding do nothing. */
class SxLabelImageListTwoSliders : public SxSlider
{
public:
    SxLabelImageListTwoSliders (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                const juce::String& secondCaption, const SxImageListItems& items,
                                const juce::String& title, int listStyle);

    void bindSecond (float* value);
    virtual void selectItem (const juce::String& name);
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void update() override;

    std::unique_ptr<GenericImageList> imageList;
    std::unique_ptr<SxSliderBase> secondSlider;
};

/** A slider and a list whose items are ticked several at a time. Without a
    caption only the bare slider exists, and selectItem and update leave the
    absent list alone. */
class SxLabelMultiSelectionImageListSlider : public SxSlider
{
public:
    SxLabelMultiSelectionImageListSlider (const juce::String& name, juce::Component* popupParent,
                                          const juce::String& caption, const SxImageListItems& items,
                                          const juce::String& title, int listStyle, bool listFlag,
                                          const juce::String& listBounds, bool showNumbers, bool showSelectionMark);

    virtual void selectItem (const juce::String& name);
    void update() override;

    std::unique_ptr<MultiSelectionImageList> imageList;
    std::unique_ptr<juce::Label> caption;
};

/** A slider and an image list whose opened panel also holds a colour picker
    bound to the owner's word. selectItem does nothing: selectItemByName chooses
    in the list. Without a caption only the bare slider exists, and neither
    reaches the absent list. */
class SxLabelImageListSliderWithColorPickerInImageList : public SxSlider
{
public:
    /** boundColour is borrowed and must outlive the widget. */
    SxLabelImageListSliderWithColorPickerInImageList (const juce::String& name, juce::Component* popupParent,
                                                      const juce::String& caption, const juce::String& pickerCaption,
                                                      juce::uint32* boundColour, const SxImageListItems& items,
                                                      const juce::String& title, int listStyle, bool listFlag,
                                                      const juce::String& listBounds);

    virtual void selectItem (const juce::String& name);
    virtual void selectItemByName (const juce::String& name);
    void update() override;

    std::unique_ptr<SxColorPickerImageList> imageList;
    std::unique_ptr<juce::Label> caption;
};
