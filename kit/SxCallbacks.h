#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxComponent;
class SxMainTabComponent;

/** A widget that shows a value it does not own. update() re-reads that value
    and shows it without reporting a change to anyone. */
class SxUpdateComponent
{
public:
    virtual ~SxUpdateComponent() = default;
    virtual void update() {}
};

/** Told when a mouse release was refused while source was modal. */
class SxModelInputCallback
{
public:
    virtual ~SxModelInputCallback() = default;
    virtual void handleModelInput (SxComponent* source) {}
};

/** A widget reports each user change to its owner through this, passing itself;
    the owner dispatches on the control's name. Never deleted through this interface. */
class SxControlChangedCallback
{
public:
    virtual void controlChanged (juce::Component* control) {}

protected:
    ~SxControlChangedCallback() = default;
};

/** The user picked segment index of a segment control. */
class SegmentControllerCallback
{
public:
    virtual void segmentChanged (int index, juce::Component* controller) {}

protected:
    ~SegmentControllerCallback() = default;
};

/** A tab page was selected. */
class SxMainTabComponentCallback
{
public:
    virtual ~SxMainTabComponentCallback() = default;
    virtual void tabSelected (SxMainTabComponent* page) {}
};

/** The user chose an item of an SxComboBox (after the box took the choice). */
class SxComboBoxCallback
{
public:
    virtual void comboBoxChanged (juce::ComboBox* box) {}

protected:
    ~SxComboBoxCallback() = default;
};
