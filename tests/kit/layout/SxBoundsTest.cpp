/*
 * Checks component bounds written as text: four comma-separated expressions for left, top, right
 * and bottom, which may name the parent or a sibling's component ID. SxBounds::set, or setBounds
 * with a string on an SxComponent, keeps the text and places the component, and a resized parent
 * or moved sibling places it again. SxBounds::get returns the kept text, rebuild and replaceTerm
 * swap one of its four pieces, and dropPositioner ends the following but leaves the text. The last
 * test walks through parents and siblings that come and go while standard error is captured.
 */
#include "kit/layout/SxBounds.h"
#include "kit/SxComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// Starts at 300 by 200, the size behind the expected numbers below. It does not own what is added,
// so the tests keep their children as locals.
struct Parent
{
    Parent() { parent.setSize (300, 200); }
    juce::Component& add (juce::Component& c) { parent.addAndMakeVisible (c); return c; }
    juce::Component parent;
};

/** Collects what is written to standard error while it lives: a debug build of
    the framework reports each expression it cannot evaluate there. */
class StderrCapture
{
public:
    // When no temporary file can be made, standard error stays where it was and finish returns an
    // empty string.
    StderrCapture() : file (std::tmpfile())
    {
        // Text still buffered belongs to the old destination, so it is pushed out before the
        // descriptor is switched.
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        if (file != nullptr)
            ::dup2 (::fileno (file), STDERR_FILENO);
    }
    // Puts standard error back when a test leaves early, before calling finish.
    ~StderrCapture() { restore(); }

    // Ends the capture and returns the collected text. The file is closed and cleared here, so a
    // second call would give an empty string.
    juce::String finish()
    {
        restore();
        juce::MemoryBlock read;
        if (file != nullptr)
        {
            // The redirected descriptor shares its position with this file, which therefore stands
            // at the end of the captured text; without the rewind nothing would be read.
            std::rewind (file);
            char buffer[256];
            for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
                read.append (buffer, n);
            std::fclose (file);
            file = nullptr;
        }
        return read.toString();
    }

private:
    // Runs from finish and again from the destructor, so it has to be harmless the second time.
    void restore()
    {
        if (saved < 0)
            return;
        // Flushed while the descriptor still leads to the file; later, buffered text would go to
        // the real standard error and be missing from the result.
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        // Marks the descriptor as given back, so the next call returns at once and does not close
        // the same number twice.
        saved = -1;
    }

    std::FILE* file;
    int saved = -1;
};
} // namespace

TEST (SxBounds, FillTheParentFollowsAParentResize)
{
    Parent p;
    SxComponent child ("child");
    p.add (child);
    // The third and fourth terms are edges, not sizes: the width comes from "left + parent.width"
    // minus left.
    child.setBounds ("0, 0, left + parent.width, top + parent.height");
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    p.parent.setSize (420, 150);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 420, 150));
}

TEST (SxBounds, FrameworkWidgetsKeepTheirTextToo)
{
    Parent p;
    juce::Label label ("caption");
    p.add (label);
    SxBounds::set (label, "parent.width - 50 - 5, 10, left + 50, top + 50");
    // 300 - 50 - 5 = 245 for the left edge; the other terms make it 50 by 50.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    EXPECT_EQ (SxBounds::get (label), "parent.width - 50 - 5, 10, left + 50, top + 50");
}

TEST (SxBounds, TextIsKeptByteForByteIncludingTabsAndAfterPixelPlacement)
{
    Parent p;
    SxComponent child;
    p.add (child);
    EXPECT_TRUE (SxBounds::get (child).isEmpty());

    const juce::String withTab ("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    child.setBounds (withTab);
    EXPECT_EQ (SxBounds::get (child), withTab);
    // A third of 300 is 100, so left is 5 + 100 = 105 and right is 105 + 300 - 5 - 200 = 200,
    // which leaves a width of 95.
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (105, 10, 95, 34));

    child.setBounds ("0, 0, left + 50, top + 27");
    // Plain pixel sizing changes the bounds but not the stored text.
    child.setSize (80, 30);
    EXPECT_EQ (SxBounds::get (child), "0, 0, left + 50, top + 27");
}

TEST (SxBounds, ASiblingIsFoundByItsIdentifierNotByItsName)
{
    Parent p;
    juce::Component panel, byName;
    SxComponent follower, stray;
    p.add (panel);
    p.add (byName);
    p.add (follower);
    p.add (stray);
    panel.setComponentID ("effectControlComponent");
    panel.setBounds (200, 0, 100, 200);
    byName.setName ("presetControlComponent");
    byName.setBounds (0, 150, 300, 50);

    // The two "left" terms cancel out: the right edge is the panel's left plus 1, so 200 gives a
    // width of 201, and 150 gives 151 after the move.
    follower.setBounds ("0, 0, left + effectControlComponent.left - left + 1, top + 20");
    EXPECT_EQ (follower.getWidth(), 201);
    panel.setBounds (150, 0, 150, 200);
    EXPECT_EQ (follower.getWidth(), 151);

    stray.setBounds (1, 2, 3, 4);
    stray.setBounds ("0, 0, left + 10, presetControlComponent.top");
    // The test does not say which bounds an unresolved text gives, only that moving the component
    // with the matching name leaves them alone.
    const auto before = stray.getBounds();
    byName.setBounds (0, 100, 300, 100);
    EXPECT_EQ (stray.getBounds(), before);
}

