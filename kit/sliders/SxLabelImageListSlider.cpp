/*
 * Builds a slider row with a caption and a picture list at its right end. Both constructors pass
 * build a small filling function, one that names a content group and one that walks parallel item
 * tables; build creates the children, calls that function, then applies the common settings and
 * the layout. An empty caption ends the build early, so later calls test the list pointer first.
 * After that, update refreshes the list and the slider and finally selects the item named by the
 * owner's text, if one is bound.
 */
#include "kit/sliders/SxLabelImageListSlider.h"

#include "core/StrictUtf8.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/lists/GenericImageList.h"

#include <cstring>

namespace
{
constexpr int captionWidth = 190, compactCaptionWidth = 95, captionHeight = 23;
constexpr int listColumns = 3, listItemSize = 65, closedSize = 50;

/** A name from an item table. The framework's decoder must never see malformed
    UTF-8, so such a name is read as Latin-1. */
juce::String tableText (const char* text)
{
    // A missing name becomes an empty string, so the caller can still add one entry per picture
    // and names and pictures keep the same indexes.
    if (text == nullptr)
        return {};

    return stringFromUtf8OrLatin1 (text, std::strlen (text));
}
} // namespace

SxLabelImageListSlider::SxLabelImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                const juce::String& captionText, const juce::String& contentGroup,
                                                const juce::String& title, int listStyle, bool listFlag,
                                                const juce::String& listBounds, bool showNumbers,
                                                bool showSelectionMark, bool compact)
    : SxSlider (name, popupParent)
{
    // build calls this function before it returns, so the constructor arguments it captures by
    // reference are still alive.
    build (name, captionText, [&] (GenericImageList& list)
           {
               list.itemCount = 0;
               list.embeddedSizes.clear();
               list.setContentGroup (contentGroup);
           },
           title, listStyle, listFlag, listBounds, showNumbers, showSelectionMark, compact);
}

SxLabelImageListSlider::SxLabelImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                const juce::String& captionText, int count,
                                                const void* const* itemImages, const char* const* itemNames,
                                                const int* itemImageSizes, const juce::String& title, int listStyle,
                                                bool listFlag, const juce::String& listBounds, bool showNumbers,
                                                bool showSelectionMark)
    : SxSlider (name, popupParent)
{
    build (name, captionText, [&] (GenericImageList& list)
           {
               // Pictures and sizes are both required, names are not: a count of 3 without a name
               // table still gives three pictures, each with an empty name. A negative count
               // becomes 0, which keeps itemCount in step with what the loop adds.
               const bool tablesPresent = itemImages != nullptr && itemImageSizes != nullptr;
               list.itemCount = tablesPresent ? juce::jmax (0, count) : 0;
               juce::StringArray names;
               for (int i = 0; i < list.itemCount; ++i)
               {
                   list.embeddedData.add (itemImages[i]);
                   list.embeddedSizes.add (itemImageSizes[i]);
                   names.add (tableText (itemNames != nullptr ? itemNames[i] : nullptr));
               }
               list.setItemNames (names);
           },
           title, listStyle, listFlag, listBounds, showNumbers, showSelectionMark, false);
}

void SxLabelImageListSlider::build (const juce::String& name, const juce::String& captionText,
                                    const std::function<void (GenericImageList&)>& fillItems, const juce::String& title,
                                    int listStyle, bool listFlag, const juce::String& listBounds, bool showNumbers,
                                    bool showSelectionMark, bool compact)
{
    // Returning here leaves caption and imageList null and never calls fillItems, so anything that
    // uses either pointer has to allow for null.
    if (captionText.isEmpty())
        return;

    setBounds (compact ? "0, 3, left + parent.width, top + 50" : "0, 0, left + parent.width, top + 60");

    caption = makeKitCaptionLabel ("SxLabelImageListSliderLabel", captionText, juce::Justification::centredLeft);
    addAndMakeVisible (caption);
    caption->setBounds (0, compact ? 10 : 5, compact ? compactCaptionWidth : captionWidth, captionHeight);

    imageList = new GenericImageList (listStyle != 0, listFlag, listBounds, false);
    imageList->setName (name);
    addAndMakeVisible (imageList);
    fillItems (*imageList);
    imageList->columns = listColumns;
    imageList->itemSize = listItemSize;
    imageList->ownsPanel = true;
    imageList->showNumbers = showNumbers;
    imageList->showSelectionMarker = showSelectionMark;
    imageList->title = title;
    imageList->setSize (closedSize, closedSize);
    // Runs after the items, the column count, the sizes and the flags are set, so the list is
    // refreshed with its final content and settings.
    imageList->refresh();

    // The four parts are left, top, right and bottom edge. In a row 300 wide the list spans 249 to
    // 299 and the stacked slider 5 to 245, or 100 to 240 when compact, which clears the 95-pixel
    // caption. The 50 in these texts must follow closedSize if that changes.
    SxBounds::set (*imageList, compact ? "parent.width - 50 - 1, 0, left + 50, top + 50"
                                       : "parent.width - 50 - 1, 10, left + 50, top + 50");
    SxBounds::set (*slider, compact ? "100, 8, parent.width - 50 - 10, top + 34"
                                    : "5, 18, left + parent.width - 50 - 10, top + 34");
}

void SxLabelImageListSlider::selectItem (const juce::String& name)
{
    if (imageList != nullptr)
        imageList->selectByFileName (name);
}

void SxLabelImageListSlider::update()
{
    if (imageList != nullptr)
        imageList->update();

    SxSlider::update();

    // Selecting comes last, on the refreshed list. The name is passed as a separate String, so it
    // stays intact even if an override of selectItem changes the owner's text.
    if (boundItemName != nullptr)
        selectItem (juce::String (*boundItemName));
}
