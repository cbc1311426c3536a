#pragma once

#include "kit/lists/GenericImageList.h"

/** An image list whose items are ticked and unticked, several at a time; the
    names are kept in the order ticked. A tick changes nothing else: no marker,
    no closed thumbnail, no report, no closing. */
class MultiSelectionImageList : public GenericImageList
{
public:
    MultiSelectionImageList (bool fullSize, bool useCallOut, const juce::String& callOutPanelBounds);

    juce::StringArray selectedNames;

    void buttonClicked (juce::Button* button) override;
    /** The base's build without the auto-close check box. */
    void buildList (bool framesOnly) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSelectionImageList)
};
