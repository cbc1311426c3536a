/*
 * A panel that slides in over the effect control area, shows saved palettes as thumbnails in two
 * columns, and hands the chosen one to its callback. open() loads the palettes, builds the grid
 * and starts the slide; a click on a thumbnail reports its colours and closes, while a click on a
 * delete button removes the files and rebuilds the grid a little later. Names, paths and colours
 * run in parallel by palette index, and buttonPalettes leads from a shown button to that index.
 * Opening, refreshing and the final self-deletion all run from timers.
 */
#include "workspace/colours/SxColorPaletteList.h"

#include "core/ImageFileLoading.h"
#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/layout/SxScroller.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "workspace/colours/ColourFiles.h"

#include <algorithm>

namespace
{
constexpr int slideInMs = 300, slideOutMs = 500;
constexpr int easingCurve = 10;
constexpr double easingSpeed = 0.5;
constexpr int deleteButtonSide = 23;
constexpr int nameHeight = 12, nameGap = 5, rowExtra = 15, firstRowTop = 10;
constexpr int scrollBarThickness = 10;
} // namespace

SxColorPaletteList::SxColorPaletteList() : SxComponent (juce::String()) {}

SxColorPaletteList::~SxColorPaletteList()
{
    // Stops a slide still in progress; false leaves the component where it is instead of moving it
    // to its destination.
    animator.cancelAllAnimations (false);
    deleteAllChildren();
    // The scroller only displays the grid and does not own it, so the grid is released separately,
    // after the children.
    grid.reset();
}

std::vector<juce::File> SxColorPaletteList::getPaletteFiles() { return palettefiles::listPaletteFiles(); }

std::vector<juce::uint32> SxColorPaletteList::readPalette (const juce::File& file) { return palettefiles::readPalette (file); }

void SxColorPaletteList::loadPalettes()
{
    colours.clear();
    names.clear();
    paths.clear();

    for (const auto& file : getPaletteFiles())
    {
        // A palette that cannot be read still adds an entry, with no colours, so that the three
        // lists stay aligned.
        colours.push_back (readPalette (file));
        names.add (file.getFileNameWithoutExtension());
        paths.add (file.getFullPathName());
    }
}

SxColorPaletteList::GridMetrics SxColorPaletteList::metricsFor (int w) noexcept
{
    // Two cells and three gaps fill the width. For w = 300 the cell is 284 / 2 - 12 = 130 and the
    // gap (300 - 260) / 3 = 13, which takes up 299.
    const int cell = (w - 16) / 2 - 12;
    return { cell, (w - 2 * cell) / 3 };
}

