/*
 * Lays out the preferences form and carries each change from a control to the settings and the
 * application. The constructor reads the stored values, or falls back to defaults when there is no
 * shell, and hands itself to the checkboxes and the colour chip as the object to notify. Their
 * changes arrive in controlChanged, which tells them apart by address, stores the new value, runs
 * the matching action if there is one, then saves and repaints. The two buttons bypass that path
 * and call their actions directly.
 */
#include "kit/panels/SxPreferenceComponent.h"

#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/buttons/SxThreeImageButton.h"

namespace
{
// Stored values are found by these names, so renaming one makes existing settings fall back to the
// default.
const char* const useImageLocationKey = "useImageLocation";
const char* const showToolTipsKey = "showToolTips";
// Red, green, blue, alpha: backgroundDefaults and the channels array in the constructor share this
// order.
const char* const backgroundKeys[] = { "backgroundColor.red", "backgroundColor.green", "backgroundColor.blue",
                                       "backgroundColor.alpha" };
constexpr int backgroundDefaults[] = { 255, 255, 255, 0 }; // transparent white: no background colour
constexpr juce::uint8 outerGrey = 45, innerGrey = 65;
constexpr int doneWidth = 92, doneHeight = 23;
constexpr int chipLeft = 140, chipRight = 290;

// Null when there is no shell, so each caller checks the result before use.
SettingsStore* settings()
{
    auto* shell = KitShell::get();
    return shell != nullptr ? &shell->getUserSettings() : nullptr;
}

SxColorComponent* makeFill (juce::uint8 grey)
{
    auto* fill = new SxColorComponent();
    fill->setColour (packedColour (grey, grey, grey));
    return fill;
}
} // namespace

SxPreferenceComponent::SxPreferenceComponent()
{
    auto* outer = makeFill (outerGrey);
    addAndMakeVisible (outer, -1);
    SxBounds::set (*outer, "0, 0, left + parent.width, top + parent.height");

    auto* inner = makeFill (innerGrey);
    addAndMakeVisible (inner, -1);
    // Lies in front of the outer fill and leaves 4 pixels of it visible at the left, right and
    // bottom, none at the top.
    SxBounds::set (*inner, "4, 0, left + parent.width - 8, top + parent.height - 4");

    auto* saveInfo = makeKitCaptionLabel ("SxPreferenceComponentLabel", "Save Info:", juce::Justification::left);
    addAndMakeVisible (saveInfo, -1);
    saveInfo->setSize (190, 23);
    SxBounds::set (*saveInfo, "5, 30, left + 190, top + 23");

    auto* store = settings();
    const bool useImageLocation = store == nullptr || store->getBoolValue (useImageLocationKey, true);

    useImageLocationBox = std::make_unique<SxCheckbox> ("useImageLocationCheckbox", "Use Image Location", this);
    addAndMakeVisible (useImageLocationBox.get(), -1);
    useImageLocationBox->setBounds (25, 55, 180, 15);

    useSaveLocationBox = std::make_unique<SxCheckbox> ("useSaveLocationCheckbox", "Last Saved Location", this);
    addAndMakeVisible (useSaveLocationBox.get(), -1);
    useSaveLocationBox->setBounds (25, 73, 180, 15);

    useImageLocationBox->setChecked (useImageLocation);
    useSaveLocationBox->setChecked (! useImageLocation);

    showTooltipsBox = std::make_unique<SxCheckbox> ("showTooltips", "Show Tooltips", this);
    addAndMakeVisible (showTooltipsBox.get(), -1);
    showTooltipsBox->setBounds (25, 100, 180, 15);
    showTooltipsBox->setChecked (store == nullptr || store->getBoolValue (showToolTipsKey, true));

    int channels[4];
    // Clamped before the narrowing casts below, which would wrap: a stored 300 becomes 255 here
    // instead of 44.
    for (int i = 0; i < 4; ++i)
        channels[i] = juce::jlimit (0, 255, store != nullptr ? store->getIntValue (backgroundKeys[i], backgroundDefaults[i])
                                                             : backgroundDefaults[i]);

    backgroundColour = packedColour ((juce::uint8) channels[0], (juce::uint8) channels[1], (juce::uint8) channels[2],
                                     (juce::uint8) channels[3]);

    // The chip gets the address of backgroundColour, the member controlChanged reads when the chip
    // reports a change.
    auto* chip = new SxLabelColorPicker ("backgroundColorChip", "Background Color", &backgroundColour, false, false);
    addAndMakeVisible (chip, -1);
    chip->getPicker()->setAlphaEnabled (true);
    SxBounds::dropPositioner (*chip);
    // The chip's caption is right-aligned against the swatch; the chip starts
    // far enough left for the whole caption to show.
    chip->setBounds (chipLeft, 52, chipRight - chipLeft, 35);
    chip->owner = this;
    chip->update();
    // Kept only to recognise the chip in controlChanged; the component tree owns it.
    backgroundChip = chip;

    const auto rebuildImage = kitimages::get ("butn_blk-dialog-long");
    auto* rebuild = new SxCaptionImageButton ("rebuildButton", "rebuildLabel", "Rebuild Default Presets");
    rebuild->setDialogImages (rebuildImage, rebuildImage, kitimages::get ("butn_blk-dialog-long-down"));
    addAndMakeVisible (rebuild, -1);
    SxBounds::set (*rebuild, "(parent.width / 2) - (width / 2), parent.height - 72, left + "
                                 + juce::String (rebuildImage.getWidth() / 2) + ", top + "
                                 + juce::String (rebuildImage.getHeight() / 2));
    rebuild->setTooltip ("Click to rebuild the default presets, will not overwrite custom ones.");
    // actions is looked up at click time, so the owner can fill it in after construction.
    rebuild->onClick = [this]
    {
        if (actions.rebuildDefaultPresets != nullptr)
            actions.rebuildDefaultPresets();
    };

    auto* done = new SxThreeImageButton ("savePreferenceDoneButton", "Done", false);
    addAndMakeVisible (done, -1);
    done->setSize (doneWidth, doneHeight);
    SxBounds::set (*done, "(parent.width / 2) - (width / 2), parent.height - 33, left + 92, top + 23");
    done->onClick = [this]
    {
        // Keep this call last: the owner closes the panel in it, so no member should be used
        // afterwards.
        if (actions.close != nullptr)
            actions.close();
    };
}

