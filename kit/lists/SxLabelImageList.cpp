/*
 * Builds rows 60 pixels high that put captions beside one or two image lists, with a colour picker
 * in the list's panel for two of the row types. An SxImageListItems value carries the items,
 * either as tables of embedded images or as the name of a content group, until
 * configureLabelledImageList() applies it. Each row's constructor creates its lists, adds them to
 * the row and configures them there, in that order; afterwards the row merely forwards selections
 * and picker settings.
 */
#include "kit/lists/SxLabelImageList.h"

#include "core/StrictUtf8.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/looks/SxLabel.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/lists/SxColorPickerImageList.h"

#include <cstring>

namespace
{
// The 60 and 50 also stand as literals in the bounds expressions, so a change here has to be made
// there too.
constexpr int rowHeight = 60;
constexpr int listColumns = 3, listCellSize = 65, closedSize = 50;
constexpr int captionWidth = 190, captionHeight = 23;
const char* const rowBounds = "0, 0, left + parent.width, top + 60";

// Only zero or non-zero counts: styles 1 and 2 build the same list. The caller takes ownership.
GenericImageList* makeList (int style, bool listFlag, const juce::String& bounds)
{
    // The list's style number chooses its full-size panel; its flag the call-out.
    return new GenericImageList (style != 0, listFlag, bounds, false);
}

SxColorPickerImageList* makePickerList (const juce::String& pickerCaption, juce::uint32* word, int style,
                                        bool listFlag, const juce::String& bounds)
{
    return new SxColorPickerImageList (pickerCaption, word, style != 0, listFlag, bounds);
}

/** The single-list rows: a 60-pixel row with its caption left of the list. */
void layOutSingleRow (SxComponent& row, const juce::String& caption)
{
    // The expression needs a parent's width, and a row under construction has none. The explicit
    // height below lets the children's expressions already work with 60, which puts the caption at
    // 60 / 2 - 5 = 25.
    SxBounds::set (row, rowBounds);
    row.setSize (row.getWidth(), rowHeight);

    auto* label = makeKitCaptionLabel ("SxLabelSliderLabel", caption, juce::Justification::right);
    row.addAndMakeVisible (label);
    label->setSize (captionWidth, captionHeight);
    // In a row 400 wide the caption spans 180 to 330 and the list after it 345 to 395, a gap of
    // 15.
    SxBounds::set (*label, "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23");
}

/** The dual rows: the first list follows its caption's text, the second sits at
    the right end (its bounds differ between the rows). */
void layOutDualRow (SxComponent& row, GenericImageList& first, const juce::String& caption,
                    const SxImageListItems& items, const juce::String& title, GenericImageList& second,
                    const juce::String& secondName, const juce::String& secondCaption,
                    const SxImageListItems& secondItems, const juce::String& secondTitle,
                    const juce::String& secondBounds)
{
    SxBounds::set (row, rowBounds);
    row.setSize (row.getWidth(), rowHeight);

    auto* firstCaption = new SxLabel ("SxLabelSliderLabel", caption);
    // The font must be set before getTextWidth() is asked for below, or the first list would be
    // placed by another font's width.
    firstCaption->setFont (juce::Font (12.0f));
    firstCaption->setColour (juce::Label::textColourId, kitCaptionTextColour());
    firstCaption->setJustificationType (juce::Justification::left);
    // The label's box reaches 192 whatever its text, so it can overlap the first list; it takes no
    // clicks there.
    firstCaption->setInterceptsMouseClicks (false, false);
    row.addAndMakeVisible (firstCaption);
    SxBounds::set (*firstCaption, "2, (parent.height / 2) - 5, left + 190, top + 23");

    row.addAndMakeVisible (first);
    // The measured width goes in as a plain number: text 80 wide puts the list at 80 + 20 = 100. A
    // caption changed later does not move the list.
    configureLabelledImageList (first, row.getName(), items, title,
                                juce::String (firstCaption->getTextWidth()) + " + 20, 10, left + 50, top + 50");

    auto* label = makeKitCaptionLabel ("SxLabelSliderLabel", secondCaption, juce::Justification::right);
    row.addAndMakeVisible (label);
    // In a row 400 wide this caption spans 270 to 338; the second list starts at 345 or 349,
    // depending on secondBounds.
    SxBounds::set (*label, "parent.width - 50 - 80, (parent.height / 2) - 5, left + 68, top + 23");

    row.addAndMakeVisible (second);
    configureLabelledImageList (second, secondName, secondItems, secondTitle, secondBounds);
}
} // namespace

