#pragma once

#include "kit/SxComponent.h"
#include "kit/buttons/SxImageComponent.h"

/** The check box's button: its image sits flush left, fitted to the button's
    height with its proportions kept, centred vertically. */
class SxCheckboxImageButton : public SxImageButton
{
public:
    explicit SxCheckboxImageButton (const juce::String& name);
    juce::Rectangle<int> placeImage (int imageWidth, int imageHeight) const override;
};

/** The kit's check box with a caption at its right. A click anywhere on it
    (caption included) toggles it and reports to owner; setChecked reports nothing.
    It is checked exactly when its button shows the checked image. */
class SxCheckbox : public SxComponent,
                   public juce::Button::Listener
{
public:
    SxCheckbox (const juce::String& name, const juce::String& caption, SxControlChangedCallback* owner);
    ~SxCheckbox() override;

    bool isChecked() const;
    void setChecked (bool checked);

    /** Width to the caption (font min (0.6 x height, 15)) plus room for the box. */
    void fitWidthToCaption();

    void buttonClicked (juce::Button*) override;

    juce::Image uncheckedImage, checkedImage;
    std::unique_ptr<SxCheckboxImageButton> button;
    SxControlChangedCallback* owner;
    std::unique_ptr<juce::Label> label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCheckbox)
};

/** Receives the path of a picture file dropped on a fill button. */
class SxFileDropCallback
{
public:
    virtual void fileDropped (const juce::String& path) = 0;

protected:
    ~SxFileDropCallback() = default;
};

/** An image button whose picture covers it entirely (centred, overflow cut off),
    optionally accepting dropped picture files (JPEG, PNG, TIFF). */
class SxScaleToFillImageButton : public SxImageButton,
                                 public juce::FileDragAndDropTarget
{
public:
    SxScaleToFillImageButton (const juce::String& name, SxFileDropCallback* dropCallback, bool acceptsDrops);

    juce::Rectangle<int> placeImage (int imageWidth, int imageHeight) const override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    SxFileDropCallback* dropCallback;
    const bool acceptsDrops;
};
