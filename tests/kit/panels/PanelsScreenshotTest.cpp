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

// Renders a dialog panel with a title, a naming dialog, a check box and a two-tab
// bar on the display and writes it to the file named by CORVELLA_PANELS_SNAPSHOT
// (skipped without it), so the look can be checked by eye.
TEST (PanelsScreenshot, DialogNamingCheckBoxAndTabBar)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVELLA_PANELS_SNAPSHOT", {});

    if (target.isEmpty())
        GTEST_SKIP() << "set CORVELLA_PANELS_SNAPSHOT to a PNG path";

    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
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

    struct NoName final : public SxNamingDialogCallback {} callback;
    juce::Component::SafePointer<SxNamingDialog> naming (new SxNamingDialog ("saveStyle", &callback, "Name the new style"));
    naming->nameEditor->setText ("Warm sepia", false);
    clock.advance (600);
    kittest::pumpMessages (200);

    ASSERT_TRUE (testsupport::writePng (main.createComponentSnapshot (main.getLocalBounds()), juce::File (target)));

    delete naming.getComponent();
    pages.clearTabs();
    main.removeChildComponent (&dialog);
    main.removeChildComponent (&checkbox);
    main.removeChildComponent (&bar);
    main.removeChildComponent (&pages);
}

// The same for a slid-in panel with a check box inside and a text-edit dialog,
// written beside the first picture with "-slidein" before the extension.
TEST (PanelsScreenshot, SlideInPanelAndTextEditDialog)
{
    const auto first = juce::SystemStats::getEnvironmentVariable ("CORVELLA_PANELS_SNAPSHOT", {});

    if (first.isEmpty())
        GTEST_SKIP() << "set CORVELLA_PANELS_SNAPSHOT to a PNG path";

    const juce::File firstFile (first);
    const auto target = firstFile.getSiblingFile (firstFile.getFileNameWithoutExtension() + "-slidein.png");

    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    shell.showOnDesktop();
    auto& main = shell.getMainComponent();

    auto* checkbox = new SxCheckbox ("useImageLocation", "Save next to the image", nullptr);
    checkbox->setTopLeftPosition (20, 20);
    juce::Component::SafePointer<SxSlideInComponent> panel (new SxSlideInComponent ("settingsPanel", nullptr));
    panel->show ("Settings", checkbox, "Done");

    juce::Component::SafePointer<SxTextEditSimpleDialog> dialog (
        new SxTextEditSimpleDialog ("bubbleText", nullptr, "A caption\non two lines", juce::Font (16.0f), true));
    clock.advance (600);
    kittest::pumpMessages (200);

    ASSERT_TRUE (testsupport::writePng (main.createComponentSnapshot (main.getLocalBounds()), juce::File (target)));

    delete dialog.getComponent();
    delete panel.getComponent();
}
