#pragma once

#include "layers/effects/BackgroundSubEffect.h"

#include <array>

class SxImageButton;
class SxLabelImageListSlider;

/** The layer directly above the photograph that turns it into a black-and-white,
    luminescent or vintage picture (its current effect) and, in the stack's
    overlay pass, lays a texture through a vignette, film grain and a paper
    relief over the finished stack.

    Ownership: the three effects are created by the constructor and owned here,
    never in the stack; only the current one is rendered, saved, loaded, shown
    and randomised, but all of them hear of new source images and invalidation.
    The overlay masks are rebuilt by every full render of the layer (the texture
    only when its size changed or it was dropped). The effect buttons belong to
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

    /** The effect buttons switch effects (posted; nothing for the current one);
        every other control refreshes, adds an undo point and asks for a render. */
    void controlChanged (juce::Component* control) override;

    /** A hook for subclasses; does nothing. */
    virtual void effectHook() {}
    /** Gives each existing effect button its images, the current one all active. */
    void updateEffectButtons();

    /** The effect at index (clamped), and the current one. */
    Layer& getEffect (int index) const;
    Layer& getCurrentEffect() const { return getEffect (currentEffectIndex); }

    /** Makes effect index current now: the old panel goes (the effect's rows with
        it), the new one is built and the shell shows the layer again. What a
        click on an effect button posts. */
    void switchEffect (int index);

    int currentEffectIndex = 0;
    int paperStyle = 0;
    float paperStrength = 0.15f;
    float grainStrength = 0.5f;
    float textureFade = 0.5f;
    float textureStrength = 0.5f;
    juce::String textureFileName;

    SxRef<SxImageAlphaByte> paperRelief, grain, texture, vignette;

    SxLabelImageListSlider* textureList = nullptr;
    SxImageButton* blackWhiteButton = nullptr;
    SxImageButton* lumButton = nullptr;
    SxImageButton* vintageButton = nullptr;

private:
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

    ReliefSettings reliefSettings;
    std::array<std::unique_ptr<Layer>, effectCount> effects;
    juce::OwnedArray<SxImageButton> effectButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaBaseEffect)
};
