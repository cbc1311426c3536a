/*
 * Tests the bipolar slider and the red, green and blue row: how they lay themselves out, what they
 * are called, and which bound float a change goes to. Captions and marks have no accessors in use
 * here, so they are found among the row's direct children by name or type. The final drag goes
 * through a shown window and shows that one channel can change and report without disturbing its
 * neighbours.
 */
#include "RecordingKitShell.h"
#include "SliderTestHelpers.h"
#include "SyntheticMouse.h"
#include "kit/layout/SxBounds.h"
#include "kit/sliders/SxNegativeToOneLabelSlider.h"
#include "kit/sliders/SxRGBSlider.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;
using testsupport::RecordingKitShell;
using testsupport::SyntheticMouse;

namespace
{
using slidertest::ReportLog;

// Searches direct children in order and returns the first with that name, or null, so callers
// check the result before using it.
juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}
} // namespace

TEST (SxNegativeToOneLabelSlider, IsBipolarWithItsCaptionsAndLayout)
{
    RecordingKitShell shell;
    juce::Component panel;
    panel.setSize (253, 100);
    SxNegativeToOneLabelSlider w ("hueShiftSlider", nullptr, "Color Shift", {});
    panel.addAndMakeVisible (w);

    auto* s = w.getSlider();
    EXPECT_EQ (s->getMinimum(), -1.0);
    EXPECT_EQ (s->getMaximum(), 1.0);
    EXPECT_EQ (s->getValue(), 0.0);
    // The range from -1 to 1 is 2 wide, below the limit of 3, so the text is in percent.
    EXPECT_EQ (s->getTextFromValue (-0.37), "-37");
    EXPECT_EQ (s->getTextFromValue (1.0), "100");
    EXPECT_EQ (s->getComponentID(), "sliderControlComponent");
    // The row ends 5 pixels short of the 253 pixel panel, and the slider, starting at 5, fills the
    // remaining 243.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 248, 44));
    EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (5, 10, 243, 34));

    auto* left = dynamic_cast<juce::Label*> (childNamed (w, "SxNegativeToOneLabelSliderLabel"));
    auto* right = dynamic_cast<juce::Label*> (childNamed (w, "SxNegativeToOneLabelSliderLabel2"));
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);
    EXPECT_EQ (left->getText(), "Color Shift");
    EXPECT_EQ (left->getBounds(), juce::Rectangle<int> (0, 0, 190, 23));
    EXPECT_EQ (right->getBounds(), juce::Rectangle<int> (248 - 53, 0, 190, 23));
    bool clicks = true, childClicks = true;
    left->getInterceptsMouseClicks (clicks, childClicks);
    // The caption reaches down to y 23 and the slider begins at y 10, so a caption that took
    // clicks would block the upper part of the track.
    EXPECT_FALSE (clicks);

    // The centre mark: 2 pixels wide, behind the slider, centred (plus 3) under the track.
    juce::ImageComponent* mark = nullptr;
    for (auto* c : w.getChildren())
        if (auto* i = dynamic_cast<juce::ImageComponent*> (c))
            mark = i;
    ASSERT_NE (mark, nullptr);
    // 248 / 2 - 1 + 3 puts the mark at x 126, and 26 + 18 ends it at the row's bottom, 44.
    EXPECT_EQ (mark->getBounds(), juce::Rectangle<int> (248 / 2 - 1 + 3, 26, 2, 18));
    // Lower child indexes are painted first, so the thumb passes over the mark.
    EXPECT_LT (w.getIndexOfChildComponent (mark), w.getIndexOfChildComponent (s));
    EXPECT_TRUE (mark->getImage().isValid());
}

TEST (SxRGBSlider, ThirdsOfTheRowWithCentredCaptions)
{
    RecordingKitShell shell;
    SxRGBSlider w ("redGreenBlueSlider", nullptr, "RGB", false);
    w.setBounds (0, 0, 300, 44);

    // The slider right edges fall near the thirds of 300: red runs from 5 to 105, green from there
    // to 200 and blue to 300. Green is 95 wide because red's inset pushes its start along by 5.
    EXPECT_EQ (w.getRedSlider()->getBounds(), juce::Rectangle<int> (5, 10, 100, 34));
    EXPECT_EQ (w.getGreenSlider()->getBounds(), juce::Rectangle<int> (105, 10, 95, 34));
    EXPECT_EQ (w.getBlueSlider()->getBounds(), juce::Rectangle<int> (200, 10, 100, 34));
    // The bounds text contains a tab, which the parser has to accept as a space; the height of 34
    // above shows that it does.
    EXPECT_TRUE (SxBounds::get (*w.getGreenSlider()).contains ("top +\t34"));

    auto* green = childNamed (w, "SxRGBSliderGreenLabel");
    ASSERT_NE (green, nullptr);
    // Centres of whole-pixel rectangles are rounded, so a difference of one pixel is allowed.
    EXPECT_NEAR (green->getBounds().getCentreX(), w.getGreenSlider()->getBounds().getCentreX(), 1);
    EXPECT_EQ (w.getGreenSlider()->getName(), "redGreenBlueSliderGreen");
    EXPECT_EQ (w.getBlueSlider()->getName(), "redGreenBlueSliderBlue");
    EXPECT_EQ (w.getRedSlider()->getTooltip(), "Red Filter Strength.");
    EXPECT_EQ (w.getBlueSlider()->getTooltip(), "Blue Filter Strength.");
}