// Reads the three tables in step, so each needs at least count entries. A missing table or a count
// of zero or less gives empty items, not an error.
SxImageListItems SxImageListItems::fromTables (int count, const void* const* data, const char* const* names,
                                               const int* sizes)
{
    SxImageListItems items;

    if (count <= 0 || data == nullptr || names == nullptr || sizes == nullptr)
        return items;

    for (int i = 0; i < count; ++i)
    {
        // Text that is not valid UTF-8 would corrupt the framework's string: it becomes an empty name.
        const auto* text = names[i];
        // The null test guards strlen. A rejected name is still added as an empty string, which
        // keeps names, data and sizes aligned by index.
        const bool valid = text != nullptr && isStrictUtf8 (text, std::strlen (text));
        items.names.add (valid ? juce::String (juce::CharPointer_UTF8 (text)) : juce::String());
        items.data.add (data[i]);
        items.sizes.add (sizes[i]);
    }

    return items;
}

SxImageListItems SxImageListItems::fromContentGroup (const juce::String& group)
{
    SxImageListItems items;
    items.contentGroup = group;
    return items;
}

// A content group wins over embedded items. An empty group name therefore falls through to the
// embedded arrays, which fromContentGroup() leaves empty.
void SxImageListItems::applyTo (GenericImageList& list) const
{
    if (contentGroup.isNotEmpty())
        list.setContentGroup (contentGroup);
    else
        list.setEmbeddedItems (names, data, sizes);
}

// The list must already be a child of its row, since the bounds expression measures the parent.
// Flags such as showNumbers belong before this call, because refresh() runs inside it.
void configureLabelledImageList (GenericImageList& list, const juce::String& name, const SxImageListItems& items,
                                 const juce::String& title, const juce::String& bounds)
{
    // An empty name leaves the one the list was constructed with, as in the single row with a
    // picker.
    if (name.isNotEmpty())
        list.setName (name);

    items.applyTo (list);
    // Closed, the list is its thumbnail; a click opens the grid in a panel of its own.
    list.ownsPanel = true;
    list.setColumns (listColumns);
    list.itemSize = listCellSize;
    list.title = title;
    list.setSize (closedSize, closedSize);
    list.refresh();
    SxBounds::set (list, bounds);
}

//==============================================================================
SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& caption, int itemCount,
                                    const void* const* itemImages, const char* const* itemNames,
                                    const int* itemImageSizes, const juce::String& title, int listStyle,
                                    bool listFlag, const juce::String& listBounds, bool showNumbers,
                                    bool showSelectionMark)
    : SxLabelImageList (name, caption, SxImageListItems::fromTables (itemCount, itemImages, itemNames, itemImageSizes),
                        title, listStyle, listFlag, listBounds, showNumbers, showSelectionMark)
{
}

SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& caption,
                                    const juce::String& contentGroup, const juce::String& title, int listStyle,
                                    bool listFlag, const juce::String& listBounds, bool showNumbers,
                                    bool showSelectionMark)
    : SxLabelImageList (name, caption, SxImageListItems::fromContentGroup (contentGroup), title, listStyle, listFlag,
                        listBounds, showNumbers, showSelectionMark)
{
}

