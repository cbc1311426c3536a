#include "layers/effects/MonochromeEffect.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"
#include "imaging/SxToneBlend.h"
#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxColorChipSelectionSlider.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/sliders/SxNegativeToOneLabelSlider.h"
#include "kit/sliders/SxRGBSlider.h"
#include "kit/sliders/SxSliderBase.h"
#include "kit/tabs/SxMainTabController.h"

namespace
{
constexpr juce::uint32 defaultToneColour = makeSxColour (255, 103, 91, 26);
constexpr float minimumShare = 0.01f;

// Render factors, for a 1024-pixel picture (multiplied by the render scale).
constexpr float sharpenRadius = 80.0f;
constexpr float sharpenShare = 0.6f;
constexpr float contrastShare = 0.4f;
constexpr float softenRadius = 18.0f;
constexpr float softenShare = 0.5f;
constexpr float toneShare = 0.875f;

const juce::String redSliderName = "redGreenBlueSlider";

/** Contrast above 0 sharpens the source into the image; otherwise the brightness/contrast curve. */
void applyContrast (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float contrast, float scale)
{
    if (contrast > 0.0f)
        sharpenImage (image, source, sharpenRadius * scale, sharpenShare * contrast);
    else
        brightnessContrast (image, source, 0.0f, contrastShare * contrast);
}
} // namespace

void normaliseChannelWeights (float c, float& a, float& b) noexcept
{
    for (int pass = 0; pass < 2; ++pass)
    {
        auto share = [] (float part, float sum)
        {
            const float s = part / sum;
            return s >= minimumShare ? s : minimumShare; // a quotient that is not a number counts as below
        };

        const float sum = a + b;
        const float sa = share (a, sum), sb = share (b, sum);
        a = (1.0f - c) * sa;
        b = (1.0f - c) * sb;
    }
}

//==============================================================================
MonochromeEffect::MonochromeEffect (float contrastDefault)
    : toneColour (defaultToneColour), contrast (contrastDefault), defaultContrast (contrastDefault)
{
}

void MonochromeEffect::reset()
{
    toneColour = defaultToneColour;
    toneStrength = 0.0f;
    redWeight = 0.2f;
    greenWeight = 0.2f;
    blueWeight = 0.6f;
    saturationStrength = 1.0f;
    contrast = defaultContrast;
    softness = 0.0f;
    randomize();
}

void MonochromeEffect::randomizeToneAndWeights()
{
    toneColour = effecttone::pickFor (sharedRandomFloat(), toneColour);
    redWeight = 0.6f * sharedRandomFloat();
    greenWeight = sharedRandomFloat() * (1.0f - redWeight);
    blueWeight = 1.0f - (redWeight + greenWeight);
}

void MonochromeEffect::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    setFloatProperty (set, "redColorOutsideStrength", redWeight);
    setFloatProperty (set, "greenColorOutsideStrength", greenWeight);
    setFloatProperty (set, "blueColorOutsideStrength", blueWeight);
    setFloatProperty (set, "saturationOutsideStrength", saturationStrength);
    setFloatProperty (set, "contrastOutsideStrength", contrast);
    setFloatProperty (set, "blurOutsideStrength", softness);
    setFloatProperty (set, "toneColorStrength", toneStrength);
    setFloatProperty (set, "toneColorRed", (float) sxRed (toneColour));
    setFloatProperty (set, "toneColorGreen", (float) sxGreen (toneColour));
    setFloatProperty (set, "toneColorBlue", (float) sxBlue (toneColour));
    setFloatProperty (set, "toneColorAlpha", (float) sxAlpha (toneColour));
}

void MonochromeEffect::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    redWeight = readEffectFloat (set, "redColorOutsideStrength", 0.0f);
    greenWeight = readEffectFloat (set, "greenColorOutsideStrength", 0.0f);
    blueWeight = readEffectFloat (set, "blueColorOutsideStrength", 0.0f);
    saturationStrength = readEffectFloat (set, "saturationOutsideStrength", 0.0f);
    contrast = readEffectFloat (set, "contrastOutsideStrength", 0.0f);
    softness = readEffectFloat (set, "blurOutsideStrength", 0.0f);
    toneStrength = readEffectFloat (set, "toneColorStrength", 0.0f);
    toneColour = makeSxColour (readEffectByte (set, "toneColorAlpha"), readEffectByte (set, "toneColorRed"),
                               readEffectByte (set, "toneColorGreen"), readEffectByte (set, "toneColorBlue"));
}

juce::String MonochromeEffect::getTabCaption (int index) const
{
    switch (index)
    {
        case 0: return "Adjust";
        case 1: return "Filter";
        case 2: return "Grain";
        default: return {};
    }
}

void MonochromeEffect::createControls()
{
    auto* page = createAdjustPage();

    rgbSlider = new SxRGBSlider (redSliderName, nullptr, "RGB", false);
    rgbSlider->bindRed (&redWeight);
    rgbSlider->bindGreen (&greenWeight);
    rgbSlider->bindBlue (&blueWeight);
    rgbSlider->addListener (&getWidgetListener());
    page->addRow (rgbSlider);

    auto* saturation = new SxLabelSlider ("saturationOutsideSlider", nullptr, "Black and White Strength", false);
    setUpSliderRow (*saturation, &saturationStrength, saturationTooltip());
    page->addRow (saturation);

    auto* tone = new SxColorChipSelectionSlider ("toneStrengthSlider", nullptr, "Tone", &toneColour, false, false);
    setUpSliderRow (*tone, &toneStrength,
                    "Create a mood or add depth using the tone slider. Select a color then move slider right to tone the image.");
    tone->owner = &getWidgetListener();
    tone->getChip()->setTooltip ("Select a tone color");
    page->addRow (tone);

    auto* contrastRow = new SxNegativeToOneLabelSlider ("contrastOutsideSlider", nullptr, "Contrast", {});
    setUpSliderRow (*contrastRow, &contrast, contrastTooltip());
    page->addRow (contrastRow);

    auto* soften = new SxLabelSlider ("softenSlider", nullptr, "Soften Photo", false);
    setUpSliderRow (*soften, &softness, softenTooltip());
    page->addRow (soften);

    finishAdjustPage (*page);
}

