/*
 * These tests cover the looks of the main window and of the main component: popup items, tooltips,
 * menu bar items and the alert sound. Drawing goes into images of a known background colour, and
 * the expected pixels are worked out from that colour and the opacity. For the alert sound a
 * counter takes the place of the system beep while standard output is diverted into a pipe, so a
 * test can tell how often the bell rang and that nothing was printed. The beep handler and the
 * looks set on components have to be put back before the locals they refer to go away.
 */
#include "RecordingKitShell.h"
#include "kit/looks/SxMainLookAndFeel.h"
#include "kit/looks/SxMainWindowLookAndFeel.h"
#include "kit/looks/SxPopupMenuItemDrawing.h"
#include "kit/looks/SystemBeep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// Paints one popup item of w x h into a menu-grey image and returns the image.
juce::Image paintItem (juce::LookAndFeel_V2& look, int w, int h, bool highlighted, bool active,
                       const juce::Colour* ownColour = nullptr)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // An opaque base gives translucent colours a known value to blend with; the opacity check on
    // inactive items counts on 0x80 in each channel.
    g.fillAll (juce::Colour (0xff808080));
    look.drawPopupMenuItem (g, { 0, 0, w, h }, false, active, highlighted, false, false, "Item", {}, nullptr,
                            ownColour);
    return image;
}

// Collects what is written to standard output while it lives.
class StdoutCapture
{
public:
    // Points descriptor 1 at a pipe and keeps a copy of the real one. The text waits in the pipe
    // until finish reads it, and finish also restores standard output, so each capture needs
    // exactly one call to it.
    StdoutCapture()
    {
        // Text already buffered belongs to the real output and would otherwise end up in the pipe.
        std::fflush (stdout);
        saved = ::dup (1);
        EXPECT_EQ (::pipe (fds), 0);
        ::dup2 (fds[1], 1);
    }
    juce::String finish()
    {
        // Pushes what is still buffered into the pipe before descriptor 1 is switched back.
        std::fflush (stdout);
        ::dup2 (saved, 1);
        ::close (saved);
        ::close (fds[1]);
        juce::MemoryBlock read;
        char buffer[256];
        // Both write ends are closed by now, one by restoring descriptor 1 and one directly. That
        // lets read return 0 once the pipe is empty instead of waiting for more.
        for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
            read.append (buffer, (size_t) n);
        ::close (fds[0]);
        return read.toString();
    }

private:
    // fds[0] is the end that is read and fds[1] the end that is written.
    int fds[2] {}, saved = -1;
};
} // namespace

TEST (SxPopupMenuItemLayout, ATwentyPixelItemShrinksItsTextAndPlacesBorderAndArrow)
{
    juce::LookAndFeel_V2 framework;
    const auto font = framework.getPopupMenuFont();
    // The numbers below hold only for a 17 pixel menu font, so the test stops if the framework
    // supplies another.
    ASSERT_FLOAT_EQ (font.getHeight(), 17.0f);

    const SxPopupMenuItemLayout small (200, 20, font);
    // An item has room for a font of its height / 1.3. For 20 that is about 15.4, less than 17, so
    // the font shrinks; for 24 it is about 18.5, so the font stays at 17.
    EXPECT_NEAR (small.font.getHeight(), 20.0f / 1.3f, 1.0e-4);
    // The border is five quarters of the item's height: 20 gives 25, and 24 gives 30 below.
    EXPECT_EQ (small.leftBorder, 25);
    EXPECT_EQ (small.textArea.getX(), 25);
    EXPECT_FLOAT_EQ (small.arrowX, 200.0f - 12.0f);
    // The arrow keeps the unshrunk font's size.
    EXPECT_FLOAT_EQ (small.arrowSize, 0.6f * font.getAscent());

    const SxPopupMenuItemLayout tall (200, 24, font);
    EXPECT_FLOAT_EQ (tall.font.getHeight(), 17.0f);
    EXPECT_EQ (tall.leftBorder, 30);
}

