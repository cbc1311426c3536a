/*
 * Exercises a button that slides a panel of arbitrary rows in from the right edge of the window.
 * The fixture adds rows, then builds, then toggles; the tests follow the panel from detached,
 * through modal and moving, to open and back again. Along the way they check the overlay calls,
 * the auto-close setting that decides whether a row click closes the panel, and what is released
 * when the component is destroyed while open. Time advances only through the stepped clock.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/lists/SlidingPanelParts.h"
#include "kit/lists/SxGenericSlideLayoutComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr int rowHeight = 40;
// The 50 milliseconds on top make sure that the slide's last step and its follow-up lie within one
// advance.
constexpr int settleMs = SxGenericSlideLayoutComponent::slideMs + 50;

/** A slide layout with two button rows in the recording shell's window
    (main component 1024 x 660, adjustment panel 256 x 500, style browser from y 500). */
struct SlideFixture
{
    SlideFixture()
    {
        shell.showOnDesktop();
        for (auto* name : { "firstRow", "secondRow" })
        {
            auto* row = new juce::TextButton (name);
            row->setSize (200, rowHeight);
            // The slide layout listens to the rows itself; this is how a click on a row can close
            // the panel.
            row->addListener (&slide);
            // The controller takes the row over and deletes it later, so the fixture keeps only
            // plain pointers for looking.
            slide.layoutController->addRow (row);
            rows.push_back (row);
        }
        slide.title = "Settings";
        shell.mainComponent.addAndMakeVisible (slide);
        slide.setBounds (700, 560, 200, 30);
        // Comes last, because the build uses the title, the bounds and the rows set above.
        slide.build();
    }

    void advance (int ms)
    {
        clock.advance (ms);
        kittest::pumpMessages (10);
    }

    // Counts only calls made for this panel, so overlays shown for other components do not disturb
    // the result.
    int overlayCalls (const char* what) const
    {
        int n = 0;
        for (const auto& call : shell.overlayCalls)
            if (call.what == what && call.overlay.getComponent() == slide.getPanel())
                ++n;
        return n;
    }

    // The clock and shell are declared before the slide and so outlive it, as its timers and panel
    // depend on them.
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    SxGenericSlideLayoutComponent slide { "slideLayout", "More Settings" };
    std::vector<juce::Component*> rows;
};

// Works out as x 768, y 34, 306 wide and 467 high: 256 pixels are in view, 50 lie beyond the
// window's edge, and the bottom is one pixel below the adjustment panel's.
const juce::Rectangle<int> openBounds (1024 - 256, 34, 306, 500 + 1 - 34);
} // namespace

TEST (SxGenericSlideLayoutComponent, BuildsACaptionedButtonAndADetachedPanelAroundTheRows)
{
    SlideFixture f;
    auto* closed = f.slide.getClosedButton();
    ASSERT_NE (closed, nullptr);
    EXPECT_EQ (closed->getName(), "ImageButtonClosed");
    // The 8 pixels on the left come off the width, so the button still ends at the component's
    // right edge: 8 + 192 = 200.
    EXPECT_EQ (closed->getBounds(), juce::Rectangle<int> (8, 0, 192, 30));
    auto* caption = dynamic_cast<juce::Label*> (kittest::findNamed (*closed, "randomButtonButtonLabel"));
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "More Settings");
    EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (1, 3, 190, 23)) << "centred on the button";

    auto* panel = f.slide.getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getName(), "slideComponent");
    EXPECT_EQ (panel->getParentComponent(), nullptr) << "detached while closed";
    EXPECT_EQ (f.slide.getScroller()->getComponentID(), "scrollerComponent");

    // Rows stacked 5 pixels apart inside a content 10 pixels narrower than the scroller.
    auto* inside = f.slide.getInsideComponent();
    // The width is the scroller's 256 less 10. Each row takes 40 + 5 pixels, the last one
    // included, so two rows make 90.
    EXPECT_EQ (inside->getBounds(), juce::Rectangle<int> (0, 0, 246, 2 * (rowHeight + 5)));
    EXPECT_EQ (f.slide.layoutController->getBounds(), juce::Rectangle<int> (10, 0, 234, 2 * (rowHeight + 5)));
    EXPECT_EQ (f.rows[1]->getY(), rowHeight + 5);

    auto* title = dynamic_cast<juce::Label*> (kittest::findNamed (*panel, "presetEffectTitleLabel"));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Settings");
    auto* close = dynamic_cast<juce::Label*> (kittest::findNamed (*f.slide.getCancelButton(), "cancelImageListLabel"));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getText(), "Close");
    ASSERT_NE (f.slide.getAutoCloseCheckbox(), nullptr);
    EXPECT_TRUE (f.slide.getAutoCloseCheckbox()->isChecked());
}

