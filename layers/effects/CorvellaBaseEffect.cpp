/*
 * Renders one of three interchangeable effects as a background, then lays texture, vignette, grain
 * and paper relief over the finished picture. A pass has two halves: renderCached hands the
 * effect's image to the layers above, and renderOverlay later composites the masks that render
 * prepared. Widgets edit one settings struct while rendering reads a copy, taken by
 * copySettingsForRender and reconciled by settleRenderedSettings. A change to the overlay alone
 * can keep the effect's image, provided its recorded inputs still match and its last render drew
 * no random numbers.
 */
#include "layers/effects/CorvellaBaseEffect.h"

#include "core/ContentContainer.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/segments/SxLabelSegmentController.h"
#include "kit/sliders/SxLabelImageListSlider.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/sliders/SxSliderBase.h"
#include "kit/lists/GenericImageList.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/effects/BackgroundOverlay.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"
#include "layers/stack/LayerSettingWidgets.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/LayerManager.h"

#include <utility>

namespace
{
// The list widget, randomize and imageListItemChosen share this group, so an index reported by the
// list can be looked up among the group's names.
const juce::String thumbnailGroup = "Thumbnail_Overlays";

struct EffectButtonLook { const char* name; const char* tooltip; const char* image; const char* bounds; };
// The order is that of the effects array: entry i describes effects[i], effectButtons[i] and the
// value i of currentEffectIndex. The chosen look's image is found by adding "_active" to the image
// name.
constexpr EffectButtonLook buttonLooks[CorvellaBaseEffect::effectCount] = {
    { "blackWhiteButton", "Black & White", "icon_Mtab_effect_blackwhite", "54, 3, left + 24, top + 24" },
    { "lumButton", "Luminescent", "icon_Mtab_effect_luminescent", "105, 3, left + 24, top + 24" },
    { "vintageButton", "Vintage", "icon_Mtab_effect_vintage", "158, 3, left + 24, top + 24" },
};

// The page's spacing: rows 5 apart from 3 down while the tab is set up, then
// drawn together (-4) so the effect selector sits close under the caption.
constexpr int setupRowSpacing = 5, rowSpacing = -4, topMargin = 3;
constexpr int captionFontHeight = 12;
constexpr int segmentRowHeight = 53;
constexpr int stretchToFit = juce::RectanglePlacement::stretchToFit;

juce::String withoutImageExtension (const juce::String& name)
{
    // Both extensions are four characters long, so one cut serves for either: "oak.JPG" becomes
    // "oak", while "oak.jpeg" is left as it is.
    if (name.endsWithIgnoreCase (".jpg") || name.endsWithIgnoreCase (".png"))
        return name.dropLastCharacters (4);

    return name;
}

juce::String panelTitleFor (const Layer& effect)
{
    return "ADJUST : " + effect.getTypeName();
}
} // namespace

