/*
 * Collects image buttons and captions first and shows them only when layoutTiles runs. That call
 * nests captions in tiles, tiles in a row and the row in this component, taking the size of every
 * tile from the first one. Tiles outlive a layout while the row and the labels are made anew, so
 * layoutTiles has to be called again after tiles are added.
 */
#include "kit/buttons/SxTiledButtons.h"

#include "kit/buttons/SxImageComponent.h"

namespace
{
constexpr float normalOpacity = 0.9f;
constexpr float hitThreshold = 0.5f;
constexpr int labelWidth = 190, labelHeight = 23;
const juce::Colour captionColour (250, 250, 250);
} // namespace

SxTiledButtons::SxTiledButtons (bool centredRow)
    : SxComponent (juce::String()), centred (centredRow)
{
}

SxTiledButtons::~SxTiledButtons()
{
    labels.clear();
    buttons.clear();
    row.reset();
}

void SxTiledButtons::addTile (const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                              const juce::String& caption)
{
    auto button = std::make_unique<SxImageButton> ("newButton");
    button->setImages (true, true, true,
                       normal, normalOpacity, {},
                       over, 1.0f, {},
                       down, 1.0f, {},
                       hitThreshold);
    buttons.push_back (std::move (button));
    // Captions and buttons share their index, so both lists must grow together.
    captions.add (caption);
}

void SxTiledButtons::addPicture (const juce::Image& image)
{
    auto picture = std::make_unique<SxImageComponent> ("newComp");
    picture->setImage (image);
    picture->setInterceptsMouseClicks (false, false);
    pictures.push_back (std::move (picture));
}

SxImageButton* SxTiledButtons::getTile (int index) const
{
    return juce::isPositiveAndBelow (index, getNumTiles()) ? buttons[(size_t) index].get() : nullptr;
}

SxImageComponent* SxTiledButtons::getPicture (int index) const
{
    return juce::isPositiveAndBelow (index, getNumPictures()) ? pictures[(size_t) index].get() : nullptr;
}

void SxTiledButtons::layoutTiles()
{
    // Takes the old tree apart from the inside out. Removing children does not delete them: the
    // tiles stay owned by buttons and are put into the new row below.
    labels.clear();

    if (row != nullptr)
        row->removeAllChildren();

    removeAllChildren();
    row.reset();

    // Tile images are made at twice the screen resolution.
    const auto first = buttons.empty() ? juce::Image() : buttons.front()->getNormalImage();
    // A first image of 200 by 80 gives tiles of 100 by 40, so three tiles make a row 300 wide.
    // Without tiles the null image gives 0 and the row is empty.
    const int w = first.getWidth() / 2, h = first.getHeight() / 2;
    const auto rowWidth = juce::String (w * getNumTiles());

    row = std::make_unique<SxComponent> (juce::String());
    addAndMakeVisible (*row);
    // Centred in a component 500 wide, that row of 300 starts at 250 - 150 = 100 and ends at 400.
    row->setBounds (centred ? "(parent.width / 2) - (width / 2), 0, left + " + rowWidth + ", top + parent.height"
                            : "0, 0, left + " + rowWidth + ", top + parent.height");

    for (int i = 0; i < getNumTiles(); ++i)
    {
        auto& button = *buttons[(size_t) i];
        button.setName (juce::String (i));
        button.setBounds (i * w, 0, w, h);
        // The tile may already be registered from an earlier layout; removing first keeps it at
        // one registration.
        button.removeListener (this);
        button.addListener (this);
        row->addAndMakeVisible (button);

        auto label = std::make_unique<juce::Label> ("SxTiledButtonsLabel", captions[i]);
        label->setColour (juce::Label::textColourId, captionColour);
        label->setSize (labelWidth, labelHeight);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        button.addAndMakeVisible (*label);
        // Centring needs the tile's size, so it follows the adding. The label's size is fixed: on
        // a tile 100 wide it starts at x -45, and what lies outside the tile is clipped.
        label->setCentreRelative (0.5f, 0.5f);
        labels.push_back (std::move (label));
    }
}
