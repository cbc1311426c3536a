// The share pop-over of "savePhotoButton" where a product turns its share switch on.
#include "AppTestHelpers.h"
#include "SyntheticMouse.h"
#include "app/share/SharePopover.h"
#include "app/share/SxProShareSendToAppController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
/** A product whose share switch is on, recording what its rows open. */
struct SharingComponent final : CorvellaAppComponent
{
    // Decides what the save button does: with true it opens the pop-over, with false, as in the
    // last test, none is made.
    bool usesSharePopover() const override { return true; }
    SharePopover::Links shareLinks() const override { return links; }
    // Keeps the address instead of opening it, so a test can compare the text and no browser
    // starts.
    void openAdvertisementLink (const juce::String& url) override { opened.add (url); }
    void saveImage() override { ++saves; }
    SendToAppSearch sendToAppSearch() const override { return search; }

    SharePopover::Links links;
    SendToAppSearch search; // finds nothing unless a test gives it a folder
    juce::StringArray opened;
    int saves = 0;
};

// The identifiers in the panel's order, so one comparison checks both which rows are offered and
// how they are arranged.
std::vector<int> rowsOf (const SxProShareController& panel)
{
    std::vector<int> ids;
    for (const auto& row : panel.getRows())
        ids.push_back (row.identifier);
    return ids;
}

struct SharePopoverFixture : ::testing::Test
{
    // Builds a fresh component and window, and may be called again within a test. Pointers to the
    // earlier component, panel or pop-over are invalid after that and have to be fetched anew.
    void start (SharePopover::Links links, SendToAppSearch search = {})
    {
        window.reset();
        auto c = std::make_unique<SharingComponent>();
        c->parentLookup = [] { return juce::String ("/usr/bin/bash"); };
        c->links = std::move (links);
        c->search = std::move (search);
        // The lookup, links and search are in place before the component starts, since they can be
        // asked for from here on.
        c->initialise();
        // Taken before the move: the window becomes the owner, and this plain pointer is valid as
        // long as the window lives.
        main = c.get();
        window = std::make_unique<QeltMainWindow> (std::move (c));
        // The qualified name calls this class's version directly, without virtual dispatch to an
        // override.
        main->GenericAppComponentLayers::initialiseComplete();
        ASSERT_NE (main->getSharePanel(), nullptr);
    }
    void TearDown() override { window.reset(); }

    juce::Component* saveButton() const { return testsupport::findNamed (*main, "savePhotoButton"); }

    apptest::FreshHome home;
    std::unique_ptr<QeltMainWindow> window;
    SharingComponent* main = nullptr;
};
} // namespace

TEST_F (SharePopoverFixture, TheSaveButtonOpensTheFilledPanelAndEachSocialRowOpensItsAddress)
{
    start ({ "https://example.org/follow", "https://example.org/letter", "help@example.org" });
    apptest::click (saveButton());

    auto* popover = main->getSharePopover();
    ASSERT_NE (popover, nullptr);
    auto* callOut = popover->getCallOut();
    ASSERT_NE (callOut, nullptr);
    // With false, the call-out counts as modal even if another modal component is in front of it.
    EXPECT_TRUE (callOut->isCurrentlyModal (false));
    auto* panel = main->getSharePanel();
    EXPECT_EQ (panel->getParentComponent(), callOut);
    // Rows 0 to 2 come first, then one Social row for each of the three addresses: 8, 9 and 10.
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2, 8, 9, 10 }));
    EXPECT_EQ (panel->getRows()[3].name, "Follow Us");
    EXPECT_EQ (panel->getRows()[4].name, "Newsletter Signup");
    EXPECT_EQ (panel->getRows()[5].name, "Email Support");
    EXPECT_EQ (panel->getWidth(), 280);
    EXPECT_LE (panel->getHeight(), 450);
    // The height follows the content up to a cap: content of 300 gives 300, while 600 would give
    // 450.
    EXPECT_EQ (panel->getHeight(), juce::jmin (450, panel->getCurrentY()));

    struct Case { int row; juce::String opens; };
    // The mail address becomes a mailto link with a percent-encoded subject, where %20 is a blank
    // and %3A a colon.
    const Case cases[] = {
        { 8, "https://example.org/follow" },
        { 9, "https://example.org/letter" },
        { 10, "mailto:help@example.org?Subject=Request%20For%20Service%20%3A%20Corvella%20Pro%20%20Platform%20%3A%20" },
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, so that the count of one below belongs to this row alone.
        main->opened.clear();
        // A choice closes the pop-over, so the next row needs another click.
        apptest::click (saveButton());
        ASSERT_NE (popover->getCallOut(), nullptr) << c.row;
        main->shareItemChosen (c.row);
        EXPECT_EQ (popover->getCallOut(), nullptr) << "a choice closes the pop-over first";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << c.row;
        ASSERT_EQ (main->opened.size(), 1) << c.row;
        // Compared as a prefix, because the mail link goes on after the part listed in the case.
        EXPECT_TRUE (main->opened[0].startsWith (c.opens)) << main->opened[0];
    }
    // The list still holds the address of the last case, the mail link of row 10.
    EXPECT_TRUE (main->opened[0].endsWith ("&Body=%20"));

    apptest::click (saveButton());
    // Row 0 leads to saveImage(), which this component merely counts.
    main->shareItemChosen (0);
    EXPECT_EQ (main->saves, 1);
}

