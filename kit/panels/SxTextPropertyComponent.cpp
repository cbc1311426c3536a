#include "kit/panels/SxTextPropertyComponent.h"

SxTextPropertyComponent::SxTextPropertyComponent (const juce::Value& valueToControl, const juce::String& propertyName,
                                                  int maxNumChars, bool isMultiLine, bool isEditable)
    : juce::TextPropertyComponent (valueToControl, propertyName, maxNumChars, isMultiLine, isEditable)
{
    // The framework's label would append every dropped path to its text; it
    // declines drops, so they come to this editor, which applies the kit's rule.
    setInterestedInFileDrag (false);
}

juce::File SxTextPropertyComponent::dropFolder()
{
    return juce::File ("/Dravo");
}

juce::Label* SxTextPropertyComponent::getLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

bool SxTextPropertyComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! files.isEmpty() && getLabel() != nullptr;
}

void SxTextPropertyComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    auto* label = getLabel();
    if (files.isEmpty() || label == nullptr || ! label->getBounds().contains (x, y))
        return;
    // Only an absolute path has a place relative to the folder; the framework's
    // File would take anything else as a path below the working folder.
    const auto& first = files[0];
    const auto text = juce::File::isAbsolutePath (first) ? juce::File (first).getRelativePathFrom (dropFolder()) : first;
    label->setText (text, juce::sendNotificationSync);
    setText (label->getText());
    label->showEditor();
}
