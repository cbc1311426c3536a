// The share pop-over of "savePhotoButton" where a product turns its share switch on.
#include "AppTestHelpers.h"
#include "SyntheticMouse.h"
#include "app/share/SharePopover.h"

#include <gtest/gtest.h>

namespace
{
/** A product whose share switch is on, recording what its rows open. */
struct SharingComponent final : CorvellaAppComponent
{
    bool usesSharePopover() const override { return true; }
    SharePopover::Links shareLinks() const override { return links; }
    void openAdvertisementLink (const juce::String& url) override { opened.add (url); }
    void saveImage() override { ++saves; }

    SharePopover::Links links;
    juce::StringArray opened;
    int saves = 0;
};

std::vector<int> rowsOf (const SxProShareController& panel)
{
    std::vector<int> ids;
    for (const auto& row : panel.getRows())
        ids.push_back (row.identifier);
    return ids;
}

struct SharePopoverFixture : ::testing::Test
{
    void start (SharePopover::Links links)
    {
        window.reset();
        auto c = std::make_unique<SharingComponent>();
        c->parentLookup = [] { return juce::String ("/usr/bin/bash"); };
        c->links = std::move (links);
        c->initialise();
        main = c.get();
        window = std::make_unique<QeltMainWindow> (std::move (c));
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
    EXPECT_TRUE (callOut->isCurrentlyModal (false));
    auto* panel = main->getSharePanel();
    EXPECT_EQ (panel->getParentComponent(), callOut);
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2, 8, 9, 10 }));
    EXPECT_EQ (panel->getRows()[3].name, "Follow Us");
    EXPECT_EQ (panel->getRows()[4].name, "Newsletter Signup");
    EXPECT_EQ (panel->getRows()[5].name, "Email Support");
    EXPECT_EQ (panel->getWidth(), 280);
    EXPECT_LE (panel->getHeight(), 450);
    EXPECT_EQ (panel->getHeight(), juce::jmin (450, panel->getCurrentY()));

    struct Case { int row; juce::String opens; };
    const Case cases[] = {
        { 8, "https://example.org/follow" },
        { 9, "https://example.org/letter" },
        { 10, "mailto:help@example.org?Subject=Request%20For%20Service%20%3A%20Corvella%20Pro%20%20Platform%20%3A%20" },
    };
    for (const auto& c : cases)
    {
        main->opened.clear();
        apptest::click (saveButton());
        ASSERT_NE (popover->getCallOut(), nullptr) << c.row;
        main->shareItemChosen (c.row);
        EXPECT_EQ (popover->getCallOut(), nullptr) << "a choice closes the pop-over first";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << c.row;
        ASSERT_EQ (main->opened.size(), 1) << c.row;
        EXPECT_TRUE (main->opened[0].startsWith (c.opens)) << main->opened[0];
    }
    EXPECT_TRUE (main->opened[0].endsWith ("&Body=%20"));

    apptest::click (saveButton());
    main->shareItemChosen (0);
    EXPECT_EQ (main->saves, 1);
}

TEST_F (SharePopoverFixture, RowsWhoseAddressesShipEmptyAreNotOfferedAndEscapeCloses)
{
    start ({ {}, "https://example.org/letter", {} });
    apptest::click (saveButton());
    auto* panel = main->getSharePanel();
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2, 9 }));

    start ({});
    apptest::click (saveButton());
    panel = main->getSharePanel();
    EXPECT_EQ (rowsOf (*panel), (std::vector<int> { 0, 1, 2 })) << "no address: no Social section";

    auto* callOut = main->getSharePopover()->getCallOut();
    ASSERT_NE (callOut, nullptr);
    EXPECT_TRUE (callOut->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (main->getSharePopover()->getCallOut(), nullptr);
    EXPECT_TRUE (panel->getRows().empty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // Choosing a Social row whose address is empty opens nothing.
    for (int row : { 8, 9, 10 })
        main->shareItemChosen (row);
    EXPECT_TRUE (main->opened.isEmpty());
}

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