TEST (SxBounds, DroppingThePositionerKeepsPixelBoundsAcrossAResize)
{
    Parent p;
    SxComponent child;
    p.add (child);
    child.setBounds ("0, 0, left + parent.width, top + parent.height");
    SxBounds::dropPositioner (child);
    EXPECT_EQ (child.getPositioner(), nullptr);

    child.setBounds (10, 10, 50, 50);
    p.parent.setSize (500, 500);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (10, 10, 50, 50));
    // The text outlives the positioner, so get alone does not tell whether a component still
    // follows its parent.
    EXPECT_EQ (SxBounds::get (child), "0, 0, left + parent.width, top + parent.height");
}

TEST (SxBounds, RebuildReplacesOneTermOnlyWhenThereAreFourPieces)
{
    struct Case { const char* text; int term; const char* newTerm; bool strip; const char* expected; };
    // Terms count from 0. With strip set, the kept pieces lose their inner spaces too ("left +
    // 230" becomes "left+230"), while the new term goes in as given. A null expected text means
    // rebuild must return no value, as it does for three, five or no pieces.
    const Case cases[] = {
        // The kept pieces keep the spaces around them, so ", " adds one more.
        { "0, 0, left + parent.width, top + 45", 1, "68", false, "0, 68,  left + parent.width,  top + 45" },
        { "5, 10, left + parent.width - 5, top + 34", 3, "top + 60", false, "5,  10,  left + parent.width - 5, top + 60" },
        { "0,0,left+230,top+200", 0, "7", false, "7, 0, left+230, top+200" },
        { "0, 0, left + 230, top + 200", 3, "top + 90", true, "0, 0, left+230, top + 90" },
        { " a ,b, c ,d", 2, "X", false, " a , b, X, d" },
        { "0, 0, left + 50", 1, "3", false, nullptr },
        { "", 0, "3", false, nullptr },
        { "0, 0, 1, 2, 3", 0, "3", false, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto rebuilt = SxBounds::rebuild (c.text, c.term, c.newTerm, c.strip);

        if (c.expected == nullptr)
            EXPECT_FALSE (rebuilt.has_value()) << c.text;
        else
            EXPECT_EQ (rebuilt.value_or ("<none>"), juce::String (c.expected)) << c.text;
    }
}

TEST (SxBounds, ReplaceTermAppliesAndStoresTheRebuiltText)
{
    Parent p;
    SxComponent row;
    p.add (row);
    row.setBounds ("5, 10, left + parent.width - 5, top + 34");
    ASSERT_TRUE (SxBounds::replaceTerm (row, 1, "68"));
    EXPECT_EQ (SxBounds::get (row), "5, 68,  left + parent.width - 5,  top + 34");
    // The right edge is 5 + 300 - 5 = 300, so the width is 295; the top moves to 68 and the height
    // stays 34.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 68, 295, 34));

    SxComponent unplaced;
    p.add (unplaced);
    unplaced.setBounds (1, 2, 3, 4);
    // Bounds given in pixels leave no text to take apart, so the call reports false and moves
    // nothing.
    EXPECT_FALSE (SxBounds::replaceTerm (unplaced, 1, "68"));
    EXPECT_EQ (unplaced.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

// Widgets are often given their bounds as they are made, before their parent
// or the neighbour their text names is there: they are placed when it arrives,
// keep their bounds while it is missing, and no run reports an expression it
// could not evaluate.
TEST (SxBounds, ATextWaitsForItsParentAndNeighbourAndRaisesNoEvaluationError)
{
    StderrCapture captured;
    {
        // Held by pointer so that it can be destroyed below while its children are still alive.
        auto p = std::make_unique<Parent>();
        SxComponent filler, label, neighbour, mover;

        filler.setBounds ("0, 0, left + parent.width, top + parent.height");
        label.setBounds ("namedNeighbour.left - 15, 5, left + 20, top + 23");
        EXPECT_EQ (filler.getBounds(), juce::Rectangle<int>()) << "not placed before it has a parent";

        p->add (filler);
        EXPECT_EQ (filler.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        p->parent.setSize (240, 100);
        EXPECT_EQ (filler.getBounds(), juce::Rectangle<int> (0, 0, 240, 100));

        p->add (label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int>()) << "its neighbour is not there yet";
        neighbour.setComponentID ("namedNeighbour");
        neighbour.setBounds (100, 0, 50, 50);
        p->add (neighbour);
        // 100 - 15 = 85, with the right edge 20 further on. Adding the neighbour is enough; the
        // label is not touched.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (85, 5, 20, 23));
        neighbour.setTopLeftPosition (60, 0);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (45, 5, 20, 23));

        // The neighbour goes: the label stays where it was, and follows it again on its return.
        p->parent.removeChildComponent (&neighbour);
        // Resizing while the neighbour is missing gives the label an occasion to be evaluated
        // again, which must neither move it nor report an error.
        p->parent.setSize (200, 100);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (45, 5, 20, 23));
        // Moved while outside the parent, so the label can only catch up on the return: 30 - 15 =
        // 15.
        neighbour.setTopLeftPosition (30, 0);
        p->add (neighbour);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (15, 5, 20, 23));

        // Taken out of its parent, and the parent deleted with children in it.
        p->parent.removeChildComponent (&filler);
        EXPECT_EQ (filler.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
        mover.setBounds ("parent.width - 30, 0, left + 30, top + 30");
        p->add (mover);
        EXPECT_EQ (mover.getBounds(), juce::Rectangle<int> (170, 0, 30, 30));
        p.reset();
        EXPECT_EQ (mover.getBounds(), juce::Rectangle<int> (170, 0, 30, 30));
    }
    // Read after the inner block, so anything reported while the components were destroyed is
    // included.
    const auto err = captured.finish();
    EXPECT_FALSE (err.contains ("EvaluationError")) << err;
}
