/*
 * Drops files on a text property editor and checks where a drop counts and which text results. The
 * drop point decides: a point on the property's name is ignored, while a point on the label turns
 * the first file into a path relative to the drop folder. That text reaches the label, the bound
 * value and the text listener within the same call, and the label is then left in editing mode.
 */
#include "kit/panels/SxTextPropertyComponent.h"

#include <gtest/gtest.h>

TEST (SxTextPropertyComponent, AFileDroppedOnTheLabelBecomesItsPathFromTheDropFolderAndOpensTheEditor)
{
    juce::Value value (juce::var ("before"));
    SxTextPropertyComponent editor (value, "Texture", 200, false);
    editor.setBounds (0, 0, 400, 25);
    auto* label = editor.getLabel();
    ASSERT_NE (label, nullptr);
    // The label's centre serves as the drop point later, so an empty rectangle would make that
    // part of the test meaningless.
    ASSERT_FALSE (label->getBounds().isEmpty());
    int heard = 0;
    label->onTextChange = [&heard] { ++heard; };

    const juce::StringArray none;
    EXPECT_FALSE (editor.isInterestedInFileDrag (none));
    const juce::StringArray files { "/home/u/papers/linen.png", "/home/u/other.png" };
    EXPECT_TRUE (editor.isInterestedInFileDrag (files));

    // On the property's name: nothing happens.
    editor.filesDropped (files, 2, 12);
    EXPECT_EQ (value.toString(), "before");
    EXPECT_EQ (heard, 0);
    EXPECT_FALSE (label->isBeingEdited());

    // On the label: only the first file, relative to the drop folder; the listeners hear it at once.
    const auto centre = label->getBounds().getCentre();
    editor.filesDropped (files, centre.x, centre.y);
    const auto expected = juce::File (files[0]).getRelativePathFrom (SxTextPropertyComponent::dropFolder());
    // The literal fixes the drop folder one level below the root: a single "../" leads from it to
    // "/home".
    EXPECT_EQ (expected, "../home/u/papers/linen.png");
    EXPECT_EQ (label->getText(), expected);
    EXPECT_EQ (editor.getText(), expected);
    EXPECT_EQ (value.toString(), expected);
    EXPECT_EQ (heard, 1);
    EXPECT_TRUE (label->isBeingEdited());

    // Inside the drop folder the path is plain.
    label->hideEditor (true);
    const juce::StringArray inside { SxTextPropertyComponent::dropFolder().getChildFile ("a/b.jpg").getFullPathName() };
    editor.filesDropped (inside, centre.x, centre.y);
    EXPECT_EQ (value.toString(), "a/b.jpg");
}
