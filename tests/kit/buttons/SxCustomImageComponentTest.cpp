/*
 * Checks a component that takes a picture by drop, by file chooser or from code, shows it as a
 * square thumbnail and tells its listeners. The tests build on CustomImageFixture, which replaces
 * the file chooser with a function returning a prepared path and attaches two listeners, one that
 * wants pixels and one that wants just the path. They then compare the recorded event texts, the
 * hasImage flag, the close button and the image shown. A change from code may go unannounced,
 * while a drop or a choice that can be decoded is reported.
 */
#include "KitTestHelpers.h"
#include "TestSupport.h"
#include "kit/buttons/SxCustomImageComponent.h"
#include "kit/buttons/SxImageComponent.h"

#include <gtest/gtest.h>

namespace
{
// Turns the callbacks into short texts, so that their order and contents can be compared in one
// go. A listener that does not want the image still gets the call, with a null image, which is
// recorded as "none".
struct RecordingListener final : public SxCustomImageComponent::Listener
{
    bool wantsImage() override { return wants; }
    void imageLoaded (SxImageRgbaBytes* image, const juce::String& path) override
    {
        // The file name is kept without its folder because the temporary folder varies. With no
        // path the text ends in a space, as in "loaded none ".
        events.add ("loaded " + (image != nullptr ? juce::String (image->width) + "x" + juce::String (image->height) : "none")
                    + " " + juce::File (path).getFileName());
    }
    void imageChoiceCancelled() override { events.add ("cancelled"); }
    void imageClosed() override { events.add ("closed"); }

