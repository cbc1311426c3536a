#include "kit/layout/SxBounds.h"
#include "kit/SxComponent.h"

#include <gtest/gtest.h>

namespace
{
struct Parent
{
    Parent() { parent.setSize (300, 200); }
    juce::Component& add (juce::Component& c) { parent.addAndMakeVisible (c); return c; }
    juce::Component parent;
};
} // namespace

TEST (SxBounds, FillTheParentFollowsAParentResize)
{
    Parent p;
    SxComponent child ("child");
    p.add (child);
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
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (105, 10, 95, 34));

    child.setBounds ("0, 0, left + 50, top + 27");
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

    follower.setBounds ("0, 0, left + effectControlComponent.left - left + 1, top + 20");
    EXPECT_EQ (follower.getWidth(), 201);
    panel.setBounds (150, 0, 150, 200);
    EXPECT_EQ (follower.getWidth(), 151);

    stray.setBounds (1, 2, 3, 4);
    stray.setBounds ("0, 0, left + 10, presetControlComponent.top");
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
    EXPECT_EQ (SxBounds::get (child), "0, 0, left + parent.width, top + parent.height");
}

TEST (SxBounds, RebuildReplacesOneTermOnlyWhenThereAreFourPieces)
{
    struct Case { const char* text; int term; const char* newTerm; bool strip; const char* expected; };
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
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (5, 68, 295, 34));

    SxComponent unplaced;
    p.add (unplaced);
    unplaced.setBounds (1, 2, 3, 4);
    EXPECT_FALSE (SxBounds::replaceTerm (unplaced, 1, "68"));
    EXPECT_EQ (unplaced.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}
