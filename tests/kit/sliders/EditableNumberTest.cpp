/*
 * Exercises a small number box that shows a label until it is clicked and an editor while it is
 * being edited. Values are parsed from the editor's text and clamped on reading, so the parsing
 * tests need no window. The editing tests put the box on the desktop, because they depend on real
 * keyboard focus, and compare the log of callbacks to see how an edit ended: by Return or by loss
 * of focus.
 */
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "kit/sliders/EditableNumber.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/looks/SxLabel.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;

namespace
{
// Each entry joins the kind of ending, the raw text and the value, so one comparison shows both
// what was typed and what it was clamped to.
struct NumberLog final : public EditableNumberCallback
{
    void numberEntered (const juce::String& t, juce::int32 v) override { calls.add ("entered " + t + " " + juce::String (v)); }
    void numberEditEnded (const juce::String& t, juce::int32 v) override { calls.add ("ended " + t + " " + juce::String (v)); }
    juce::StringArray calls;
};

struct BoxOnScreen
{
    BoxOnScreen()
    {
        shell.showOnDesktop();
        box.setBounds (40, 40, 36, 18);
        other.setBounds (100, 40, 50, 20);
        other.setWantsKeyboardFocus (true);
        shell.mainComponent.addAndMakeVisible (box);
        shell.mainComponent.addAndMakeVisible (other);
    }
    ~BoxOnScreen()
    {
        shell.mainComponent.removeChildComponent (&box);
        shell.mainComponent.removeChildComponent (&other);
    }

    testsupport::RecordingKitShell shell;
    NumberLog log;
    EditableNumber box { "50", &log };
    // A second component that accepts focus, so a test can take it away from the editor.
    juce::Component other;
};
} // namespace

TEST (EditableNumber, ParsesTheLeadingWholeNumberAndClampsToItsRange)
{
    struct Case { const char* text; int value; };
    // Parsing stops at the first character that cannot continue the number: "12-3" gives 12, and
    // "+-5" has no digit after its sign and gives 0. Eleven nines exceed 32 bits and must still
    // clamp to 100 instead of wrapping round.
    const Case cases[] = {
        { "+5", 5 },   { "12-3", 12 }, { "+-5", 0 },  { "-", 0 },      { "", 0 },
        { " 7", 7 },   { "-42", -42 }, { "250", 100 }, { "-250", -100 }, { "abc", 0 },
        { "99999999999", 100 },
    };
    NumberLog log;
    EditableNumber box ("0", &log);
    for (const auto& c : cases)
    {
        // In JUCE setText bypasses the input filter, which is how "abc" gets in here.
        box.editor->setText (c.text, false);
        EXPECT_EQ (box.getValue(), c.value) << c.text;
    }

    box.setRange (-3.7, 8.9);
    box.editor->setText ("-5", false);
    EXPECT_EQ (box.getValue(), -3) << "bounds are truncated toward zero";
    box.editor->setText ("9", false);
    EXPECT_EQ (box.getValue(), 8);

    // The result is as if the maximum were applied first and the minimum after it: "20" drops to 5
    // and is then raised to 10.
    box.setRange (10, 5);
    for (auto* t : { "-20", "7", "20" })
    {
        box.editor->setText (t, false);
        EXPECT_EQ (box.getValue(), 10) << "a minimum above the maximum always wins, " << t;
    }
}

TEST (EditableNumber, TheEditorTakesFourCharactersOfDigitsAndSigns)
{
    NumberLog log;
    EditableNumber box ("", &log);
    box.editor->setText ({}, false);
    box.editor->insertTextAtCaret ("1a2. 3+-45");
    // Unwanted characters are removed before the length is cut: the text becomes "123+-45" and
    // then "123+". Cutting first would have left just "12".
    EXPECT_EQ (box.editor->getText(), "123+");
    box.editor->insertTextAtCaret ("6");
    EXPECT_EQ (box.editor->getText(), "123+") << "no fifth character";
}

TEST (EditableNumber, ConstructionShowsTheTextOverGrey)
{
    NumberLog log;
    EditableNumber box ("42", &log);
    EXPECT_EQ (box.label->getText(), "42");
    EXPECT_EQ (box.editor->getName(), "EditableNumberTextEditor");
    EXPECT_FALSE (box.editor->isVisible());
    EXPECT_FALSE (box.editBackground->isVisible());
    EXPECT_EQ (box.background->getColourWord(), packedColour (65, 65, 65));
    EXPECT_EQ (box.editBackground->getColourWord(), packedColour (255, 255, 255));
}

TEST (EditableNumber, ReturnEndsTheEditWithOneReportOfTheTypedTextAndClampedValue)
{
    BoxOnScreen t;
    // One point makes a press and release in place, a click on the label that opens the editor.
    testsupport::SyntheticMouse (*t.box.label).gesture ({ { 10.0f, 9.0f } });
    EXPECT_TRUE (t.box.isEditing());
    EXPECT_TRUE (t.box.editor->isVisible());
    EXPECT_TRUE (t.box.editBackground->isVisible());
    EXPECT_EQ (t.box.editor->getText(), "50");

    t.box.editor->setText ("250", false);
    t.box.editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (60);

    // Hiding the editor takes its focus away, which on its own would report "ended"; the edit must
    // already count as finished by then.
    EXPECT_EQ (t.log.calls, juce::StringArray ({ "entered 250 100" })) << "hiding the editor is not a second end";
    EXPECT_EQ (t.box.label->getText(), "250") << "the label keeps the typed text";
    EXPECT_FALSE (t.box.editor->isVisible());
    EXPECT_FALSE (t.box.editBackground->isVisible());
}

TEST (EditableNumber, LosingTheFocusWithoutTypingReportsTheUnchangedText)
{
    BoxOnScreen t;
    testsupport::SyntheticMouse (*t.box.label).gesture ({ { 10.0f, 9.0f } });
    ASSERT_TRUE (t.box.isEditing());
    t.other.grabKeyboardFocus();
    pumpMessages (60);
    // The report is "ended", not "entered", and it comes even though the text did not change.
    EXPECT_EQ (t.log.calls, juce::StringArray ({ "ended 50 50" }));
    EXPECT_FALSE (t.box.isEditing());
}