std::span<const LayerSettingKey<BackgroundEffectSettings>> backgroundEffectSettingKeys()
{
    using S = BackgroundEffectSettings;
    constexpr auto finite = StoredValueRule::finiteOrDefault;
    // Static because the returned span points into this array, which has to outlive the call. The
    // same entries serve saving, loading and the binding of the sliders.
    static constexpr LayerSettingKey<S> keys[] = {
        integerSetting ("currentEffectIndex", &S::currentEffectIndex, StoredValueRule::clamped, 0,
                        CorvellaBaseEffect::effectCount - 1, 0),
        numberSetting ("textureFade", &S::textureFade, finite, 0.0f, 1.0f, 0.0f),
        textSetting ("textureFileName", &S::textureFileName),
        numberSetting ("textureStrength", &S::textureStrength, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("grainStrength", &S::grainStrength, finite, 0.0f, 1.0f, 0.0f),
        numberSetting ("paperStrength", &S::paperStrength, finite, 0.0f, 1.0f, 0.0f),
        integerSetting ("paperStyle", &S::paperStyle, StoredValueRule::asStored, 0,
                        backgroundoverlay::paperSurfaceCount - 1, 0),
    };
    return keys;
}

CorvellaBaseEffect::CorvellaBaseEffect()
{
    effects[0] = std::make_unique<BlackWhite>();
    effects[1] = std::make_unique<Luminescent>();
    effects[2] = std::make_unique<Vintage>();

    // The parent link is what brings an effect's render requests here; without it the effect would
    // take the base layer's path.
    for (auto& effect : effects)
        effect->parent = this;

    // Comes after the effects are made, since reset works through the current one.
    reset();
}

CorvellaBaseEffect::~CorvellaBaseEffect()
{
    // The page's rows listen to the effects: take the panel down while they live.
    removeControls();
}

Layer& CorvellaBaseEffect::getEffect (int index) const
{
    // Out-of-range indices are clamped instead of failing: -1 gives effect 0 and 9 gives effect 2.
    return *effects[(size_t) juce::jlimit (0, effectCount - 1, index)];
}

// A null image makes the next render build that mask anew. This matters for the texture and the
// relief, which render otherwise keeps; the vignette and the grain are drawn again by every render
// anyway.
void CorvellaBaseEffect::dropOverlayImages()
{
    texture.reset();
    vignette.reset();
    grain.reset();
    paperRelief.reset();
}

//==============================================================================
void CorvellaBaseEffect::reset()
{
    updateEffectButtons();
    getCurrentEffect().reset();
    // randomize replaces the numbers set here. The texture name is what can survive it, when the
    // group has no item to pick. The chosen effect itself is not changed by a reset.
    settings.textureFileName = defaultTextureName;
    settings.textureStrength = 0.5f;
    settings.textureFade = 0.5f;
    settings.grainStrength = 0.5f;
    settings.paperStyle = 0;
    settings.paperStrength = 0.15f;
    randomize();
}

void CorvellaBaseEffect::randomize()
{
    getCurrentEffect().randomize();
    paperRelief.reset();
    grain.reset();
    // render loads a texture when it has none or one of another size, but does not look for a
    // changed name. Without this the old picture would stay under the new name.
    texture.reset();

    // An empty or missing container keeps the name it has (the default after a reset).
    const float pick = sharedRandomFloat();
    const auto names = getContentItemNames (thumbnailGroup, false);
    const int n = getContentItemCount (thumbnailGroup);
    // With eight items a draw of 0.6 gives (int) 4.8 = 4, the fifth name.
    const int index = (int) (pick * (float) n);

    if (index >= 0 && index < names.size())
        settings.textureFileName = names[index];

    // For draws in [0, 1) the strength stays below 0.25 and the fade runs from 0.25 up to 0.75.
    settings.textureStrength = 0.25f * sharedRandomFloat();
    settings.textureFade = 0.25f + 0.5f * sharedRandomFloat();

    if (settings.currentEffectIndex == 0)
    {
        settings.grainStrength = 0.45f * sharedRandomFloat();
        // A second draw of 0.5 or less takes the grain away, so about half of the looks of effect
        // 0 have none. A first draw of 0.8 would otherwise leave 0.36.
        if (! (sharedRandomFloat() > 0.5f))
            settings.grainStrength = 0.0f;
    }
    else
    {
        settings.grainStrength = 0.65f * sharedRandomFloat();
    }

    // Draws in [0, 1) give the styles 0 to 5, for example (int) (6 x 0.5) = 3.
    settings.paperStyle = (int) (6.0f * sharedRandomFloat());
    settings.paperStrength = 0.25f + 0.45f * sharedRandomFloat();

    // The constructor gets here through reset before there is a panel, so there may be nothing to
    // refresh.
    if (! tabs.isEmpty())
        updateControls();
}

void CorvellaBaseEffect::updateEffectButtons()
{
    SxImageButton* buttons[effectCount] = { blackWhiteButton, lumButton, vintageButton };

    for (int i = 0; i < effectCount; ++i)
    {
        // A button is null while no panel is up, as after removeControls.
        if (buttons[i] == nullptr)
            continue;

        const auto plain = kitimages::get (buttonLooks[i].image);
        const auto active = kitimages::get (juce::String (buttonLooks[i].image) + "_active");
        // The chosen effect shows its active image at rest as well, which is how the selector
        // marks it; the others show theirs in the last of the three states alone.
        const auto& normal = i == settings.currentEffectIndex ? active : plain;
        buttons[i]->setImages (false, false, true, normal, 1.0f, {}, normal, 1.0f, {}, active, 1.0f, {});
    }
}

//==============================================================================
void CorvellaBaseEffect::addEffectSelector (SxMainTabComponent& page)
{
    auto* caption = new juce::Label ("effectsLabel", "Background Effect");
    caption->setFont (juce::Font ((float) captionFontHeight, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setBounds (2, 0, 190, 23);
    page.addRow (caption);
    page.setSpaceAfter (caption, -18);

    auto* divider = new SxImageComponent ("effectDivider");
    divider->setImage (kitimages::get ("tool_divider_3"), juce::RectanglePlacement (stretchToFit));
    SxBounds::set (*divider, "5, 15, left + 251, top + 47");

    // Addresses of the named members, in the order of buttonLooks, so that one loop can fill both
    // them and effectButtons.
    SxImageButton** fields[effectCount] = { &blackWhiteButton, &lumButton, &vintageButton };

    // controlChanged takes a button's place in effectButtons as the effect's index. The list
    // therefore has to be empty here, which removeControls sees to before a rebuild.
    for (int i = 0; i < effectCount; ++i)
    {
        auto* button = effectButtons.add (std::make_unique<SxImageButton> (buttonLooks[i].name));
        button->setTooltip (buttonLooks[i].tooltip);
        button->onClick = [this, button] { buttonClicked (button); };
        divider->addAndMakeVisible (button);
        SxBounds::set (*button, buttonLooks[i].bounds);
        *fields[i] = button;
    }

    page.addRow (divider);
    page.setSpaceBefore (divider, 18);
}

void CorvellaBaseEffect::moveEffectRowsInto (SxMainTabComponent& page)
{
    auto& effect = getCurrentEffect();
    auto* sub = dynamic_cast<BackgroundSubEffect*> (&effect);

    if (sub == nullptr)
        return;

    auto* effectPage = sub->getTabs().getFirst();

    // One owner per row: out of the effect's page first, so that the effect's
    // removeControls can never delete a row that now belongs to this page.
    for (auto* row : sub->getFirstTabRows())
    {
        // getFirstTabRows returns its array by value, so the loop walks a copy and taking rows out
        // of the page does not disturb it.
        if (effectPage != nullptr)
            effectPage->removeRow (row);

        if (auto* holder = row->getParentComponent())
            holder->removeChildComponent (row);

        page.addRow (row);
    }
}

void CorvellaBaseEffect::addOwnRows (SxMainTabComponent& page)
{
    auto* grainRow = new SxLabelSlider ("grainStrengthSlider", nullptr, "Grain Strength", false);
    bindSettingSlider (*grainRow, settings, backgroundEffectSettingKeys(), &BackgroundEffectSettings::grainStrength);
    grainRow->addListener (&getWidgetListener());
    grainRow->getSlider()->setTooltip ("Move slider right to add interest to the image by adding a darkroom-style grain. ");
    page.addRow (grainRow);

    textureList = new SxLabelImageListSlider ("textureStrengthSliderImageList", nullptr, "Texture Strength", thumbnailGroup,
                                              "Texture", 0, false, "0, 0, left + parent.width, top + parent.height",
                                              false, true, false);
    bindSettingSlider (*textureList, settings, backgroundEffectSettingKeys(), &BackgroundEffectSettings::textureStrength);
    textureList->addListener (&getWidgetListener());
    textureList->getSlider()->setTooltip ("Move the slider right to darken the texture.");
    // The slider and the image list report separately: the slider through its listener, a picked
    // image through this callback.
    if (auto* list = textureList->getImageList())
        list->callback = &getWidgetListener();
    page.addRow (textureList);
    page.setSpaceAfter (textureList, 10);

    auto* fadeRow = new SxLabelSlider ("textureFadeSlider", nullptr, "Texture Fade", false);
    bindSettingSlider (*fadeRow, settings, backgroundEffectSettingKeys(), &BackgroundEffectSettings::textureFade);
    fadeRow->addListener (&getWidgetListener());
    fadeRow->getSlider()->setTooltip ("Blend the texture in a vignette fashion around your photo. Moving the slider right "
                                      "decreases the vignette amount to allow more of the photo to be seen.");
    page.addRow (fadeRow);
    page.setSpaceBefore (fadeRow, -15);

    // The segment is given the address of the live setting, so the panel has to be down before
    // this layer goes. The render reads the copied style instead.
    auto* segment = new SxLabelSegmentController ("canvasStyleSegment", "Paper Surface", &settings.paperStyle, false, false);
    segment->setSegmentTooltip ("Change the paper by choosing between six different styles");
    segment->addSegments ({}, backgroundoverlay::paperSurfaceCount);
    segment->setSegmentTooltip ("Choose Paper Surface.");
    segment->callback = &getWidgetListener();
    // The rows' width is that of the page's controller; the page's own width stands in when it has
    // none.
    const int layoutWidth = page.getController() != nullptr ? page.getController()->getWidth() : page.getWidth();
    segment->setSize (layoutWidth, segmentRowHeight);
    segment->layoutSegments();
    page.addRow (segment);
    page.setSpaceBefore (segment, 0);
    page.setSpaceAfter (segment, 2);

    auto* paperRow = new SxLabelSlider ("paperStrengthSlider", nullptr, "Surface Strength", false);
    bindSettingSlider (*paperRow, settings, backgroundEffectSettingKeys(), &BackgroundEffectSettings::paperStrength);
    paperRow->addListener (&getWidgetListener());
    paperRow->getSlider()->setTooltip ("Adjust the strength of the paper texture.");
    page.addRow (paperRow);
}

void CorvellaBaseEffect::createControls()
{
    Layer::createControls();
    // The shell may be missing; the panel is then built without a title or a randomize button.
    auto* shell = getShell();

    if (shell != nullptr)
    {
        shell->setRandomizeButtonVisible (true);
        shell->setPanelTitle (panelTitleFor (getCurrentEffect()));
    }

    auto* page = tabs.getFirst();
    setUpAdjustPage (*page, setupRowSpacing, topMargin);
    page->buildScroller (rowSpacing, topMargin);

    addEffectSelector (*page);
    updateEffectButtons();

    auto& effect = getCurrentEffect();
    // The effect is in no stack, so it borrows this layer's callback and manager. They are lent
    // before createControls, so that its widgets find them in place. Its rows then move in between
    // the selector and this layer's own rows.
    effect.layerCallback = layerCallback;
    effect.manager = manager;
    effect.createControls();
    moveEffectRowsInto (*page);

    addOwnRows (*page);
    page->layoutRows();
    updateControls();
}

juce::Component* CorvellaBaseEffect::createAddonControls()
{
    return getCurrentEffect().createAddonControls();
}

void CorvellaBaseEffect::removeControls()
{
    // This reaches the current effect alone, so it has to run while currentEffectIndex still names
    // the effect whose panel is up. switchEffect keeps to that order.
    getCurrentEffect().removeControls();

    // The buttons are children of a row of the page: they go before the page.
    blackWhiteButton = lumButton = vintageButton = nullptr;
    effectButtons.clear();
    // The list belongs to the page that the base call takes down. updateControls and
    // imageListItemChosen test this pointer, so it must not outlive the row.
    textureList = nullptr;
    Layer::removeControls();
}

void CorvellaBaseEffect::updateControls()
{
    Layer::updateControls();
    getCurrentEffect().updateControls();

    if (textureList != nullptr)
        textureList->selectItem (settings.textureFileName);
}

//==============================================================================
void CorvellaBaseEffect::controlChanged (juce::Component* control)
{
    // A null control must not enter the loop, where it could equal the null entry of a button that
    // is not built and pass for a click on it.
    if (control != nullptr)
    {
        for (int i = 0; i < effectCount; ++i)
        {
            if (control != static_cast<juce::Component*> (effectButtons[i]))
                continue;

            // A click on the effect already chosen leaves no undo point and causes no render.
            if (i == settings.currentEffectIndex)
                return;

            // Posted: the switch deletes the very button that is reporting.
            juce::WeakReference<Layer> self (this);
            // The layer may be deleted before the message arrives. The weak reference then answers
            // null, the cast gives null and nothing is switched.
            juce::MessageManager::callAsync ([self, i]
            {
                if (auto* layer = dynamic_cast<CorvellaBaseEffect*> (self.get()))
                    layer->switchEffect (i);
            });
            return;
        }
    }

    Layer::controlChanged (control);
    updateControls();
    addUndoPoint();
    renderAndRequest (nullptr);
}

void CorvellaBaseEffect::switchEffect (int index)
{
    // Clamped before the comparison: a request for 7 while effect 2 is current becomes 2 and
    // returns without an undo point.
    index = juce::jlimit (0, effectCount - 1, index);

    if (index == settings.currentEffectIndex)
        return;

    const bool panelShown = ! tabs.isEmpty();

    // The old effect's panel comes down before the index changes, because removeControls and
    // createControls both work on whichever effect is current.
    if (panelShown)
        removeControls();

    settings.currentEffectIndex = index;
    invalidateImages();

    if (panelShown)
        createControls();

    auto* shell = getShell();

    // createControls has already set the title when a panel was up; this covers a switch made
    // without one.
    if (shell != nullptr)
        shell->setPanelTitle (panelTitleFor (getCurrentEffect()));

    updateControls();
    // Recorded after the switch, so that the undo point holds the new effect's index and settings.
    addUndoPoint();
    renderAndRequest (nullptr);

    // The rebuilt panel consists of new components and has to be shown again. A switch without a
    // panel does not open one.
    if (shell != nullptr && panelShown)
        shell->showLayerPanel (this);
}

void CorvellaBaseEffect::imageListItemChosen (GenericImageList* list, int index)
{
    if (textureList != nullptr && list == textureList->getImageList())
    {
        // The new name alone would not make render load another image. An index outside the names
        // drops the texture too, and the same name is then loaded again.
        texture.reset();
        const auto names = getContentItemNames (thumbnailGroup, false);

        if (index >= 0 && index < names.size())
            settings.textureFileName = names[index];
    }

    addUndoPoint();
    renderAndRequest (nullptr);
}

//==============================================================================
void CorvellaBaseEffect::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    Layer::saveToPropertySet (set, options);
    saveSettings (backgroundEffectSettingKeys(), settings, set);
    // The chosen effect alone writes its keys into the shared set; the settings of the other two
    // are not saved.
    getCurrentEffect().saveToPropertySet (set, options);
}

void CorvellaBaseEffect::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    // Read first, because the index loaded here decides which effect reads its keys from the set
    // below.
    loadSettings (backgroundEffectSettingKeys(), settings, set);
    // Older files name the texture with its image file's extension.
    settings.textureFileName = withoutImageExtension (settings.textureFileName);
    getCurrentEffect().loadFromPropertySet (set, options);
    updateControls();
    Layer::loadFromPropertySet (set, options);
}

void CorvellaBaseEffect::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    Layer::setSourceImage (newImage, flag);
    invalidateImages();

    // Every effect gets the source, not just the current one, so a later switch finds it in place.
    for (auto& effect : effects)
        effect->setSourceImage (newImage, flag);
}

