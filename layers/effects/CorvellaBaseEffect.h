#pragma once

#include "layers/effects/BackgroundSubEffect.h"

#include <array>
#include <atomic>
#include <span>

class SxImageButton;
class SxLabelImageListSlider;

/** What the background effect stores of its own (the current effect stores
    its keys beside them) and renders its overlay from. */
struct BackgroundEffectSettings
{
    int currentEffectIndex = 0;
    int paperStyle = 0;
    float paperStrength = 0.15f;
    float grainStrength = 0.5f;
    float textureFade = 0.5f;
    float textureStrength = 0.5f;
    juce::String textureFileName;

    bool operator== (const BackgroundEffectSettings&) const = default;
};

/** The stored keys, in the order they are written: the effect's index kept to
    0..2, numbers read as stored (not finite: 0), the paper style as stored
    (outside 0..5 it renders without a paper). */
std::span<const LayerSettingKey<BackgroundEffectSettings>> backgroundEffectSettingKeys();

/** The layer directly above the photograph that turns it into a black-and-white,
    luminescent or vintage picture (its current effect) and, in the stack's
    overlay pass, lays a texture through a vignette, film grain and a paper
    relief over the finished stack.

    Ownership: the three effects are created by the constructor and owned here,
    never in the stack; only the current one is rendered, saved, loaded, shown
    and randomised, but all of them hear of new source images and invalidation.
    The overlay masks are rebuilt by every full render of the layer (the texture
    only when its size changed or it was dropped); a change of the overlay's
    settings alone rebuilds only them and keeps the effect's image. The effect buttons belong to
    the layer while the panel exists; the other rows belong to the page.
*/
class CorvellaBaseEffect final : public Layer
{
public:
    CorvellaBaseEffect();
    ~CorvellaBaseEffect() override;

    static constexpr int effectCount = 3;
    static constexpr const char* defaultTextureName = "grunge-02";

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<CorvellaBaseEffect>(); }
    juce::String getTypeName() const override { return "Background Effect"; }
    juce::String getClassName() const override { return "CorvellaBaseEffect"; }
    juce::String getPresetFolderName() const override { return "Corvella"; }
    bool isBackgroundEffect() const override { return true; }
    bool usesTabHeader() const override { return true; }
    int getTabCount() const override { return 0; }
    bool hasOverlayPass() const override { return true; }

    void imageListItemChosen (GenericImageList* list, int index) override;
    void removeControls() override;
    void reset() override;
    void randomize() override;
    juce::Component* createAddonControls() override;
    void createControls() override;
    void updateControls() override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void setSourceImage (SxImageRgbaBytes* image, bool flag) override;
    void invalidateImages() override;
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;

    /** Builds the overlay masks for the picture below (texture, vignette, grain, relief). */
    void render (RenderContext& context) override;
    /** The current effect's image, rendering this layer and the effect when either is dirty. */
    SxImageRgbaBytes* renderCached (RenderContext& context) override;
    SxImageRgbaBytes* getUnchangedResult (int width, int height) override;
    /** The layer draws nothing of its own. */
    void prepareImage (RenderContext&) override {}
    /** The stack's result within the box with texture, grain and paper laid over it. */
    SxImageRgbaBytes* renderOverlay (RenderContext& context) override;

    /** A whole render after a change of the overlay's own settings alone (grain,
        texture, fade, paper) keeps the effect's image and the layers above: only
        the masks are drawn again, as a full render would draw them. Anything
        else (or a box) invalidates this layer and those above as usual. */
    void renderAndRequest (const SxRectF* box) override;

    /** The effect buttons switch effects (posted; nothing for the current one);
        every other control refreshes, adds an undo point and asks for a render. */
    void controlChanged (juce::Component* control) override;

    /** A hook for subclasses; does nothing. */
    virtual void effectHook() {}
    /** Gives each existing effect button its images, the current one all active. */
    void updateEffectButtons();

    /** The effect at index (clamped), and the current one. */
    Layer& getEffect (int index) const;
    Layer& getCurrentEffect() const { return getEffect (settings.currentEffectIndex); }
    /** The effect the render shows: the current one of the copy the render reads. */
    Layer& getRenderedEffect() const { return getEffect (renderSettings.currentEffectIndex); }

    /** Makes effect index current now: the old panel goes (the effect's rows with
        it), the new one is built and the shell shows the layer again. What a
        click on an effect button posts. */
    void switchEffect (int index);

    /** Written by the panel's widgets on the message thread. */
    BackgroundEffectSettings settings;
    /** The copy of settings the render reads (takeRenderSettings). The render falls
        back to the default texture in it when the named one is missing, and the
        settings take the default when the copy is settled. */
    BackgroundEffectSettings renderSettings;

    SxRef<SxImageAlphaByte> paperRelief, grain, texture, vignette;

    SxLabelImageListSlider* textureList = nullptr;
    SxImageButton* blackWhiteButton = nullptr;
    SxImageButton* lumButton = nullptr;
    SxImageButton* vintageButton = nullptr;