TEST (SxMainLookAndFeels, HighlightsFillEdgeToEdgeInTheWindowAndInsetInTheComponent)
{
    SxMainWindowLookAndFeel window;
    SxMainLookAndFeel component;

    const auto w = paintItem (window, 120, 22, true, true);
    // These are the first and last pixels of the 120 x 22 item, so the highlight leaves no margin.
    EXPECT_EQ (w.getPixelAt (0, 0), juce::Colour (0xff5e5e5e));
    EXPECT_EQ (w.getPixelAt (119, 21), juce::Colour (0xff5e5e5e));

    const auto c = paintItem (component, 120, 22, true, true);
    // The corner keeps the menu's grey while pixel (1, 1) is filled, which makes the inset one
    // pixel wide.
    EXPECT_EQ (c.getPixelAt (0, 0), juce::Colour (0xff808080));
    const auto fill = juce::Colour (0xff808080).overlaidWith (component.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_NEAR (c.getPixelAt (1, 1).getRed(), fill.getRed(), 1);
    EXPECT_NEAR (c.getPixelAt (1, 1).getBlue(), fill.getBlue(), 1);
}

TEST (SxMainLookAndFeels, WindowMenusDrawEveryItemInWhitesmokeAndInactiveItemsFaint)
{
    SxMainWindowLookAndFeel window;
    const juce::Colour red (0xffff0000);
    const auto own = paintItem (window, 120, 22, false, true, &red);
    bool sawRed = false, sawWhitesmoke = false;
    for (int y = 0; y < own.getHeight(); ++y)
        for (int x = 0; x < own.getWidth(); ++x)
        {
            const auto p = own.getPixelAt (x, y);
            // Neither the grey, with green at 128, nor whitesmoke, with green at 245, can pass as
            // red here.
            sawRed |= p.getRed() > 200 && p.getGreen() < 80;
            sawWhitesmoke |= p == juce::Colour (0xfff5f5f5);
        }
    EXPECT_FALSE (sawRed);
    EXPECT_TRUE (sawWhitesmoke);

    // At opacity 0.3 the text never reaches full whitesmoke over the grey.
    const auto inactive = paintItem (window, 120, 22, false, false);
    int brightest = 0;
    for (int y = 0; y < inactive.getHeight(); ++y)
        for (int x = 0; x < inactive.getWidth(); ++x)
            brightest = juce::jmax (brightest, (int) inactive.getPixelAt (x, y).getRed());
    EXPECT_GT (brightest, 0x80);
    // Whitesmoke is 245 and the grey 128, a distance of 117. At 0.3 that adds 35.1, rounded up to
    // 36, and 1 more for blending gives a limit of 165.
    EXPECT_LE (brightest, 0x80 + (int) std::ceil (0.3 * (0xf5 - 0x80)) + 1);
}

TEST (SxMainLookAndFeel, ATooltipIsItsLayoutPlusFourPixelsAround)
{
    EXPECT_EQ (SxMainLookAndFeel::tooltipSizeFor (100.0f, 15.0f), juce::Point<int> (108, 23));
    // Fractions are cut off after the margin is added: 108.7 becomes 108 and 23.4 becomes 23.
    EXPECT_EQ (SxMainLookAndFeel::tooltipSizeFor (100.7f, 15.4f), juce::Point<int> (108, 23));

    // A long text wraps into lines no wider than 300 pixels.
    const auto layout = SxMainLookAndFeel::layoutTooltip (juce::String::repeatedString ("word ", 60), juce::Colours::white);
    EXPECT_LE (layout.getWidth(), 300.0f);
    EXPECT_GT (layout.getNumLines(), 1);

    SxMainLookAndFeel look;
    const auto bounds = look.getTooltipBounds ("Tip", { 10, 10 }, { 0, 0, 1000, 1000 });
    const auto shortLayout = SxMainLookAndFeel::layoutTooltip ("Tip", juce::Colours::white);
    EXPECT_EQ (bounds.getWidth(), (int) (shortLayout.getWidth() + 8.0f));
    EXPECT_EQ (bounds.getHeight(), (int) (shortLayout.getHeight() + 8.0f));
}

TEST (SxMainLookAndFeel, AClickOutsideAnOverlayBeepsOnlyWithTheSwitchOnAndNeverOnStdout)
{
    testsupport::RecordingKitShell shell;
    shell.showOnDesktop();
    int beeps = 0;
    // The handler refers to a local counter, so it has to be replaced before this test returns.
    setSystemBeepForTests ([&beeps] { ++beeps; });

    SxMainLookAndFeel look;
    shell.getMainComponent().setLookAndFeel (&look);
    juce::Component overlay;
    overlay.setBounds (10, 10, 50, 50);
    shell.getMainComponent().addAndMakeVisible (overlay);

    for (const bool switchOn : { false, true })
    {
        shell.showOverlay (&overlay, switchOn);
        // Reset after the overlay is shown, so that only the two calls below are counted.
        beeps = 0;
        StdoutCapture capture;
        // What JUCE does when a press reaches a component behind the modal one.
        shell.getMainComponent().getChildComponent (0)->inputAttemptWhenModal();
        overlay.inputAttemptWhenModal();
        // Calling finish before the next check also brings standard output back, so a failure
        // message there reaches the real output.
        EXPECT_TRUE (capture.finish().isEmpty());
        // One call goes to the main component's first child and one to the overlay, hence two
        // beeps with the switch on.
        EXPECT_EQ (beeps, switchOn ? 2 : 0) << "switch " << (int) switchOn;
        shell.hideOverlay (&overlay);
    }

    // The window's look rings the bell, never writes it to stdout.
    SxMainWindowLookAndFeel windowLook;
    beeps = 0;
    StdoutCapture capture;
    windowLook.playAlertSound();
    EXPECT_TRUE (capture.finish().isEmpty());
    EXPECT_EQ (beeps, 1);

    setSystemBeepForTests ({});
    shell.getMainComponent().setLookAndFeel (nullptr);
}

TEST (SxMainWindowLookAndFeel, ADisabledMenuBarHighlightsNothingAndFadesItsText)
{
    SxMainWindowLookAndFeel look;
    juce::MenuBarComponent bar;
    bar.setSize (200, 20); // the framework sizes the bar's font from its height
    bar.setLookAndFeel (&look);
    // Pure green on black makes the green channel a direct measure of the text's opacity.
    bar.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff00ff00));
    bar.setEnabled (false);

    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff000000));
        // The flags say that the mouse is over the item, which is what brings up the highlight
        // once the bar is enabled.
        look.drawMenuBarItem (g, 60, 20, 0, "File", true, false, true, bar);
    }
    int greenest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Green text on black leaves red and blue at 0, so smoothed letter edges cannot
            // produce this grey by chance.
            EXPECT_NE (p, juce::Colour (0xff404040));
            greenest = juce::jmax (greenest, (int) p.getGreen());
        }
    EXPECT_GT (greenest, 40) << "text drawn";
    // Half of 255 rounds to 0x80, with 1 more allowed for blending.
    EXPECT_LE (greenest, 0x80 + 1);

    bar.setEnabled (true);
    {
        juce::Graphics g (image);
        look.drawMenuBarItem (g, 60, 20, 0, "File", true, false, true, bar);
    }
    // The same call on an enabled bar does paint this grey, which gives the check for its absence
    // above its meaning.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff404040));
    bar.setLookAndFeel (nullptr);
}
