#pragma once

#include "core/SxImageAlphaByte.h"
#include "kit/buttons/SxImageComponent.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/BrushSettings.h"
#include "layers/tools/SxToolCallbacks.h"

#include <memory>
#include <vector>

class EllipseCanvasTool;
class SxRoundRectangleButton;

/** The detail ellipses of a layer: up to four soft elliptical regions that the
    user places with the ellipse tool. Before every render of its layer they
    become an 8-bit mask (high inside the ellipses, or outside once inverted)
    that limits where the layer's effect applies.

    Ellipses are kept in working-image pixels and stored in a 1000 x 1000
    frame, so a document reopened on another image size keeps them at the same
    relative place. Its tool belongs to the owner layer (Layer::adoptTool) and
    is listed with the layer while the controls exist; the buttons of the
    tool's panel belong to that panel. */
class EllipseAddon : public SxEllipseToolCallback,
                     public AddonCallback
{
public:
    explicit EllipseAddon (Layer* owner);
    ~EllipseAddon() override;

    void setMode (bool insideIsHigh) { mode = insideIsHigh; }
    bool toggleMode() { mode = ! mode; return mode; }
    bool getMode() const noexcept { return mode; }
    /** What the Invert button does: high outside the ellipses instead of inside, or back. */
    void invertMode() noexcept { mode = ! mode; }

    //==============================================================================
    void ellipsesChanged() override;
    std::vector<FalloffShape>& getEllipses() override { return ellipses; }
    virtual bool answersEllipseQueries() const { return true; }
    virtual void deselectAll();
    virtual bool usesEllipseTool() const { return true; }
    /** Draws the ellipses into the caller's mask: one overwrites it, several are
        merged into its contents; nothing without an ellipse. */
    virtual void renderEllipsesInto (SxImageAlphaByte& mask);

    //==============================================================================
    bool controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void removeControls() override;
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    /** Rebuilds the ellipse mask at the size of the image below (all 0 without an ellipse). */
    void render (RenderContext& context) override;

    //==============================================================================
    /** A new ellipse as "addEllipseTool" makes it for a working image of that size. */
    static FalloffShape makeDefaultEllipse (int workingWidth, int workingHeight, bool hostMode);

    int getNumEllipses() const noexcept { return (int) ellipses.size(); }
    SxTool* getTool() const noexcept { return tool; }
    SxImageButton* getAddButton() const noexcept { return addButton.getComponent(); }
    SxImageButton* getRemoveButton() const noexcept { return removeButton.getComponent(); }
    juce::Button* getInvertButton() const noexcept { return invertButton.getComponent(); }
    const SxImageAlphaByte* getMask() const noexcept { return ellipseMask.get(); }
    /** Gives the mask back until the next render makes it again. */
    void releaseMask() noexcept { ellipseMask.reset(); }

    /** Whether the ellipse tool was active when the controls were last removed; kept
        with the stack's effect-mask brush (the add-on's own while in no stack). */
    bool& ellipseToolWasActive() const noexcept;

    /** The stored frame: ellipses are saved as if the image were this size. */
    static constexpr float storedFrame = 1000.0f;
    /** The mask reaches 0 this far out, in units of the stored radii. */
    static constexpr float maskReach = 1.2f;
    static constexpr double defaultFalloff = 0.4;
    static constexpr int maxEllipses = 4;

private:
    void updateButtons();
    /** Takes the tool out of the layer's list and the shell, then has the layer delete it. */
    void dropTool();
    void drawInto (SxImageAlphaByte& mask);

    std::vector<FalloffShape> ellipses;
    /** The ellipse operations of the tool (null without one). */
    EllipseCanvasTool* ellipseTool() const;

    SxTool* tool = nullptr; // owned by the owner layer (adoptTool)
    juce::Component::SafePointer<SxImageButton> addButton, removeButton;
    juce::Component::SafePointer<juce::Button> invertButton;
    bool mode = true;
    SxRef<SxImageAlphaByte> ellipseMask;

    mutable BrushSettings unattached;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EllipseAddon)
};
