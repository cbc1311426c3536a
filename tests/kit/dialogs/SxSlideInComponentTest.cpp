/*
 * Tests a panel that slides in from the right over the effect control area, wraps a content
 * component in a titled frame, and removes itself after closing. show() builds the frame and makes
 * the panel modal; once the slide-in ends, the panel is pinned to the area's right edge. Closing
 * tells the owner first, then slides the panel out, and a later step deletes it with its content.
 * The fixture calls show() in its constructor, so a test starts at time 0 of that sequence.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/layout/SxBounds.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/dialogs/SxSlideInComponent.h"
#include "kit/buttons/SxThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingOwner final : public SxSlideInComponentOwner
{
    // Recording the position during the call shows whether the owner hears of it before the panel
    // moves. The initial -1 cannot be mistaken for the expected 0.
    void slideInClosed (SxSlideInComponent* p) override { calls.add ("closed"); xAtCall = p->getX(); }
    void slideInDismissed (SxSlideInComponent*) override { calls.add ("dismissed"); }
    juce::StringArray calls;
    int xAtCall = -1;
};

// A template, so that the plain panel and the document-active variant get the same setup.
template <typename Panel>
struct Fixture
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    RecordingOwner owner;
    // After show() the panel owns the content, so the fixture deletes only the panel. Both safe
    // pointers turn null when the panel removes itself.
    juce::Component::SafePointer<juce::Component> content { new juce::Component ("content") };
    juce::Component::SafePointer<Panel> panel { new Panel ("stylePanel", &owner) };

    Fixture() { panel->show ("Styles", content, "Done"); }

    int areaWidth() { return shell.effectControlComponent.getWidth(); }

    void finish()
    {
        clock.advance (2000);
        kittest::pumpMessages();
    }

    ~Fixture() { delete panel.getComponent(); }
};
} // namespace

TEST (SxSlideInComponent, ShowBuildsTheFrameRightOfTheAreaAndSlidesInModally)
{
    Fixture<SxSlideInComponent> f;
    auto& p = *f.panel;
    EXPECT_EQ (p.getParentComponent(), &f.shell.effectControlComponent);
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (f.areaWidth(), 0, f.areaWidth(), f.shell.effectControlComponent.getHeight()));
    // False asks whether the panel is modal at all, not whether it is the foremost modal
    // component.
    EXPECT_TRUE (p.isCurrentlyModal (false));
    ASSERT_EQ (f.shell.overlayCalls.size(), 1u);
    EXPECT_EQ (f.shell.overlayCalls[0].what, "show");
    EXPECT_FALSE (f.shell.overlayCalls[0].alertSwitch);

    ASSERT_NE (p.backdrop, nullptr);
    EXPECT_FALSE (p.backdrop->noTitleBar);
    EXPECT_TRUE (p.backdrop->extendedBottom);
    EXPECT_EQ (p.backdrop->titleLabel->getText(), "Styles");
    EXPECT_EQ (p.insideComponent->getName(), "PanelInsideComponent");
    EXPECT_EQ (f.content->getParentComponent(), p.insideComponent.get());
    EXPECT_EQ (p.insideComponent->getY(), 33);
    EXPECT_EQ (p.insideComponent->getBottom(), p.getHeight() - 33);
    EXPECT_EQ (p.closeButton->getName(), "closeButton");
    EXPECT_EQ (p.closeButton->getLabel()->getText(), "Done");
    // The button is 100 wide and centred. It runs from 30 to 7 pixels above the bottom edge,
    // inside the 33 pixel strip left free below the content.
    EXPECT_EQ (p.closeButton->getBounds(), juce::Rectangle<int> (p.getWidth() / 2 - 50, p.getHeight() - 30, 100, 23));

    // The slide waits for about 100 ms: at 99 ms the panel has not moved, at 99 + 320 = 419 ms it
    // has arrived, and at 459 ms it is pinned.
    f.clock.advance (99);
    EXPECT_EQ (p.getX(), f.areaWidth());
    f.clock.advance (320);
    EXPECT_EQ (p.getX(), 0);

    f.clock.advance (40); // 350 ms after the slide began: pinned to the area's right edge
    EXPECT_EQ (SxBounds::get (p), "parent.width - " + juce::String (f.areaWidth())
                                      + ", 0, left + parent.width, top+parent.height");
    f.shell.effectControlComponent.setSize (f.areaWidth() + 40, 300);
    // The pin keeps the distance to the right edge, so an area 40 pixels wider moves the panel
    // from x 0 to 40.
    EXPECT_EQ (p.getX(), 40);
}

TEST (SxSlideInComponent, CloseTellsTheOwnerOnceSlidesOutAndDeletesItselfWithItsContent)
{
    Fixture<SxSlideInComponent> f;
    f.clock.advance (500);
    f.panel->closeButton->triggerClick();
    kittest::pumpMessages();

    EXPECT_EQ (f.owner.calls, juce::StringArray ({ "closed" }));
    EXPECT_EQ (f.owner.xAtCall, 0); // told before the slide-out
    EXPECT_TRUE (f.panel->isClosing());
    EXPECT_FALSE (f.panel->isCurrentlyModal (false));
    EXPECT_EQ (f.shell.overlayCalls.back().what, "hide");

    // Further closing attempts during the slide-out must not report again.
    f.panel->close();
    f.panel->inputReleasedWhenModal();
    EXPECT_EQ (f.owner.calls.size(), 1);

    f.clock.advance (500);
    EXPECT_EQ (f.panel->getX(), f.panel->getWidth() + 1);
    f.clock.advance (499);
    kittest::pumpMessages();
    // At 999 ms after the close the panel is long out of sight but still exists, so deletion does
    // not follow directly on the slide.
    EXPECT_NE (f.panel, nullptr);
    f.finish();
    EXPECT_EQ (f.panel, nullptr);
    EXPECT_EQ (f.content, nullptr);
}

TEST (SxSlideInComponent, ABlockedReleaseDismissesAndAnEarlyCloseStaysOut)
{
    Fixture<SxSlideInComponent> f;
    // Closed before it slid in: neither the slide-in nor the pin may bring it back.
    f.clock.advance (50);
    f.panel->inputReleasedWhenModal();
    EXPECT_EQ (f.owner.calls, juce::StringArray ({ "dismissed" }));

    // At 650 ms both the start of the slide-in and the pinning time have passed, and either would
    // have moved the panel back.
    f.clock.advance (600);
    ASSERT_NE (f.panel, nullptr);
    EXPECT_GT (f.panel->getX(), f.panel->getWidth());
    f.finish();
    EXPECT_EQ (f.panel, nullptr);
}

TEST (SxSlideInComponent, OnlyTheDocumentActiveVariantLetsEventsThroughToTheDocumentView)
{
    Fixture<SxSlideInComponentDocumentActive> active;
    juce::Component inView;
    active.shell.documentView.addAndMakeVisible (inView);

    EXPECT_TRUE (active.panel->canModalEventBeSentToComponent (&active.shell.documentView));
    EXPECT_TRUE (active.panel->canModalEventBeSentToComponent (&inView));
    EXPECT_FALSE (active.panel->canModalEventBeSentToComponent (&active.shell.presetControlComponent));
    EXPECT_FALSE (active.panel->canModalEventBeSentToComponent (&active.shell.mainComponent));
    // JUCE answers this by asking the modal panel's canModalEventBeSentToComponent(), so the
    // override is also tested along the route real events take.
    EXPECT_FALSE (active.shell.documentView.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (active.shell.presetControlComponent.isCurrentlyBlockedByAnotherModalComponent());
    active.shell.documentView.removeChildComponent (&inView);
}

TEST (SxSlideInComponent, ThePlainPanelBlocksTheDocumentViewAndNeedsAnArea)
{
    Fixture<SxSlideInComponent> plain;
    EXPECT_FALSE (plain.panel->canModalEventBeSentToComponent (&plain.shell.documentView));
    EXPECT_TRUE (plain.shell.documentView.isCurrentlyBlockedByAnotherModalComponent());

    // A second show builds nothing more.
    plain.panel->show ("Again", nullptr, "Done");
    // Still one overlay call, so the repeated show() did not enter the modal state a second time.
    EXPECT_EQ (plain.shell.overlayCalls.size(), 1u);
}

TEST (SxSlideInComponent, WithoutAShellShowDoesNothing)
{
    // No shell exists in this test. The panel lives on the stack, so show() has to return without
    // building anything or deleting the panel.
    SxSlideInComponent panel ("stylePanel", nullptr);
    panel.show ("Styles", nullptr, "Done");
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_EQ (panel.backdrop, nullptr);
}
