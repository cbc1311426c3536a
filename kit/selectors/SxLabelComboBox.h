/*
 * Declares a captioned combo box that listens to its own inner box and relays changes to an owner.
 */
#pragma once

#include "kit/SxComponent.h"

class SxComboBox;
class SxLabel;

/** A caption followed by a combo box filling the rest of the row. */
class SxLabelComboBox : public SxComponent,
                        public juce::ComboBox::Listener
{
public:
    SxLabelComboBox (const juce::String& name, const juce::String& caption, juce::ComboBox::Listener* owner);

    virtual void addItem (const juce::String& text, int itemId);
    virtual void selectItem (int itemId);
    virtual int getSelectedId();

    void comboBoxChanged (juce::ComboBox* box) override;

    std::unique_ptr<SxComboBox> comboBox;
    /* May be null. Not owned, so it has to outlive the row or be cleared first. */
    juce::ComboBox::Listener* owner;
    std::unique_ptr<SxLabel> label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelComboBox)
};
