/*
 * Turns the picture below into a toned grey, either as black and white with optional softening or
 * with a blurred glow screened over it. Widgets, loading and randomising change settings, while a
 * render reads renderSettings, which follow when copySettingsForRender runs. Both renders share
 * one frame: Layer::render first, then grey, contrast and tone, the subclass hook, the picture's
 * coverage, and last the release of the scratch images. The subclass constructors randomise, and
 * reset does so again after restoring the defaults.
 */
#include "layers/effects/MonochromeEffect.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxAlphaWeighting.h"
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
// Keeps an unmoved channel from losing its share entirely, so a weight that was 0 can grow again
// once the moved slider goes down.
constexpr float minimumShare = 0.01f;

// Render factors, for a 1024-pixel picture (multiplied by the render scale).
constexpr float sharpenRadius = 80.0f;
// Full contrast sharpens with 0.6; a contrast of 0.25 gives 0.15.
constexpr float sharpenShare = 0.6f;
// Scales negative contrast only: -1 reaches the curve as -0.4.
constexpr float contrastShare = 0.4f;
constexpr float softenRadius = 18.0f;
constexpr float softenShare = 0.5f;
// Tone strength 1 reaches tintDuotone as 0.875.
constexpr float toneShare = 0.875f;

// Names the whole three-channel row, not the red slider alone; controlChanged tells the single
// sliders apart by pointer.
const juce::String redSliderName = "redGreenBlueSlider";

/** Contrast above 0 sharpens the source into the image (weighting colour by alpha
    unless the source is opaque); otherwise the brightness/contrast curve. */
void applyContrast (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float contrast, float scale)
{
    // Exactly 0 takes the curve with an amount of 0. At scale 0.5, contrast 0.5 sharpens with
    // radius 40 and strength 0.3, while -0.5 gives the curve -0.2.
    if (contrast > 0.0f)
        sharpenImageKeepingColour (image, source, sharpenRadius * scale, sharpenShare * contrast);
    else
        brightnessContrast (image, source, 0.0f, contrastShare * contrast);
}

/** The effect's image takes the picture's coverage as it is. Against an opaque
    picture the limit keeps the bytes it always gave. */
void keepPictureCoverage (SxImageRgbaBytes& image, const SxImageRgbaBytes& picture, bool opaque)
{
    if (opaque)
        limitAlphaTo (image, picture);
    else
        takeAlphaFrom (image, picture);
}
} // namespace