TEST (SxRGBSlider, CompactLayoutPutsALetterLeftOfEachSlider)
{
    RecordingKitShell shell;
    SxRGBSlider w ("rgb", nullptr, "RGB", true);
    w.setBounds (0, 0, 300, 34);

    // The sliders start 105 pixels apart, at 15, 120 and 225, and 75 of width brings the last one
    // exactly to 300.
    EXPECT_EQ (w.getRedSlider()->getBounds(), juce::Rectangle<int> (15, 0, 75, 34));
    EXPECT_EQ (w.getGreenSlider()->getBounds(), juce::Rectangle<int> (120, 0, 75, 34));
    EXPECT_EQ (w.getBlueSlider()->getBounds(), juce::Rectangle<int> (225, 0, 75, 34));
    auto* b = dynamic_cast<juce::Label*> (childNamed (w, "SxRGBSliderBlueLabel"));
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getText(), "B");
    // The letter starts 15 pixels left of its slider at 225; its box is 20 wide and so overlaps
    // the slider by 5.
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (210, 5, 20, 23));
}

TEST (SxRGBSlider, BindingsFollowTheChannelWhateverTheCallOrder)
{
    RecordingKitShell shell;
    SxRGBSlider w ("rgb", nullptr, "RGB", false);
    float rgb[3] = { 0.1f, 0.2f, 0.3f };
    // Bound out of order on purpose, so that a row which handed out its sliders by call order
    // would mix up the channels.
    w.bindBlue (&rgb[2]);
    w.bindRed (&rgb[0]);
    w.bindGreen (&rgb[1]);
    w.update();
    EXPECT_FLOAT_EQ ((float) w.getRedSlider()->getValue(), 0.1f);
    EXPECT_FLOAT_EQ ((float) w.getGreenSlider()->getValue(), 0.2f);
    EXPECT_FLOAT_EQ ((float) w.getBlueSlider()->getValue(), 0.3f);
}

TEST (SxRGBSlider, AGreenDragReportsTheGreenSliderOnceOnRelease)
{
    RecordingKitShell shell;
    shell.showOnDesktop();
    SxRGBSlider w ("redGreenBlueSlider", nullptr, "RGB", false);
    w.setBounds (10, 10, 300, 44);
    shell.mainComponent.addAndMakeVisible (w);
    float rgb[3] = { 0.5f, 0.5f, 0.5f };
    w.bindRed (&rgb[0]);
    w.bindGreen (&rgb[1]);
    w.bindBlue (&rgb[2]);
    // Moves the sliders to the bound 0.5 first, so that the gesture starts on green's thumb.
    w.update();
    ReportLog log;
    w.addListener (&log);

    auto* g = w.getGreenSlider();
    const float y = (float) g->getHeight() / 2.0f;
    SyntheticMouse (*g).gesture ({ { g->getPositionOfValue (0.5), y }, { g->getPositionOfValue (0.9), y } });
    pumpMessages();

    // The report carries the name of the channel's own slider and not that of the row, which is
    // how a listener can tell the three apart.
    EXPECT_EQ (log.names, juce::StringArray ({ "redGreenBlueSliderGreen" }));
    EXPECT_NEAR (rgb[1], 0.9f, 1.0e-6f);
    EXPECT_EQ (rgb[0], 0.5f);
    EXPECT_EQ (rgb[2], 0.5f);
    shell.mainComponent.removeChildComponent (&w);
}

TEST (SxRGBSlider, DisablingReachesAllThreeSliders)
{
    RecordingKitShell shell;
    SxRGBSlider w ("rgb", nullptr, "RGB", false);
    // Disabling is requested on the row, but has to show on the inner sliders, since they are what
    // receives the mouse.
    w.setSliderEnabled (false);
    EXPECT_FALSE (w.getRedSlider()->isEnabled());
    EXPECT_FALSE (w.getGreenSlider()->isEnabled());
    EXPECT_FALSE (w.getBlueSlider()->isEnabled());
}