void CorvellaBaseEffect::invalidateImages()
{
    // Two records vouch for the effect's image: this one for the render, settledInputs for the
    // message thread. Either left set could let an outdated image be kept.
    renderedInputsKnown = false;
    settledInputs.known = false;
    Layer::invalidateImages();

    for (auto& effect : effects)
        effect->invalidateImages();

    dropOverlayImages();
}

void CorvellaBaseEffect::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    renderedInputsKnown = false;
    settledInputs.known = false;
    // The effect's own image is not dropped here; renderCached compares its size with the picture
    // below and finds it outdated.
    getCurrentEffect().documentResized (oldImage, newImage);
    dropOverlayImages();
}

void CorvellaBaseEffect::revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    renderedInputsKnown = false;
    settledInputs.known = false;
    getCurrentEffect().revertDocumentResize (oldImage, newImage);
    dropOverlayImages();
}

//==============================================================================
SxPropertyValues::Pairs CorvellaBaseEffect::currentEffectSettings() const
{
    // Reads the live settings as key and value pairs, to be compared with the pairs that the last
    // render recorded.
    SxPropertySet set;
    getCurrentEffect().saveToPropertySet (set, nullptr);
    return set.getAllProperties();
}

SxPropertyValues::Pairs CorvellaBaseEffect::renderedEffectSettings() const
{
    SxPropertySet set;
    // The render has to read the copied settings, as the live ones may be changing under the
    // widgets. Both ways write the same keys, so their pairs can be compared.
    if (auto* effect = dynamic_cast<const BackgroundSubEffect*> (&getRenderedEffect()))
        effect->saveRenderSettings (set);
    else
        getRenderedEffect().saveToPropertySet (set, nullptr);
    return set.getAllProperties();
}

