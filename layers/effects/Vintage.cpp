#include "layers/effects/Vintage.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxPrintOverColour.h"
#include "imaging/SxRandom.h"
#include "imaging/SxToneBlend.h"
#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxColorChipSelectionSlider.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/effects/BackgroundOverlay.h"

namespace
{
constexpr juce::uint32 defaultAgeColour = makeSxColour (255, 125, 125, 125);

// Render factors, for a 1024-pixel picture (multiplied by the render scale).
constexpr float sharpenRadius = 80.0f;
constexpr float sharpenShare = 0.75f;
constexpr float softenRadius = 18.0f;
constexpr float softenShare = 0.5f;
constexpr float toneShare = 0.75f, toneBase = 0.25f;
constexpr float fadeShare = 0.45f;       // image fade 0 keeps 55 % of the alpha
constexpr float mergeFade = 0.5f;        // merge style 1 halves the photograph's alpha again
} // namespace

Vintage::Vintage() : ageColour (defaultAgeColour)
{
    randomize();
}

void Vintage::reset()
{
    ageColour = defaultAgeColour;
    strength = 0.5f;
    fadeOut = 0.5f;
    outlineStrength = 0.25f;
    imageFade = 0.75f;
    mergeStyle = 1;
    contrast = 0.0f;
    softness = 0.0f;
    randomize();
}

void Vintage::randomize()
{
    strength = 0.65f + 0.25f * sharedRandomFloat();
    fadeOut = 0.45f + 0.45f * sharedRandomFloat();
    imageFade = 0.85f + 0.15f * sharedRandomFloat();
    mergeStyle = sharedRandomFloat() <= 0.5f ? 1 : 0;
    softness = 0.55f * sharedRandomFloat();
    ageColour = effecttone::pickFor (sharedRandomFloat(), ageColour);
    updateControls();
}

void Vintage::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    setIntProperty (set, "ageColor.red", sxRed (ageColour));
    setIntProperty (set, "ageColor.green", sxGreen (ageColour));
    setIntProperty (set, "ageColor.blue", sxBlue (ageColour));
    setIntProperty (set, "ageColor.alpha", sxAlpha (ageColour));
    setFloatProperty (set, "strength", strength);
    setFloatProperty (set, "imageFadeOut", fadeOut);
    setFloatProperty (set, "outlineStrength", outlineStrength);
    setFloatProperty (set, "imageFade", imageFade);
    setIntProperty (set, "mergeStyle", mergeStyle);
    setFloatProperty (set, "contrast", contrast);
    setFloatProperty (set, "softness", softness);
}

void Vintage::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    ageColour = makeSxColour (readEffectByte (set, "ageColor.alpha"), readEffectByte (set, "ageColor.red"),
                              readEffectByte (set, "ageColor.green"), readEffectByte (set, "ageColor.blue"));
    strength = readEffectFloat (set, "strength", 0.0f);
    fadeOut = readEffectFloat (set, "imageFadeOut", 0.0f);
    outlineStrength = readEffectFloat (set, "outlineStrength", 0.0f);
    imageFade = readEffectFloat (set, "imageFade", 0.0f);
    mergeStyle = set.getIntValue ("mergeStyle", 0);
    contrast = readEffectFloat (set, "contrast", 0.0f);
    softness = readEffectFloat (set, "softness", 0.0f);
}

void Vintage::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    BackgroundSubEffect::setSourceImage (newImage, flag);
    invalidateImages();
}

void Vintage::imageListItemChosen (GenericImageList*, int)
{
    addUndoPoint();
    renderAndRequest (nullptr);
}

