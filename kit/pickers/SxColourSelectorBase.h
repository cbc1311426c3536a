#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The kit's own colour selector: a saturation-and-brightness square, a hue
    strip, a vertical strip of the current colour at the left, red, green, blue
    and alpha sliders, and optional swatches. Laid out for a selector about 240
    pixels wide. JUCE 7 keeps the parts of its ColourSelector private, so this
    class draws its own.

    A change is broadcast only when an edit is finished (a slider drag ended, a
    mouse button released over the square or the strip), never at each step of
    a drag; listeners hear of it asynchronously.
*/
class SxColourSelectorBase : public juce::Component,
                             public juce::ChangeBroadcaster,
                             public juce::Slider::Listener
{
public:
    enum Sections
    {
        showAlphaChannel = 1,
        showColourAtTop = 2,
        showSliders = 4,
        showColourspace = 8
    };

    SxColourSelectorBase (int sections, int edgeGap, int gapAroundColourSpace);
    ~SxColourSelectorBase() override;

    /** The current colour, made opaque when the alpha channel is not shown. */
    juce::Colour getCurrentColour() const;

    /** Stores the colour (opaque without the alpha channel) when it differs from
        the current one and brings every part up to date; broadcasts only when notify. */
    void setCurrentColour (juce::Colour newColour, bool notify);

    /** Hue, and saturation with brightness, each clamped to 0..1; the colour keeps its alpha. */
    void setHue (float newHue, bool notify);
    void setSV (float newSaturation, float newBrightness, bool notify);

    float getHue() const noexcept { return hue; }
    float getSaturation() const noexcept { return saturation; }
    float getBrightness() const noexcept { return brightness; }

    /** Swatches: none by default. A subclass that wants swatches overrides all three. */
    virtual int getNumSwatches() const { return 0; }
    virtual juce::Colour getSwatchColour (int index) const;
    virtual void setSwatchColour (int index, const juce::Colour& newColour);

    //==============================================================================
    class ColourComponentSlider;
    class ColourSpaceView;
    class HueSelectorComp;
    class SwatchComponent;

    /** Channel slider 0 red, 1 green, 2 blue, 3 alpha; null without sliders. */
    juce::Slider* getSlider (int channel) const;
    juce::Component* getColourSpace() const;
    juce::Component* getHueSelector() const;
    juce::Component* getSwatch (int index) const;
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }
    int getSections() const noexcept { return sections; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

private:
    friend class ColourSpaceView;
    friend class HueSelectorComp;
    friend class SwatchComponent;

    /** Sliders, square, strip and preview follow the colour; then the change message when notify. */
    void update (bool notify);
    void takeHsbFromColour();
    void showSwatchMenu (SwatchComponent& swatch);

    juce::Colour colour { juce::Colours::white };
    float hue = 0.0f, saturation = 0.0f, brightness = 1.0f;
    // Declared so that they go in the order swatches, strip, square, sliders.
    std::array<std::unique_ptr<ColourComponentSlider>, 4> sliders;
    std::unique_ptr<ColourSpaceView> colourSpace;
    std::unique_ptr<HueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    const int sections;
    const int edgeGap;
    juce::Rectangle<int> previewArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColourSelectorBase)
};

//==============================================================================
/** A channel slider, 0 to 255 in whole steps, whose text is the plain decimal value. */
class SxColourSelectorBase::ColourComponentSlider final : public juce::Slider
{
public:
    explicit ColourComponentSlider (const juce::String& name);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourComponentSlider)
};

/** The saturation (across) and brightness (down) square at the selector's hue. */
class SxColourSelectorBase::ColourSpaceView final : public juce::Component
{
public:
    ColourSpaceView (SxColourSelectorBase& owner, float& hue, float& saturation, float& brightness, int edge);
    ~ColourSpaceView() override;

    /** Drops the cached picture when the hue changed since it was drawn; moves the marker. */
    void updateIfNeeded();

    juce::Component& getMarker();
    bool hasCachedImage() const noexcept { return image.isValid(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    class Marker;
    void updateMarker();

    SxColourSelectorBase& owner;
    float &h, &s, &v;
    float lastHue = -1.0f;
    std::unique_ptr<Marker> marker;
    const int edge;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSpaceView)
};

/** The vertical hue strip. */
class SxColourSelectorBase::HueSelectorComp final : public juce::Component
{
public:
    HueSelectorComp (SxColourSelectorBase& owner, float& hue, int edge);
    ~HueSelectorComp() override;

    void updateMarker();
    juce::Component& getMarker();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    class Marker;

    SxColourSelectorBase& owner;
    float& h;
    std::unique_ptr<Marker> marker;
    const int edge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HueSelectorComp)
};

/** One swatch; a press opens its menu. */
class SxColourSelectorBase::SwatchComponent final : public juce::Component
{
public:
    SwatchComponent (SxColourSelectorBase& owner, int index);

    int getIndex() const noexcept { return index; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** What the menu does with item 1 (use the swatch) or item 2 (set the swatch). */
    void menuItemChosen (int item);

private:
    SxColourSelectorBase& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwatchComponent)
};
