#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of every kit slider and of the colour selector's channel sliders:
    a thin two-colour track, a bitmap thumb at half size, small text boxes, and
    a value bubble allowed on any side. One shared instance (getSliderLookAndFeel). */
class SxSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    /** Geometry of the track and thumb, for drawing and for tests. */
    struct TrackGeometry
    {
        float radius;                            // thumb radius less 2
        juce::Rectangle<float> filled, empty;    // horizontal: filled left of the thumb, empty right of it
        juce::Rectangle<int> thumb;              // where the thumb image goes
        juce::Colour filledColour, emptyColour;
        float thumbOpacity;
    };
    TrackGeometry getTrackGeometry (int x, int y, int width, int height, float sliderPos, juce::Slider&);

    /** The thumb picture (the interface image "ui_slider_thumb_phone"). */
    static juce::Image getThumbImage();

    // Alternative looks that no slider draws yet, for product variants: each
    // takes the arguments drawLinearSliderThumb or drawLinearSliderBackground take.

    /** The thumb picture at a third of its size (19 x 19 becomes 12 x 12), centred as the usual thumb. */
    void drawThirdSizeThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);
    juce::Rectangle<int> getThirdSizeThumbBounds (int x, int y, int width, int height, float sliderPos, juce::Slider&);

    /** The larger thumb picture "ui_slider-thumb" at half size, its top-left corner
        at the centre less (radius - 2) + 4 across and (radius - 2) + 6 down. */
    void drawLargeImageThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);
    juce::Rectangle<int> getLargeImageThumbBounds (int x, int y, int width, int height, float sliderPos, juce::Slider&);
    static juce::Image getLargeThumbImage();

    /** The track's filled and empty parts (as the usual track) in grey top-to-bottom
        gradients, grey 200 to 100 filled and 44 to 52 empty, corner size 5, each
        outlined 0.5 pixel wide in black at alpha 0x4C. */
    void drawGreyGradientTrack (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderLookAndFeel)
};

/** A rainbow track and a two-triangle thumb, for the hue slider. */
class SxHueSelectSliderLookAndFeel : public SxSliderLookAndFeel
{
public:
    SxHueSelectSliderLookAndFeel() = default;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 10; }
};

/** The shared slider look, made on first use and freed at shutdown with the
    framework's other singletons (message thread only). */
SxSliderLookAndFeel* getSliderLookAndFeel();