void MonochromeEffect::removeControls()
{
    rgbSlider = nullptr;
    BackgroundSubEffect::removeControls();
}

void MonochromeEffect::controlChanged (juce::Component* control)
{
    if (control != nullptr)
    {
        const auto name = control->getName();

        if (name == redSliderName && dynamic_cast<SxRGBSlider*> (control) == nullptr)
            normaliseChannelWeights (redWeight, greenWeight, blueWeight);
        else if (name == redSliderName + "Green")
            normaliseChannelWeights (greenWeight, redWeight, blueWeight);
        else if (name == redSliderName + "Blue")
            normaliseChannelWeights (blueWeight, redWeight, greenWeight);
    }

    BackgroundSubEffect::controlChanged (control);
}

void MonochromeEffect::releaseScratchAfter (const RenderContext& context)
{
    // A full-size render is the last at its size: the scratch images go back now,
    // while the layers above still have images of the same size to make.
    if (context.finalRender)
    {
        scratchA.reset();
        scratchB.reset();
    }
}

void MonochromeEffect::ensureScratch (SxRef<SxImageRgbaBytes>& scratch, const SxImageRgbaBytes& like)
{
    if (scratch == nullptr || scratch->width != like.width || scratch->height != like.height)
        scratch = makeSxRef<SxImageRgbaBytes> (like.width, like.height);
}

//==============================================================================
BlackWhite::BlackWhite() : MonochromeEffect (0.0f)
{
    randomize();
}

void BlackWhite::randomize()
{
    randomizeToneAndWeights();
    saturationStrength = 0.95f + 0.05f * sharedRandomFloat();

    if (! tabs.isEmpty())
        updateControls();
}

void BlackWhite::render (RenderContext& context)
{
    Layer::render (context);
    const auto* previous = context.previous;

    if (previous == nullptr || image == nullptr || ! image->hasPixels())
        return;

    const float scale = context.scale;
    ensureScratch (scratchA, *image);
    ensureScratch (scratchB, *image);

    if (scratchB->hasPixels())
    {
        // The toned grey is made beside the image, so the contrast step writes the image from it.
        desaturate (*scratchB, *previous, redWeight, greenWeight, blueWeight, greyStrength());
        tintDuotone (*scratchB, toneColour, toneShare * toneStrength);
        applyContrast (*image, *scratchB, contrast, scale);
    }
    else
    {
        copyFrom (*image, *previous);
        desaturate (*image, *image, redWeight, greenWeight, blueWeight, greyStrength());
        tintDuotone (*image, toneColour, toneShare * toneStrength);
        applyContrast (*image, *image, contrast, scale);
    }

    if (scratchA->hasPixels())
    {
        blurRgba (*image, *scratchA, softenRadius * scale, *scratchB); // without pixels in scratchB it makes its own
        mixWith (*image, *scratchA, softenShare * softness);
    }

    runEffectHook();
    multiplyAlphaByImage (*image, *previous);
    releaseScratchAfter (context);
}

juce::String BlackWhite::saturationTooltip() const
{
    return "Move slider right to increases the opacity of the Black and White effect or left to blend the original color back in";
}

juce::String BlackWhite::contrastTooltip() const
{
    return "Move the slider right to increase highlights in the image and darken shadows.";
}

juce::String BlackWhite::softenTooltip() const
{
    return " Move slider right to soften the image for a dreamy look.";
}

//==============================================================================
Luminescent::Luminescent() : MonochromeEffect (0.25f)
{
    randomize();
}

void Luminescent::randomize()
{
    toneStrength = 0.15f + 0.35f * sharedRandomFloat();
    randomizeToneAndWeights();
    saturationStrength = 0.85f + 0.15f * sharedRandomFloat();
    contrast = 0.25f * sharedRandomFloat();
    softness = 0.65f * sharedRandomFloat();

    if (! tabs.isEmpty())
        updateControls();
}

void Luminescent::render (RenderContext& context)
{
    Layer::render (context);
    const auto* previous = context.previous;

    if (previous == nullptr || image == nullptr || ! image->hasPixels())
        return;

    const float scale = context.scale;
    ensureScratch (scratchA, *previous);
    ensureScratch (scratchB, *previous);

    if (! scratchA->hasPixels() || ! scratchB->hasPixels())
        return;

    auto& grey = *scratchA;
    desaturate (grey, *previous, redWeight, greenWeight, blueWeight, greyStrength());
    applyContrast (*image, grey, contrast, scale);

    blurRgba (grey, grey, glowRadius (softness, scale), *scratchB); // the grey becomes the glow
    screenBlend (*image, *image, grey);

    tintDuotone (*image, toneColour, toneShare * toneStrength);
    runEffectHook();
    multiplyAlphaByImage (*image, *previous);
    releaseScratchAfter (context);
}

juce::String Luminescent::saturationTooltip() const
{
    return "Move slider right to increase the opacity of the Black and White effect or left to blend the original color back in.";
}

juce::String Luminescent::contrastTooltip() const
{
    return {};
}

juce::String Luminescent::softenTooltip() const
{
    return "Move slider for a dreamy feel.";
}
