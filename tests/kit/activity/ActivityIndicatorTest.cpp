/*
 * Checks the spinner's rotation by reading it back from the component's transform. A stepped clock
 * drives the ticks, so the angle after each one is known exactly. The cases cover a full turn and
 * beyond, stopping, freezing and restarting, and that the spinning and the still state draw
 * different pictures.
 */
#include "SteppedKitClock.h"
#include "kit/activity/ActivityIndicator.h"

#include <gtest/gtest.h>

namespace
{
// In a rotation matrix mat00 is the cosine and mat10 the sine, so atan2 gives the angle. The
// result lies between -pi and pi: step 9, at 202.5 degrees, comes back as -157.5.
float rotationOf (const juce::Component& c)
{
    const auto t = c.getTransform();
    return std::atan2 (t.mat10, t.mat00);
}

constexpr float stepRadians = juce::MathConstants<float>::twoPi / 16.0f; // 22.5 degrees
} // namespace

TEST (ActivityIndicator, SixteenStepsOfAStepEveryFiftyMillisecondsAboutItsCentre)
{
    testsupport::SteppedKitClock clock;
    juce::Component parent;
    ActivityIndicator indicator;
    parent.setSize (236, 169);
    parent.addAndMakeVisible (indicator);
    indicator.setBounds (65, 15, 100, 100);

    indicator.startSpinning();
    // The first tick shows step 0, still unrotated. Twenty ticks run past the full turn: tick 16
    // is back at 0 and tick 19 shows step 3, or 67.5 degrees.
    for (int tick = 0; tick < 20; ++tick)
    {
        clock.advance (ActivityIndicator::tickMs);
        const float expected = (float) (tick % 16) * stepRadians;
        // Sine and cosine are compared instead of the angles, because the same direction can come
        // back a full turn apart.
        EXPECT_NEAR (std::cos (rotationOf (indicator)), std::cos (expected), 1.0e-4f) << tick;
        EXPECT_NEAR (std::sin (rotationOf (indicator)), std::sin (expected), 1.0e-4f) << tick;
        // The centre stays where it is.
        const auto centre = juce::Point<float> (115.0f, 65.0f);
        // The transform works in the parent's coordinates, so the fixed point is 65 + 50, 15 + 50
        // and not the local (50, 50).
        auto moved = centre;
        indicator.getTransform().transformPoint (moved.x, moved.y);
        EXPECT_NEAR (moved.x, centre.x, 1.0e-3f);
        EXPECT_NEAR (moved.y, centre.y, 1.0e-3f);
    }
}

TEST (ActivityIndicator, StopKeepsTheAngleStillFreezesItAndStartRestartsFromZero)
{
    testsupport::SteppedKitClock clock;
    ActivityIndicator indicator;
    indicator.setBounds (0, 0, 100, 100);

    indicator.stopSpinning(); // never started: stays unrotated
    clock.advance (200);
    EXPECT_TRUE (indicator.getTransform().isIdentity());

    indicator.startSpinning();
    clock.advance (4 * ActivityIndicator::tickMs); // steps 0..3 shown
    indicator.stopSpinning();
    const float kept = rotationOf (indicator);
    EXPECT_NEAR (kept, 3 * stepRadians, 1.0e-4f);
    clock.advance (500);
    EXPECT_NEAR (rotationOf (indicator), kept, 1.0e-6f);

    indicator.startSpinning();
    // Freezing before the first tick shows that starting alone does not turn the picture back; the
    // old angle stays until a tick draws step 0.
    indicator.setStill (true);
    clock.advance (300);
    EXPECT_NEAR (rotationOf (indicator), kept, 1.0e-6f) << "still keeps the rotation it had";
    indicator.setStill (false);
    clock.advance (ActivityIndicator::tickMs);
    EXPECT_NEAR (rotationOf (indicator), 0.0f, 1.0e-6f) << "a start goes back to the unrotated step";
}

TEST (ActivityIndicator, StandInDrawsSomethingInBothStates)
{
    ActivityIndicator indicator;
    indicator.setBounds (0, 0, 100, 100);
    auto inkOf = [&]
    {
        const auto snap = indicator.createComponentSnapshot (indicator.getLocalBounds());
        int ink = 0;
        // Sampling every second pixel both ways gives 2500 samples for a 100 by 100 component, of
        // which more than 50 must be non-transparent.
        for (int y = 0; y < snap.getHeight(); y += 2)
            for (int x = 0; x < snap.getWidth(); x += 2)
                ink += snap.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return ink;
    };
    const int spinning = inkOf();
    indicator.setStill (true);
    const int still = inkOf();
    EXPECT_GT (spinning, 50);
    EXPECT_GT (still, 50);
    EXPECT_NE (spinning, still);
}
