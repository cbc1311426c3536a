/*
 * Checks the press reports of a button and the layout of a row that seats one or two tools on a
 * backdrop. The button tests call the mouse handlers directly and note the pressed flag inside the
 * callback, so they cover both the number of reports and the state at that moment. The row tests
 * use Holder, which registers divider images before a row is built and owns the tools that the row
 * only borrows. A row therefore has to go before its Holder.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxOriginalButton.h"
#include "kit/tabs/SxToolHoldingComponent.h"

#include <gtest/gtest.h>

TEST (SxOriginalButton, PressLeaveAndReleaseAreEachReportedWithThePressedFlag)
{
    testsupport::RecordingKitShell shell;
    SxOriginalButton button ("originalButton");
    button.setSize (40, 30);
    juce::Array<bool> pressedAtReport;
    // Reading the flag inside the callback shows that it is updated before the report goes out.
    button.onPressChanged = [&] { pressedAtReport.add (button.pressed); };

    button.mouseDown (kittest::mouseEventOn (button));
    button.mouseExit (kittest::mouseEventOn (button));
    button.mouseExit (kittest::mouseEventOn (button)); // no longer held: nothing to report
    // The release is reported even though leaving has already cleared the flag, so a caller can
    // get two reports in a row with the flag false.
    button.mouseUp (kittest::mouseEventOn (button));

    EXPECT_EQ (pressedAtReport, juce::Array<bool> ({ true, false, false }));

    // A plain press and release: two reports, the flag set in between.
    pressedAtReport.clear();
    button.mouseDown (kittest::mouseEventOn (button));
    EXPECT_TRUE (button.pressed);
    button.mouseUp (kittest::mouseEventOn (button));
    EXPECT_FALSE (button.pressed);
    EXPECT_EQ (pressedAtReport, juce::Array<bool> ({ true, false }));
}

TEST (SxOriginalButton, ADisabledButtonReportsNothing)
{
    testsupport::RecordingKitShell shell;
    SxOriginalButton button ("originalButton");
    int reports = 0;
    button.onPressChanged = [&reports] { ++reports; };
    button.setEnabled (false);

    button.mouseDown (kittest::mouseEventOn (button));
    button.mouseExit (kittest::mouseEventOn (button));
    button.mouseUp (kittest::mouseEventOn (button));
    EXPECT_FALSE (button.pressed);
    EXPECT_EQ (reports, 0);
}

namespace
{
// The images are 502 x 94, twice the backdrop's 251 x 47. They are registered globally, so the
// destructor clears them to keep them from leaking into other tests.
struct Holder
{
    juce::Component parent;
    kittest::FakeTool first { "paintTool" }, second { "eraseTool" };

    Holder()
    {
        kitimages::setForTesting ("tool_divider_1", kittest::solidImage (502, 94, juce::Colours::darkgrey));
        kitimages::setForTesting ("tool_divider_2or4", kittest::solidImage (502, 94, juce::Colours::grey));
        parent.setSize (260, 300);
    }

    ~Holder() { kitimages::clearForTesting(); }
};
} // namespace

TEST (SxToolHoldingComponent, OneOrTwoToolsArePlacedOnTheirBackdrop)
{
    // One tool is centred at 251 / 2 - 25 = 100.5, and its left edge becomes 100. With two, 71.635
    // becomes 71 and 128.11 becomes 128. The -1 is a filler that is not read when there is a
    // single tool.
    struct Case { bool two; const char* backdropImage; int firstX; int secondX; };
    // With two tools: 251 * 0.385 - 25 and 251 * 0.61 - 25.
    const Case cases[] = { { false, "tool_divider_1", 100, -1 }, { true, "tool_divider_2or4", 71, 128 } };

    for (const auto& c : cases)
    {
        Holder h;
        // Declared after the Holder, so the row is destroyed first and lets go of the tools while
        // they still exist.
        auto row = std::make_unique<SxToolHoldingComponent> ("toolRow", "Brushes", &h.first, c.two ? &h.second : nullptr);
        h.parent.addAndMakeVisible (*row);

        EXPECT_EQ (SxBounds::get (*row), "0, 0, left + parent.width, top + 50");
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 260, 50));
        EXPECT_EQ (row->captionLabel->getName(), "SxLabelSliderLabel");
        EXPECT_EQ (row->captionLabel->getText(), "Brushes");
        EXPECT_EQ (row->captionLabel->getBounds(), juce::Rectangle<int> (0, 0, 190, 23));
        EXPECT_EQ (row->captionLabel->getFont().getHeight(), 12.0f);

        EXPECT_EQ (row->backdrop->getBounds(), juce::Rectangle<int> (5, 15, 251, 47));
        // Comparing the pixel data pointers shows that the backdrop shares the registered image,
        // which a comparison of sizes could not tell.
        EXPECT_EQ (row->backdrop->getImage().getPixelData(), kitimages::get (c.backdropImage).getPixelData());

        auto& firstButton = h.first.getToolComponent();
        // The tools are children of the backdrop, so the positions below are relative to it and
        // not to the row.
        EXPECT_EQ (firstButton.getParentComponent(), row->backdrop.get());
        // Fractional edges widen to the enclosing whole pixels.
        EXPECT_EQ (firstButton.getPosition(), juce::Point<int> (c.firstX, 0));
        // An area from 71.635 to 121.635 widens to 71 to 122, which is 51 pixels, so one pixel of
        // difference is allowed.
        EXPECT_NEAR (firstButton.getWidth(), 50, 1);
        EXPECT_EQ (firstButton.getHeight(), 30);

        if (c.two)
        {
            EXPECT_EQ (h.second.getToolComponent().getPosition(), juce::Point<int> (c.secondX, 0));
            EXPECT_NEAR (h.second.getToolComponent().getWidth(), 50, 1);
        }

        EXPECT_EQ (row->getTools().size(), c.two ? 2 : 1);
    }
}

TEST (SxToolHoldingComponent, DestroyingTheRowLeavesTheBorrowedToolsAlive)
{
    Holder h;
    auto row = std::make_unique<SxToolHoldingComponent> ("toolRow", "Brushes", &h.first, &h.second);
    h.parent.addAndMakeVisible (*row);
    row.reset();

    // Still usable and no longer anyone's child (the tools' owner deletes them).
    EXPECT_EQ (h.first.getToolComponent().getParentComponent(), nullptr);
    EXPECT_EQ (h.second.getToolComponent().getParentComponent(), nullptr);

    // Without a tool there is only the caption over the empty backdrop.
    SxToolHoldingComponent empty ("toolRow", "None", nullptr, nullptr);
    // With no tools the row gets no bounds expression, so the code that creates it has to place
    // it.
    EXPECT_TRUE (SxBounds::get (empty).isEmpty());
    EXPECT_EQ (empty.backdrop->getNumChildComponents(), 0);
    EXPECT_TRUE (empty.getTools().isEmpty());
}
