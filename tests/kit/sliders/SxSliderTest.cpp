/*
 * Covers the basic slider at two levels. The first tests use the inner slider alone for text
 * conversion and bindings; the later ones put the whole row on a shown window and send it mouse
 * gestures. A drag touches the bound float at release, and the listener's report is posted, so the
 * tests pump messages before they read the log. Drags that end where they began leave both
 * untouched.
 */
#include "RecordingKitShell.h"
#include "SliderTestHelpers.h"
#include "SyntheticMouse.h"
#include "kit/layout/SxBounds.h"
#include "kit/sliders/SxSlider.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;
using testsupport::RecordingKitShell;
using testsupport::SyntheticMouse;

namespace
{
using slidertest::ReportLog;

// A container that listens to every nested child, as scrollers and lists do.
struct NestedListener final : public juce::MouseListener
{
    // A press already claimed by a slider still arrives here but is not counted, whereas drags and
    // releases are counted regardless.
    void mouseDown (const juce::MouseEvent& e) override { if (! SxPressConsumed::isConsumed (e)) ++presses; }
    void mouseDrag (const juce::MouseEvent&) override { ++drags; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, drags = 0, releases = 0;
};

// A slider row on a shown main window, bound to a float and listened to.
struct SliderOnScreen
{
    // The row is shown and bound before the update, which brings the slider to 0.3. The shell and
    // the float are declared ahead of the widget and so outlive it.
    SliderOnScreen()
    {
        shell.showOnDesktop();
        widget.setBounds (20, 20, 300, 20);
        shell.mainComponent.addAndMakeVisible (widget);
        widget.bindValue (&bound);
        widget.addListener (&log);
        widget.update();
    }

    ~SliderOnScreen() { shell.mainComponent.removeChildComponent (&widget); }

    // Gives the point over a value in the slider's own coordinates, at half its height, which is
    // what the synthetic mouse expects.
    juce::Point<float> at (double value) const
    {
        auto* s = widget.getSlider();
        return { s->getPositionOfValue (value), (float) s->getHeight() / 2.0f };
    }

