/*
 * Checks what SxComponent adds to a plain JUCE component: it deletes its attached children,
 * releases a look-and-feel from them, lets clicks through at opacity zero, reports a release
 * blocked by a modal overlay, and can delete itself later. Small helper components log their
 * destruction or count mouse events, so the tests can read the effects afterwards. Click tests put
 * the recording shell on the desktop first, because pressAndRelease sends its events through the
 * window's peer. The blocked release also needs the stepped clock, since it is noticed by a timed
 * watch.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/SxComponent.h"

#include <gtest/gtest.h>

namespace
{
// Writes its name to the log when destroyed, which makes the order of deletion visible. The log is
// held by reference and must outlive the child.
class LoggingChild final : public juce::Component
{
public:
    LoggingChild (juce::StringArray& l, const juce::String& name) : juce::Component (name), log (l) {}
    ~LoggingChild() override { log.add (getName()); }
    juce::StringArray& log;
};

// Counts what reaches it. The blue fill has no red in it, so red in a snapshot must come from a
// cover above.
class ClickTarget final : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::blue); }
    int presses = 0, releases = 0;
};

class RedCover final : public SxComponent
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

struct CountingModelInput final : public SxModelInputCallback
{
    void handleModelInput (SxComponent* s) override { sources.push_back (s); }
    std::vector<SxComponent*> sources;
};

// Sends a left press and a release 30 ms later at a point given in the window's own coordinates.
// The point goes through screen coordinates to those of the peer, and the empty modifiers of the
// second event mean that the button is up. A failed ASSERT leaves only this helper, not the
// calling test.
void pressAndRelease (juce::Component& window, juce::Point<float> where)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto t = juce::Time::currentTimeMillis();
    const auto local = peer->globalToLocal (window.localPointToGlobal (where));
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, t);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, t + 30);
}
} // namespace

TEST (SxComponent, DeletesItsChildrenLastAddedFirstAndOnlyThoseStillAttached)
{
    juce::StringArray log;
    auto* removed = new LoggingChild (log, "b");
    {
        SxComponent parent ("parent");
        parent.addAndMakeVisible (new LoggingChild (log, "a"));
        parent.addAndMakeVisible (removed);
        parent.addAndMakeVisible (new LoggingChild (log, "c"));
        // Detaching hands ownership back to the test, so the parent's destructor deletes c and
        // then a, and b must be deleted by hand below.
        parent.removeChildComponent (removed);
    }
    EXPECT_EQ (log, juce::StringArray ({ "c", "a" }));
    delete removed;
    EXPECT_EQ (log, juce::StringArray ({ "c", "a", "b" }));
}

TEST (SxComponent, AnEmptyNameIsAllowedAndUpdateReportsNothing)
{
    testsupport::RecordingKitShell shell;
    SxComponent c;
    EXPECT_TRUE (c.getName().isEmpty());
    c.update();
    EXPECT_TRUE (shell.overlayCalls.empty());
}

TEST (SxComponent, ALookAndFeelMemberIsReleasedFromChildrenBeforeItDies)
{
    struct Panel final : public SxComponent
    {
        Panel()
        {
            child = new juce::Label ("label");
            addAndMakeVisible (child);
            child->setLookAndFeel (&look);
        }
        // Must happen in this destructor: members die before the base class destructor runs, and
        // it is the base that deletes the label. Without the release the label would still point
        // at a destroyed look when its turn comes.
        ~Panel() override { releaseLookAndFeel (look); }
        juce::LookAndFeel_V4 look;
        juce::Label* child;
    };

    juce::Component::SafePointer<juce::Label> label;
    {
        Panel panel;
        label = panel.child;
        EXPECT_EQ (&label->getLookAndFeel(), &panel.look);
        // The panel's destructor releases the same look again, so a repeated release has to be
        // harmless.
        panel.releaseLookAndFeel (panel.look);
        EXPECT_NE (&label->getLookAndFeel(), &panel.look);
    }
    // The label was created with new and never deleted here; the base class did it together with
    // the panel.
    EXPECT_EQ (label.getComponent(), nullptr);
}

TEST (SxComponent, AtOpacityZeroItIsNeitherHitNorPainted)
{
    juce::Component parent;
    parent.setSize (100, 100);
    parent.setVisible (true);
    ClickTarget below;
    RedCover cover;
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (cover);
    below.setBounds (0, 0, 100, 100);
    cover.setBounds (0, 0, 100, 100);

    struct Case { float alpha; juce::Component* hit; juce::Colour painted; };
    // The cover lies above the blue target. Exactly zero gives up both the hit and the painting,
    // while 0.01 already takes the click.
    const Case cases[] = {
        { 0.0f, &below, juce::Colours::blue },
        { 0.01f, &cover, juce::Colours::red },
        { 1.0f, &cover, juce::Colours::red },
    };

    for (const auto& c : cases)
    {
        cover.setAlpha (c.alpha);
        EXPECT_EQ (parent.getComponentAt (50, 50), c.hit) << c.alpha;
        const auto pixel = parent.createComponentSnapshot (parent.getLocalBounds()).getPixelAt (50, 50);

        // At the two ends the pixel is purely one colour and can be compared exactly. At 0.01 it
        // is a blend with a red of about 3 in 255, which depends on rounding, so it is only
        // checked to be above 0.
        if (c.alpha == 0.0f || c.alpha == 1.0f)
        {
            EXPECT_EQ (pixel, c.painted) << c.alpha;
        }
        else
        {
            EXPECT_GT (pixel.getRed(), 0) << c.alpha; // faintly painted over the blue
        }
    }
}

TEST (SxComponent, AClickThroughAnInvisibleCoverReachesTheComponentBelow)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    ClickTarget below;
    RedCover cover;
    shell.effectControlComponent.addAndMakeVisible (below);
    shell.effectControlComponent.addAndMakeVisible (cover);
    below.setBounds (0, 0, 100, 100);
    cover.setBounds (0, 0, 100, 100);
    shell.showOnDesktop();

    cover.setAlpha (0.0f);
    // getBounds() is relative to the parent, so adding its top left turns the local point (50, 50)
    // into the window coordinates that pressAndRelease expects.
    pressAndRelease (shell.mainComponent, shell.effectControlComponent.getBounds().getTopLeft().toFloat() + juce::Point<float> (50, 50));
    EXPECT_EQ (below.presses, 1);

    cover.setAlpha (0.5f);
    pressAndRelease (shell.mainComponent, shell.effectControlComponent.getBounds().getTopLeft().toFloat() + juce::Point<float> (50, 50));
    // At half opacity the cover takes the press itself, so the count below stays at 1.
    EXPECT_EQ (below.presses, 1);
    shell.effectControlComponent.removeAllChildren();
}

TEST (SxComponent, AReleaseBlockedByAModalComponentReachesItsHookOnce)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    ClickTarget blocked;
    SxComponent overlay ("overlay");
    CountingModelInput hook;
    shell.documentView.addAndMakeVisible (blocked);
    blocked.setBounds (0, 0, 200, 200);
    shell.mainComponent.addAndMakeVisible (overlay);
    // The overlay is placed away from the blocked component, so the click at (50, 50) misses it
    // and is stopped by the modal state rather than by being covered.
    overlay.setBounds (400, 300, 100, 100);
    shell.showOnDesktop();

    overlay.modelInputCallback = &hook;
    shell.showOverlay (&overlay, false);
    ASSERT_TRUE (overlay.isCurrentlyModal());

    pressAndRelease (shell.mainComponent, { 50.0f, 50.0f });
    EXPECT_EQ (blocked.presses, 0);
    EXPECT_EQ (blocked.releases, 0);
    EXPECT_TRUE (hook.sources.empty()); // the release is seen on the next watch tick

    clock.advance (100);
    ASSERT_EQ (hook.sources.size(), 1u);
    // The hook is given the modal overlay as its source, not the component that was clicked.
    EXPECT_EQ (hook.sources[0], &overlay);

    // A further tick without a new release must not report the old one again.
    clock.advance (100);
    EXPECT_EQ (hook.sources.size(), 1u);

    // Without a callback a blocked release changes nothing and still reaches nobody.
    overlay.modelInputCallback = nullptr;
    pressAndRelease (shell.mainComponent, { 60.0f, 60.0f });
    clock.advance (100);
    EXPECT_EQ (blocked.releases, 0);
    EXPECT_EQ (hook.sources.size(), 1u);

    // Once the overlay is gone, clicks reach the component again and the hook stays quiet.
    overlay.modelInputCallback = &hook;
    shell.hideOverlay (&overlay);
    pressAndRelease (shell.mainComponent, { 50.0f, 50.0f });
    clock.advance (100);
    EXPECT_EQ (blocked.presses, 1);
    EXPECT_EQ (blocked.releases, 1);
    EXPECT_EQ (hook.sources.size(), 1u);

    shell.mainComponent.removeChildComponent (&overlay);
    shell.documentView.removeAllChildren();
}

TEST (SxComponent, DeleteLaterWaitsUntilTheCurrentEventIsHandled)
{
    juce::Component::SafePointer<SxComponent> later (new SxComponent ("transient"));
    later->deleteLater();
    EXPECT_NE (later.getComponent(), nullptr);

    // The deletion is deferred to the message loop, so the loop has to run. It stops as soon as
    // the safe pointer turns null, and gives up after about 100 ms.
    for (int i = 0; i < 20 && later != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (later.getComponent(), nullptr);
}
