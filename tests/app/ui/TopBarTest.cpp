/*
 * Checks the top bar by clicking its buttons and counting, in CountingComponent, which requests
 * reach the main component. File buttons open a menu whose choice leads to an image or project
 * action, while under a host the save button acts without one. Saving from the menu waits on the
 * stepped clock, so those counts change only after it advances.
 */
#include "UiTestHelpers.h"
#include "app/ui/TopBar.h"

using uitest::UiWindow;

namespace
{
void choose (SxPopoverComboBox* menu, int index)
{
    // A failed assertion leaves only this helper, not the calling test. It keeps a missing menu
    // from being dereferenced on the next line.
    ASSERT_NE (menu, nullptr);
    menu->buttonClicked (menu->getItemButton (index));
}
} // namespace

TEST (TopBar, TheFileButtonsOfferImagesAndProjectsAndSavingStartsAHundredMillisecondsLater)
{
    UiWindow w;
    auto& main = *w.main;
    w.giveImage();
    auto* bar = main.getTopBar();

    apptest::click (w.widget ("getPhotoButton"));
    ASSERT_NE (bar->getOpenMenu(), nullptr);
    EXPECT_EQ (bar->getOpenMenu()->getName(), "openProjectImageComboBox");
    EXPECT_EQ (bar->getOpenMenu()->getNumItems(), 2);
    choose (bar->getOpenMenu(), 1);
    EXPECT_EQ (main.projectDialogs, 1) << "at once";
    EXPECT_EQ (main.photoRequests, 0);

    apptest::click (w.widget ("getPhotoButton"));
    choose (bar->getOpenMenu(), 0);
    EXPECT_EQ (main.photoRequests, 1);
    EXPECT_EQ (main.projectDialogs, 1);

    apptest::click (w.widget ("savePhotoButton"));
    ASSERT_NE (bar->getOpenMenu(), nullptr);
    EXPECT_EQ (bar->getOpenMenu()->getName(), "saveProjectImageComboBox");
    choose (bar->getOpenMenu(), 0);
    EXPECT_EQ (main.saves, 0);
    // 99 ms stops just short of the delay and 1 ms more reaches it, so the count reads 0, 0, then
    // 1.
    w.clock.advance (99);
    EXPECT_EQ (main.saves, 0);
    w.clock.advance (1);
    EXPECT_EQ (main.saves, 1);

    apptest::click (w.widget ("savePhotoButton"));
    choose (bar->getOpenMenu(), 1);
    w.clock.advance (100);
    EXPECT_EQ (main.projectSaves, 1);
    EXPECT_EQ (main.saves, 1);
    // A menu left open would still be modal here.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    testsupport::pumpMessages();
}

TEST (TopBar, UnderAHostTheSaveButtonAppliesDirectly)
{
    UiWindow w ("/opt/Adobe Photoshop/photoshop");
    w.giveImage();
    apptest::click (w.widget ("savePhotoButton"));
    EXPECT_EQ (w.main->getTopBar()->getOpenMenu(), nullptr);
    // Counted without stepping the clock, so this path has no delay.
    EXPECT_EQ (w.main->saves, 1);
}

TEST (TopBar, DraggedProjectFilesAreWelcomeOutsideAHostOnly)
{
    UiWindow w;
    // Upper and lower case are both tried because the extension is matched without regard to case.
    EXPECT_TRUE (w.main->isInterestedInFileDrag ({ "/photos/WORK.CVP" }));
    EXPECT_TRUE (w.main->isInterestedInFileDrag ({ "/photos/work.cvp" }));
    UiWindow host ("/opt/Adobe Photoshop/photoshop");
    EXPECT_FALSE (host.main->isInterestedInFileDrag ({ "/photos/work.cvp" }));
}

TEST (TopBar, TheOriginalButtonShowsThePhotographOnlyWhileItIsHeld)
{
    UiWindow w;
    auto& main = *w.main;
    w.giveImage();
    main.renderAll();
    auto* button = w.widget ("originalButton");
    ASSERT_TRUE (button->isEnabled());
    // Synthetic mouse events miss a window the window manager has not yet placed.
    ASSERT_TRUE (testsupport::waitUntilSettled (*w.window));

    testsupport::SyntheticMouse mouse (*button);
    mouse.press ({ 10.0f, 10.0f });
    EXPECT_TRUE (main.isShowingOriginal());
    // While the button is held the document shows the working image itself instead of the rendered
    // stack.
    EXPECT_EQ (main.getDocument()->getImage(), main.getWorkingImage());
    mouse.release();
    EXPECT_FALSE (main.isShowingOriginal());

    // Released away from the button: the stack comes back all the same.
    mouse.press ({ 10.0f, 10.0f });
    EXPECT_TRUE (main.isShowingOriginal());
    mouse.dragTo ({ 300.0f, 300.0f });
    mouse.release();
    EXPECT_FALSE (main.isShowingOriginal());
}
