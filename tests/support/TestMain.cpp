#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Tests without windows still get a message manager, so that code posting
// messages or using timers can be constructed.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