CorvellaBaseEffect::EffectInputs CorvellaBaseEffect::currentEffectInputs (const RenderContext& context) const
{
    // The picture below goes in as its address and size; its pixels are not looked at. Without a
    // picture the size is 0 x 0.
    const auto* picture = context.previous;
    return { renderSettings.currentEffectIndex, picture != nullptr ? picture->width : 0, picture != nullptr ? picture->height : 0,
             context.scale, context.finalRender, picture, renderedEffectSettings() };
}

void CorvellaBaseEffect::copySettingsForRender()
{
    // From here on a moving slider changes settings and leaves the running render's values alone.
    renderSettings = settings;

    for (auto& effect : effects)
        effect->takeRenderSettings();
}

void CorvellaBaseEffect::settleRenderedSettings()
{
    // The fallback name is handed back only if the setting is still the name that was replaced. If
    // "lost" fell back while the user picked "oak", "oak" stays. The exchange clears the mark in
    // either case.
    if (std::exchange (textureNameReplaced, false) && settings.textureFileName == replacedTextureName)
        settings.textureFileName = renderSettings.textureFileName;

    effectsMoved = false;

    // The call stands left of the || on purpose: the other way round, the first effect that moved
    // would keep the later ones from being settled.
    for (auto& effect : effects)
        effectsMoved = effect->settleRenderSettings() || effectsMoved;

    // No render runs now: what the last one made its image from is handed over.
    settledInputs.known = renderedInputsKnown;
    settledInputs.imagePresent = getRenderedEffect().image != nullptr;
    settledInputs.effectIndex = renderedInputs.effectIndex;
    // A brush stroke settles after every frame's region render: no copy, no allocation, when nothing new came.
    if (std::exchange (settledInputs.renderedInputsCount, renderedInputsCount) != renderedInputsCount)
        settledInputs.settings = renderedInputs.settings;
}

