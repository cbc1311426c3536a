#pragma once

#include "kit/KitClock.h"
#include "kit/SxComponent.h"

class SxOffsetControl;

/** The bubble that shows an offset control's angle in whole degrees while it is dragged. */
class OffsetControlPopupDisplayComponent : public juce::BubbleComponent,
                                           private KitTimer
{
public:
    explicit OffsetControlPopupDisplayComponent (SxOffsetControl* control);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    SxOffsetControl* control;
    juce::Font font { 15.0f, juce::Font::bold };
    juce::String text;

private:
    /** Asks the control to remove the bubble (the control never starts this timer). */
    void timerCallback() override;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetControlPopupDisplayComponent)
};

/** Picks a direction and a distance by dragging a round thumb inside a circle.
    The angle (radians, 0 to the right, growing clockwise on screen) and the
    distance (0 at the centre, 1 on the circle) are written to two floats of the
    owner on every press, drag and release; owner is told on release. A pointer
    left null is simply not written. At the exact centre the angle is 0, and with
    fixedRadius a press there puts the thumb on the circle at angle 0. */
class SxOffsetControl : public SxComponent,
                        public juce::SettableTooltipClient
{
public:
    explicit SxOffsetControl (const juce::String& name);
    ~SxOffsetControl() override;

    void setBoundDistance (float* distance) { boundDistance = distance; }
    void setBoundAngle (float* angle) { boundAngle = angle; }

    juce::Point<float> getThumbCentre() const;
    void setThumbCentre (juce::Point<float> centre);
    float getThumbSize() const;
    float getAngle() const;
    float getDistance() const;

    /** Places the thumb from the bound values without telling the owner. */
    void update() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The bubble's text for an angle: whole degrees, 0 at the top, 90 to the right. */
    static juce::String degreesText (float angle);

    /** Removes the bubble after the current event. */
    void closePopupLater();

    float thumbX = 0.0f, thumbY = 0.0f;
    juce::Image thumbImage;
    float thumbScale = 1.0f;
    float* boundDistance = nullptr;
    float* boundAngle = nullptr;
    bool fixedRadius = false;
    SxControlChangedCallback* owner = nullptr;
    bool showPopup = false;
    std::unique_ptr<OffsetControlPopupDisplayComponent> popup;
    juce::Component::SafePointer<juce::Component> popupParent;

private:
    juce::Point<float> centre() const;
    float radius() const;
    void followMouse (juce::Point<float> p);
    void writeBoundValues();
    void refreshPopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxOffsetControl)
};