private:
    /** The copies of the effects' settings go with this layer's: they are not in the stack. */
    void copySettingsForRender() override;
    void settleRenderedSettings() override;
    bool settingsDifferFromCopy() const override;
    /** The render's copy names the default texture; the name it replaced is kept for the settle. */
    void fallBackToDefaultTexture();

    /** What the paper relief was shaded for: it depends on nothing else, so it
        is shaded again only when one of these changes. */
    struct ReliefSettings
    {
        int width = 0, height = 0, style = 0;
        float paperStrength = 0.0f, grainStrength = 0.0f;
        bool finalRender = false;

        bool operator== (const ReliefSettings&) const = default;
    };

    void dropOverlayImages();
    void moveEffectRowsInto (SxMainTabComponent& page);
    void addOwnRows (SxMainTabComponent& page);
    void addEffectSelector (SxMainTabComponent& page);

    /** What the current effect's image was last rendered from. The picture is
        known by its address: a new or changed photograph reaches the layer as
        a new source or an invalidation, which drop the effect's image. */
    struct EffectInputs
    {
        int effectIndex = -1, width = 0, height = 0;
        float scale = 0.0f;
        bool finalRender = false;
        const SxImageRgbaBytes* picture = nullptr;
        SxPropertyValues::Pairs settings;

        bool operator== (const EffectInputs&) const = default;
    };

    EffectInputs currentEffectInputs (const RenderContext& context) const;
    SxPropertyValues::Pairs currentEffectSettings() const;
    /** The rendered effect's keys, from the copy of its settings its render reads. */
    SxPropertyValues::Pairs renderedEffectSettings() const;
    /** The effect's image can stay as it is if only the overlay changes. */
    bool effectImageStillCurrent() const;
    /** Notes the draws of this render's thread generator since the masks; see renderOverlay. */
    void noteDrawsAtEffect (bool measure, const RenderContext& context);

    ReliefSettings reliefSettings;
    // Written by the render, read by the settle once it has finished.
    juce::String replacedTextureName;
    bool textureNameReplaced = false;
    // Whether an effect's settings moved from its copy, found by the last settle.
    bool effectsMoved = false;
    // The render's own record of its inputs, read and written by the render alone.
    EffectInputs renderedInputs;
    std::atomic<bool> renderedInputsKnown { false };
    // Counts the renders that wrote renderedInputs, so a settle copies its text only when new.
    juce::uint32 renderedInputsCount = 0;

    /** What the last finished render made the effect's image from, handed over by
        the settle: the message thread decides from this whether a change needs
        the effect rendered again, while the render thread writes its own record. */
    struct SettledInputs
    {
        bool known = false, imagePresent = false;
        int effectIndex = -1;
        juce::uint32 renderedInputsCount = 0;
        SxPropertyValues::Pairs settings;
    };
    SettledInputs settledInputs;
    // Set where the change is made, taken by the render (which may run on its own thread).
    std::atomic<bool> overlayOnlyPending { false };

    // The render thread's draws: a stage whose picture depends on its draws
    // must run again whenever the masks are drawn again, or the bytes would
    // differ from a full render. Measured on the last whole render that ran
    // the effect and the layers above; any draws above since count too.
    juce::uint64 drawsAfterEffect = 0;
    bool measuringFullRender = false, passStarted = false;
    bool effectDraws = true, drawsAbove = true;
    std::array<std::unique_ptr<Layer>, effectCount> effects;
    juce::OwnedArray<SxImageButton> effectButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaBaseEffect)
};