bool CorvellaBaseEffect::settingsDifferFromCopy() const
{
    // Asked after the settle: a fallen-back texture name is already back.
    return effectsMoved || ! (settings == renderSettings);
}

void CorvellaBaseEffect::fallBackToDefaultTexture()
{
    // One render can fall back twice, first for an empty name and again when the default fails to
    // load. The first name is kept, since settleRenderedSettings compares it with the live
    // setting.
    if (! textureNameReplaced)
        replacedTextureName = renderSettings.textureFileName;

    textureNameReplaced = true;
    renderSettings.textureFileName = defaultTextureName;
}

// The simple marks are tested first, so the effect's settings are gathered into a property set
// only when those pass.
bool CorvellaBaseEffect::effectImageStillCurrent() const
{
    // Asked on the message thread, perhaps while a render runs: only the settled
    // record and the atomic marks are read, never what the render writes.
    return settledInputs.known && settledInputs.imagePresent && ! needsRenderFlag && ! getCurrentEffect().needsRender()
           && settledInputs.effectIndex == settings.currentEffectIndex && settledInputs.settings == currentEffectSettings();
}

void CorvellaBaseEffect::renderAndRequest (const SxRectF* box)
{
    // A null box asks for the whole picture. A request for a region takes the ordinary path, and
    // so does any change that touches the effect.
    if (box == nullptr && manager != nullptr && effectImageStillCurrent())
    {
        overlayOnlyPending = true;
        manager->requestRender (nullptr);
        return;
    }

    // An ordinary request cancels a waiting overlay-only one. Left set, the next render could take
    // a larger change for one of the masks alone.
    overlayOnlyPending = false;
    Layer::renderAndRequest (box);
}

