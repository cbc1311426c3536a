/*
 * Adds a colour picker above the scroller of an image list. Each build runs the base first,
 * because the scroller and panel it needs come from there, then makes the picker if there is none
 * and refreshes it. Clearing deletes the picker before the base clears, so the next build starts
 * afresh. The caller's colour word is kept as a pointer and used at build time, so it must outlive
 * the list.
 */
#include "kit/lists/SxColorPickerImageList.h"

#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/panels/SxPanelComponent.h"

SxColorPickerImageList::SxColorPickerImageList (const juce::String& caption, juce::uint32* colourWord, bool isFullSize,
                                                bool callOut, const juce::String& panelBounds)
    : GenericImageList (isFullSize, callOut, panelBounds, false),
      colourValue (colourWord),
      pickerCaption (caption)
{
}

void SxColorPickerImageList::buildList (bool framesOnly)
{
    // The picker must exist whenever the list can open.
    buildItemsOnOpen = false;
    GenericImageList::buildList (framesOnly);

    // A build that finds a picker already there skips the layout and only refreshes it below.
    if (auto* scroller = getScroller(); colourPicker == nullptr && scroller != nullptr)
    {
        SxBounds::dropPositioner (*scroller);
        juce::Component* host = nullptr;
        juce::String pickerBounds;

        if (useCallOut && getCallOutPanel() != nullptr)
        {
            SxBounds::set (*scroller, "0, 62, left + parent.width, top + parent.height - 76");
            host = getCallOutPanel();
            pickerBounds = "10, 35, left + parent.width-25, top + 35";
        }
        else
        {
            // The scroller starts at y = 70, just where the picker ends (35 + 35). Unless full
            // size, both give up 50 pixels on the right: in a parent 400 wide the scroller ends at
            // 350 and the picker at 335.
            SxBounds::set (*scroller, fullSize ? "2, 70, left + parent.width - 0, parent.height - 71"
                                               : "2, 70, left + parent.width - 52, parent.height - 71");
            // The sliding panel when the list owns one, otherwise the list itself.
            host = scroller->getParentComponent();
            pickerBounds = fullSize ? "10, 35, left + parent.width-25, top + 35"
                                    : "10, 35, left + parent.width-25 - 50, top + 35";
        }

        if (host != nullptr)
        {
            colourPicker = new SxLabelColorPicker ("colorPicker", pickerCaption, colourValue, false, false);
            // Applies a choice that may have been made before the picker existed.
            colourPicker->getPicker()->setAlphaEnabled (alphaEnabled);
            host->addAndMakeVisible (colourPicker);
            SxBounds::set (*colourPicker, pickerBounds);
        }
    }

    if (colourPicker != nullptr)
        colourPicker->update();
}

void SxColorPickerImageList::setAlphaEnabled (bool enabled)
{
    alphaEnabled = enabled;

    if (colourPicker != nullptr)
        colourPicker->getPicker()->setAlphaEnabled (enabled);
}

void SxColorPickerImageList::clearList()
{
    // Deleted here whatever holds it: a list without a panel of its own keeps
    // its children, and a rebuild must not add a second picker.
    delete std::exchange (colourPicker, nullptr);
    GenericImageList::clearList();
}

void SxColorPickerImageList::dismiss()
{
    // Starts the closing first; the report follows after the controller's delay.
    close();
    reportAfterSlide();
}

void SxColorPickerImageList::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // Refreshes the picker before the base handles the click on the closed thumbnail.
    if (button == getClosedButton() && colourPicker != nullptr)
        colourPicker->update();

    // Decided before the base runs, so the answer cannot depend on what the click does to the
    // buttons.
    const bool cancelled = button == getCancelButton();
    GenericImageList::buttonClicked (button);

    // Sent through the message queue, so the report does not run inside the click.
    if (cancelled)
        reportSoon();
}

void SxColorPickerImageList::controlChanged (juce::Component* control)
{
    // Compared before the base call, which may change the call-out box.
    const bool callOutClosed = control != nullptr && control == getCallOutBox();
    GenericImageList::controlChanged (control);

    if (callOutClosed)
        reportSoon();
}
