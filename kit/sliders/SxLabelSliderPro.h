#pragma once

#include "kit/sliders/EditableNumber.h"
#include "kit/sliders/SxSlider.h"

class SxLabel;

/** A compact labelled slider for tool panels: caption, slider and a whole-number
    box in one 34-pixel row. A range whose maximum is at most 1 shows as a
    percentage. The owner hears of a change once per gesture (end of a drag, a
    committed number); the number box follows the slider all the time. */
class SxLabelSliderPro : public SxSlider,
                         public EditableNumberCallback
{
public:
    SxLabelSliderPro (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~SxLabelSliderPro() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    /** Remembers the owner (a later call replaces it); not registered with the inner slider. */
    void addListener (juce::Slider::Listener* owner) override;
    virtual void setValue (double value, juce::NotificationType notification);
    /** Always leaves the slider continuous (interval 0). */
    virtual void setRange (double minimum, double maximum, double interval);
    virtual void setNumberRange (double minimum, double maximum, bool scaled);
    virtual void updateNumberBox();

    void update() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void numberEntered (const juce::String& text, juce::int32 value) override;
    void numberEditEnded (const juce::String& text, juce::int32 value) override;

    /** The number box text for a slider value: whole, percent when scaled. */
    static juce::String numberText (double value, bool scaled);

    SxLabel* getCaption() const noexcept { return caption; }
    EditableNumber* getNumberBox() const noexcept { return numberBox; }
    bool isScaled() const noexcept { return scaled; }
    int getNumberMinimum() const noexcept { return numberMinimum; }
    int getNumberMaximum() const noexcept { return numberMaximum; }

protected:
    void tellOwner();

    SxLabel* caption = nullptr;
    EditableNumber* numberBox = nullptr;
    int numberMinimum = 0, numberMaximum = 0;
    bool scaled = true;
    juce::Slider::Listener* ownerListener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSliderPro)
};

/** The live brush preview: a white circle of the brush's size at the view's
    zoom, placed at the mouse over the main component. */
class SxBrushSizeComponent : public SxComponent
{
public:
    explicit SxBrushSizeComponent (int brushSize);
    ~SxBrushSizeComponent() override;

    virtual void setBrushSize (int brushSize);
    int getBrushSize() const noexcept { return size; }
    /** The circle's diameter at the current zoom (drawn from (1, 1), not centred). */
    float getCircleDiameter() const;
    void paint (juce::Graphics&) override;

private:
    int size = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushSizeComponent)
};

/** A pro slider that shows the brush preview while its slider moves (not while
    a number is typed), and removes it when the drag ends or the slider goes. */
class SxBrushSizeSlider : public SxLabelSliderPro
{
public:
    SxBrushSizeSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~SxBrushSizeSlider() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void numberEntered (const juce::String& text, juce::int32 value) override;
    void numberEditEnded (const juce::String& text, juce::int32 value) override;

    SxBrushSizeComponent* getPreview() const noexcept { return preview.get(); }

private:
    std::unique_ptr<SxBrushSizeComponent> preview;
    bool typed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushSizeSlider)
};