TEST (SxGenericSlideLayoutComponent, OpensAndClosesBySlidingAndIgnoresClicksWhileMoving)
{
    SlideFixture f;
    auto* panel = f.slide.getPanel();

    f.slide.toggle();
    EXPECT_TRUE (f.slide.isOpen());
    EXPECT_EQ (panel->getParentComponent(), &f.shell.mainComponent);
    EXPECT_EQ (panel->getX(), 1025) << "starts just outside the right edge";
    EXPECT_TRUE (panel->isCurrentlyModal (false));
    EXPECT_EQ (f.overlayCalls ("show"), 1);
    EXPECT_EQ (f.slide.getClosedButton()->getName(), "ImageButtonOpened");

    // Must stay shorter than slideMs, or the clicks below would meet an open panel and close it.
    f.advance (100);
    ASSERT_TRUE (f.slide.isSliding());
    f.slide.toggle(); // a click on the opening button mid-slide
    // Both ways of closing are tried, since the opening button and the panel's own button must
    // each be refused while the panel moves.
    f.slide.getCancelButton()->triggerClick();
    kittest::pumpMessages (10);
    EXPECT_TRUE (f.slide.isOpen());
    EXPECT_EQ (f.slide.getClosedButton()->getName(), "ImageButtonOpened");

    f.advance (settleMs);
    EXPECT_FALSE (f.slide.isSliding());
    EXPECT_EQ (panel->getBounds(), openBounds);
    // The scroller starts at 35 and ends 71 above the panel's bottom: 467 - 71 - 35 = 361 high.
    EXPECT_EQ (f.slide.getScroller()->getBounds(), juce::Rectangle<int> (0, 35, 256, openBounds.getHeight() - 71 - 35));
    f.shell.mainComponent.setSize (1200, 700);
    // The window's new width puts the panel at 944, with the same 256 pixels in view.
    EXPECT_EQ (panel->getX(), 1200 - 256) << "follows the window once open";
    f.shell.mainComponent.setSize (1024, 660);

    kittest::clickAt (*f.slide.getCancelButton(), f.slide.getCancelButton()->getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (f.slide.isOpen());
    EXPECT_EQ (f.slide.getClosedButton()->getName(), "ImageButtonClosed");
    f.advance (100);
    f.slide.toggle(); // reopening mid-slide is ignored too
    EXPECT_FALSE (f.slide.isOpen());
    EXPECT_TRUE (f.slide.isSliding());
    EXPECT_EQ (f.slide.getClosedButton()->getName(), "ImageButtonClosed");

    f.advance (settleMs);
    // Once closed, the panel must have given up its parent, its modal state and the overlay; a
    // modal panel left behind would block the rest of the window.
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_FALSE (panel->isCurrentlyModal (false));
    EXPECT_EQ (f.overlayCalls ("hide"), 1);

    // A second cycle works the same way.
    f.slide.toggle();
    f.advance (settleMs);
    EXPECT_EQ (panel->getBounds(), openBounds);
    f.slide.toggle();
    f.advance (settleMs);
    EXPECT_EQ (panel->getParentComponent(), nullptr);
}

TEST (SxGenericSlideLayoutComponent, ARowClickClosesThePanelOnlyWhileAutoCloseIsOnAndTheSettingIsSaved)
{
    SlideFixture f;
    f.slide.toggle();
    f.advance (settleMs);

    // Auto-close on (the default): a real click on a row slides the panel away.
    kittest::clickAt (*f.rows[0], { 20.0f, 20.0f });
    EXPECT_FALSE (f.slide.isOpen());
    f.advance (500);
    EXPECT_EQ (f.slide.getPanel()->getParentComponent(), nullptr);

    f.slide.toggle();
    f.advance (settleMs);
    auto* box = f.slide.getAutoCloseCheckbox();
    kittest::clickAt (*box, { 8.0f, 7.0f }); // untick
    ASSERT_FALSE (box->isChecked());
    // The fallback passed here is true, so a false result proves that the value was really stored.
    EXPECT_FALSE (f.shell.settings->getBoolValue (slidingpanel::autoCloseSetting, true));
    SettingsStore::Options options;
    options.doNotSave = true;
    // A second store reads the same file from disk, which shows the change was written and not
    // just held in memory. It is told not to save, so it cannot overwrite that file.
    SettingsStore reread (f.shell.settings->getFile(), options);
    EXPECT_FALSE (reread.getBoolValue (slidingpanel::autoCloseSetting, true)) << "saved at once";

    kittest::clickAt (*f.rows[1], { 20.0f, 20.0f });
    f.advance (500);
    // The same kind of click that closed the panel above now leaves it open and in place.
    EXPECT_TRUE (f.slide.isOpen());
    EXPECT_EQ (f.slide.getPanel()->getBounds(), openBounds);

    // The box follows the setting each time the panel opens.
    f.slide.toggle();
    f.advance (settleMs);
    // Changed while the panel is closed and behind the box's back, so the tick can only come from
    // rereading the setting on opening.
    f.shell.settings->setValue (slidingpanel::autoCloseSetting, true);
    f.slide.toggle();
    f.advance (settleMs);
    EXPECT_TRUE (box->isChecked());
}

TEST (SxGenericSlideLayoutComponent, DestroyingAnOpenSlideLayoutReleasesPanelRowsAndOverlay)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    auto slide = std::make_unique<SxGenericSlideLayoutComponent> ("slideLayout", "More");
    juce::Component::SafePointer<juce::Component> row (new juce::TextButton ("row"));
    row->setSize (100, rowHeight);
    slide->layoutController->addRow (row.getComponent());
    // Set before build(), because it decides the size of the inside component: the scroller's view
    // area instead of the rows' total height.
    slide->fillsPanel = true;
    shell.mainComponent.addAndMakeVisible (*slide);
    slide->setBounds (10, 10, 100, 30);
    slide->build();
    EXPECT_EQ (slide->getInsideComponent()->getBounds(), slide->getScroller()->getViewArea().withPosition (0, 0))
        << "fills the scroller";

    slide->toggle();
    // Stops in the middle of the slide, so the destructor meets a panel that is attached, modal
    // and moving all at once.
    clock.advance (100);
    juce::Component::SafePointer<juce::Component> panel (slide->getPanel());
    ASSERT_TRUE (panel->isCurrentlyModal (false));
    slide.reset();
    EXPECT_EQ (panel.getComponent(), nullptr);
    // The row is a child inside the panel and must be deleted with it, although the test created
    // it.
    EXPECT_EQ (row.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // A timer left running would later call into the deleted component.
    EXPECT_FALSE (clock.hasRunningTimers());
}
