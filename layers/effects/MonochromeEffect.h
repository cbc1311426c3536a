#pragma once

#include "core/SxPixelHelpers.h"
#include "kit/tabs/SxToolInterfaces.h"
#include "layers/effects/BackgroundSubEffect.h"
#include "layers/stack/LayerSettingKey.h"

#include <span>

class SxRGBSlider;

/** Weights a and b of the two channels the user did not move take the rest of
    c between them in their old proportion (each share at least 0.01), twice
    over; when both are 0 they end at (1 - c) / 2 each. */
void normaliseChannelWeights (float c, float& a, float& b) noexcept;

/** What the black-and-white and luminescent effects store and render from. */
struct MonochromeSettings
{
    juce::uint32 toneColour = makeSxColour (255, 103, 91, 26);
    float toneStrength = 0.0f;
    float redWeight = 0.2f, greenWeight = 0.2f, blueWeight = 0.6f;
    float saturationStrength = 1.0f;
    /** Each effect starts from its own contrast (see MonochromeEffect's constructor). */
    float contrast = 0.0f;
    float softness = 0.0f;

    bool operator== (const MonochromeSettings&) const = default;
};

/** The stored keys, in the order they are written; every number is read as
    stored (not finite: 0), each tone byte cut to 0..255. */
std::span<const LayerSettingKey<MonochromeSettings>> monochromeSettingKeys();

/** The toned monochrome shared by the black-and-white and luminescent effects:
    a red/green/blue mix for the grey, its strength, a tone colour and strength,
    contrast (above 0 it sharpens) and softness. The two differ in render. */
class MonochromeEffect : public BackgroundSubEffect,
                         public SxToolCallback
{
public:
    /** Defaults of the table with the given contrast; the subclass randomises. */
    explicit MonochromeEffect (float defaultContrast);

    void reset() override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void createControls() override;
    juce::Component* createAddonControls() override { return nullptr; }
    void removeControls() override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

    /** Rebalances the weights when one of the three RGB sliders moved, then reports. */
    void controlChanged (juce::Component* control) override;
    void toolControlChanged (juce::Component* control) override { controlChanged (control); }

    /** The caption of a tab: "Adjust", "Filter", "Grain", else empty. */
    juce::String getTabCaption (int index) const;

    /** A step of the render left to subclasses that adjust the result. */
    virtual void applyEffect() {}
    void runEffectHook() { applyEffect(); }

    /** Grey conversion strength: 75 % even at 0. */
    float greyStrength() const noexcept { return 0.25f * renderSettings.saturationStrength + 0.75f; }

    /** Written by the panel's widgets on the message thread. */
    MonochromeSettings settings;
    /** The copy of settings the render reads (takeRenderSettings). */
    MonochromeSettings renderSettings;

    /** Writes the keys of the copy the render reads, as saveToPropertySet writes settings. */
    void saveRenderSettings (SxPropertySet& set) const override;

protected:
    void copySettingsForRender() override { renderSettings = settings; }
    bool settingsDifferFromCopy() const override { return ! (settings == renderSettings); }

    /** The randomisation both effects share: tone colour and channel weights. */
    void randomizeToneAndWeights();
    /** The rows' tooltips, which differ between the two effects. */
    virtual juce::String saturationTooltip() const = 0;
    virtual juce::String contrastTooltip() const = 0;
    virtual juce::String softenTooltip() const = 0;

    /** Work copies kept between renders of one size. */
    SxRef<SxImageRgbaBytes> scratchA, scratchB;
    static void ensureScratch (SxRef<SxImageRgbaBytes>& scratch, const SxImageRgbaBytes& like);
    void releaseScratchAfter (const RenderContext& context);

private:
    const float defaultContrast;
    SxRGBSlider* rgbSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonochromeEffect)
};

/** Black and white: grey, tone, contrast, then softening by a blurred copy. */
class BlackWhite final : public MonochromeEffect
{
public:
    BlackWhite();

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<BlackWhite>(); }
    juce::String getTypeName() const override { return "Black & White"; }
    juce::String getClassName() const override { return "BlackWhite"; }
    void randomize() override;
    void render (RenderContext& context) override;

private:
    juce::String saturationTooltip() const override;
    juce::String contrastTooltip() const override;
    juce::String softenTooltip() const override;
};

/** Luminescent: grey, contrast, a glow screened from a strongly blurred grey, then tone. */
class Luminescent final : public MonochromeEffect
{
public:
    Luminescent();

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<Luminescent>(); }
    juce::String getTypeName() const override { return "Luminescent"; }
    juce::String getClassName() const override { return "Luminescent"; }
    void randomize() override;
    void render (RenderContext& context) override;

    /** The glow's blur radius at softness s and scale: 10 x scale even at softness 0. */
    static float glowRadius (float softness, float scale) noexcept { return (10.0f * softness + 10.0f) * scale; }

private:
    juce::String saturationTooltip() const override;
    juce::String contrastTooltip() const override;
    juce::String softenTooltip() const override;
};
