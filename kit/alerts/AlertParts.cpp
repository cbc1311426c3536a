/*
 * Supplies the building, sliding and timer steps from which an alert is put together. An alert is
 * first added above the top edge, then given its backdrop, icon and controls, slid in and made an
 * overlay. The slides move the bounds directly, so each first drops the bounds expression, and the
 * pin step sets one again once the alert is shown.
 */
#include "kit/alerts/AlertParts.h"

#include "core/ImageFileLoading.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/panels/SxPanelComponent.h"

namespace
{
constexpr int alertWidth = 600, alertHeight = 200;
constexpr int shownHeightHidden = 24;   // slides in by its height less this
constexpr int slideOutExtra = 47;       // slides out this much beyond its height
constexpr int slideMs = 300;
constexpr double slideSpeed = 0.5;
constexpr int slideInCurve = 10, slideOutCurve = 9;
constexpr int labelWidth = 190, labelHeight = 23;
} // namespace

namespace alertparts
{
void addToMainComponent (SxComponent& alert)
{
    alert.setSize (alertWidth, alertHeight);

    if (auto* shell = KitShell::get())
        shell->getMainComponent().addAndMakeVisible (alert, -1);

    // Set after adding, since it reads the parent's width. With a height of 200 the alert ends one
    // pixel above the edge.
    SxBounds::set (alert, "(parent.width / 2) - (width / 2), -201, left + 600, top + 200");
}

void addBackdropAndIcon (SxComponent& alert)
{
    auto* backdrop = new SxDialogPanelComponent();
    alert.addAndMakeVisible (backdrop);
    SxBounds::set (*backdrop, fillParent);
    backdrop->buildPanel();

    // The icon must stay the last child added here, because SxAlertComponent finds it by that
    // position.
    auto* icon = new SxImageComponent ({});
    juce::Image picture;

    // If the image cannot be loaded the icon is still added, with an empty picture.
    if (auto decoded = loadImageByName ("icon_png"); decoded != nullptr)
        picture = decoded->toJuceImage();

    icon->setImage (picture, juce::RectanglePlacement::stretchToFit);
    alert.addAndMakeVisible (icon);
    // The last two numbers are the right and bottom edges, so the icon is 130 x 130.
    SxBounds::set (*icon, "40, 40, 170, 170");
}

// The caller takes over the new label and must add it to a parent or own it.
juce::Label* makeLabel (const juce::String& name, const juce::String& text)
{
    auto* label = new juce::Label (name, text);
    label->setColour (juce::Label::textColourId, kitCaptionTextColour());
    label->setSize (labelWidth, labelHeight);
    return label;
}

SxCaptionImageButton* makeButton (const juce::String& name, const juce::String& labelName,
                                  const juce::String& caption, bool blue)
{
    auto* button = new SxCaptionImageButton (name, labelName, caption);
    const auto face = kitimages::get (blue ? "butn_blu-dialog-r" : "butn_blk-dialog-r");
    button->setDialogImages (face, face, kitimages::get ("butn_blu-dialog-r-down"));
    button->setSize (buttonWidth, buttonHeight);
    return button;
}

void slideIn (SxComponent& alert, EaseComponentAnimator& animator)
{
    SxBounds::dropPositioner (alert);
    const auto b = alert.getBounds();
    // -201 + 200 - 24 = -25, the same top as pinnedBounds, so pinning causes no jump.
    animator.animateComponent (&alert, b.withY (b.getY() + b.getHeight() - shownHeightHidden), 1.0f, slideMs, false,
                               slideSpeed, slideSpeed, slideInCurve);
}

void slideOut (SxComponent& alert, EaseComponentAnimator& animator)
{
    SxBounds::dropPositioner (alert);
    const auto b = alert.getBounds();
    // From the pinned top this is -25 - 200 - 47 = -272, with the bottom edge at -72.
    animator.animateComponent (&alert, b.withY (b.getY() - b.getHeight() - slideOutExtra), 1.0f, slideMs, false,
                               slideSpeed, slideSpeed, slideOutCurve);
}

void showAsOverlay (SxComponent& alert)
{
    if (auto* shell = KitShell::get())
        shell->showOverlay (&alert, true);
}

bool runSharedTimer (SxComponent& alert, int timerId, bool closing)
{
    switch (timerId)
    {
        case pinTimer:
            // Pinning a leaving alert would pull it back into view; the step still counts as
            // handled.
            if (! closing)
                SxBounds::set (alert, pinnedBounds);
            return true;

        case deleteTimer:
            alert.setVisible (false);
            // This runs inside the alert's own timer callback, so the alert must outlive the call.
            alert.deleteLater();
            return true;

        default:
            return false;
    }
}
} // namespace alertparts
