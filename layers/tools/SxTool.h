#pragma once

#include "core/SxRectF.h"
#include "kit/KitClock.h"
#include "kit/SxComponent.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/tabs/SxToolInterfaces.h"

#include <memory>

class GenericAppDocument;
class LayerShell;

/** The base of every canvas tool as the layers hold it: the tool's button on a
    tool strip, its options panel, its activation and the hooks through which
    the document view hands it mouse events and paint calls while it is active
    and current. What needs the view itself (the two-finger gestures, the
    cursor, repaints) belongs to the workspace's SxCanvasTool, from which every
    real tool derives; layers make tools through LayerWidgets.

    The key hooks are named toolKeyPressed and toolKeyStateChanged, so they
    never stand in for the framework's own keyboard handling of the button. */
class SxTool : public SxToolBarItem,
               public SxKitImageButton,
               public juce::Button::Listener,
               public KitMultiTimer
{
public:
    SxTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
            const juce::Image& downImage);
    ~SxTool() override;

    //==============================================================================
    /** The button's pictures: normal, pointer over, pressed. The pressed one
        also stands for the tool while it is the active one. */
    void setToolImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down);

    /** The document's zoom or offsets changed. */
    virtual void viewChanged() {}
    void setActive (bool newActive) override;
    virtual void updateToolUI();
    virtual void repaintDocument() {}
    virtual void paintUnderImage (juce::Graphics&) {}
    virtual void paintOverImage (juce::Graphics&, const SxRectF& imageInView) {}
    virtual bool toolKeyPressed (const juce::KeyPress&) { return false; }
    virtual bool toolKeyStateChanged (bool isKeyDown) { return false; }
    /** Drive a stroke from code, in view coordinates. */
    virtual void beginStrokeAt (int x, int y) {}
    virtual void continueStrokeAt (int x, int y) {}
    virtual void endStrokeAt (int x, int y) {}
    virtual void toolMouseUp (const juce::MouseEvent&) {}
    virtual void toolMouseMove (const juce::MouseEvent&) {}
    virtual void toolMouseDown (const juce::MouseEvent&) {}
    virtual void toolMouseDrag (const juce::MouseEvent&) {}
    virtual void toolMouseEnter (const juce::MouseEvent&) {}
    virtual void toolMouseExit (const juce::MouseEvent&) {}

    /** Whether a stroke was pressed and not yet released. */
    virtual bool hasOpenStroke() const { return false; }
    /** Ends a stroke whose release never arrived (a modal overlay took it). */
    virtual void closeOpenStroke() {}

    //==============================================================================
    bool isActive() const override { return active; }
    juce::Component& getToolComponent() override { return *this; }
    juce::Component* getToolUIComponent() override { return optionsComponent.get(); }
    SxComponent& getOptionsComponent() noexcept { return *optionsComponent; }

    void buttonClicked (juce::Button*) override;
    void timerCallback (int) override {}

    /** The view the tool works on; the view sets itself before every event.
        Only the workspace's tools look through it (the layers never do). */
    GenericAppDocument* document = nullptr;
    /** The shell of the stack whose layer the tool was added to (Layer::addTool);
        null until then or in a stack without one. Not owned. */
    LayerShell* shell = nullptr;

    /** The second activation listener, set by the owner. Not owned. */
    SxToolCallback* ownerCallback = nullptr;

protected:
    void setStateImages (bool down);

    std::unique_ptr<SxComponent> optionsComponent;
    juce::Image normalImage, overImage, downImage;
    bool active = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTool)
};
