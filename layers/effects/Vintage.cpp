/*
 * Turns the picture below into an aged print: sharpened, softened, toned with an age colour and
 * faded, then laid through an elliptical vignette onto a plain field of that colour. The panel's
 * widgets write settings, while the render reads renderSettings, a copy taken for it. prepareUncut
 * does the part that uses nothing random, and render keeps its result for as long as the input,
 * the settings and the size stay the same. The vignette is drawn anew on each render and joined
 * with the photograph and the colour in the last step.
 */
#include "layers/effects/Vintage.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxAlphaWeighting.h"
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
// Render factors, for a 1024-pixel picture (multiplied by the render scale).
constexpr float sharpenRadius = 80.0f;
// Multiplied by the contrast setting: 0.4 gives a sharpening amount of 0.3, and full contrast
// 0.75.
constexpr float sharpenShare = 0.75f;
constexpr float softenRadius = 18.0f;
// Full softness still leaves a weight of one half for the sharpened picture, so the blur never
// replaces it whole.
constexpr float softenShare = 0.5f;
// The tone amount runs from 0.25 at strength 0 to 1.0 at strength 1, so the age colour is mixed in
// even at the lowest setting.
constexpr float toneShare = 0.75f, toneBase = 0.25f;
constexpr float fadeShare = 0.45f;       // image fade 0 keeps 55 % of the alpha
constexpr float mergeFade = 0.5f;        // merge style 1 halves the photograph's alpha again
} // namespace