void SxColorPaletteList::open (SxColorPaletteListCallback* newCallback)
{
    callback = newCallback;
    loadPalettes();

    auto* shell = KitShell::get();
    auto* area = shell != nullptr ? shell->getEffectControlComponent() : nullptr;

    if (area != nullptr)
        area->addAndMakeVisible (this);

    // Placed one full width to the right of the area, out of view, for the opening slide to start
    // from. The expression needs the parent, so this follows addAndMakeVisible.
    setBounds ("parent.width, 0, left + parent.width, top+parent.height");

    panel = new SxPanelComponent (false, false);
    addAndMakeVisible (panel);
    panel->setBounds ("0, 0, left + parent.width, top + parent.height");
    panel->setTitle ("Color Palette Presets");
    panel->buildPanel();

    holder = new SxComponent ("PanelInsideComponent");
    addAndMakeVisible (holder);
    holder->setBounds ("0, 0, left + parent.width, top + parent.height - 33");
    buildList();

    auto* closeButton = new SxThreeImageButton ("closeButton", "Close", false);
    addAndMakeVisible (closeButton);
    SxBounds::set (*closeButton, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    closeButton->onClick = [this] { close(); };

    startTimer (openTimer, openDelayMs);

    if (shell != nullptr)
        shell->showOverlay (this, false);
}

void SxColorPaletteList::refresh()
{
    // The holder exists only once open() has run; before that there is no grid to rebuild.
    if (holder == nullptr)
        return;

    // Read before the scroller is deleted below; buildList puts the new one back at this position.
    if (scroller != nullptr)
        rememberedScroll = scroller->getViewPositionY();

    // This deletes the scroller too, hence the null on the next line. The button lists must be
    // emptied together with the grid, since they hold pointers into it and buttonClicked matches
    // them by place.
    holder->deleteAllChildren();
    scroller = nullptr;
    grid.reset();
    thumbnailButtons.clear();
    deleteButtons.clear();
    ownedDeleteButtons.clear();
    buttonPalettes.clear();
    loadPalettes();
    buildList();
}

void SxColorPaletteList::buildList()
{
    // The panel itself lets clicks through, while its children still receive them.
    setInterceptsMouseClicks (false, true);

    scroller = new SxScroller ("ImageListScroller");
    holder->addAndMakeVisible (scroller);
    SxBounds::set (*scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    scroller->setComponentID ("scrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);

    const int w = scroller->getWidth();
    const auto metrics = metricsFor (w);
    cellSize = metrics.cell;
    const int cell = metrics.cell, gap = metrics.gap;

    grid = std::make_unique<SxComponent> ("insideComponent");
    // A provisional height of two cells per palette; once the rows are laid out it is replaced by
    // the real one, provided at least one thumbnail was shown.
    grid->setBounds (0, 0, w, (int) colours.size() * cell * 2);

    int x = gap, y = firstRowTop, lastTop = -1;

    for (int i = 0; i < (int) paths.size(); ++i)
    {
        const auto thumbnailFile = palettefiles::thumbnailFileFor (juce::File (paths[i]));
        auto thumbnail = thumbnailFile.existsAsFile() ? loadImageFile (thumbnailFile.getFullPathName()) : nullptr;

        // A palette without a readable thumbnail is left out; the others keep their indices.
        if (thumbnail == nullptr || ! thumbnail->hasPixels())
            continue;

        auto* backdrop = new juce::ImageComponent();
        backdrop->setImage (kitimages::get ("shadow-preset"), juce::RectanglePlacement::stretchToFit);
        // Eight pixels larger than the picture and added before it, so it lies behind and shows
        // along the right and bottom edges.
        backdrop->setBounds (x, y, cell + 8, cell + 8);
        backdrop->setInterceptsMouseClicks (false, false);
        grid->addAndMakeVisible (backdrop);

        const auto picture = thumbnail->toJuceImage();
        auto* button = new SxKitImageButton (juce::String (i));
        button->setImages (false, true, true, picture, 1.0f, {}, picture, 0.7f, {}, picture, 0.7f, {});
        button->setBounds (x, y, cell, cell);
        button->addListener (this);
        grid->addAndMakeVisible (button);

        auto* remove = new SxKitImageButton (juce::String (i));
        const auto bin = kitimages::get ("tool_delete-preset"), binDown = kitimages::get ("tool_delete-preset-down");
        remove->setImages (false, true, true, bin, 0.8f, {}, bin, 0.9f, {}, binDown, 1.0f, {});
        // On the thumbnail's corner; the thumbnail owns it (a button does not delete its children).
        remove->setBounds (0, 0, deleteButtonSide, deleteButtonSide);
        remove->addListener (this);
        button->addAndMakeVisible (remove);
        ownedDeleteButtons.emplace_back (remove);
        deleteButtons.add (remove);

        auto* label = new juce::Label ("textLabel", names[i]);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        label->setMinimumHorizontalScale (0.65f);
        label->setBounds (x, y + cell + nameGap, cell, nameHeight);
        label->setInterceptsMouseClicks (false, false);
        grid->addAndMakeVisible (label);

        // These two lists and deleteButtons grow together, once per palette shown. If palette 1 of
        // 0, 1, 2 has no thumbnail, buttonPalettes holds 0, 2 and the second button stands for
        // palette 2.
        thumbnailButtons.push_back (button);
        buttonPalettes.push_back (i);
        lastTop = y;

        // Asks whether another cell fits to the right. With width 300, cell 130 and gap 13, x = 13
        // gives 286 and the next cell goes to 156; from there 429 is too wide, so x returns to 13
        // and y grows by 158.
        if (x + gap + 2 * cell > grid->getWidth())
        {
            x = gap;
            y += cell + gap + rowExtra;
        }
        else
        {
            x += cell + gap;
        }
    }

    if (! thumbnailButtons.empty())
    {
        // After a full row y already points below it, but after a half-filled row it is still that
        // row's top. With the same numbers, two palettes give 168, and three give 168 + 158 = 326.
        int height = y;
        if (lastTop >= height)
            height = y + gap + cell + rowExtra;
        grid->setSize (w, height);
    }

    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (scrollBarThickness);
    // False leaves ownership with the grid pointer, so deleting the scroller does not delete the
    // grid.
    scroller->setViewedComponent (grid.get(), false);
    scroller->setViewPosition (0, rememberedScroll);
}

void SxColorPaletteList::deletePalette (int index)
{
    // The grid's own entry: the folder may have changed since it was built.
    if (index < 0 || index >= paths.size())
        return;

    const juce::File file (paths[index]);
    const auto thumbnail = palettefiles::thumbnailFileFor (file);

    // The rebuild waits for a timer because it destroys the very delete button whose click is
    // still being handled. A thumbnail that is already gone does not count as a failure.
    if (file.existsAsFile() && file.deleteFile() && (! thumbnail.existsAsFile() || thumbnail.deleteFile()))
        startTimer (refreshTimer, refreshDelayMs);
}

void SxColorPaletteList::buttonClicked (juce::Button* button)
{
    // Told apart by identity: a button's place in its list names its palette.
    if (const int place = deleteButtons.indexOf (button); place >= 0)
    {
        deletePalette (buttonPalettes[(size_t) place]);
        return;
    }

    const auto thumbnail = std::find (thumbnailButtons.begin(), thumbnailButtons.end(), button);
    // The place in the button list is turned into a palette index; -1 means the click came from no
    // thumbnail, and the list then closes without reporting anything.
    const int index = thumbnail != thumbnailButtons.end() ? buttonPalettes[(size_t) (thumbnail - thumbnailButtons.begin())] : -1;

    if (index >= 0 && index < (int) colours.size() && callback != nullptr)
        callback->paletteChosen (names[index], colours[(size_t) index]);

    close();
}

void SxColorPaletteList::handleCommandMessage (int) { close(); }

void SxColorPaletteList::close()
{
    // Closing can be asked for by the button, a choice or a command message; only the first
    // request counts, so the slide and the deletion timer are not started again.
    if (closing)
        return;

    closing = true;
    animator.animateComponent (this, getBounds().withPosition (getWidth() + 1, 0), 1.0f, slideOutMs, false,
                               easingSpeed, easingSpeed, easingCurve);
    // Deletion is left to the timer, since the slide-out has only begun and still needs this
    // component.
    startTimer (deleteTimer, removalDelayMs);

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
}

void SxColorPaletteList::timerCallback (int timerId)
{
    // These timers repeat until stopped, so stopping first makes each fire once, and it happens
    // before the object arranges its own deletion.
    stopTimer (timerId);

    if (timerId == openTimer)
        animator.animateComponent (this, getBounds().withPosition (0, 0), 1.0f, slideInMs, false, easingSpeed,
                                   easingSpeed, easingCurve);
    else if (timerId == deleteTimer)
        deleteLater();
    else if (timerId == refreshTimer)
        refresh();
}
