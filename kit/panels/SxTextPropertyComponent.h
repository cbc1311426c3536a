#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's text property editor with the kit's rule for a file dropped
    on its label: the label's text becomes the path of the first dropped file
    relative to dropFolder() (its listeners are told at once), the editor takes
    that text as its new text, and the label's text editor opens. A drop
    elsewhere on the editor (its name) does nothing. */
class SxTextPropertyComponent : public juce::TextPropertyComponent,
                                public juce::FileDragAndDropTarget
{
public:
    SxTextPropertyComponent (const juce::Value& valueToControl, const juce::String& propertyName, int maxNumChars,
                             bool isMultiLine, bool isEditable = true);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The editor's label (the framework's text label child). */
    juce::Label* getLabel() const;

    /** The folder dropped paths are taken relative to: the drive's root folder
        "Dravo" (on Windows "C:\Dravo\"). */
    static juce::File dropFolder();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTextPropertyComponent)
};