// Opens the count that renderOverlay closes: random draws made between the two belong to the
// layers above. A measurement counts as full only when the box covers the whole picture; for 800 x
// 600 a box from 0, 0 to 799, 599 is enough.
void CorvellaBaseEffect::noteDrawsAtEffect (bool measure, const RenderContext& context)
{
    const auto* picture = context.previous;
    const bool whole = picture != nullptr && context.box.left <= 0.0f && context.box.top <= 0.0f
                       && context.box.right >= (float) (picture->width - 1) && context.box.bottom >= (float) (picture->height - 1);
    passStarted = true;
    measuringFullRender = measure && whole;
    drawsAfterEffect = threadRandomDrawCount();
}

SxImageRgbaBytes* CorvellaBaseEffect::renderCached (RenderContext& context)
{
    auto& effect = getRenderedEffect();
    const auto* previous = context.previous;
    const bool effectCurrent = ! needsRenderFlag && ! effect.needsRender() && effect.image != nullptr
                               && previous != nullptr && effect.image->width == previous->width
                               && effect.image->height == previous->height;
    // Read and cleared in one step, so a request that arrives during this render stays pending for
    // the next one.
    const bool overlayOnly = overlayOnlyPending.exchange (false);

    // Nothing changed here, so the masks of the last render stay in use as well.
    if (effectCurrent && ! overlayOnly)
    {
        noteDrawsAtEffect (false, context);
        return effect.image.get();
    }

    const auto inputs = currentEffectInputs (context);
    const bool inputUnchanged = overlayOnly && effectCurrent && renderedInputsKnown && inputs == renderedInputs;
    // An effect that drew random numbers last time is rendered again even for equal inputs, so
    // that its draws still take place.
    const bool keepEffectImage = inputUnchanged && ! effectDraws;

    // An overlay change left the layers above as they were; they render again
    // whenever more than the masks changes, as after any other change.
    if (overlayOnly && ! (keepEffectImage && ! drawsAbove) && manager != nullptr)
        manager->invalidateAbove (this, false);

    // Cleared before the work, so a change that arrives while rendering marks the layer again and
    // is not lost.
    needsRenderFlag = false;
    render (context);

    if (keepEffectImage)
    {
        noteDrawsAtEffect (false, context);
        return effect.image.get();
    }

    auto* sub = dynamic_cast<BackgroundSubEffect*> (&effect);
    if (sub != nullptr)
        sub->inputUnchanged = inputUnchanged;

    // Counted after render, whose own draw for the grain must not be taken for one of the
    // effect's.
    const auto drawsAtEffectStart = threadRandomDrawCount();
    effect.render (context);
    effect.setNeedsRender (false);

    // The permission holds for one render; left set, a later render with other inputs could reuse
    // outdated work.
    if (sub != nullptr)
        sub->inputUnchanged = false;

    effectDraws = threadRandomDrawCount() != drawsAtEffectStart;
    renderedInputs = inputs;
    ++renderedInputsCount;
    renderedInputsKnown = true;
    noteDrawsAtEffect (true, context);
    return effect.image.get();
}

