#pragma once

#include "kit/sliders/SxSlider.h"

class GenericImageList;

/** A labelled slider with an image list of choices at its right end, filled
    from a group of the content container (the background effect's texture row). */
class SxLabelImageListSlider : public SxSlider
{
public:
    /** listStyle non-zero opens the list full-size; listFlag opens it in a
        call-out with listBounds as its panel bounds. An empty caption builds the
        bare slider only: selectItem and update then leave the list alone. */
    SxLabelImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                            const juce::String& contentGroup, const juce::String& title, int listStyle, bool listFlag,
                            const juce::String& listBounds, bool showNumbers, bool showSelectionMark, bool compact);

    /** The same row (always stacked) with pictures embedded in the program: itemCount
        entries of itemImages (encoded bytes), itemImageSizes (their byte counts) and
        itemNames (zero-terminated UTF-8). A null table counts as no items. */
    SxLabelImageListSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                            int itemCount, const void* const* itemImages, const char* const* itemNames,
                            const int* itemImageSizes, const juce::String& title, int listStyle, bool listFlag,
                            const juce::String& listBounds, bool showNumbers, bool showSelectionMark);

    /** The owner's text naming the chosen item; when set, update() selects it. Not owned. */
    juce::String* boundItemName = nullptr;

    /** Chooses the item named like the file part of name, without a report. */
    virtual void selectItem (const juce::String& name);

    void update() override;

    GenericImageList* getImageList() const noexcept { return imageList; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    void build (const juce::String& name, const juce::String& captionText, const std::function<void (GenericImageList&)>& fillItems,
                const juce::String& title, int listStyle, bool listFlag, const juce::String& listBounds, bool showNumbers,
                bool showSelectionMark, bool compact);

    GenericImageList* imageList = nullptr;
    juce::Label* caption = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListSlider)
};