// The other two constructors wrap their source in an SxImageListItems and end up here, so changes
// to the row belong in this one.
SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& caption,
                                    const SxImageListItems& items, const juce::String& title, int listStyle,
                                    bool listFlag, const juce::String& listBounds, bool showNumbers,
                                    bool showSelectionMark)
    : SxComponent (name)
{
    layOutSingleRow (*this, caption);

    // listBounds goes to the list's constructor; the list's own place in the row is the fixed
    // expression given at the end.
    imageList.reset (makeList (listStyle, listFlag, listBounds));
    imageList->showNumbers = showNumbers;
    imageList->showSelectionMarker = showSelectionMark;
    addAndMakeVisible (imageList.get());
    configureLabelledImageList (*imageList, name, items, title, "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxLabelImageList::selectItem (int index)
{
    imageList->setSelectedIndex (index);
}

void SxLabelImageList::selectItemByName (const juce::String& name)
{
    imageList->selectByFileName (name);
}

//==============================================================================
SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList (
    const juce::String& name, const juce::String& caption, const juce::String& pickerCaption,
    juce::uint32* boundColour, const SxImageListItems& items, const juce::String& title, int listStyle,
    bool listFlag, const juce::String& listBounds)
    : SxComponent (name)
{
    layOutSingleRow (*this, caption);

    imageList.reset (makePickerList (pickerCaption, boundColour, listStyle, listFlag, listBounds));
    addAndMakeVisible (imageList.get());
    configureLabelledImageList (*imageList, {}, items, title, "parent.width - 50 - 5, 10, left + 50, top + 50");
}

// Goes to the list and not to the picker, which does not exist until the list is built.
void SxLabelImageListWithColorPickerInImageList::setAlphaEnabled (bool enabled)
{
    imageList->setAlphaEnabled (enabled);
}

void SxLabelImageListWithColorPickerInImageList::selectItem (int index)
{
    imageList->setSelectedIndex (index);
}

void SxLabelImageListWithColorPickerInImageList::selectItemByName (const juce::String& name)
{
    imageList->selectByFileName (name);
}

//==============================================================================
SxLabelDualImageList::SxLabelDualImageList (const juce::String& name, const juce::String& caption,
                                            const SxImageListItems& items, const juce::String& title,
                                            const juce::String& secondName, const juce::String& secondCaption,
                                            const SxImageListItems& secondItems, const juce::String& secondTitle,
                                            int listStyle, bool listFlag, const juce::String& listBounds)
    : SxComponent (name)
{
    imageList.reset (makeList (listStyle, listFlag, listBounds));
    secondImageList.reset (makeList (listStyle, listFlag, listBounds));
    // The first list takes the row's own name and the second takes secondName. At 51 pixels from
    // the right edge, the second list ends 1 pixel short of it.
    layOutDualRow (*this, *imageList, caption, items, title, *secondImageList, secondName, secondCaption, secondItems,
                   secondTitle, "parent.width - 50 - 1, 10, left + 50, top + 50");
}

void SxLabelDualImageList::selectItemByName (const juce::String& name)
{
    imageList->selectByFileName (name);
}

void SxLabelDualImageList::selectSecondItemByName (const juce::String& name)
{
    secondImageList->selectByFileName (name);
}

//==============================================================================
SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker (
    const juce::String& name, const juce::String& caption, const SxImageListItems& items, const juce::String& title,
    const juce::String& secondName, const juce::String& secondCaption, const SxImageListItems& secondItems,
    const juce::String& secondTitle, const juce::String& pickerCaption, juce::uint32* boundColour, int listStyle,
    bool listFlag, const juce::String& listBounds)
    : SxComponent (name)
{
    imageList.reset (makeList (listStyle, listFlag, listBounds));
    // Only the second list carries the picker; the first is a plain one with the same style, flag
    // and list bounds.
    secondImageList.reset (makePickerList (pickerCaption, boundColour, listStyle, listFlag, listBounds));
    layOutDualRow (*this, *imageList, caption, items, title, *secondImageList, secondName, secondCaption, secondItems,
                   secondTitle, "parent.width - 50 - 5, 10, left + 50, top + 50");
}

void SxMobileLabelDualImageListColorPicker::selectItemByName (const juce::String& name)
{
    imageList->selectByFileName (name);
}

void SxMobileLabelDualImageListColorPicker::selectSecondItemByName (const juce::String& name)
{
    secondImageList->selectByFileName (name);
}

// Doing nothing without a picker loses no colour change, because the list reads the word again
// when it is built.
void SxMobileLabelDualImageListColorPicker::update()
{
    // The picker exists only while the list is built.
    if (auto* picker = secondImageList->getColourPicker())
        picker->update();
}
