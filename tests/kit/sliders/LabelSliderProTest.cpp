/*
 * Drives the captioned number sliders directly through their public callbacks, with no window on
 * screen. The shell comes first in the tests that build a slider, so it outlives the slider.
 * Slider changes go in at the inner slider, and the outcome is read from the number box, from the
 * listener's list of reports, or from the preview parented to the shell's main component.
 */
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/looks/SxLabel.h"

#include <gtest/gtest.h>

namespace
{
struct Owner final : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { reports.push_back (s->getValue()); }
    std::vector<double> reports;
};
} // namespace

TEST (LabelSliderPro, NumberTextTable)
{
    struct Case { double value; bool scaled; const char* text; };
    // Scaled values are multiplied by 100 and rounded with halves away from zero: 0.375 gives 37.5
    // and then "38", -0.005 gives -0.5 and then "-1". Unscaled values are cut toward zero, so 37.9
    // reads "37", and 1e12 stops at the largest int.
    const Case cases[] = {
        { 0.37, true, "37" }, { 0.375, true, "38" }, { 0.005, true, "1" }, { -0.005, true, "-1" },
        { 1.0, true, "100" }, { 37.9, false, "37" }, { -2.7, false, "-2" }, { 1e12, false, "2147483647" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SxLabelSliderPro::numberText (c.value, c.scaled), c.text) << c.value;
}

TEST (LabelSliderPro, RangeDecidesScalingAndLimits)
{
    testsupport::RecordingKitShell shell;
    SxLabelSliderPro s ("opacity", nullptr, "Brush Opacity");
    EXPECT_TRUE (s.isScaled());
    EXPECT_EQ (s.getNumberBox()->label->getText(), "+0");
    EXPECT_EQ (s.getCaption()->getName(), "SxLabelSliderProLabel");

    s.setRange (0.0, 1.0, 0.01);
    EXPECT_TRUE (s.isScaled());
    // The step of 0.01 passed to setRange is not kept; an interval of 0 leaves the value
    // continuous.
    EXPECT_EQ (s.getSlider()->getInterval(), 0.0);
    s.setValue (0.42, juce::dontSendNotification);
    EXPECT_EQ (s.getNumberBox()->label->getText(), "42");

    s.setRange (1.0, 400.0, 1.0);
    EXPECT_FALSE (s.isScaled());
    EXPECT_EQ (s.getNumberMinimum(), 1);
    EXPECT_EQ (s.getNumberMaximum(), 400);
    // With a step of 1 in force 120.6 would snap to 121, so "120" shows both the missing step and
    // the cut toward zero.
    s.setValue (120.6, juce::dontSendNotification);
    EXPECT_EQ (s.getNumberBox()->label->getText(), "120");
}

TEST (LabelSliderPro, OneReportPerGestureAndTypedNumbersCommitOnce)
{
    testsupport::RecordingKitShell shell;
    Owner owner;
    SxLabelSliderPro s ("opacity", nullptr, "Brush Opacity");
    s.addListener (&owner);
    s.setRange (0.0, 1.0, 0.0);

    // These stand for the moves of one drag: the number box follows them, but the owner hears
    // nothing until sliderDragEnded.
    for (double v : { 0.1, 0.2, 0.3 })
        s.getSlider()->setValue (v, juce::sendNotificationSync);
    EXPECT_TRUE (owner.reports.empty());
    EXPECT_EQ (s.getNumberBox()->label->getText(), "30");
    s.sliderDragEnded (s.getSlider());
    ASSERT_EQ (owner.reports.size(), 1u);

    // Typing moves the slider silently, 55 becoming 0.55 in a scaled range; ending the edit is
    // what reports.
    s.numberEntered ("55", 55);
    EXPECT_EQ (owner.reports.size(), 1u);
    EXPECT_DOUBLE_EQ (s.getSlider()->getValue(), 0.55);
    s.numberEditEnded ("60", 60);
    ASSERT_EQ (owner.reports.size(), 2u);
    EXPECT_DOUBLE_EQ (owner.reports.back(), 0.6);
}

TEST (BrushSizeSlider, PreviewAtZoomTwoAndGoneAfterTheDragOrWithTheSlider)
{
    testsupport::RecordingKitShell shell;
    shell.documentZoom = 2.0f;
    Owner owner;
    // Held by pointer so that the test can destroy the slider while its preview is still showing.
    auto slider = std::make_unique<SxBrushSizeSlider> ("brushSize", nullptr, "Brush Size");
    slider->addListener (&owner);
    slider->setRange (1.0, 400.0, 1.0);

    slider->getSlider()->setValue (50.0, juce::sendNotificationSync);
    auto* preview = slider->getPreview();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->getParentComponent(), &shell.getMainComponent());
    EXPECT_EQ (preview->getWidth(), 115);
    EXPECT_EQ (preview->getHeight(), 115);
    EXPECT_FLOAT_EQ (preview->getCircleDiameter(), 78.0f);

    slider->sliderDragEnded (slider->getSlider());
    EXPECT_EQ (slider->getPreview(), nullptr);
    EXPECT_EQ (shell.getMainComponent().getNumChildComponents(), 3); // the shell's own three
    EXPECT_EQ (owner.reports.size(), 1u);

    // A typed number never shows the preview.
    slider->numberEntered ("80", 80);
    testsupport::pumpMessages (30);
    EXPECT_EQ (slider->getPreview(), nullptr);

    slider->getSlider()->setValue (60.0, juce::sendNotificationSync);
    ASSERT_NE (slider->getPreview(), nullptr);
    // The preview's parent is the main component, not the slider, so the slider's destructor has
    // to take it down; otherwise a fourth child would remain.
    slider.reset();
    EXPECT_EQ (shell.getMainComponent().getNumChildComponents(), 3);
}