void Vintage::createControls()
{
    auto* page = createAdjustPage();

    auto* age = new SxColorChipSelectionSlider ("imageAgeSlider", nullptr, "Image Age", &ageColour, false, false);
    setUpSliderRow (*age, &strength,
                    "Change the aging effect on your photo. Moving the slider right will add more color tone to your photo. ");
    age->owner = &getWidgetListener();
    age->getChip()->setTooltip ("Choose an age color");
    page->addRow (age);

    struct Row { const char* name; const char* caption; float* value; const char* tooltip; };
    const Row rows[] = {
        { "fadeOutSlider", "Fade Out", &fadeOut,
          "Fade Out blends the texture in a vignette fashion around your photo. Moving the slider right decreases the vignette amount to allow more of the photo to be seen." },
        { "imageStrengthSlider", "Image Strength", &imageFade,
          "The Image Strength allows you to choose how much of your photo will be seen through your vintage texture. Fade photo by moving the slider left." },
        { "imageEnhanceSlider", "Enhance Image", &contrast, "Enhances the dark and light areas in the image" },
        { "softnessSlider", "Soften Photo", &softness, "Move slider right for a dreamy look" },
    };

    for (auto& r : rows)
    {
        auto* slider = new SxLabelSlider (r.name, nullptr, r.caption, false);
        setUpSliderRow (*slider, r.value, r.tooltip);
        page->addRow (slider);
    }

    finishAdjustPage (*page);
}

namespace
{
/** The image kept in holder, made anew only when it is missing or of another size. */
SxImageRgbaBytes& imageOfSize (SxRef<SxImageRgbaBytes>& holder, int width, int height)
{
    if (holder == nullptr || holder->width != width || holder->height != height)
        holder = makeSxRef<SxImageRgbaBytes> (width, height);
    return *holder;
}
} // namespace

bool Vintage::prepareUncut (const SxImageRgbaBytes& source, float scale, SxImageRgbaBytes& photo,
                            SxImageRgbaBytes& sharpened, SxImageRgbaBytes& scratch) const
{
    if (! source.hasPixels() || ! photo.hasPixels() || ! sharpened.hasPixels() || ! scratch.hasPixels())
        return false;

    sharpenImage (sharpened, source, sharpenRadius * scale, sharpenShare * contrast);
    blurRgba (sharpened, photo, softenRadius * scale, scratch);
    mixWith (photo, sharpened, 1.0f - softenShare * softness);
    tintDuotone (photo, ageColour, toneShare * strength + toneBase);
    fadeAlpha (photo, (1.0f - imageFade) * fadeShare);
    return true;
}

SxRef<SxImageRgbaBytes> Vintage::prepareUncut (const SxImageRgbaBytes& source, float scale) const
{
    auto photo = makeSxRef<SxImageRgbaBytes> (source.width, source.height);
    SxImageRgbaBytes sharpened (source.width, source.height), scratch (source.width, source.height);

    if (! prepareUncut (source, scale, *photo, sharpened, scratch))
        return {};
    return photo;
}

SxRef<SxImageRgbaBytes> Vintage::preparePhotograph (const SxImageRgbaBytes& source, float scale) const
{
    auto mask = backgroundoverlay::makeVignette (source.width, source.height, vignetteFactor (fadeOut), true);
    auto photo = prepareUncut (source, scale);

    if (photo == nullptr || mask == nullptr)
        return {};

    multiplyAlpha (*photo, *mask);
    return photo;
}

void Vintage::invalidateImages()
{
    BackgroundSubEffect::invalidateImages();
    releaseKeptImages();
}

void Vintage::releaseKeptImages()
{
    keptUncut.reset();
    uncutKept = false;
    sharpened.reset();
    blurScratch.reset();
    vignette.reset();
}

void Vintage::render (RenderContext& context)
{
    Layer::render (context);
    beforeRender();
    const auto* previous = context.previous;

    if (previous == nullptr || image == nullptr || ! image->hasPixels())
        return;

    const int w = previous->width, h = previous->height;
    // The vignette's dither is new on every render (drawn over the last render's mask
    // when nobody else holds it); the rest is the same while the source and the settings are.
    vignette = backgroundoverlay::makeVignette (std::move (vignette), w, h, vignetteFactor (fadeOut), true);
    const bool keep = inputUnchanged && uncutKept && keptUncut != nullptr && keptUncut->width == w && keptUncut->height == h;

    if (! keep)
    {
        // The work images stay for the next render of this size.
        uncutKept = prepareUncut (*previous, context.scale, imageOfSize (keptUncut, w, h), imageOfSize (sharpened, w, h),
                                  imageOfSize (blurScratch, w, h));
        if (! uncutKept)
            return;
    }

    if (vignette != nullptr)
        printOverColour (*image, *keptUncut, *vignette, *previous, ageColour, mergeStyle == 1, mergeFade);

    if (context.finalRender && ! keep)
        releaseKeptImages(); // a final render is made once: nothing of it is kept
}