    bool wants = true;
    juce::StringArray events;
};

juce::File writePng (const juce::File& file, const juce::Image& image)
{
    // An output stream on an existing file appends to it, so an old file has to go first or the
    // new picture would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

/** 400 x 100: red, then a green middle 100 x 100, then blue. */
juce::Image threeBands()
{
    juce::Image image (juce::Image::ARGB, 400, 100, true);
    image.clear ({ 0, 0, 150, 100 }, juce::Colours::red);
    // Spelled out because the named colour green is only half bright, while the tests compare with
    // 0xff00ff00.
    image.clear ({ 150, 0, 100, 100 }, juce::Colour (0, 255, 0));
    image.clear ({ 250, 0, 150, 100 }, juce::Colours::blue);
    return image;
}

struct CustomImageFixture
{
    CustomImageFixture()
    {
        parent.setSize (300, 60);
        parent.addAndMakeVisible (component);
        component.addListener (&listener);
        component.addListener (&pathOnly);
        pathOnly.wants = false;
        // Stands in for the dialog, so no test waits for a user. The counter shows whether a path
        // through the code asked for a file at all.
        component.chooseFile = [this] { ++chooserRuns; return chosen; };
    }

    // Copies of an image share their pixels, so comparing the pixel data of two results tells
    // whether the picture was replaced.
    juce::Image shownImage() { return component.imageButton->getNormalImage(); }

    testsupport::TempFolder folder;
    juce::Component parent;
    SxCustomImageComponent component { "userImage", "Your Image" };
    RecordingListener listener, pathOnly;
    juce::String chosen;
    int chooserRuns = 0;
};
} // namespace

TEST (SxCustomImageComponent, LayoutAndPlaceholder)
{
    CustomImageFixture f;
    EXPECT_EQ (f.component.getBounds(), juce::Rectangle<int> (0, 0, 300, 60));
    EXPECT_EQ (f.component.imageButton->getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    EXPECT_EQ (f.component.label->getBounds(), juce::Rectangle<int> (80, 25, 150, 23));
    EXPECT_EQ (f.component.closeButton->getBounds(), juce::Rectangle<int> (0, 0, 23, 23));
    EXPECT_FALSE (f.component.closeButton->isVisible());
    // A width of 116 identifies the placeholder; a real thumbnail is 200 wide. The close test uses
    // the same number to see it return.
    EXPECT_EQ (f.shownImage().getWidth(), 116);
}

TEST (SxCustomImageComponent, ADecodableDropSetsTheImageAndTellsEveryListenerOnce)
{
    CustomImageFixture f;
    const auto file = writePng (f.folder.file ("photo.PNG"), threeBands());
    EXPECT_TRUE (f.component.isInterestedInFileDrag ({ file.getFullPathName() }));
    f.component.filesDropped ({ file.getFullPathName() }, 0, 0);

    EXPECT_TRUE (f.component.hasImage);
    EXPECT_TRUE (f.component.closeButton->isVisible());
    // Reduced to fit 300 x 300 with its proportions.
    EXPECT_EQ (f.listener.events, juce::StringArray ({ "loaded 300x75 photo.PNG" }));
    // The second listener hears of the same load once, but gets no pixels.
    EXPECT_EQ (f.pathOnly.events, juce::StringArray ({ "loaded none photo.PNG" }));

    const auto shown = f.shownImage();
    ASSERT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_EQ (shown.getPixelAt (100, 100).getARGB(), 0xff00ff00u);
}

TEST (SxCustomImageComponent, TheThumbnailCoversTheSquareWithThePicturesMiddle)
{
    CustomImageFixture f;
    const SxImageRgbaBytes picture (threeBands());
    f.component.setImage (&picture);
    EXPECT_TRUE (f.component.hasImage);
    EXPECT_TRUE (f.component.closeButton->isVisible());

    const auto shown = f.shownImage();
    ASSERT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    // To cover 200 x 200, the 400 x 100 picture is doubled to 800 x 200 and columns 300 to 499 are
    // kept. Those come from source columns 150 to 249, exactly the green band, so even the corners
    // must be green with no red or blue.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (100, 100), juce::Point<int> (199, 199) })
        EXPECT_EQ (shown.getPixelAt (p.x, p.y).getARGB(), 0xff00ff00u) << p.toString();

    f.component.setImage (nullptr);
    EXPECT_FALSE (f.component.hasImage);
}

TEST (SxCustomImageComponent, AnUndecodableFileChangesNothing)
{
    CustomImageFixture f;
    // The extension passes the drop filter, so it is the decoding that has to fail.
    const auto bad = f.folder.file ("broken.jpg");
    bad.replaceWithText ("not a picture");
    const auto before = f.shownImage();

    f.component.filesDropped ({ bad.getFullPathName() }, 0, 0);
    f.chosen = bad.getFullPathName();
    // Clicking the image opens the chooser. The bad file is thus tried by both routes, and the
    // count of 1 shows that the drop did not ask for a file.
    f.component.buttonClicked (f.component.imageButton.get());

    EXPECT_EQ (f.chooserRuns, 1);
    EXPECT_FALSE (f.component.hasImage);
    EXPECT_FALSE (f.component.closeButton->isVisible());
    EXPECT_TRUE (f.listener.events.isEmpty());
    EXPECT_TRUE (f.pathOnly.events.isEmpty());
    EXPECT_EQ (f.shownImage().getPixelData(), before.getPixelData());
}

TEST (SxCustomImageComponent, DropFilterIgnoresCase)
{
    CustomImageFixture f;
    struct Case { const char* name; bool accepted; };

    // The bare name "png" is accepted, so the check does not need a dot before the ending.
    for (const auto& c : { Case { "photo.Tiff", true }, Case { "a.jpeg", true }, Case { "B.JPG", true },
                           Case { "c.tif", true }, Case { "d.png", true }, Case { "photo.bmp", false }, Case { "png", true },
                           Case { "notes.txt", false } })
        EXPECT_EQ (f.component.isInterestedInFileDrag ({ c.name }), c.accepted) << c.name;

    // A mixed drop is accepted as soon as one file fits.
    EXPECT_TRUE (f.component.isInterestedInFileDrag ({ "x.bmp", "y.TIF" }));
}

TEST (SxCustomImageComponent, CancellingTheChooserKeepsThePicture)
{
    CustomImageFixture f;
    const auto file = writePng (f.folder.file ("photo.png"), threeBands());
    // The false argument suppresses the listener call, although the picture is set as usual.
    f.component.setImageFile (file.getFullPathName(), false);
    EXPECT_TRUE (f.component.hasImage);
    EXPECT_TRUE (f.listener.events.isEmpty()); // not notified
    const auto shown = f.shownImage();

    // No path from the chooser means that the user cancelled, which is reported but must not clear
    // the current picture.
    f.chosen = {};
    f.component.chooseImage();
    EXPECT_EQ (f.listener.events, juce::StringArray ({ "cancelled" }));
    EXPECT_EQ (f.shownImage().getPixelData(), shown.getPixelData());
    EXPECT_TRUE (f.component.hasImage);
}

TEST (SxCustomImageComponent, CloseTellsClosedThenNoImage)
{
    CustomImageFixture f;
    f.chosen = writePng (f.folder.file ("small.png"), kittest::solidImage (30, 60, juce::Colours::white)).getFullPathName();
    f.component.chooseImage();
    // The 30 x 60 picture is scaled by 300 / 60 = 5 to 150 x 300, so small pictures grow to the
    // same limit that large ones shrink to.
    EXPECT_EQ (f.listener.events, juce::StringArray ({ "loaded 150x300 small.png" })); // enlarged to fit

    f.component.buttonClicked (f.component.closeButton.get());
    // The order matters to listeners: "closed" comes first, then a load without image or path for
    // those that only follow the picture.
    EXPECT_EQ (f.listener.events, juce::StringArray ({ "loaded 150x300 small.png", "closed", "loaded none " }));
    EXPECT_FALSE (f.component.hasImage);
    EXPECT_FALSE (f.component.closeButton->isVisible());
    EXPECT_EQ (f.shownImage().getWidth(), 116);

    // A path that is not an existing file clears as well.
    f.component.setImageFile (f.folder.file ("missing.png").getFullPathName(), true);
    f.component.setImageFile ("relative/path.png", true);
    // Three events so far, plus one for each of the two paths that could not be used.
    EXPECT_EQ (f.listener.events.size(), 5);
}

TEST (SxCustomImageComponent, MaskThumbnailIsOpaqueGrey)
{
    CustomImageFixture f;
    SxImageAlphaByte mask (50, 100);
    // Filled line by line through getLine, so nothing is assumed about padding between the rows.
    for (int y = 0; y < mask.height; ++y)
        std::fill (mask.getLine (y), mask.getLine (y) + mask.width, (juce::uint8) 128);

    f.component.setMask (&mask);
    EXPECT_TRUE (f.component.hasImage);
    const auto shown = f.shownImage();
    ASSERT_EQ (shown.getWidth(), 200);
    // The mask value 128 becomes 0x80 in red, green and blue, while alpha is full. A mask used as
    // transparency would look different here.
    EXPECT_EQ (shown.getPixelAt (100, 100).getARGB(), 0xff808080u);
    f.component.setMask (nullptr);
    EXPECT_FALSE (f.component.hasImage);
}