SxImageRgbaBytes* CorvellaBaseEffect::getUnchangedResult (int width, int height)
{
    // The same test renderCached makes before returning the effect's image untouched.
    auto& effect = getRenderedEffect();
    // The pending mark is read here but not cleared, because renderCached still has to act on it.
    const bool effectCurrent = ! overlayOnlyPending && ! needsRenderFlag && ! effect.needsRender() && effect.image != nullptr
                               && effect.image->width == width && effect.image->height == height;

    if (! effectCurrent)
        return nullptr;

    // The same notes as noteDrawsAtEffect makes for a pass that is not measured; renderOverlay
    // needs them when renderCached is skipped.
    passStarted = true;
    measuringFullRender = false;
    drawsAfterEffect = threadRandomDrawCount();
    return effect.image.get();
}

void CorvellaBaseEffect::render (RenderContext& context)
{
    Layer::render (context);
    const auto* previous = context.previous;

    // Without pixels below there is no size to build for, and the masks stay as they were.
    if (previous == nullptr || ! previous->hasPixels())
        return;

    const int w = previous->width, h = previous->height;

    if (renderSettings.textureFileName.isEmpty())
        fallBackToDefaultTexture();

    if (texture == nullptr || texture->width != w || texture->height != h)
    {
        texture = backgroundoverlay::loadTexture (renderSettings.textureFileName, w, h);

        // The default may fail to load too. The texture then stays null, and renderOverlay copies
        // the picture without an overlay.
        if (texture == nullptr)
        {
            fallBackToDefaultTexture();
            texture = backgroundoverlay::loadTexture (renderSettings.textureFileName, w, h);
        }
    }

    // Drawn again on every render: over the last render's masks when nobody else holds them.
    vignette = backgroundoverlay::makeVignette (std::move (vignette), w, h,
                                                backgroundoverlay::textureVignetteFactor (renderSettings.textureFade), false);
    // A draw in [0, 1) gives a whole number from 0 to 999, for example 0.25 gives 250. The draw
    // comes from the thread's sequence, so it also moves the count that renderCached watches.
    grain = backgroundoverlay::makeGrain (std::move (grain), w, h, context.scale, (int) (1000.0f * threadRandomFloat()));

    const ReliefSettings relief { w, h, renderSettings.paperStyle, renderSettings.paperStrength, renderSettings.grainStrength,
                                  context.finalRender };
    // The relief is kept while size, style, both strengths and the final-render flag are
    // unchanged. Moving the fade or the texture strength therefore does not rebuild it.
    if (paperRelief == nullptr || ! (relief == reliefSettings))
    {
        paperRelief = backgroundoverlay::makePaperRelief (std::move (paperRelief), w, h, renderSettings.paperStyle,
                                                          renderSettings.paperStrength, renderSettings.grainStrength, context.finalRender);
        reliefSettings = relief;
    }
}

