/*
 * Tests an image list that carries a colour picker above its grid, in its three homes: a sliding
 * panel, a call-out box and the list component itself. The fixture gives the list a colour word
 * and a callback, and the tests follow both ways out: picked colours go straight into the word,
 * while the chosen index reaches the callback only after the panel or box has closed. They also
 * check the layout around the picker and that rebuilding leaves exactly one.
 */
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/SxColorPickerImageList.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 opaqueRed = 0x0000FFFFu, opaqueGreen = 0x00FF00FFu;

struct Choices final : public GenericImageListCallback
{
    // Keeps each index in order of arrival, so a test can tell a missing report from a doubled
    // one.
    void imageListItemChosen (GenericImageList*, int index) override { chosen.push_back (index); }
    std::vector<int> chosen;
};

/** A colour-picker list of four embedded pictures beside the adjustment panel. */
struct PickerListFixture
{
    explicit PickerListFixture (bool useCallOut, bool ownsPanel = true)
        : list ("Border Color", &word, false, useCallOut, {})
    {
        // Only the call-out case puts the shell on the desktop before the list is built.
        if (useCallOut)
            shell.showOnDesktop();
        list.ownsPanel = ownsPanel;
        list.columns = 2;
        list.itemCount = 4;
        // The list is handed pointers into the pictures' data, so pictures has to outlive it; it
        // is declared above the list for that reason.
        list.embeddedData.addArray (pictures.data.data(), 4);
        list.embeddedSizes.addArray (pictures.sizes.data(), 4);
        list.callback = &owner;
        shell.mainComponent.addAndMakeVisible (list);
        // With its own panel the component is just a 50-pixel button. Without one it holds the
        // picker and grid itself and needs the larger area.
        list.setBounds (900, 560, ownsPanel ? 50 : 250, ownsPanel ? 50 : 300);
        list.refresh();
    }

    // This body runs before the members are destroyed, so the list is taken out of the shell while
    // both are still alive.
    ~PickerListFixture()
    {
        shell.mainComponent.removeChildComponent (&list);
        KeyedImageCache::deleteInstance();
    }

    void settle (int ms)
    {
        clock.advance (ms);
        kittest::pumpMessages();
    }

    // Searches the whole tree below root, at any depth, but does not count root itself.
    int countPickers (juce::Component& root) const
    {
        int n = 0;
        for (auto* c : root.getChildren())
            n += (dynamic_cast<SxLabelColorPicker*> (c) != nullptr ? 1 : 0) + countPickers (*c);
        return n;
    }

    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson, juce::Colours::gold };
    // The list keeps this word's address and writes through it, so the word must stay declared
    // before the list.
    juce::uint32 word = opaqueRed;
    Choices owner;
    SxColorPickerImageList list;
};
} // namespace

TEST (SxColorPickerImageList, ThePickerSitsAboveTheGridInTheSlidingPanelAndRereadsTheWordOnOpening)
{
    PickerListFixture f (false);
    auto* picker = f.list.getColourPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getParentComponent(), f.list.getPanel());
    EXPECT_EQ (picker->getName(), "colorPicker");
    EXPECT_EQ (picker->getLabel()->getText(), "Border Color");
    EXPECT_EQ (picker->getPicker()->getColour(), opaqueRed);

    // A picked colour goes straight into the owner's word.
    picker->colourChosen (picker->getPicker(), opaqueGreen);
    // The write happens at once, with no need to open or close the panel or to pump messages.
    EXPECT_EQ (f.word, opaqueGreen);

    f.word = opaqueRed; // changed by the owner while closed
    f.list.toggle();
    EXPECT_EQ (picker->getPicker()->getColour(), opaqueRed);
    f.settle (1000);
    EXPECT_TRUE (f.owner.chosen.empty()) << "opening reports nothing";

    const auto panel = f.list.getPanel()->getBounds();
    EXPECT_EQ (panel.getWidth(), GenericImageList::panelWidth + GenericImageList::panelExtra);
    // The 25 pixels are margin. The other 50 are the strip of the panel that stays beyond the
    // window's right edge, where the picker could not be reached.
    EXPECT_EQ (picker->getBounds(), juce::Rectangle<int> (10, 35, panel.getWidth() - 25 - 50, 35));
    EXPECT_EQ (f.list.getScroller()->getPosition(), juce::Point<int> (2, 70)) << "the grid moves down for the picker";
    EXPECT_EQ (f.list.getScroller()->getBottom(), panel.getHeight() - 71);
}

