/*
 * These tests put several kit panels and dialogs into one main window on the display and check
 * that they show up together. Both follow the same path: build the components, step the clock,
 * pump messages, take a snapshot of the main component and examine areas of it. The order matters,
 * because the snapshot holds only what has been laid out and painted by then. The snapshot can
 * also be written to disk, but the checks do not depend on that.
 */
#include "TestSupport.h"
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/tabs/SxMainTabController.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/dialogs/SxSlideInComponent.h"
#include "kit/dialogs/SxTextEditSimpleDialog.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** True when the area holds more than one colour: something is drawn there. */
bool showsDrawing (const juce::Image& image, juce::Rectangle<int> area)
{
    // Collecting stops at the second colour, as one difference settles the answer. An evenly
    // filled area therefore counts as not drawn.
    std::set<juce::uint32> colours;
    // Clipping keeps the reads inside the image; an area wholly outside becomes empty and gives
    // false.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom() && colours.size() < 2; ++y)
        for (int x = area.getX(); x < area.getRight() && colours.size() < 2; ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size() > 1;
}

// A default File means that no picture was asked for, and nothing is written. When one was asked
// for, a failed write fails the test.
void writeIfAsked (const juce::Image& shot, const juce::File& target)
{
    if (target != juce::File())
    {
        EXPECT_TRUE (testsupport::writePng (shot, target));
    }
}
} // namespace

// Renders a dialog panel with a title, a naming dialog, a check box and a two-tab
// bar on the display and checks what shows; with CORVELLA_PANELS_SNAPSHOT set,
// the picture is written there as PNG.
TEST (PanelScreens, ADialogANamingDialogACheckBoxAndATabBarShowTogether)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVELLA_PANELS_SNAPSHOT", {});

    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    // The window has to be on the desktop, since JUCE reports isShowing only for components whose
    // top-level parent is.
    shell.showOnDesktop();
    auto& main = shell.getMainComponent();


    SxDialogPanelComponent dialog;
    dialog.setBounds (40, 160, 320, 220);
    dialog.setTitle ("Save Style");
    dialog.buildPanel();
    main.addAndMakeVisible (dialog);

    SxCheckbox checkbox ("showToolTips", "Show tool tips", nullptr);
    checkbox.setTopLeftPosition (60, 220);
    checkbox.setChecked (true);
    main.addAndMakeVisible (checkbox);

    SxTabSegmentController bar;
    SxMainTabController pages;
    bar.setBounds (400, 300, 260, 40);
    pages.setBounds (400, 340, 260, 120);
    // The bar and the pages point at each other. Both links and both tabs are in place before
    // layoutTabBar is called.
    bar.tabController = &pages;
    pages.tabBar = &bar;
    SxMainTabComponent first (0, 0), second (0, 0);
    first.setName ("Adjust");
    second.setName ("Brush");
    pages.addTab (&first);
    pages.addTab (&second);
    pages.layoutTabBar();
    main.addAndMakeVisible (bar);
    main.addAndMakeVisible (pages);

    // Overrides nothing, so the base class handles whatever the dialog reports. It is a local and
    // has to outlive the dialog, which is deleted further down.
    struct NoName final : public SxNamingDialogCallback {} callback;
    // The safe pointer turns null if the dialog is deleted along the way, which the assert after
    // the snapshot would catch.
    juce::Component::SafePointer<SxNamingDialog> naming (new SxNamingDialog ("saveStyle", &callback, "Name the new style"));
    naming->nameEditor->setText ("Warm sepia", false);
    // Time moves on first and messages run afterwards, so that callbacks waiting for the new time
    // can act before the snapshot.
    clock.advance (600);
    kittest::pumpMessages (200);

    const auto shot = main.createComponentSnapshot (main.getLocalBounds());
    // Going through screen positions gives the place within the main component however deeply a
    // component is nested, and these are also the snapshot's pixel coordinates.
    const auto inMain = [&main] (juce::Component& c) { return c.getScreenBounds() - main.getScreenPosition(); };
    ASSERT_NE (naming.getComponent(), nullptr);
    EXPECT_TRUE (naming->isShowing());
    for (juce::Component* c : { (juce::Component*) &dialog, (juce::Component*) naming.getComponent(), (juce::Component*) &bar })
    {
        EXPECT_FALSE (c->getBounds().isEmpty()) << c->getName();
        EXPECT_TRUE (showsDrawing (shot, inMain (*c))) << c->getName();
    }
    // Ticking the box changes what it shows.
    const auto boxArea = inMain (checkbox);
    checkbox.setChecked (false);
    kittest::pumpMessages (20);
    // This picture holds the box alone and starts at (0, 0), so the comparison adds the box's
    // position when it reads the full shot, taken while the box was ticked.
    const auto unticked = main.createComponentSnapshot (boxArea);
    bool differs = false;
    for (int y = 0; y < boxArea.getHeight() && ! differs; ++y)
        for (int x = 0; x < boxArea.getWidth() && ! differs; ++x)
            differs = unticked.getPixelAt (x, y) != shot.getPixelAt (boxArea.getX() + x, boxArea.getY() + y);
    EXPECT_TRUE (differs);
    writeIfAsked (shot, target.isNotEmpty() ? juce::File (target) : juce::File());

    delete naming.getComponent();
    // The two tab pages are locals that are destroyed before the controller, so it must let go of
    // them while they still exist.
    pages.clearTabs();
    // The main component does not own these children; they live on this function's stack and are
    // taken out before it ends.
    main.removeChildComponent (&dialog);
    main.removeChildComponent (&checkbox);
    main.removeChildComponent (&bar);
    main.removeChildComponent (&pages);
}

