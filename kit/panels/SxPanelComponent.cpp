/*
 * Assembles a panel's frame from tiles, images and a flat fill, each placed by a string giving its
 * left, top, right and bottom edges. buildPanel makes a container as large as the panel and stacks
 * the pieces in it back to front; on the way buildTitleBar puts the bar in that container but the
 * label on the panel itself. The two constructor flags choose between the layouts.
 */
#include "kit/panels/SxPanelComponent.h"

#include "kit/looks/KitImages.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"

namespace
{
constexpr int titleLabelWidth = 190, titleLabelHeight = 23;
} // namespace

SxPanelComponent::SxPanelComponent (bool noTitle, bool extended)
    : noTitleBar (noTitle), extendedBottom (extended)
{
}

// titleLabel is destroyed before the SxComponent base, and a JUCE component leaves its parent as
// it dies, so the base no longer finds the label among the children it deletes.
SxPanelComponent::~SxPanelComponent() = default;

void SxPanelComponent::setTitle (const juce::String& text)
{
    // Stored even while no label exists, since buildTitleBar takes its text from here.
    title = text;

    if (titleLabel != nullptr)
        titleLabel->setText (text, juce::sendNotification);
}

HorizontalTileComponent* SxPanelComponent::makeTile (const juce::String& left, const juce::String& centre, const juce::String& right)
{
    auto* tile = new HorizontalTileComponent();
    tile->leftImage = kitimages::get (left);
    tile->centreImage = kitimages::get (centre);
    tile->rightImage = kitimages::get (right);
    return tile;
}

void SxPanelComponent::buildPanel()
{
    // An SxComponent, so the pieces below are deleted with it.
    auto* mainContainer = new SxComponent ("mainContainer");
    addAndMakeVisible (mainContainer, -1);
    SxBounds::set (*mainContainer, "0,0, left + parent.width, top + parent.height");

    buildTitleBar (mainContainer);

    auto* body = makeTile ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right");
    body->setOpaque (true);
    mainContainer->addAndMakeVisible (body);
    // In a panel 300 high the body runs from 27, or from 0 without a title bar, down to 273, where
    // the bottom bar starts.
    SxBounds::set (*body, noTitleBar ? "0, 0, left + parent.width, top + parent.height - 27"
                                     : "0, 27, left + parent.width, top + parent.height - 27 - 27");

    auto* bottom = makeTile ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right");
    bottom->setOpaque (true);
    mainContainer->addAndMakeVisible (bottom);
    SxBounds::set (*bottom, "0, parent.height - 27, left + parent.width, top+27");

    auto* topInset = new SxImageComponent ("topInsetImgComp");
    topInset->setImage (kitimages::get ("ui_inset-rpanel-top"), juce::RectanglePlacement::stretchToFit);
    mainContainer->addAndMakeVisible (topInset);
    SxBounds::set (*topInset, noTitleBar ? "3, 23, left+parent.width - 6, top+27" : "3, 30, left+parent.width - 6, top+27");

    auto* centreInset = new SxImageComponent ("centerInsetImgComp");
    centreInset->setImage (kitimages::get ("ui_inset-rpanel-center"), juce::RectanglePlacement::stretchToFit);
    mainContainer->addAndMakeVisible (centreInset);
    // extendedBottom is tested first, so it wins over noTitleBar. At height 300 the inset spans 27
    // to 263 when extended, 23 to 296 without a title bar and 27 to 273 otherwise.
    SxBounds::set (*centreInset, extendedBottom ? "3, 27, left+parent.width - 6, top+parent.height - 27 - 27 - 10"
                                 : noTitleBar   ? "3, 23, left+parent.width - 6, top+parent.height - 27"
                                                : "3, 27, left+parent.width - 6, top+parent.height - 27 - 27");

    auto* fill = new ColorComponent();
    fill->colour = juce::Colour (32, 32, 32);
    mainContainer->addAndMakeVisible (fill);
    // Same top and height as the centre inset in each case, but two pixels narrower on either side
    // so that the inset's edges show; change both sets together.
    SxBounds::set (*fill, extendedBottom ? "5, 27, left+parent.width - 10, top+parent.height - 27 - 27 - 10"
                          : noTitleBar   ? "5, 23, left+parent.width - 10, top+parent.height - 27"
                                         : "5, 27, left+parent.width - 10, top+parent.height - 27 - 27");
}

void SxPanelComponent::buildTitleBar (juce::Component* container)
{
    if (! noTitleBar && container != nullptr)
    {
        auto* bar = makeTile ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right");
        container->addAndMakeVisible (bar);
        SxBounds::set (*bar, "0, 0, left+parent.width, top+27");
    }

    titleLabel = std::make_unique<juce::Label> ("SxPanelComponentTitleLabel", title);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    titleLabel->setJustificationType (juce::Justification::centred);

    // Only a shown title bar takes it as a child.
    if (! noTitleBar)
    {
        addAndMakeVisible (titleLabel.get());
        // The expression centres by the label's own width, so the size comes first: in a panel 400
        // wide the label spans 105 to 295.
        titleLabel->setSize (titleLabelWidth, titleLabelHeight);
        SxBounds::set (*titleLabel, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");
    }
}

//==============================================================================
SxDialogPanelComponent::SxDialogPanelComponent() : SxPanelComponent (false, false) {}

void SxDialogPanelComponent::buildDialogBody()
{
    const auto inset = kitimages::get ("ui_inset-rpanel-center");
    auto* strip = new HorizontalTileComponent();
    strip->leftImage = strip->centreImage = strip->rightImage = inset;
    addAndMakeVisible (strip);
    // The strip is a child of the dialog, not of mainContainer, so its depth depends on when this
    // runs relative to buildPanel.
    SxBounds::set (*strip, "0, 0, left+parent.width, top+27");
}
