// A photograph stored turned (EXIF orientation) keeps its print resolution when
// the save command writes it: one whole number of dots per inch in every format,
// stated the same way wherever the file states it.

#include "FakeDocumentHost.h"
#include "ImageFormatTestSupport.h"

#include "app/document/ImageOpener.h"
#include "app/document/ImageSaver.h"

#include <gtest/gtest.h>

using namespace documenttest;
using formattest::identifiedResolution;
using formattest::statesWholeDpi;

// Opens a generated JPEG through the opener, then saves it three times through the saver, both
// working on one shared host and picture. The resolution read at opening has to survive in that
// picture until each save, where the written file is inspected from outside.
TEST (TurnedPhotoDensity, TheSaveCommandWritesTheTurnedPhotographsResolutionInEveryFormat)
{
    // JFIF and EXIF number their units differently: per inch is 1 in JFIF but 2 in EXIF, per
    // centimetre 2 and 3.
    struct Case { const char* what; int jfifUnit, density, exifUnit, dpi; };
    // 118 dots per centimetre times 2.54 is 299.72, which must come out as 300.
    const Case cases[] = {
        { "72 dpi", 1, 72, 2, 72 },
        { "118 px/cm", 2, 118, 3, 300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeDocumentHost host;
        OpenedPicture picture;
        ImageOpener opener (host, picture);
        ImageSaver saver (host, picture);
        testsupport::FakeAppServices services;

        const auto input = host.folder.file ("turned.jpg");
        const auto jpeg = formattest::makeTurnedJpeg (60, 40, c.jfifUnit, c.density, c.exifUnit);
        ASSERT_TRUE (input.replaceWithData (jpeg.getData(), jpeg.getSize()));
        ASSERT_TRUE (opener.openImage (input.getFullPathName(), false).wasOk());
        // Stops the test here, since the lines below dereference the original.
        ASSERT_NE (host.original, nullptr);
        EXPECT_EQ (host.original->width, 40) << "turned upright";
        EXPECT_EQ (picture.metadata.resolutionX, (float) c.dpi);
        // No renderer runs here, so the upright original is copied in as the picture to save.
        host.render = host.original->clone();

        for (const juce::String extension : { "png", "jpg", "tif" })
        {
            SCOPED_TRACE (extension);
            const auto output = host.folder.file ("saved." + extension);
            // saveImage takes no path, so the chooser's answer must be set before each call.
            host.chooserAnswer = output.getFullPathName();
            const auto outcome = saver.saveImage();
            ASSERT_TRUE (outcome.written) << outcome.result.getErrorMessage();
            const auto identified = identifiedResolution (output);
            EXPECT_TRUE (statesWholeDpi (identified, extension, c.dpi)) << identified;
        }
    }
}