// The moved weight c is only read. With c = 0.5, a = 0.2 and b = 0.6 the shares are 0.25 and 0.75,
// so a becomes 0.125 and b 0.375. With c = 1 both end at 0, which loses their old proportion: the
// next move splits the rest evenly.
void normaliseChannelWeights (float c, float& a, float& b) noexcept
{
    // The second pass corrects the sum after a share was raised to the minimum. With c = 0.5, a =
    // 0 and b = 0.4, the first pass gives 0.005 and 0.5, which is 0.005 too much; the second gives
    // 0.005 and about 0.495.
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

std::span<const LayerSettingKey<MonochromeSettings>> monochromeSettingKeys()
{
    using S = MonochromeSettings;
    constexpr auto finite = StoredValueRule::finiteOrDefault;
    // The tone bytes were once written as numbers: a byte's number text is its decimal text.
    static constexpr LayerSettingKey<S> keys[] = {
        numberSetting ("redColorOutsideStrength", &S::redWeight, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("greenColorOutsideStrength", &S::greenWeight, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("blueColorOutsideStrength", &S::blueWeight, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("saturationOutsideStrength", &S::saturationStrength, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("contrastOutsideStrength", &S::contrast, finite, -1.0f, 1.0f, 0.0f),
        numberSetting ("blurOutsideStrength", &S::softness, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("toneColorStrength", &S::toneStrength, finite, 0.0f, 1.0f, 0.0f),
        colourByteSetting ("toneColorRed", &S::toneColour, ColourChannel::red),
        colourByteSetting ("toneColorGreen", &S::toneColour, ColourChannel::green),
        colourByteSetting ("toneColorBlue", &S::toneColour, ColourChannel::blue),
        colourByteSetting ("toneColorAlpha", &S::toneColour, ColourChannel::alpha),
    };
    // The span points into the static table, so it stays valid after the return.
    return keys;
}

//==============================================================================
MonochromeEffect::MonochromeEffect (float contrastDefault) : defaultContrast (contrastDefault)
{
    // The subclass constructor randomises after this: BlackWhite keeps this contrast, Luminescent
    // draws its own.
    settings.contrast = contrastDefault;
}

void MonochromeEffect::reset()
{
    // Assigned in place, so the field addresses handed to the widgets in createControls stay
    // valid. The defaults must be back before randomize, because BlackWhite's version leaves tone
    // strength, contrast and softness untouched.
    settings = {};
    settings.contrast = defaultContrast;
    randomize();
}

void MonochromeEffect::randomizeToneAndWeights()
{
    auto& s = settings;
    s.toneColour = effecttone::pickFor (sharedRandomFloat(), s.toneColour);
    // Red takes up to 0.6, green a part of what is left and blue the remainder, so the three add
    // up to 1. Two draws of 0.5 give red 0.3, green 0.35 and blue 0.35. Red must be set before
    // green, and both before blue.
    s.redWeight = 0.6f * sharedRandomFloat();
    s.greenWeight = sharedRandomFloat() * (1.0f - s.redWeight);
    s.blueWeight = 1.0f - (s.redWeight + s.greenWeight);
}

void MonochromeEffect::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    saveSettings (monochromeSettingKeys(), settings, set);
}

void MonochromeEffect::saveRenderSettings (SxPropertySet& set) const
{
    saveSettings (monochromeSettingKeys(), renderSettings, set);
}

void MonochromeEffect::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Only settings change here; the render sees the loaded values after the next
    // copySettingsForRender.
    loadSettings (monochromeSettingKeys(), settings, set);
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
    // The sliders are bound to the fields themselves: controlChanged relies on the moved weight
    // already being in settings when it rebalances the other two.
    rgbSlider->bindRed (&settings.redWeight);
    rgbSlider->bindGreen (&settings.greenWeight);
    rgbSlider->bindBlue (&settings.blueWeight);
    rgbSlider->addListener (&getWidgetListener());
    page->addRow (rgbSlider);

    auto* saturation = new SxLabelSlider ("saturationOutsideSlider", nullptr, "Black and White Strength", false);
    setUpSliderRow (*saturation, settings, monochromeSettingKeys(), &MonochromeSettings::saturationStrength, saturationTooltip());
    page->addRow (saturation);

    // This row edits two settings: the colour through the address given here, the strength through
    // setUpSliderRow.
    auto* tone = new SxColorChipSelectionSlider ("toneStrengthSlider", nullptr, "Tone", &settings.toneColour, false, false);
    setUpSliderRow (*tone, settings, monochromeSettingKeys(), &MonochromeSettings::toneStrength,
                    "Create a mood or add depth using the tone slider. Select a color then move slider right to tone the image.");
    tone->owner = &getWidgetListener();
    tone->getChip()->setTooltip ("Select a tone color");
    page->addRow (tone);

    auto* contrastRow = new SxNegativeToOneLabelSlider ("contrastOutsideSlider", nullptr, "Contrast", {});
    setUpSliderRow (*contrastRow, settings, monochromeSettingKeys(), &MonochromeSettings::contrast, contrastTooltip());
    page->addRow (contrastRow);

    auto* soften = new SxLabelSlider ("softenSlider", nullptr, "Soften Photo", false);
    setUpSliderRow (*soften, settings, monochromeSettingKeys(), &MonochromeSettings::softness, softenTooltip());
    page->addRow (soften);

    finishAdjustPage (*page);
}

void MonochromeEffect::removeControls()
{
    // Cleared before the base class removes the rows, so a late report finds null in
    // controlChanged and is not compared with a slider that is gone.
    rgbSlider = nullptr;
    BackgroundSubEffect::removeControls();
}

void MonochromeEffect::controlChanged (juce::Component* control)
{
    // The channel sliders are told apart by the row's own pointers: a foreign
    // slider of the same name changes no weight.
    if (control != nullptr && rgbSlider != nullptr)
    {
        if (control == rgbSlider->getRedSlider())
            normaliseChannelWeights (settings.redWeight, settings.greenWeight, settings.blueWeight);
        else if (control == rgbSlider->getGreenSlider())
            normaliseChannelWeights (settings.greenWeight, settings.redWeight, settings.blueWeight);
        else if (control == rgbSlider->getBlueSlider())
            normaliseChannelWeights (settings.blueWeight, settings.redWeight, settings.greenWeight);
    }

    // Runs after the rebalancing, so whatever the base class does with the change sees weights
    // that already fit together.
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
    // An image of the right size is kept with its old contents, so a render must write it before
    // reading it. A new one may lack pixels, which the callers check.
    if (scratch == nullptr || scratch->width != like.width || scratch->height != like.height)
        scratch = makeSxRef<SxImageRgbaBytes> (like.width, like.height);
}

//==============================================================================
BlackWhite::BlackWhite() : MonochromeEffect (0.0f)
{
    // No tabs exist yet during construction, so this draws values without touching controls.
    randomize();
}

void BlackWhite::randomize()
{
    randomizeToneAndWeights();
    // Stays within 0.95 to 1: a draw of 0.5 gives 0.975, which greyStrength turns into about
    // 0.994.
    settings.saturationStrength = 0.95f + 0.05f * sharedRandomFloat();

    if (! tabs.isEmpty())
        updateControls();
}

void BlackWhite::render (RenderContext& context)
{
    Layer::render (context);
    const auto* previous = context.previous;

    // Checked after Layer::render, which prepares the image.
    if (previous == nullptr || image == nullptr || ! image->hasPixels())
        return;

    const float scale = context.scale;
    const auto& s = renderSettings;
    const bool opaque = isOpaque (*previous);
    ensureScratch (scratchA, *image);
    ensureScratch (scratchB, *image);

    if (scratchB->hasPixels())
    {
        // The toned grey is made beside the image, so the contrast step writes the image from it.
        desaturate (*scratchB, *previous, s.redWeight, s.greenWeight, s.blueWeight, greyStrength());
        tintDuotone (*scratchB, s.toneColour, toneShare * s.toneStrength);
        applyContrast (*image, *scratchB, s.contrast, scale);
    }
    else
    {
        // Without a second buffer the same steps run in place, with the image as both source and
        // target of the contrast step.
        copyFrom (*image, *previous);
        desaturate (*image, *image, s.redWeight, s.greenWeight, s.blueWeight, greyStrength());
        tintDuotone (*image, s.toneColour, toneShare * s.toneStrength);
        applyContrast (*image, *image, s.contrast, scale);
    }

    // Softening is skipped when scratchA has no pixels. The toned grey in scratchB has been used
    // by now, so the blur may overwrite it as working space.
    if (scratchA->hasPixels())
    {
        // Without pixels in scratchB the blur makes its own.
        blurRgbaKeepingColour (*image, *scratchA, softenRadius * scale, *scratchB);
        // Softness sets how much of the blurred copy is mixed in, not its radius: 0.6 mixes in
        // 0.3, and 1 stops at half.
        mixWith (*image, *scratchA, softenShare * s.softness);
    }

    runEffectHook();
    // Comes after the hook, so alpha changed there is still brought in line with the picture's
    // coverage.
    keepPictureCoverage (*image, *previous, opaque);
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
    // Every setting is drawn anew here, so the default contrast of 0.25 lasts only until this
    // runs. Tone strength falls in 0.15 to 0.5, contrast in 0 to 0.25 and softness in 0 to 0.65;
    // contrast is thus never drawn negative.
    settings.toneStrength = 0.15f + 0.35f * sharedRandomFloat();
    randomizeToneAndWeights();
    settings.saturationStrength = 0.85f + 0.15f * sharedRandomFloat();
    settings.contrast = 0.25f * sharedRandomFloat();
    settings.softness = 0.65f * sharedRandomFloat();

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
    const auto& s = renderSettings;
    const bool opaque = isOpaque (*previous);
    ensureScratch (scratchA, *previous);
    ensureScratch (scratchB, *previous);

    // Both buffers are required, one for the grey and one for the blur; without them the image
    // stays as Layer::render prepared it.
    if (! scratchA->hasPixels() || ! scratchB->hasPixels())
        return;

    auto& grey = *scratchA;
    desaturate (grey, *previous, s.redWeight, s.greenWeight, s.blueWeight, greyStrength());
    // The image must be made from the sharp grey first, because the blur below overwrites that
    // grey in place. Softness then sets the glow's radius: 0.5 at scale 2 gives 30.
    applyContrast (*image, grey, s.contrast, scale);

    // The grey becomes the glow. Its alpha is the screen's strength, which must not
    // fall where the picture's coverage does.
    blurRgbaKeepingColour (grey, grey, glowRadius (s.softness, scale), *scratchB);
    if (! opaque)
        makeOpaque (grey);
    screenBlend (*image, *image, grey);

    // Toning follows the screen, so the glow is tinted together with the grey; BlackWhite tones
    // before its contrast step instead.
    tintDuotone (*image, s.toneColour, toneShare * s.toneStrength);
    runEffectHook();
    keepPictureCoverage (*image, *previous, opaque);
    // Has to come last, since a final render gives up the buffers that held the grey and the
    // blur's working space.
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
