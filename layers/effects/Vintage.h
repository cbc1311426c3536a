#pragma once

#include "core/SxPixelHelpers.h"
#include "layers/effects/BackgroundSubEffect.h"
#include "layers/tools/SxToolCallbacks.h"

#include <span>

/** What the vintage effect stores and renders from. */
struct VintageSettings
{
    juce::uint32 ageColour = makeSxColour (255, 125, 125, 125);
    float strength = 0.5f;
    float fadeOut = 0.5f;
    float outlineStrength = 0.25f;
    float imageFade = 0.75f;
    /** 1 also multiplies the photograph onto the age colour. */
    int mergeStyle = 1;
    float contrast = 0.0f;
    float softness = 0.0f;

    bool operator== (const VintageSettings&) const = default;
};

/** The stored keys, in the order they are written: the age colour's bytes (cut
    to 0..255), then numbers read as stored (not finite: 0) and the merge style
    as stored. */
std::span<const LayerSettingKey<VintageSettings>> vintageSettingKeys();

/** The aged print: the photograph, softened, toned with the age colour and
    faded, laid inside a soft elliptical vignette over a plain background of the
    age colour, and with merge style 1 also multiplied onto it. */
class Vintage final : public BackgroundSubEffect,
                      public SxBrushToolCallback
{
public:
    Vintage();

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<Vintage>(); }
    juce::String getTypeName() const override { return "Vintage"; }
    juce::String getClassName() const override { return "Vintage"; }
    juce::String getPresetFolderName() const override { return "Patinor"; }

    void reset() override;
    void randomize() override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void setSourceImage (SxImageRgbaBytes* image, bool flag) override;
    void invalidateImages() override;
    void imageListItemChosen (GenericImageList* list, int index) override;
    void createControls() override;
    void render (RenderContext& context) override;

    /** Steps of the render left to subclasses: the first runs right after the base render. */
    virtual void beforeRender() {}
    virtual void afterRender() {}

    /** The vignette's radius factor: 35 % of the picture at fade out 0, 130 % at 1. */
    static float vignetteFactor (float fadeOut) noexcept { return 0.95f * fadeOut + 0.35f; }

    /** The photograph as it is laid over the age colour (steps before the fill):
        sharpened, softened, toned, faded and cut to the vignette; the source's size. */
    SxRef<SxImageRgbaBytes> preparePhotograph (const SxImageRgbaBytes& source, float scale) const;
    /** The same before the cut to the vignette: it draws nothing at random, so it
        can be kept while the source and the settings stay the same. */
    SxRef<SxImageRgbaBytes> prepareUncut (const SxImageRgbaBytes& source, float scale) const;
    /** The same written into photo, with sharpened and scratch (all the source's size)
        as work images; false, having done nothing, when an image has no pixels. */
    bool prepareUncut (const SxImageRgbaBytes& source, float scale, SxImageRgbaBytes& photo,
                       SxImageRgbaBytes& sharpened, SxImageRgbaBytes& scratch) const;

    /** Written by the panel's widgets on the message thread. */
    VintageSettings settings;
    /** The copy of settings the render reads (takeRenderSettings). */
    VintageSettings renderSettings;

    /** Writes the keys of the copy the render reads, as saveToPropertySet writes settings. */
    void saveRenderSettings (SxPropertySet& set) const override;

protected:
    void copySettingsForRender() override { renderSettings = settings; }
    bool settingsDifferFromCopy() const override { return ! (settings == renderSettings); }

private:
    /** The last render's photograph before the cut (working renders only), valid while
        uncutKept; with the work images it is reused by the next render of the same size. */
    SxRef<SxImageRgbaBytes> keptUncut, sharpened, blurScratch;
    bool uncutKept = false;
    /** The last render's vignette, drawn over again by the next render of its size. */
    SxRef<SxImageAlphaByte> vignette;

    void releaseKeptImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vintage)
};