// Defined here because the header only forward-declares SxCheckbox, and unique_ptr needs the
// complete type to delete it.
SxPreferenceComponent::~SxPreferenceComponent() = default;

// Sets both boxes from the argument and ignores their current state, so clicking the box already
// chosen leaves it chosen. The action runs even without a settings store, and saving is left to
// controlChanged.
void SxPreferenceComponent::chooseImageLocation (bool useImageLocation)
{
    // A click toggles the clicked box; the pair still shows exactly one choice.
    useImageLocationBox->setChecked (useImageLocation);
    useSaveLocationBox->setChecked (! useImageLocation);

    if (actions.setUseImageLocation != nullptr)
        actions.setUseImageLocation (useImageLocation);

    if (auto* store = settings())
        store->setValue (useImageLocationKey, useImageLocation);
}

void SxPreferenceComponent::controlChanged (juce::Component* control)
{
    auto* shell = KitShell::get();
    auto* store = settings();

    if (control == nullptr)
        return;

    if (control == showTooltipsBox.get())
    {
        if (store != nullptr)
            store->setValue (showToolTipsKey, showTooltipsBox->isChecked());

        // With a store, this reads back the value written just above, so the write has to come
        // first.
        if (actions.showTooltips != nullptr)
            actions.showTooltips (store == nullptr || store->getBoolValue (showToolTipsKey, true));
    }
    else if (control == useImageLocationBox.get())
    {
        chooseImageLocation (true);
    }
    else if (control == useSaveLocationBox.get())
    {
        chooseImageLocation (false);
    }
    else if (control == backgroundChip && store != nullptr)
    {
        // The word holds blue in the top byte, then green, red and alpha: 0x1E140A80 is stored as
        // red 10, green 20, blue 30, alpha 128. The shifts must match what packedColour builds in
        // the constructor.
        const auto word = backgroundColour;
        store->setValue (backgroundKeys[0], (int) ((word >> 8) & 0xff));
        store->setValue (backgroundKeys[2], (int) ((word >> 24) & 0xff));
        store->setValue (backgroundKeys[1], (int) ((word >> 16) & 0xff));
        store->setValue (backgroundKeys[3], (int) (word & 0xff));
    }

    // One save serves all the branches above, including the value set in chooseImageLocation.
    if (store != nullptr)
        store->saveIfNeeded();

    if (shell != nullptr)
        shell->getMainComponent().repaint();
}
