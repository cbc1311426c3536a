/*
 * Tests sliders that carry extra parts: colour chips, an offset control, buttons, image lists or
 * more sliders. Each test makes a widget, in most cases inside the fixture's 300 x 200 parent, and
 * checks the pixel bounds, names and children it ends up with. User actions are simulated by
 * calling colourChosen or buttonClicked directly, with no mouse events. The effects are then read
 * from the bound words and from the names collected by the owner. The bound variables are locals
 * declared before the widget, so they outlive it.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/sliders/SxOffsetControl.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/looks/SxSliderLookAndFeel.h"
#include "kit/lists/MultiSelectionImageList.h"
#include "kit/sliders/SxImageListSliders.h"
#include "kit/sliders/SxMultiSliders.h"
#include "kit/sliders/SxButtonSliders.h"
#include "kit/sliders/SxRoundSliders.h"

#include <gtest/gtest.h>

namespace
{
// Records the name of the reporting component, because the widgets differ in this: some report as
// themselves ("tint"), others as the chip or button that was used ("paperColor", "levelblack").
struct Owner final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { reported.add (c->getName()); }
    juce::StringArray reported;
};

// Keeps pointers and not names, since the three sliders of one widget share a single name.
struct Listener final : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { sliders.add (s); }
    juce::Array<juce::Slider*> sliders;
};

// The shell is declared first, so it exists before the parent and is destroyed after it. A widget
// declared after the fixture in a test is destroyed before the owner it points to.
struct VariantFixture
{
    VariantFixture() { parent.setSize (300, 200); }
    testsupport::RecordingKitShell shell;
    juce::Component parent;
    Owner owner;
};
} // namespace

TEST (UnbuiltSliderVariants, TwoChipsWriteOnlyTheReportingChipsWord)
{
    VariantFixture f;
    // The two words start with different colours, so a write to the wrong one cannot go unnoticed.
    juce::uint32 first = packedColour (1, 1, 1), second = packedColour (2, 2, 2);
    SxTwoColorChipSelectionSlider w ("tint", nullptr, "Tint", &first, &second, false);
    f.parent.addAndMakeVisible (w);
    // The first chip ends at 192 + 44 = 236 and the second starts 10 pixels later at 246. That one
    // ends at 290, 10 pixels short of the parent's right edge.
    EXPECT_EQ (w.chip()->getBounds(), juce::Rectangle<int> (192, 12, 44, 23));
    EXPECT_EQ (w.secondChip()->getBounds(), juce::Rectangle<int> (246, 12, 44, 23));
    EXPECT_EQ (w.secondChip()->getName(), "tintColor2");

    // No owner yet: the word is still written and the chips refreshed.
    w.colourChosen (w.secondChip(), packedColour (9, 8, 7));
    EXPECT_EQ (first, packedColour (1, 1, 1));
    EXPECT_EQ (second, packedColour (9, 8, 7));
    EXPECT_EQ (w.chip()->getColour(), first);
    EXPECT_EQ (w.secondChip()->getColour(), second);

    // The owner is set only now, so the single entry expected below must come from the second
    // choice. It carries the widget's name, not the chip's.
    w.owner = &f.owner;
    w.colourChosen (w.chip(), packedColour (5, 5, 5));
    EXPECT_EQ (first, packedColour (5, 5, 5));
    EXPECT_EQ (f.owner.reported, juce::StringArray ({ "tint" }));
}

TEST (UnbuiltSliderVariants, DualRoundSliderRoutesByChipName)
{
    struct Case { const char* name; bool firstChanges; };

    // Both cases report a choice from the first chip and differ only in the widget's name. With
    // "edgeCOLOR2" the colour lands in the second word, so the text of the name decides and not
    // which chip was passed in.
    for (const auto& c : { Case { "glow", true }, Case { "edgeCOLOR2", false } })
    {
        VariantFixture f;
        juce::uint32 first = 0, second = 0;
        SxLabelSliderDualColorPickerRoundSlider w (c.name, &f.parent, "Glow", &first, &second, false);
        f.parent.addAndMakeVisible (w);
        w.owner = &f.owner;
        w.colourChosen (w.chip(), packedColour (3, 3, 3));
        // Comparing the outcome with a bool checks both words in both cases: one must take the
        // colour and the other must not.
        EXPECT_EQ (first == packedColour (3, 3, 3), c.firstChanges) << c.name;
        EXPECT_EQ (second == packedColour (3, 3, 3), ! c.firstChanges) << c.name;
        // Unlike the two-chip slider above, this widget reports under the chip's name.
        EXPECT_EQ (f.owner.reported, juce::StringArray ({ w.chip()->getName() }));
        // Laid out from left to right by sibling identifiers.
        EXPECT_EQ (w.offsetControl()->getX(), w.getSlider()->getRight() + 5);
        EXPECT_EQ (w.chip()->getX(), w.offsetControl()->getRight() + 5);
        EXPECT_EQ (w.secondChip()->getX(), w.chip()->getRight() + 5);
    }
}

TEST (UnbuiltSliderVariants, RoundSliderWithChipRefreshesItsOffsetControl)
{
    VariantFixture f;
    juce::uint32 word = packedColour (1, 2, 3);
    // Screen y grows downwards, so half pi points straight down. The control is 54 pixels high, so
    // its centre is at 27 and the thumb must lie below that.
    float angle = juce::MathConstants<float>::halfPi, distance = 1.0f;
    SxLabelSliderColorPickerRoundSlider w ("light", &f.parent, "Light", &word, false);
    f.parent.addAndMakeVisible (w);
    EXPECT_EQ (w.offsetControl()->getName(), "lightBlue");
    EXPECT_EQ (w.offsetControl()->getBounds(), juce::Rectangle<int> (186, 0, 54, 54));
    w.offsetControl()->setBoundAngle (&angle);
    w.offsetControl()->setBoundDistance (&distance);
    // Called on the widget alone, once both addresses are bound; the widget has to pass the
    // refresh on to its offset control and its chip.
    w.update();
    EXPECT_GT (w.offsetControl()->getThumbCentre().y, 27.0f); // pointing down
    EXPECT_EQ (w.chip()->getColour(), word);
}

TEST (UnbuiltSliderVariants, ThreeSlidersReportUnderTheWidgetsNameAndShareBindings)
{
    VariantFixture f;
    float a = 0.1f, b = 0.2f, c = 0.3f;
    SxLabelThreeSliders w ("mix", nullptr, "R", "G", "B");
    f.parent.addAndMakeVisible (w);
    w.bindValue (&a);
    w.bindSecond (&b);
    w.bindThird (&c);
    w.update();
    // The bound value is a float: 0.3f read as a double is about 0.3000000119, so an exact
    // comparison with 0.3 would fail.
    EXPECT_NEAR (w.thirdSlider()->getValue(), 0.3, 1.0e-6);
    EXPECT_EQ (w.secondSlider()->getName(), "mix");
    EXPECT_EQ (w.thirdSlider()->getName(), "mix");

    Listener listener;
    // One call on the widget has to reach the added sliders as well as the main one.
    w.addListener (&listener);
    // Synchronous notification calls the listener before setValue returns, so the list can be read
    // without running a message loop. Both new values differ from the bound ones, as JUCE sends
    // nothing for an unchanged value. The expected order is the order of these two calls.
    w.thirdSlider()->setValue (0.9, juce::sendNotificationSync);
    w.getSlider()->setValue (0.8, juce::sendNotificationSync);
    EXPECT_EQ (listener.sliders, juce::Array<juce::Slider*> ({ w.thirdSlider(), w.getSlider() }));

    w.setSliderEnabled (false);
    EXPECT_FALSE (w.secondSlider()->isEnabled());
    auto* thirdCaption = kittest::findNamed (w, "thirdButtonLabel");
    // Stops the test here if the caption is missing, because the next line dereferences it.
    ASSERT_NE (thirdCaption, nullptr);
    EXPECT_EQ (thirdCaption->getX(), w.thirdSlider()->getX() - 5);
}

TEST (UnbuiltSliderVariants, ButtonSlidersReportTheClickedButton)
{
    VariantFixture f;
    SxBlackAndWhiteButtonSlider bw ("level", nullptr, "Level");
    SxLabelSliderButton withButton ("reset", nullptr, "Reset", "Go");
    f.parent.addAndMakeVisible (bw);
    f.parent.addAndMakeVisible (withButton);
    bw.owner = &f.owner;
    withButton.owner = &f.owner;
    EXPECT_EQ (bw.whiteButton->getBounds(), juce::Rectangle<int> (206, 12, 44, 23));
    EXPECT_EQ (withButton.button->getBounds(), juce::Rectangle<int> (245, 2, 50, 21));
    // The slider ends at 80 + 160 = 240, which leaves 5 pixels before the button at 245.
    EXPECT_EQ (withButton.getSlider()->getBounds(), juce::Rectangle<int> (80, 2, 160, 23));
    // The reported name is the button's, made of the widget's name and a suffix: "level" with
    // "black", "reset" with "Button".
    bw.buttonClicked (bw.blackButton.get());
    withButton.buttonClicked (withButton.button.get());
    EXPECT_EQ (f.owner.reported, juce::StringArray ({ "levelblack", "resetButton" }));
}

TEST (UnbuiltSliderVariants, WithoutACaptionOnlyTheBareSliderExistsAndStaysSafe)
{
    VariantFixture f;
    // An empty caption means the extra parts are not built: the button pointers stay null and the
    // slider is the only child.
    SxBlackAndWhiteButtonSlider bw ("bw", nullptr, {});
    EXPECT_EQ (bw.whiteButton, nullptr);
    EXPECT_EQ (bw.getNumChildComponents(), 1);

    SxLabelImageListTwoSliders lists ("tex", nullptr, {}, "Amount", SxImageListItems::fromContentGroup ("Papers"),
                                      "Papers", 0);
    float value = 0.25f;
    // These calls concern parts that were not built. They have no expectations of their own: they
    // must return normally and, as checked afterwards, must not create the list late.
    lists.bindSecond (&value);
    lists.selectItem ("Anything.jpg");
    lists.setSliderEnabled (false);
    lists.update();
    lists.addListener (nullptr);
    EXPECT_EQ (lists.imageList, nullptr);
    EXPECT_EQ (lists.getNumChildComponents(), 1);
}

TEST (UnbuiltSliderVariants, HueSliderOwnsItsLookAndChipListSliderReportsTheChip)
{
    VariantFixture f;
    {
        SxHueSelectionSlider hue ("hue", nullptr, "Hue");
        f.parent.addAndMakeVisible (hue);
        // The cast gives null if the slider uses any other look, such as the default one.
        EXPECT_NE (dynamic_cast<SxHueSelectSliderLookAndFeel*> (&hue.getSlider()->getLookAndFeel()), nullptr);
        EXPECT_EQ (hue.getSlider()->getBounds(), juce::Rectangle<int> (0, 19, 300, 48));
    } // its look goes with it (the sanitiser build checks)

    juce::uint32 word = 0;
    SxColorChipImageListSlider chipList ("paper", nullptr, "Paper", &word, SxImageListItems::fromContentGroup ("none"),
                                         "Papers", false);
    f.parent.addAndMakeVisible (chipList);
    chipList.owner = &f.owner;
    EXPECT_EQ (chipList.imageList->getName(), "ImageListMainComponent"); // keeps its own name
    EXPECT_EQ (chipList.imageList->getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    // The report carries the chip's name, "paper" with "Color", while the list beside it is not
    // named after the widget.
    chipList.colourChosen (chipList.chip.get(), packedColour (7, 7, 7));
    EXPECT_EQ (word, packedColour (7, 7, 7));
    EXPECT_EQ (f.owner.reported, juce::StringArray ({ "paperColor" }));
}

TEST (UnbuiltSliderVariants, MultiSelectionListSliderBuildsOnlyWithACaption)
{
    VariantFixture f;
    SxLabelMultiSelectionImageListSlider bare ("bare", nullptr, {}, SxImageListItems::fromContentGroup ("Papers"),
                                               "Papers", 0, false, {}, true, true);
    // Both calls run while imageList is null, so they must cope without a list.
    bare.selectItem ("x.jpg");
    bare.update();
    EXPECT_EQ (bare.imageList, nullptr);

    SxLabelMultiSelectionImageListSlider w ("layers", nullptr, "Layers", SxImageListItems::fromContentGroup ("none"),
                                            "Layers", 0, false, {}, false, true);
    f.parent.addAndMakeVisible (w);
    ASSERT_NE (w.imageList, nullptr);
    // This list takes the widget's name, unlike the one in the chip and list slider above.
    EXPECT_EQ (w.imageList->getName(), "layers");
    EXPECT_FALSE (w.imageList->showNumbers);
    // The slider ends at 5 + 240 = 245, 4 pixels before the list, and the list ends at 299, just
    // inside the 300 pixel parent.
    EXPECT_EQ (w.imageList->getBounds(), juce::Rectangle<int> (249, 10, 50, 50));
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 18, 240, 34));
    w.update();
}
