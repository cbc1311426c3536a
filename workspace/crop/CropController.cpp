/*
 * Puts the crop panel together and links its controls to the preview that holds the crop. The
 * aspect mode and the rectangle live in the inside component: a segment choice, a restored crop
 * and a query are all forwarded to it. buildPanel runs once uneditedImage is set, because its last
 * step lays out the preview from that photograph. Apply leaves through owner, after a question in
 * layered mode, and Escape leaves through a posted message that calls onCancel.
 */
#include "workspace/crop/CropController.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/segments/SxScrollingSegmentController.h"
#include "platform/MessageBox.h"
#include "workspace/browser/StyleBrowserServices.h"
#include "workspace/crop/CropInsideComponent.h"

namespace
{
constexpr int escapeKeyCode = 27;
constexpr int aspectSegmentWidth = 100;

/** Escape's report arrives once the key event is over; a panel deleted by then reports nothing. */
class CancelCropDialogMessage final : public juce::CallbackMessage
{
public:
    explicit CancelCropDialogMessage (CropController* panel) : controller (panel) {}

    void messageCallback() override
    {
        auto* panel = controller.getComponent();
        if (panel == nullptr || panel->onCancel == nullptr)
            return;
        // A copy runs: the owner may clear onCancel or delete the panel inside it.
        const auto cancel = panel->onCancel;
        cancel();
    }

private:
    juce::Component::SafePointer<CropController> controller;
};

// The caller must give the label an owner: buildPanel puts the title into the panel's child tree
// and the caption into buttonCaptions.
juce::Label* makeLabel (const juce::String& name, const juce::String& text, float fontHeight)
{
    auto* label = new juce::Label (name, text);
    label->setFont (juce::Font (fontHeight));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    return label;
}
} // namespace

CropController::CropController (StyleBrowserServices* browserServices) : SxComponent (juce::String()), services (browserServices) {}

CropController::~CropController() = default;

void CropController::buildPanel()
{
    auto* background = new ColorComponent();
    background->colour = juce::Colour (32, 32, 32);
    background->setOpaque (true);
    addAndMakeVisible (background);
    SxBounds::set (*background, "0, 0, left + parent.width, top+parent.height");

    auto* titleStrip = new SxColorComponent();
    titleStrip->setColour (packedColour (72, 72, 72));
    addAndMakeVisible (titleStrip);
    SxBounds::set (*titleStrip, "0, 0, left + parent.width, top + 26");

    auto* title = makeLabel ("presetEffectTitleLabel", "Crop", 14.0f);
    addAndMakeVisible (title);
    SxBounds::set (*title, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    applyButton = new SxImageButton ("applyButton");
    const auto normal = kitimages::get ("butn_iphone-dialog"), down = kitimages::get ("butn_iphone-dialog-down");
    applyButton->setImages (true, true, true, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                            juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack);
    applyButton->addListener (this);
    addAndMakeVisible (applyButton);
    SxBounds::set (*applyButton, "(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 31");
    auto* caption = buttonCaptions.add (makeLabel ("cancelImageListLabel", "Apply", 12.0f));
    caption->setSize (190, 23);
    // The caption is 190 pixels wide and covers the 92 pixel button, so without this it would take
    // the clicks meant for Apply.
    caption->setInterceptsMouseClicks (false, false);
    applyButton->addAndMakeVisible (caption);
    caption->setCentreRelative (0.5f, 0.5f);

    aspectChoice = new SxScrollingSegmentController (true);
    aspectChoice->segmentWidth = aspectSegmentWidth;
    aspectChoice->callback = this;
    addAndMakeVisible (aspectChoice);
    SxBounds::set (*aspectChoice, "0, parent.height - 76, left + parent.width, top + 27");
    // The order of the segments is the aspect mode itself: segmentChanged hands the index on
    // unchanged, so 0 must stay Custom and 1 must stay Square.
    aspectChoice->addSegment ("Custom");
    aspectChoice->addSegment ("Square");
    aspectChoice->rebuild();
    aspectChoice->setEnabled (true);

    insideComponent = new CropInsideComponent();
    // layoutPreview reads the photograph through this pointer, so it has to be set before the call
    // at the end.
    insideComponent->controller = this;
    insideComponent->setOpaque (false);
    addAndMakeVisible (insideComponent);
    // In a panel 400 pixels high the preview runs from 27 to 321, which leaves three pixels above
    // the aspect bar at 324.
    SxBounds::set (*insideComponent, "4, 27, left+parent.width - 8, top + parent.height - (79 + 27)");

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    insideComponent->layoutPreview();
}

void CropController::setCropRect (const SxRectF& normalised, int aspectIndex)
{
    // The mode goes in before the rectangle: choosing Square puts a centred rectangle in place,
    // which would overwrite a restored one if it came second.
    if (aspectChoice != nullptr)
        aspectChoice->setSelectedIndex (aspectIndex);
    if (insideComponent != nullptr)
    {
        insideComponent->setAspectMode (aspectIndex);
        insideComponent->setCropRect (normalised);
    }
}

SxRectF CropController::getCropRect (int* aspectIndex) const
{
    // Before buildPanel there is no preview to ask, so the answer is the free mode and the whole
    // image.
    if (aspectIndex != nullptr)
        *aspectIndex = insideComponent != nullptr ? insideComponent->getAspectMode() : 0;
    return insideComponent != nullptr ? insideComponent->getCropRect() : SxRectF (0.0f, 0.0f, 1.0f, 1.0f);
}

void CropController::segmentChanged (int index, juce::Component*)
{
    if (insideComponent != nullptr)
        insideComponent->setAspectMode (index);
}

bool CropController::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != escapeKeyCode)
        return false;
    // The panel leaves the screen at once, while onCancel waits for the message, so an owner that
    // deletes the panel there does not do so inside the panel's own key handler.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    (new CancelCropDialogMessage (this))->post();
    return true;
}

void CropController::buttonClicked (juce::Button* button)
{
    const bool keepsLayers = StyleBrowserServices::layeredMode (services);
    if (button == applyButton && keepsLayers)
    {
        // The panel may be deleted while the question is open, so no member is touched afterwards
        // until this pointer has been checked.
        juce::Component::SafePointer<CropController> self (this);
        const bool ok = platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Crop Image?",
                                                                 "This will clear your layers back to the defaults");
        if (self == nullptr)
            return;
        if (! ok)
        {
            if (services != nullptr)
                services->clearCropPending();
            return;
        }
    }
    if (owner != nullptr)
        owner->controlChanged (button);
}
