/*
 * Exercises the round direction-and-distance control by calling its mouse handlers with made-up
 * events. A press or drag turns the pointer's offset from the centre into an angle and a distance
 * from 0 to 1 and writes both to the bound floats at once, while the owner is told on release.
 * Going the other way, update reads the floats and moves the thumb silently.
 */
#include "KitTestHelpers.h"
#include "kit/sliders/SxOffsetControl.h"

#include <gtest/gtest.h>

namespace
{
struct Owner final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { reported.add (c); }
    juce::Array<juce::Component*> reported;
};

// A 60-pixel control with the 38-pixel (double resolution) thumb: S 19, R 20.5, centre (30, 30).
struct OffsetFixture
{
    // Binding is done in the constructor body, by which time the owner and the floats declared
    // after the control have been initialised. Their starting value of 9 is no valid distance or
    // angle, so a press that failed to write would show.
    OffsetFixture()
    {
        control.setSize (60, 60);
        control.setBoundAngle (&angle);
        control.setBoundDistance (&distance);
        control.owner = &owner;
    }

    void press (float x, float y) { control.mouseDown (kittest::mouseEventOn (control, { x, y })); }
    void drag (float x, float y) { control.mouseDrag (kittest::mouseEventOn (control, { x, y })); }
    void release() { control.mouseUp (kittest::mouseEventOn (control)); }

    SxOffsetControl control { "offset" };
    Owner owner;
    float angle = 9.0f, distance = 9.0f;
};

constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

TEST (SxOffsetControl, DirectionsAndDistancesOfPresses)
{
    struct Case { float x, y, angle, distance; };

    // The thumb centre can travel (60 - 19) / 2 = 20.5 pixels. A press at x 40.25 is 10.25 from
    // the centre, which gives 0.5; presses beyond the circle keep their direction and are limited
    // to 1.
    for (const auto& c : { Case { 30, 30, 0, 0 },            // the exact centre
                           Case { 40.25f, 30, 0, 0.5f },     // right, halfway
                           Case { 30, 40.25f, pi / 2, 0.5f }, // down (clockwise on screen)
                           Case { 19.75f, 30, pi, 0.5f },    // left
                           Case { 30, -100, -pi / 2, 1 },     // outside: onto the circle, upwards
                           Case { 200, 200, pi / 4, 1 } })
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        OffsetFixture f;
        EXPECT_FLOAT_EQ (f.control.getThumbSize(), 19.0f);
        f.press (c.x, c.y);
        EXPECT_NEAR (f.angle, c.angle, 1.0e-5f);
        EXPECT_NEAR (f.distance, c.distance, 1.0e-5f);
        // The floats have already changed here, but the owner's report waits for the release.
        EXPECT_TRUE (f.owner.reported.isEmpty());
        f.release();
        EXPECT_EQ (f.owner.reported, juce::Array<juce::Component*> ({ &f.control }));
    }
}

TEST (SxOffsetControl, FixedRadiusKeepsTheThumbOnTheCircleEvenAtTheCentre)
{
    OffsetFixture f;
    f.control.fixedRadius = true;
    f.press (30, 30);
    // The centre has no direction, so the angle falls back to 0, pointing right, and the thumb
    // lands at 30 + 20.5 = 50.5.
    EXPECT_EQ (f.angle, 0.0f);
    EXPECT_FLOAT_EQ (f.distance, 1.0f);
    EXPECT_EQ (f.control.getThumbCentre(), juce::Point<float> (50.5f, 30.0f));
    // One pixel off centre would be a distance of about 0.05 without the fixed radius.
    f.drag (31, 30);
    EXPECT_FLOAT_EQ (f.distance, 1.0f);
}

TEST (SxOffsetControl, TheBubbleShowsWholeDegreesFromTheTop)
{
    struct Case { float x, y; const char* text; };
    juce::Component popupParent;
    popupParent.setSize (200, 200);

    // The bubble counts clockwise from the top while the stored angle starts at the right, so the
    // text is the angle in degrees plus 90, wrapped: -90 gives 0 and 180 gives 270.
    for (const auto& c : { Case { 30, 0, "0" }, Case { 60, 30, "90" }, Case { 30, 60, "180" }, Case { 0, 30, "270" } })
    {
        OffsetFixture f;
        f.control.fixedRadius = true;
        f.control.showPopup = true;
        f.control.popupParent = &popupParent;
        popupParent.addAndMakeVisible (f.control);
        // The press creates the bubble; the drag afterwards shows that its text is refreshed and
        // not just set once.
        f.press (40, 40);
        ASSERT_NE (f.control.popup, nullptr);
        EXPECT_EQ (f.control.popup->getParentComponent(), &popupParent);
        f.drag (c.x, c.y);
        EXPECT_EQ (f.control.popup->text, c.text);
        f.release();
        EXPECT_EQ (f.control.popup, nullptr);
        EXPECT_EQ (popupParent.getNumChildComponents(), 1); // the control only
    }
}

TEST (SxOffsetControl, UpdateMovesTheThumbWithoutTellingTheOwner)
{
    OffsetFixture f;
    f.angle = pi / 2;
    f.distance = 0.5f;
    f.control.update();
    EXPECT_NEAR (f.control.getThumbCentre().x, 30.0f, 1.0e-4f);
    // Half of the 20.5 pixel travel, straight down: 30 + 10.25 = 40.25.
    EXPECT_NEAR (f.control.getThumbCentre().y, 40.25f, 1.0e-4f);
    EXPECT_TRUE (f.owner.reported.isEmpty());
}

TEST (SxOffsetControl, UnboundValuesAndAControlNarrowerThanItsThumbAreSafe)
{
    SxOffsetControl control ("bare");
    // The travel would be (10 - 19) / 2, below zero, so the distance has to stay 0 and the angle
    // must not become NaN. No floats or owner are set either, so press, release and update must
    // cope with null.
    control.setSize (10, 10); // narrower than the thumb: no room to move
    control.mouseDown (kittest::mouseEventOn (control, { 8.0f, 3.0f }));
    control.mouseUp (kittest::mouseEventOn (control));
    EXPECT_EQ (control.getDistance(), 0.0f);
    control.update();
    EXPECT_TRUE (std::isfinite (control.getAngle()));
}