    RecordingKitShell shell;
    float bound = 0.3f;
    SxSlider widget { "softnessSlider", nullptr };
    ReportLog log;
};
} // namespace

TEST (SxSliderBase, ValueTextFollowsTheRangeWidth)
{
    struct Case { double min, max, value; const char* text; };
    // Ranges narrower than 3 show percent, wider ones the plain number, and exactly 3 counts as
    // wide. Halves go to the even neighbour: 0.125 gives 12.5 and then "12", 0.375 gives 37.5 and
    // then "38", and 254.5 reads "254".
    const Case cases[] = {
        { 0, 1, 0.5, "50" },     { 0, 1, 1.0, "100" },   { 0, 1, 0.07, "7" },
        { 0, 1, 0.125, "12" },   { 0, 1, 0.375, "38" },  { -1, 1, -0.5, "-50" },
        { -1, 1, -0.37, "-37" }, { 0, 3, 1.5, "2" },     { 0, 100, 37.6, "38" },
        { 0, 255, 254.5, "254" },
    };

    for (const auto& c : cases)
    {
        SxSliderBase s ("s");
        s.setRange (c.min, c.max, c.max >= 100 ? 0.1 : 0.01);
        EXPECT_EQ (s.getTextFromValue (c.value), juce::String (c.text)) << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST (SxSliderBase, ValueTextKeepsTheSuffixAndSurvivesOddValues)
{
    SxSliderBase s ("s");
    s.setRange (0, 1, 0.01);
    s.setTextValueSuffix ("%");
    EXPECT_EQ (s.getTextFromValue (0.42), "42%");
    // NaN has no whole number to show and reads as 0, and a value too large for an int stops at
    // the largest one.
    EXPECT_EQ (SxSliderBase::formatValue (std::numeric_limits<double>::quiet_NaN(), 1.0, {}), "0");
    EXPECT_EQ (SxSliderBase::formatValue (1.0e300, 10.0, {}), juce::String (std::numeric_limits<int>::max()));
}

TEST (SxSliderBase, TypedTextIsReadAsPercentBelowAWidthOfThree)
{
    struct Case { double max; const char* text; double value; };
    // Leading spaces and plus signs are skipped, even doubled or followed by a space, and text
    // without a number reads as 0. "75" means 0.75 in a range of width 1, but "2" stays 2.0 once
    // the width reaches 3.
    const Case cases[] = {
        { 1, "75", 0.75 }, { 1, "+ 40", 0.4 }, { 1, "abc", 0.0 }, { 1, "  12.5", 0.125 },
        { 3, "2", 2.0 },   { 100, "++7", 7.0 },
    };

    for (const auto& c : cases)
    {
        SxSliderBase s ("s");
        s.setRange (0, c.max, 0.01);
        EXPECT_DOUBLE_EQ (s.getValueFromText (c.text), c.value) << c.text;
    }
}

TEST (SxSliderBase, BindingsAreWrittenOnNotifyingChangesAndReadByUpdate)
{
    SxSliderBase s ("s");
    s.setRange (0, 300, 1);
    float f = 0.0f;
    juce::uint8 b = 0;

    s.bindFloat (&f);
    s.setValue (42, juce::dontSendNotification);
    EXPECT_EQ (f, 0.0f) << "a silent change writes nothing";
    s.setValue (43, juce::sendNotificationSync);
    EXPECT_EQ (f, 43.0f);

    s.bindByte (&b);
    EXPECT_EQ (s.getBoundFloat(), nullptr) << "binding a byte drops the float";
    // The step of 1 first snaps 260.7 to 261, and 261 - 256 leaves 5 in the byte.
    s.setValue (260.7, juce::sendNotificationSync);
    EXPECT_EQ (b, 5) << "the low 8 bits of the truncated value";
    EXPECT_EQ (f, 43.0f);

    // Both set: the float is applied first, then the byte, which wins.
    f = 100.0f;
    b = 7;
    // The order matters: binding a byte drops the float, but binding a float keeps the byte, so
    // this is the way to have both set.
    s.bindFloat (&f);
    s.updateFromBoundValue();
    EXPECT_EQ (s.getValue(), 7.0);
    EXPECT_EQ (f, 100.0f) << "update writes nothing back";
}

TEST (SxSlider, ConstructionGivesTheKitDefaults)
{
    RecordingKitShell shell;
    SxSlider w ("hueVarianceSlider", nullptr);
    auto* s = w.getSlider();
    EXPECT_EQ (w.getName(), "hueVarianceSlider");
    EXPECT_EQ (s->getName(), "hueVarianceSlider");
    EXPECT_EQ (s->getMinimum(), 0.0);
    EXPECT_EQ (s->getMaximum(), 1.0);
    EXPECT_EQ (s->getInterval(), 0.01);
    EXPECT_EQ (s->getValue(), 0.5);
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (s->isScrollWheelEnabled());
    // The slider's right edge stops 5 pixels short of the parent's width.
    EXPECT_EQ (SxBounds::get (*s), "0, 0, left + parent.width - 5, top + 20");

    float f = 0.25f;
    w.bindValue (&f);
    EXPECT_EQ (s->getValue(), 0.5) << "binding does not read";
    // Adding a null listener has to be tolerated.
    w.addListener (nullptr);
}

TEST (SxSlider, UpdateMovesTheThumbWithoutWritingOrReporting)
{
    SliderOnScreen t;
    t.bound = 0.25f;
    t.widget.update();
    pumpMessages();
    EXPECT_DOUBLE_EQ (t.widget.getSlider()->getValue(), 0.25);
    EXPECT_EQ (t.bound, 0.25f);
    EXPECT_TRUE (t.log.names.isEmpty());
}

TEST (SxSlider, ADragThatReturnsToItsStartReportsNothing)
{
    SliderOnScreen t;
    SyntheticMouse mouse (*t.widget.getSlider());
    // The value at release is compared with the one at the press, so passing through 0.7 on the
    // way does not count as a change.
    mouse.gesture ({ t.at (0.3), t.at (0.7), t.at (0.3) });
    pumpMessages();
    EXPECT_TRUE (t.log.names.isEmpty());
    EXPECT_EQ (t.bound, 0.3f);

    mouse.gesture ({ t.at (0.3) });
    pumpMessages();
    EXPECT_TRUE (t.log.names.isEmpty()) << "a click without movement";
}

TEST (SxSlider, ADragToANewValueWritesOnceAtReleaseAndReportsOnce)
{
    SliderOnScreen t;
    SyntheticMouse mouse (*t.widget.getSlider());
    mouse.press (t.at (0.3));
    mouse.dragTo (t.at (0.5));
    mouse.dragTo (t.at (0.7));
    // Pumping here gives a report posted too early the chance to arrive, so the empty log below
    // means something.
    pumpMessages();
    EXPECT_EQ (t.bound, 0.3f) << "nothing is written while dragging";
    EXPECT_TRUE (t.log.names.isEmpty());

    // The value bubble shows the percentage on the main component while the button is down.
    auto* bubble = t.shell.mainComponent.getChildComponent (t.shell.mainComponent.getNumChildComponents() - 1);
    ASSERT_NE (bubble, nullptr);
    EXPECT_NE (dynamic_cast<juce::BubbleComponent*> (bubble), nullptr);

    mouse.release();
    EXPECT_NEAR (t.bound, 0.7f, 1.0e-6f) << "written at once on release";
    EXPECT_TRUE (t.log.names.isEmpty()) << "the report is posted";
    pumpMessages();
    EXPECT_EQ (t.log.names, juce::StringArray ({ "softnessSlider" }));
    // A second round of messages would bring out a duplicate report.
    pumpMessages();
    EXPECT_EQ (t.log.names.size(), 1);
}

TEST (SxSlider, ADisabledSliderIgnoresTheMouse)
{
    SliderOnScreen t;
    t.widget.setSliderEnabled (false);
    SyntheticMouse mouse (*t.widget.getSlider());
    mouse.gesture ({ t.at (0.3), t.at (0.8) });
    pumpMessages();
    EXPECT_EQ (t.bound, 0.3f);
    EXPECT_TRUE (t.log.names.isEmpty());
}

TEST (SxSlider, AContainerListeningToNestedChildrenDoesNotGetTheSliderPress)
{
    SliderOnScreen t;
    NestedListener container;
    // The true asks for events from nested children as well, so the slider's mouse events reach
    // the container.
    t.shell.mainComponent.addMouseListener (&container, true);
    juce::Label label ("label", "text");
    label.setBounds (20, 60, 100, 20);
    t.shell.mainComponent.addAndMakeVisible (label);

    // The slider marks its press as consumed, which keeps a container from starting its own drag;
    // the later events of the gesture carry on to it as usual.
    SyntheticMouse (*t.widget.getSlider()).gesture ({ t.at (0.3), t.at (0.6) });
    EXPECT_EQ (container.presses, 0);
    EXPECT_GE (container.drags, 1);
    EXPECT_EQ (container.releases, 1);

    SyntheticMouse (label).gesture ({ { 5.0f, 5.0f } });
    EXPECT_EQ (container.presses, 1) << "other presses still reach the container";

    // The container and label are destroyed before the fixture, so the main component must let go
    // of them first.
    t.shell.mainComponent.removeMouseListener (&container);
    t.shell.mainComponent.removeChildComponent (&label);
}