TEST (SxColorPickerImageList, CancelAndDismissalReportTheCurrentIndex)
{
    PickerListFixture f (false);
    f.list.setSelectedIndex (2);
    f.list.toggle();
    f.settle (1000);
    ASSERT_NE (f.list.getCancelButton(), nullptr);
    f.list.getCancelButton()->triggerClick();
    // triggerClick() only posts the click, so the messages must run before the clock is advanced;
    // otherwise the closing slide would not have started yet.
    kittest::pumpMessages();
    f.settle (1000);
    EXPECT_EQ (f.owner.chosen, std::vector<int> ({ 2 }));
    EXPECT_FALSE (f.list.isOpen());

    f.list.toggle();
    f.settle (1000);
    f.list.dismiss();
    // One millisecond short of the delay, the second report must still be outstanding, so the
    // count stays at the one left by the cancel button.
    f.settle (GenericImageList::reportDelayMs - 1);
    EXPECT_EQ (f.owner.chosen.size(), 1u) << "the dismissal reports only once the panel has left";
    f.settle (1000);
    EXPECT_EQ (f.owner.chosen, std::vector<int> ({ 2, 2 }));
}

TEST (SxColorPickerImageList, InACallOutThePickerTopsTheBoxAndTheBoxClosingReports)
{
    PickerListFixture f (true);
    auto* picker = f.list.getColourPicker();
    ASSERT_NE (picker, nullptr);
    auto* callOutPanel = f.list.getScroller()->getParentComponent();
    EXPECT_EQ (picker->getParentComponent(), callOutPanel);
    EXPECT_EQ (picker->getBounds(), juce::Rectangle<int> (10, 35, callOutPanel->getWidth() - 25, 35));
    // The grid starts at 62 and is 76 shorter than the box's panel, so it ends 14 pixels above the
    // bottom.
    EXPECT_EQ (f.list.getScroller()->getBounds(), juce::Rectangle<int> (0, 62, callOutPanel->getWidth(), callOutPanel->getHeight() - 76));

    f.list.toggle();
    auto* box = f.list.getCallOutBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isParentOf (picker));
    box->dismiss();
    EXPECT_EQ (f.list.getCallOutBox(), nullptr);
    EXPECT_TRUE (f.owner.chosen.empty()) << "never from inside the closing";
    kittest::pumpMessages();
    // Nothing was selected in this test, so the report carries the starting index 0. A box that
    // closes reports even when the choice has not changed.
    EXPECT_EQ (f.owner.chosen, std::vector<int> ({ 0 }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (SxColorPickerImageList, RebuildingKeepsOnePickerWhereverItLives)
{
    for (bool ownsPanel : { true, false })
    {
        PickerListFixture f (false, ownsPanel);
        SCOPED_TRACE (ownsPanel ? "own panel" : "in the list");
        auto& host = ownsPanel ? *f.list.getPanel() : static_cast<juce::Component&> (f.list);
        EXPECT_EQ (f.countPickers (host), 1);
        EXPECT_EQ (f.list.getColourPicker()->getParentComponent(), &host);

        f.list.setColumns (3);
        // Two changes in a row make a leftover picker show up: each build that failed to remove
        // the old one would raise the count.
        f.list.setColumns (1);
        // The panel is fetched again because a rebuild may replace it, which would leave the
        // earlier reference dangling.
        auto& newHost = ownsPanel ? *f.list.getPanel() : static_cast<juce::Component&> (f.list);
        EXPECT_EQ (f.countPickers (newHost), 1) << "the old picker went with the old build";
        ASSERT_NE (f.list.getColourPicker(), nullptr);
        EXPECT_EQ (f.list.getColourPicker()->getPicker()->getColour(), opaqueRed);
    }
}

TEST (SxColorPickerImageList, WithoutAWordThePickerShowsWhiteAndWritesNothing)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    SxColorPickerImageList list ("Color", nullptr, true, false, {});
    list.ownsPanel = true;
    shell.mainComponent.addAndMakeVisible (list);
    list.setBounds (10, 10, 50, 50);
    list.refresh();
    auto* picker = list.getColourPicker();
    ASSERT_NE (picker, nullptr);
    // With a null word there is nowhere to store the green, so this must neither crash nor stick:
    // the picker is back to white after opening.
    picker->colourChosen (picker->getPicker(), opaqueGreen);
    list.toggle();
    clock.advance (100);
    EXPECT_EQ (list.getPanel()->getWidth(), 1024);
    EXPECT_EQ (picker->getBounds().getWidth(), 1024 - 25) << "full size: no room kept on the right";
    EXPECT_EQ (picker->getPicker()->getColour(), 0xFFFFFFFFu);
    shell.mainComponent.removeChildComponent (&list);
}
