#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE sets up Xlib threading and its tolerant X error handler only inside a
// running JUCEApplication; window tests therefore run from initialise() of a
// small application and quit with the tests' result.
namespace
{
class GuiTestApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "CorvellaTests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // The tests run here, before the main loop, rather than from a posted
        // message: JUCE 7's Linux event loop keeps one list of due callbacks,
        // which a nested loop (tests run modal loops) empties under the outer
        // dispatch; the outer dispatch then waits for another event that never
        // comes after the quit message, and the run hangs with quit requested.
        const int result = RUN_ALL_TESTS();
        setApplicationReturnValue (result);
        quit();
    }

    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
};

juce::JUCEApplicationBase* createTestApplication() { return new GuiTestApplication(); }
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = &createTestApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
