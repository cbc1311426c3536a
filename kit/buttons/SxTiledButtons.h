#pragma once

#include "kit/SxComponent.h"

#include <memory>
#include <vector>

class SxImageButton;
class SxImageComponent;

/** A row of image buttons, each with a caption across it. Tiles are added
    first and laid out together; the row is as wide as its tiles, at the left
    or, when centred, in the middle of this component. Clicks are taken and
    ignored. Pictures added with addPicture are kept but never shown.
*/
class SxTiledButtons : public SxComponent,
                       public juce::Button::Listener
{
public:
    explicit SxTiledButtons (bool centred);
    ~SxTiledButtons() override;

    /** A new tile of three images (made at twice the screen resolution) and its caption. */
    void addTile (const juce::Image& normal, const juce::Image& over, const juce::Image& down, const juce::String& caption);

    /** Keeps a picture; it is not shown. */
    void addPicture (const juce::Image& image);

    /** Builds the row again: each tile is half the first tile's normal image in size. */
    void layoutTiles();

    void buttonClicked (juce::Button*) override {}

    int getNumTiles() const noexcept { return (int) buttons.size(); }
    SxImageButton* getTile (int index) const;
    juce::String getCaption (int index) const { return captions[index]; }
    int getNumPictures() const noexcept { return (int) pictures.size(); }
    SxImageComponent* getPicture (int index) const;

    /** The row of tiles, null before the first layout. */
    SxComponent* getRow() const noexcept { return row.get(); }

private:
    const bool centred;
    // The row goes last: the labels leave their tiles and the tiles the row before it goes.
    std::unique_ptr<SxComponent> row;
    std::vector<std::unique_ptr<SxImageButton>> buttons;
    juce::StringArray captions;
    std::vector<std::unique_ptr<SxImageComponent>> pictures;
    std::vector<std::unique_ptr<juce::Label>> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTiledButtons)
};
