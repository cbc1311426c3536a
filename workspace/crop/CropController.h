#pragma once

#include "core/SxRectF.h"
#include "kit/SxCallbacks.h"
#include "kit/SxComponent.h"

#include <functional>

class CropInsideComponent;
class SxImageButton;
class SxImageRgbaBytes;
class SxScrollingSegmentController;
class StyleBrowserServices;

/** The crop panel: a preview of the unedited photograph with a movable crop
    rectangle, a choice between a free and a square rectangle, and an Apply
    button. Apply (after the user agreed that the layers go back to their
    defaults) is reported to owner as the Apply button; Escape takes the panel
    out of its parent and calls onCancel once messages run. The main
    component owns the panel and crops the photograph itself.
*/
class CropController : public SxComponent,
                       public juce::Button::Listener,
                       public SxControlChangedCallback,
                       public SegmentControllerCallback
{
public:
    /** services: the layered mode and the declined crop (not owned; may be null). */
    explicit CropController (StyleBrowserServices* services);
    ~CropController() override;

    SxControlChangedCallback* owner = nullptr;
    /** Escape's cancel, called once the key event is over (not if the panel went meanwhile). */
    std::function<void()> onCancel;
    /** The full-size unedited photograph; not owned, set before buildPanel. */
    SxImageRgbaBytes* uneditedImage = nullptr;

    void buildPanel();
    /** Restores a crop: the aspect choice, then the normalised rectangle. */
    virtual void setCropRect (const SxRectF& normalised, int aspectIndex);
    /** The normalised rectangle; aspectIndex (when given) receives the aspect choice. */
    virtual SxRectF getCropRect (int* aspectIndex) const;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void segmentChanged (int index, juce::Component* controller) override;

    CropInsideComponent* getInsideComponent() const noexcept { return insideComponent; }
    SxImageButton* getApplyButton() const noexcept { return applyButton; }
    SxScrollingSegmentController* getAspectChoice() const noexcept { return aspectChoice; }

private:
    StyleBrowserServices* const services;
    CropInsideComponent* insideComponent = nullptr;     // children, owned through the tree
    SxImageButton* applyButton = nullptr;
    SxScrollingSegmentController* aspectChoice = nullptr;
    juce::OwnedArray<juce::Label> buttonCaptions;        // on the Apply button, which does not delete children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropController)
};