// The same for a slid-in panel with a check box inside and a text-edit dialog,
// written beside the first picture with "-slidein" before the extension.
TEST (PanelScreens, ASlidInPanelAndATextEditDialogShowTogether)
{
    const auto first = juce::SystemStats::getEnvironmentVariable ("CORVELLA_PANELS_SNAPSHOT", {});
    const juce::File firstFile (first.isNotEmpty() ? juce::File (first) : juce::File());
    // The name is built from the stem, so "panels.png" leads to "panels-slidein.png" in the same
    // folder. With the variable unset the target stays a default File, which writeIfAsked ignores.
    const auto target = first.isNotEmpty() ? firstFile.getSiblingFile (firstFile.getFileNameWithoutExtension() + "-slidein.png")
                                           : juce::File();

    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    shell.showOnDesktop();
    auto& main = shell.getMainComponent();

    // The box is handed to the panel by show and is not deleted by this test; the plain pointer
    // serves only for the checks while the panel exists.
    auto* checkbox = new SxCheckbox ("useImageLocation", "Save next to the image", nullptr);
    checkbox->setTopLeftPosition (20, 20);
    juce::Component::SafePointer<SxSlideInComponent> panel (new SxSlideInComponent ("settingsPanel", nullptr));
    panel->show ("Settings", checkbox, "Done");

    juce::Component::SafePointer<SxTextEditSimpleDialog> dialog (
        new SxTextEditSimpleDialog ("bubbleText", nullptr, "A caption\non two lines", juce::Font (16.0f), true));
    clock.advance (600);
    kittest::pumpMessages (200);

    const auto shot = main.createComponentSnapshot (main.getLocalBounds());
    const auto inMain = [&main] (juce::Component& c) { return c.getScreenBounds() - main.getScreenPosition(); };
    // Both pointers are checked before the lines below use them, as either component could have
    // closed itself while messages ran.
    ASSERT_NE (panel.getComponent(), nullptr);
    ASSERT_NE (dialog.getComponent(), nullptr);
    // The panel has slid into the window and the box it holds is drawn inside it.
    EXPECT_TRUE (main.getLocalBounds().intersects (inMain (*panel)));
    EXPECT_TRUE (checkbox->isShowing());
    EXPECT_TRUE (showsDrawing (shot, inMain (*checkbox)));
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_TRUE (showsDrawing (shot, inMain (*dialog)));
    writeIfAsked (shot, target);

    // Both were created with new, so they are deleted here while the shell and its main component
    // still exist.
    delete dialog.getComponent();
    delete panel.getComponent();
}
