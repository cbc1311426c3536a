#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/KitClock.h"
#include "kit/SxCallbacks.h"
#include "kit/SxComponent.h"

#include <vector>

class SxPanelComponent;
class SxScroller;

/** Told which palette the user chose from the list. */
class SxColorPaletteListCallback
{
public:
    virtual ~SxColorPaletteListCallback() = default;
    virtual void paletteChosen (juce::String name, std::vector<juce::uint32> colours) {}
};

/** The "Color Palette Presets" panel: every palette of the user's palette
    folder as a thumbnail in a two-column scrolling grid. A click hands the
    palette to the callback and closes the panel; the small delete button
    deletes that palette and its thumbnail. The panel deletes itself after it
    has slid out. */
class SxColorPaletteList : public SxComponent,
                           public juce::Button::Listener,
                           public KitMultiTimer
{
public:
    SxColorPaletteList();
    ~SxColorPaletteList() override;

    void handleCommandMessage (int commandId) override;
    virtual std::vector<juce::File> getPaletteFiles();
    virtual void loadPalettes();
    virtual std::vector<juce::uint32> readPalette (const juce::File& file);
    /** Deletes the palette file the grid showed at index (and then its thumbnail). */
    virtual void deletePalette (int index);
    virtual void open (SxColorPaletteListCallback* callback);
    virtual void refresh();
    virtual void buildList();

    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    /** Cell side and gap of the grid for a scroller width (250 gives 105 and 13). */
    struct GridMetrics { int cell, gap; };
    static GridMetrics metricsFor (int scrollerWidth) noexcept;

    const juce::StringArray& getPaletteNames() const noexcept { return names; }
    const std::vector<std::vector<juce::uint32>>& getPaletteColours() const noexcept { return colours; }
    const std::vector<juce::Button*>& getThumbnailButtons() const noexcept { return thumbnailButtons; }
    const juce::Array<juce::Button*>& getDeleteButtons() const noexcept { return deleteButtons; }
    int getCellSize() const noexcept { return cellSize; }

    /** Timer identifiers: slide in, go after sliding out, rebuild the grid. */
    static constexpr int openTimer = 50, deleteTimer = 200, refreshTimer = 300;
    /** The slide in starts once the list has been shown as an overlay. */
    static constexpr int openDelayMs = 100;
    /** A removed palette's row goes after the click's repaint, not inside it. */
    static constexpr int refreshDelayMs = 300;
    /** The list goes near the end of its 500 ms slide out, once it is almost
        off the window. */
    static constexpr int removalDelayMs = 400;

private:
    void close();

    std::vector<std::vector<juce::uint32>> colours;
    juce::StringArray names, paths;
    EaseComponentAnimator animator;
    SxPanelComponent* panel = nullptr;
    SxComponent* holder = nullptr;
    SxColorPaletteListCallback* callback = nullptr;
    int cellSize = 0;
    SxScroller* scroller = nullptr;
    // Shown by the scroller but owned here, so that every cell goes with it.
    std::unique_ptr<SxComponent> grid;
    int rememberedScroll = 0;
    std::vector<juce::Button*> thumbnailButtons;
    juce::Array<juce::Button*> deleteButtons;
    // The delete buttons sit inside their thumbnails, which do not delete children.
    std::vector<std::unique_ptr<juce::Button>> ownedDeleteButtons;
    // The palette of each thumbnail and its delete button, in the order of both lists
    // (palettes without a thumbnail have no buttons).
    std::vector<int> buttonPalettes;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPaletteList)
};