TEST_F (SharePopoverFixture, RowsWhoseAddressesShipEmptyAreNotOfferedAndEscapeCloses)
{
    start ({ {}, "https://example.org/letter", {} });
    apptest::click (saveButton());
    auto* panel = main->getSharePanel();
    // The newsletter row keeps its number 9 although 8 is absent: identifiers are tied to actions,
    // not to positions.
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2, 9 }));

    start ({});
    apptest::click (saveButton());
    // Fetched again, since the second start() destroyed the component that the old pointer came
    // from.
    panel = main->getSharePanel();
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2 })) << "no address: no Social section";

    auto* callOut = main->getSharePopover()->getCallOut();
    ASSERT_NE (callOut, nullptr);
    EXPECT_TRUE (callOut->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (main->getSharePopover()->getCallOut(), nullptr);
    EXPECT_TRUE (panel->getRows().empty());
    // A modal component left behind would go on blocking input to the main window.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // Choosing a Social row whose address is empty opens nothing.
    for (int row : { 8, 9, 10 })
        main->shareItemChosen (row);
    EXPECT_TRUE (main->opened.isEmpty());
}

TEST_F (SharePopoverFixture, EachFoundProgramIsASendToRowOfItsOwnWithItsNameAndIcon)
{
    // Two of the maker's programs beside this one, the first with an icon.
    testsupport::TempFolder root;
    const auto programs = root.file ("Vantoro Software");
    ASSERT_TRUE (programs.createDirectory());
    // Set outright because the search refuses a folder that others may write to, and the umask
    // could allow that.
    ASSERT_EQ (::chmod (programs.getFullPathName().toRawUTF8(), 0755), 0);
    for (const char* name : { "darkroom", "retouch" })
    {
        const auto program = programs.getChildFile (name);
        // The script does nothing and isn't run here; the search just needs an executable file of
        // that name.
        ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\n", false, false, "\n"));
        ASSERT_EQ (::chmod (program.getFullPathName().toRawUTF8(), 0755), 0);
    }
    juce::Image icon (juce::Image::ARGB, 16, 16, true);
    icon.clear (icon.getBounds(), juce::Colours::orange);
    ASSERT_TRUE (testsupport::writePng (icon, programs.getChildFile ("darkroom.png")));

    SendToAppSearch search;
    search.folder = programs;
    search.allowedNames = { "darkroom", "retouch" };
    start ({ "https://example.org/follow", {}, {} }, search);
    auto* sendTo = main->getSendToAppController();
    ASSERT_NE (sendTo, nullptr);
    // The search runs on a thread of its own; a busy machine may take a while.
    const auto searchedBy = juce::Time::getMillisecondCounter() + 60000;
    // Ends when the search is done or the time is up; the assertion after it tells the two apart.
    while (! sendTo->isSearchFinished() && juce::Time::getMillisecondCounter() < searchedBy)
        juce::Thread::sleep (5);
    ASSERT_TRUE (sendTo->isSearchFinished());

    // Clicked once the search is over, because the check below expects the found programs among
    // the rows straight away.
    apptest::click (saveButton());
    ASSERT_NE (main->getSharePopover()->getCallOut(), nullptr);
    const auto& rows = main->getSharePanel()->getRows();
    // The one address given yields row 8, and the programs follow as 100 plus their index in the
    // found list: "darkroom" 100, "retouch" 101.
    EXPECT_EQ (rowsOf (*main->getSharePanel()), (std::vector<int> { 0, 1, 2, 8, 100, 101 }));
    ASSERT_EQ (rows.size(), 6u);
    EXPECT_EQ (rows[4].name, "darkroom");
    EXPECT_EQ (rows[5].name, "retouch");
    ASSERT_TRUE (rows[4].icon.isValid()) << "the icon kept beside the program";
    EXPECT_EQ (rows[4].icon.getWidth(), 16);
    // A pixel from the middle shows that the picture itself was loaded and not just an image of
    // the right size.
    EXPECT_EQ (rows[4].icon.getPixelAt (8, 8).getARGB(), juce::Colours::orange.getARGB());
    EXPECT_FALSE (rows[5].icon.isValid()) << "no icon beside it, none made up";

    // A Send To row closes the pop-over as every row does; with no photograph open nothing is sent.
    main->shareItemChosen (101);
    EXPECT_EQ (main->getSharePopover()->getCallOut(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (sendTo->getLastPicture(), juce::File());
}

// Uses the ordinary component without the overrides above. The pop-over is made on demand, so the
// pointer stays null even after a click on the save button.
TEST (SharePopover, TheProductKeepsItsShareSwitchOffAndOffersTheSaveMenu)
{
    apptest::FreshHome home;
    QeltMainWindow window (apptest::startedComponent());
    auto* main = dynamic_cast<GenericAppComponentLayers*> (window.getMainComponent());
    ASSERT_NE (main, nullptr);
    main->GenericAppComponentLayers::initialiseComplete();
    EXPECT_FALSE (main->usesSharePopover());
    apptest::click (testsupport::findNamed (*main, "savePhotoButton"));
    EXPECT_EQ (main->getSharePopover(), nullptr);
}
