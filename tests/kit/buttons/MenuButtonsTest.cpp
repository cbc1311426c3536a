/*
 * Checks a family of image buttons and a checkbox: press reports, tile and icon placement, a count
 * badge, toggling by click and the area in which a picture is drawn. Most tests call handlers or
 * setters directly and read the public members back. The checkbox test instead sends clicks
 * through a shell shown on the desktop, and collects the reports in CountingOwner.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/looks/KitImages.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxMainMenuButton.h"

#include <gtest/gtest.h>

namespace
{
struct CountingOwner final : public SxControlChangedCallback
{
    // Duplicates are kept, so the list shows both how often a control reported and which one it
    // was.
    void controlChanged (juce::Component* c) override { names.add (c->getName()); }
    juce::StringArray names;
};
} // namespace

TEST (SxMainMenuButton, WithPressReportingPressReleaseAndLeavingAreReportedOnceEach)
{
    testsupport::RecordingKitShell shell;
    SxMainMenuButton button ("originalButton", kittest::solidImage (40, 40, juce::Colours::white), "Original");
    juce::StringArray reports;
    button.onPressChanged = [&] { reports.add (button.pressed ? "held" : "let go"); };

    button.mouseDown (kittest::mouseEventOn (button));
    EXPECT_TRUE (button.pressed);
    button.mouseExit (kittest::mouseEventOn (button));
    EXPECT_FALSE (button.pressed);
    button.mouseExit (kittest::mouseEventOn (button)); // a second leave reports nothing
    button.mouseUp (kittest::mouseEventOn (button));

    // The release adds a second "let go" because it reports without regard to the earlier leave.
    // Only the repeated leave is silent.
    EXPECT_EQ (reports, juce::StringArray ({ "held", "let go", "let go" }));
}

TEST (SxMainMenuButton, ADisabledButtonReportsNothingAndNoReportingWithoutTheFlag)
{
    testsupport::RecordingKitShell shell;
    int reports = 0;
    SxMainMenuButton disabled ("a", {}, {});
    disabled.onPressChanged = [&reports] { ++reports; };
    disabled.setEnabled (false);
    // This button is enabled but has no callback, the second of the two reasons for staying
    // silent. It gets the same events as the disabled one.
    SxMainMenuButton quiet ("b", {}, {});

    for (auto* b : { &disabled, &quiet })
    {
        b->mouseDown (kittest::mouseEventOn (*b));
        b->mouseExit (kittest::mouseEventOn (*b));
        b->mouseUp (kittest::mouseEventOn (*b));
    }

    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (quiet.pressed) << "without a callback the press is not tracked";
}

TEST (SxMainMenuButton, TheToolTileShowsOnlyUnderTheMouseAndTheIconIsCentred)
{
    // The 80 x 60 tile matches a 40 x 30 button, because interface images are shown at half size.
    kitimages::setForTesting ("butn_tool", kittest::solidImage (80, 60, juce::Colours::grey));
    testsupport::RecordingKitShell shell;
    SxMainMenuButton button ("m", kittest::solidImage (20, 20, juce::Colours::white), {});
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
    // The tile is hidden by opacity alone: 0 normally and 1 under the mouse.
    EXPECT_EQ (button.getNormalLook().opacity, 0.0f);
    EXPECT_EQ (button.getOverLook().opacity, 1.0f);
    // The 20 x 20 icon is halved to 10 x 10 and centred in 40 x 30: (40 - 10) / 2 = 15 and (30 -
    // 10) / 2 = 10.
    EXPECT_EQ (button.iconComponent->getBounds(), juce::Rectangle<int> (15, 10, 10, 10));
    kitimages::clearForTesting();
}

TEST (SxNotifyButton, TheBadgeShowsTheCountClampedTo9AndHidesAtZero)
{
    testsupport::RecordingKitShell shell;
    SxNotifyButton button ("news", {}, {});
    struct Case { int in; const char* shown; bool visible; };
    // One button runs through the cases in order, so the last one also shows that the badge comes
    // back after being hidden. Negative counts are clamped to 0 and hide it too.
    const Case cases[] = { { 12, "9", true }, { 3, "3", true }, { -3, "0", false }, { 0, "0", false }, { 9, "9", true } };

    for (const auto& c : cases)
    {
        button.setCount (c.in);
        EXPECT_EQ (button.numberLabel->getText(), c.shown) << c.in;
        EXPECT_EQ (button.badge->isVisible(), c.visible) << c.in;
        EXPECT_EQ (button.numberLabel->isVisible(), c.visible) << c.in;
    }
}

TEST (SxCheckbox, AClickOnTheCaptionTogglesAndReportsEachTime)
{
    testsupport::RecordingKitShell shell;
    shell.showOnDesktop();
    CountingOwner owner;
    auto* box = new SxCheckbox ("showToolTips", "Show tool tips", &owner);
    shell.getMainComponent().addAndMakeVisible (box);
    box->setTopLeftPosition (100, 100);
    kittest::pumpMessages (50);
    EXPECT_FALSE (box->isChecked());

    const auto caption = box->label->getBounds().getCentre().toFloat();
    // Makes sure that the first click lands on the caption, well to the right of the second click
    // at x = 8.
    ASSERT_GT (caption.x, 40.0f);
    kittest::clickAt (*box, caption);
    EXPECT_TRUE (box->isChecked());
    kittest::clickAt (*box, { 8.0f, 15.0f });
    EXPECT_FALSE (box->isChecked());
    EXPECT_EQ (owner.names, juce::StringArray ({ "showToolTips", "showToolTips" }));

    // Setting the state from code changes it without calling the owner, so the count stays at 2.
    box->setChecked (true);
    EXPECT_TRUE (box->isChecked());
    EXPECT_EQ (owner.names.size(), 2);
    // Deleted by hand while the shell and the owner still exist; the component removes itself from
    // its parent.
    delete box;
}

TEST (SxCheckboxImageButton, TheImageSitsFlushLeftFittedToTheHeight)
{
    SxCheckboxImageButton button ("b");
    setPlainImages (button, true, kittest::solidImage (40, 40, juce::Colours::white), {}, {});
    button.setSize (100, 20);
    // Fitting 40 x 40 to a height of 20 gives 20 x 20. Centring would put it at x = 40, but it
    // stays at 0.
    EXPECT_EQ (button.getImageArea(), juce::Rectangle<int> (0, 0, 20, 20));
}

TEST (SxScaleToFillImageButton, APictureCoversTheButtonCentred)
{
    SxScaleToFillImageButton button ("thumb", nullptr, false);
    setPlainImages (button, true, kittest::solidImage (200, 200, juce::Colours::white), {}, {});
    button.setSize (100, 50);
    // Covering takes the larger scale, 100 / 200 = 0.5, and gives 100 x 100. The extra height is
    // split evenly, (50 - 100) / 2 = -25, and falls outside the button.
    EXPECT_EQ (button.getImageArea(), juce::Rectangle<int> (0, -25, 100, 100));
    EXPECT_FALSE (button.isInterestedInFileDrag ({ "a.jpg" }));

    SxScaleToFillImageButton dropping ("d", nullptr, true);
    // One acceptable file among several is enough, and the case of its extension does not matter.
    EXPECT_TRUE (dropping.isInterestedInFileDrag ({ "notes.txt", "photo.TIFF" }));
    EXPECT_FALSE (dropping.isInterestedInFileDrag ({ "notes.txt" }));
}