SxImageRgbaBytes* CorvellaBaseEffect::renderOverlay (RenderContext& context)
{
    // The layers above have run since the effect: note whether they drew.
    if (std::exchange (passStarted, false))
    {
        const bool drew = threadRandomDrawCount() != drawsAfterEffect;
        // A full measurement replaces the answer. Any other pass can turn it to true but not back,
        // since a region or a partly cached pass may have skipped a layer that draws.
        drawsAbove = measuringFullRender ? drew : drawsAbove || drew;
    }

    prepareWorkImage (context);
    const auto* previous = context.previous;

    if (workImage == nullptr || previous == nullptr || ! workImage->hasPixels())
        return nullptr;

    auto box = context.box;
    // The requested box may reach past the picture, and both branches below work on the pixels
    // inside it.
    box.clipTo (SxRectF::wholeImage (previous->width, previous->height));

    // Without a texture (not even the fallback) there is nothing to lay over.
    if (texture != nullptr && vignette != nullptr && grain != nullptr && paperRelief != nullptr)
        backgroundoverlay::compositeFrom (*workImage, *previous, box, *texture, *vignette, *grain, *paperRelief,
                                          { renderSettings.textureStrength, renderSettings.grainStrength, renderSettings.paperStrength });
    else
        copyRect (*workImage, *previous, box, { box.left, box.top });

    return workImage.get();
}
