#pragma once

#include "kit/SxComponent.h"
#include "kit/lists/GenericImageList.h"

class SxColorPickerImageList;

/** Where a labelled list takes its items from: pictures embedded in the program
    (names, encoded bytes and byte counts, count entries each) or a group of the
    content container. */
struct SxImageListItems
{
    static SxImageListItems fromTables (int count, const void* const* data, const char* const* names, const int* sizes);
    static SxImageListItems fromContentGroup (const juce::String& group);

    /** Gives the items to the list. */
    void applyTo (GenericImageList& list) const;

    juce::String contentGroup;
    juce::StringArray names;
    juce::Array<const void*> data;
    juce::Array<int> sizes;
};

/** How every labelled panel sets up its lists: a 50 x 50 thumbnail that opens a
    panel of three columns of 65-pixel cells under the title; rebuilt, and placed
    by bounds. An empty name keeps the list's own. */
void configureLabelledImageList (GenericImageList& list, const juce::String& name, const SxImageListItems& items,
                                 const juce::String& title, const juce::String& bounds);

/** A 60-pixel row: a caption and, at its right end, one image list. */
class SxLabelImageList : public SxComponent
{
public:
    SxLabelImageList (const juce::String& name, const juce::String& caption, int itemCount,
                      const void* const* itemImages, const char* const* itemNames, const int* itemImageSizes,
                      const juce::String& title, int listStyle, bool listFlag, const juce::String& listBounds,
                      bool showNumbers, bool showSelectionMark);
    SxLabelImageList (const juce::String& name, const juce::String& caption, const juce::String& contentGroup,
                      const juce::String& title, int listStyle, bool listFlag, const juce::String& listBounds,
                      bool showNumbers, bool showSelectionMark);

    virtual void selectItem (int index);
    virtual void selectItemByName (const juce::String& name);

    std::unique_ptr<GenericImageList> imageList;

private:
    SxLabelImageList (const juce::String& name, const juce::String& caption, const SxImageListItems& items,
                      const juce::String& title, int listStyle, bool listFlag, const juce::String& listBounds,
                      bool showNumbers, bool showSelectionMark);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageList)
};

/** A 60-pixel row: a caption and, at its right end, an image list whose opened
    panel also holds a colour picker bound to the owner's word. The list keeps
    its own name. */
class SxLabelImageListWithColorPickerInImageList : public SxComponent
{
public:
    /** boundColour is borrowed and must outlive the row. */
    SxLabelImageListWithColorPickerInImageList (const juce::String& name, const juce::String& caption,
                                                const juce::String& pickerCaption, juce::uint32* boundColour,
                                                const SxImageListItems& items, const juce::String& title,
                                                int listStyle, bool listFlag, const juce::String& listBounds);

    virtual void setAlphaEnabled (bool enabled);
    virtual void selectItem (int index);
    virtual void selectItemByName (const juce::String& name);

    std::unique_ptr<SxColorPickerImageList> imageList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListWithColorPickerInImageList)
};

/** A 60-pixel row: a caption, its list right after the caption's text, a second
    caption and a second list at the right end. */
class SxLabelDualImageList : public SxComponent
{
public:
    SxLabelDualImageList (const juce::String& name, const juce::String& caption, const SxImageListItems& items,
                          const juce::String& title, const juce::String& secondName,
                          const juce::String& secondCaption, const SxImageListItems& secondItems,
                          const juce::String& secondTitle, int listStyle, bool listFlag,
                          const juce::String& listBounds);

    virtual void selectItemByName (const juce::String& name);
    virtual void selectSecondItemByName (const juce::String& name);

    std::unique_ptr<GenericImageList> imageList;
    std::unique_ptr<GenericImageList> secondImageList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelDualImageList)
};

/** The dual row whose second list's opened panel also holds a colour picker
    bound to the owner's word. */
class SxMobileLabelDualImageListColorPicker : public SxComponent
{
public:
    /** boundColour is borrowed and must outlive the row. */
    SxMobileLabelDualImageListColorPicker (const juce::String& name, const juce::String& caption,
                                           const SxImageListItems& items, const juce::String& title,
                                           const juce::String& secondName, const juce::String& secondCaption,
                                           const SxImageListItems& secondItems, const juce::String& secondTitle,
                                           const juce::String& pickerCaption, juce::uint32* boundColour,
                                           int listStyle, bool listFlag, const juce::String& listBounds);

    virtual void selectItemByName (const juce::String& name);
    virtual void selectSecondItemByName (const juce::String& name);
    /** The picker re-reads the bound word. */
    void update() override;

    std::unique_ptr<GenericImageList> imageList;
    std::unique_ptr<SxColorPickerImageList> secondImageList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMobileLabelDualImageListColorPicker)
};
