/*
 * Drives sharing through the main component instead of the controller alone. initialiseComplete()
 * builds the share panel and, outside batch mode, the send-to controller, so the tests call it
 * before they touch either. Chosen rows then enter through shareItemChosen(), whatever their kind.
 * The last test checks the adapter that tells the controller which photograph is open.
 */
#include "AppTestHelpers.h"
#include "app/share/SendToAppOwner.h"
#include "app/share/SxProShareSendToAppController.h"
#include "kit/layout/SxScroller.h"

#include <gtest/gtest.h>

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
// Points the Pictures folder at an empty temporary one, so that a picture saved by mistake can be
// seen. The folder is declared first because the variable's initialiser reads its path.
struct PicturesHere
{
    testsupport::TempFolder folder;
    testsupport::ScopedEnvironment variable { "XDG_PICTURES_DIR", folder.path().getFullPathName() };
    bool sawAnything() const { return folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0; }
};

TEST (ShareCallSite, TheDeferredStartBuildsTheSendToControllerAndAnUnshownSharePanel)
{
    // Declared before the component, so it is destroyed after it.
    FreshHome home;
    PicturesHere pictures;
    auto main = startedComponent();
    // Null until the deferred start has run.
    EXPECT_EQ (main->getSharePanel(), nullptr);
    main->initialiseComplete();

    auto* panel = main->getSharePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 280, 1640));
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    // No recommended-apps index is configured: no load, no thread.
    EXPECT_FALSE (panel->isLoadingRecommendedApps());

    auto* sendTo = main->getSendToAppController();
    ASSERT_NE (sendTo, nullptr);
    EXPECT_TRUE (apptest::pumpUntil ([&] { return sendTo->isSearchFinished(); }));
    // The product lists no other program to send to.
    EXPECT_TRUE (sendTo->getFoundApps().empty());

    // Send-to rows outside the found programs do nothing.
    for (const int type : { 99, 100, 150, 199, 200 })
        main->shareItemChosen (type);
    EXPECT_FALSE (pictures.sawAnything());
}

TEST (ShareCallSite, AChoiceFirstClosesTheShownPanel)
{
    FreshHome home;
    auto main = startedComponent();
    main->initialiseComplete();
    auto* panel = main->getSharePanel();
    ASSERT_NE (panel, nullptr);
    // Shown and filled by hand, so that there is a parent to leave and a row and a scroller to
    // clear.
    main->addAndMakeVisible (panel);
    panel->beginItems();
    panel->addSectionTitle ("Save");
    panel->addItem ("Save Preset", {}, 3);
    ASSERT_NE (panel->getScroller(), nullptr);

    main->shareItemChosen (3); // the empty hook
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (panel->getScroller(), nullptr);
    EXPECT_TRUE (panel->getRows().empty());

    main->addAndMakeVisible (panel);
    panel->beginItems();
    // Escape takes the panel off its parent too, and true reports the key as used.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (panel->getParentComponent(), nullptr);
}

TEST (ShareCallSite, ABatchRunStartsNoSearch)
{
    FreshHome home;
    auto main = startedComponent();
    // Set before initialiseComplete(), which decides there whether to build the controller.
    main->batchMode = true;
    main->initialiseComplete();
    EXPECT_EQ (main->getSendToAppController(), nullptr);
    EXPECT_NE (main->getSharePanel(), nullptr);
    // There is no controller behind this row; the call has to cope with the null pointer.
    main->shareItemChosen (100);
}

TEST (ShareCallSite, TheMainComponentOffersItsOpenPhotographOnly)
{
    FreshHome home;
    auto main = startedComponent();
    MainComponentSendToOwner owner (*main);
    // Before an image is opened the answer is an empty file, which a send takes as nothing to do.
    EXPECT_EQ (owner.getOpenPhotograph(), juce::File());

    testsupport::TempFolder folder;
    const auto photo = folder.file ("photo one.png");
    juce::Image image (juce::Image::RGB, 40, 30, true);
    image.clear (image.getBounds(), juce::Colours::grey);
    ASSERT_TRUE (testsupport::writePng (image, photo));
    main->openImage (photo, false);
    ASSERT_NE (main->getWorkingImage(), nullptr);
    EXPECT_EQ (owner.getOpenPhotograph(), photo);
}
} // namespace