std::span<const LayerSettingKey<VintageSettings>> vintageSettingKeys()
{
    using S = VintageSettings;
    constexpr auto finite = StoredValueRule::finiteOrDefault;
    // Static, because the returned span only points at the table and has to stay valid after the
    // call. Saving, loading and the slider rows all take their keys from here.
    static constexpr LayerSettingKey<S> keys[] = {
        colourByteSetting ("ageColor.red", &S::ageColour, ColourChannel::red),
        colourByteSetting ("ageColor.green", &S::ageColour, ColourChannel::green),
        colourByteSetting ("ageColor.blue", &S::ageColour, ColourChannel::blue),
        colourByteSetting ("ageColor.alpha", &S::ageColour, ColourChannel::alpha),
        numberSetting ("strength", &S::strength, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("imageFadeOut", &S::fadeOut, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("outlineStrength", &S::outlineStrength, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("imageFade", &S::imageFade, finite, 0.0f, 1.0f, 0.0f),
        // Any other style renders as 0 (no multiply), so a stored one is kept as it is.
        integerSetting ("mergeStyle", &S::mergeStyle, StoredValueRule::asStored, 0, 1, 0),
        numberSetting ("contrast", &S::contrast, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("softness", &S::softness, finite, 0.0f, 1.0f, 0.0f),
    };
    return keys;
}

Vintage::Vintage()
{
    // A new layer starts with a random look, not with the defaults of the struct. No panel exists
    // yet when this refreshes the controls.
    randomize();
}

void Vintage::reset()
{
    // The defaults have to come first: randomize leaves contrast and outlineStrength alone and
    // picks the new age colour with the present one as an input.
    settings = {};
    randomize();
}

void Vintage::randomize()
{
    auto& s = settings;
    // For draws between 0 and 1 the strength lands in 0.65 to 0.9, fadeOut in 0.45 to 0.9,
    // imageFade in 0.85 to 1 and softness in 0 to 0.55. The draws are taken in this order, so
    // moving a line changes which setting gets which number.
    s.strength = 0.65f + 0.25f * sharedRandomFloat();
    s.fadeOut = 0.45f + 0.45f * sharedRandomFloat();
    s.imageFade = 0.85f + 0.15f * sharedRandomFloat();
    s.mergeStyle = sharedRandomFloat() <= 0.5f ? 1 : 0;
    s.softness = 0.55f * sharedRandomFloat();
    s.ageColour = effecttone::pickFor (sharedRandomFloat(), s.ageColour);
    updateControls();
}

void Vintage::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    saveSettings (vintageSettingKeys(), settings, set);
}

void Vintage::saveRenderSettings (SxPropertySet& set) const
{
    saveSettings (vintageSettingKeys(), renderSettings, set);
}

void Vintage::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Fills settings alone; the render sees the loaded values once copySettingsForRender has run.
    loadSettings (vintageSettingKeys(), settings, set);
}

void Vintage::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    BackgroundSubEffect::setSourceImage (newImage, flag);
    // A new picture can have the same size as the old one, which the size test in render cannot
    // tell apart, so the kept photograph is dropped here.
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

    // The slider is given the address of the age colour, so the panel must not outlive this layer.
    auto* age = new SxColorChipSelectionSlider ("imageAgeSlider", nullptr, "Image Age", &settings.ageColour, false, false);
    setUpSliderRow (*age, settings, vintageSettingKeys(), &VintageSettings::strength,
                    "Change the aging effect on your photo. Moving the slider right will add more color tone to your photo. ");
    age->owner = &getWidgetListener();
    age->getChip()->setTooltip ("Choose an age color");
    page->addRow (age);

    struct Row { const char* name; const char* caption; float VintageSettings::* value; const char* tooltip; };
    const Row rows[] = {
        { "fadeOutSlider", "Fade Out", &VintageSettings::fadeOut,
          "Fade Out blends the texture in a vignette fashion around your photo. Moving the slider right decreases the vignette amount to allow more of the photo to be seen." },
        { "imageStrengthSlider", "Image Strength", &VintageSettings::imageFade,
          "The Image Strength allows you to choose how much of your photo will be seen through your vintage texture. Fade photo by moving the slider left." },
        { "imageEnhanceSlider", "Enhance Image", &VintageSettings::contrast, "Enhances the dark and light areas in the image" },
        { "softnessSlider", "Soften Photo", &VintageSettings::softness, "Move slider right for a dreamy look" },
    };

    for (auto& r : rows)
    {
        auto* slider = new SxLabelSlider (r.name, nullptr, r.caption, false);
        setUpSliderRow (*slider, settings, vintageSettingKeys(), r.value, r.tooltip);
        page->addRow (slider);
    }

    finishAdjustPage (*page);
}

namespace
{
/** The image kept in holder, made anew only when it is missing or of another size. */
SxImageRgbaBytes& imageOfSize (SxRef<SxImageRgbaBytes>& holder, int width, int height)
{
    // An image that is used again still holds the pixels of an earlier render, so the caller has
    // to overwrite all of it.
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

    const auto& s = renderSettings;
    const bool opaque = isOpaque (source);
    // Needed even at contrast 0, since it fills the image that the blur and the mix below read.
    // The radius follows the render scale: 80 pixels at scale 1, 160 at scale 2.
    sharpenImageKeepingColour (sharpened, source, sharpenRadius * scale, sharpenShare * s.contrast);
    blurRgbaKeepingColour (sharpened, photo, softenRadius * scale, scratch);
    // The weight is that of the sharpened picture: softness 0 gives 1, softness 0.5 gives 0.75 and
    // softness 1 gives 0.5.
    mixWith (photo, sharpened, 1.0f - softenShare * s.softness);
    tintDuotone (photo, s.ageColour, toneShare * s.strength + toneBase);
    // The print's alpha is how much of the photograph shows over the age colour: the
    // fade and the vignette say so, never the picture's coverage, which would turn a
    // soft edge to the age colour. The print then takes the picture's own alpha.
    if (! opaque)
        makeOpaque (photo);
    // Has to follow makeOpaque, which would wipe the fade out again. An imageFade of 0.75 takes
    // away 0.25 * 0.45, about 11 % of the alpha.
    fadeAlpha (photo, (1.0f - s.imageFade) * fadeShare);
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
    // The mask is made at the source's size, as the photograph is, so the two match pixel for
    // pixel. A fadeOut of 0.5 gives the factor 0.825.
    auto mask = backgroundoverlay::makeVignette (source.width, source.height, vignetteFactor (renderSettings.fadeOut), true);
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
    // The image and its flag go together, so that render cannot take an empty holder for a
    // finished photograph.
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
    vignette = backgroundoverlay::makeVignette (std::move (vignette), w, h, vignetteFactor (renderSettings.fadeOut), true);
    // An existing image is not enough: imageOfSize makes it before prepareUncut has filled it, so
    // uncutKept records that the filling succeeded.
    const bool keep = inputUnchanged && uncutKept && keptUncut != nullptr && keptUncut->width == w && keptUncut->height == h;

    if (! keep)
    {
        // The work images stay for the next render of this size.
        uncutKept = prepareUncut (*previous, context.scale, imageOfSize (keptUncut, w, h), imageOfSize (sharpened, w, h),
                                  imageOfSize (blurScratch, w, h));
        if (! uncutKept)
            return;
    }

    // The photograph and the vignette are passed separately, so the kept photograph stays uncut
    // for the next render. Without a vignette the image stays as the base render left it.
    if (vignette != nullptr)
        printOverColour (*image, *keptUncut, *vignette, *previous, renderSettings.ageColour, renderSettings.mergeStyle == 1, mergeFade);

    // A final render that could use the kept photograph leaves it in place for the working renders
    // that follow.
    if (context.finalRender && ! keep)
        releaseKeptImages(); // a final render is made once: nothing of it is kept
}
