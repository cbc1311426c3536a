// The test host's picture files, and the host program itself run as a user runs
// it: a PNG in, the plug-in and the (fake) application at work, a PNG out.

#include "PluginRunFixture.h"
#include "plugin/TestHostPicture.h"

using plugintest::PluginRunFixture;

namespace
{
const juce::File testHostProgram (CORVELLA_PLUGIN_TEST_HOST);

// Fills the samples with i * 37 + 11 modulo 256: 11, 48, 85, 122 and so on. As 37 is odd, a value
// repeats only after 256 samples, so swapped planes, shifted rows or a lost sample show up in a
// comparison. The sizes are set before rowSize is asked, since it is given nothing but the plane
// count.
testhost::HostImage rampPicture (int mode, int planes, int width, int height)
{
    testhost::HostImage image;
    image.mode = mode, image.planes = planes, image.width = width, image.height = height;
    image.samples.resize ((size_t) (image.rowSize (planes) * height));
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = (std::uint8_t) (i * 37 + 11);
    return image;
}

// What a finished test host left behind. A status of -1 means that it never started, which can't
// pass for the 0, 1 or 2 the tests expect.
struct ProgramRun
{
    int status = -1;
    juce::String output;
};

// Runs the host as a separate process with both output streams joined, so messages can be looked
// for wherever they were printed. The fixture's environment settings have to be in place before
// the call: the fake application reads its behaviour from there.
ProgramRun runTestHost (const juce::StringArray& arguments)
{
    juce::StringArray command { testHostProgram.getFullPathName() };
    command.addArray (arguments);
    const auto finished = testsupport::runProgram (command, 60000, testsupport::Streams::outputAndErrors);
    ProgramRun run;
    run.output = finished.text();
    run.status = finished.started ? finished.exitCode : -1;
    return run;
}
} // namespace

// Width and height differ, so exchanging them would be noticed, and the odd width gives rows of 7,
// 14, 21 and 28 samples, which would expose padding. Each round writes over the same file, so the
// writer must also replace an earlier picture.
TEST (TestHostPicture, EveryEightBitLayoutComesBackAsItWasWritten)
{
    testsupport::TempFolder folder;
    struct Case { int mode, planes; };
    for (const auto c : { Case { 1, 1 }, Case { 1, 2 }, Case { 3, 3 }, Case { 3, 4 } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.planes));
        const auto picture = rampPicture (c.mode, c.planes, 7, 5);
        const auto file = folder.file ("p.png");
        const auto written = testhost::writePicture (file, picture);
        ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
        testhost::HostImage read;
        ASSERT_TRUE (testhost::readPicture (file, read).wasOk());
        EXPECT_EQ (read.mode, c.mode);
        EXPECT_EQ (read.planes, c.planes);
        EXPECT_EQ (read.width, 7);
        EXPECT_EQ (read.height, 5);
        EXPECT_EQ (read.samples, picture.samples);
    }
}

TEST (TestHostPicture, SixteenBitSamplesAreWrittenAsEightAndOddFilesAreRefused)
{
    testsupport::TempFolder folder;
    testhost::HostImage deep;
    deep.mode = 11, deep.planes = 3, deep.width = 2, deep.height = 1;
    // 0, 16384 (half), 32768 (full), then 128 and 32767, little-endian.
    deep.samples = { 0, 0, 0x00, 0x40, 0x00, 0x80, 128, 0, 0xff, 0x7f, 0x00, 0x80 };
    ASSERT_TRUE (testhost::writePicture (folder.file ("deep.png"), deep).wasOk());
    testhost::HostImage read;
    ASSERT_TRUE (testhost::readPicture (folder.file ("deep.png"), read).wasOk());
    // The file holds eight-bit samples, so the picture comes back in mode 3, not in the mode 11 it
    // was written from.
    EXPECT_EQ (read.mode, 3);
    // Scaled by 255 / 32768 and rounded to the nearest: 16384 gives 127.5 and so 128, 128 gives
    // 0.996 and so 1, 32767 gives 254.99 and so 255. Cutting off the fraction would give 127, 0
    // and 254.
    EXPECT_EQ (read.samples, (std::vector<std::uint8_t> { 0, 128, 255, 1, 255, 255 }));

    // The samples match the five planes, so it is the plane count that is refused, not a buffer of
    // the wrong size.
    auto odd = rampPicture (3, 5, 2, 2);
    EXPECT_TRUE (testhost::writePicture (folder.file ("odd.png"), odd).failed());
    EXPECT_FALSE (folder.file ("odd.png").exists());

    ASSERT_TRUE (folder.file ("text.png").replaceWithText ("not a picture"));
    // A marker that neither file could supply; the successful read above had left 2 here.
    read.width = 99;
    EXPECT_TRUE (testhost::readPicture (folder.file ("text.png"), read).failed());
    EXPECT_TRUE (testhost::readPicture (folder.file ("missing.png"), read).failed());
    EXPECT_EQ (read.width, 99) << "a failed read leaves the picture alone";
}

TEST (TestHostPicture, APictureLargerThanAHandOverCanCarryIsRefusedBeforeItIsRead)
{
    testsupport::TempFolder folder;
    // A PNG that declares 40000 x 8 pixels, with a few bytes of data behind it.
    const std::uint8_t header[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x9c, 0x40, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x15, 0x0d, 0x0d, 0x1b, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0xf6,
        0x17, 0x38, 0x55, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
    };
    ASSERT_TRUE (folder.file ("wide.png").replaceWithData (header, sizeof (header)));
    testhost::HostImage read;
    const auto result = testhost::readPicture (folder.file ("wide.png"), read);
    ASSERT_TRUE (result.failed());
    // The few bytes of data could not fill the declared size, so decoding might fail as well. The
    // message shows that the size limit was the reason.
    EXPECT_TRUE (result.getErrorMessage().contains ("at most 32767")) << result.getErrorMessage();
}

// Gives the runs of the host program a suite name of their own, with the fixture's folders,
// environment and fake application unchanged.
class TestHostProgram : public PluginRunFixture
{
};

// The fake application inverts the colours it is handed; the returned picture is
// written where --output says, in the layout the photograph came in.
TEST_F (TestHostProgram, APhotographGoesThroughThePlugInAndTheReturnedPictureIsWritten)
{
    installFake ("reply");
    struct Case { int mode, planes; };
    for (const auto c : { Case { 3, 3 }, Case { 3, 4 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.planes));
        const auto photo = rampPicture (c.mode, c.planes, 12, 9);
        const auto in = root.file ("photo.png"), out = root.file ("result.png");
        ASSERT_TRUE (testhost::writePicture (in, photo).wasOk());
        // A result left by the round before would otherwise pass for this one's.
        out.deleteFile();

        const auto run = runTestHost ({ plugintest::pluginLibrary.getFullPathName(), "--picture", in.getFullPathName(),
                                        "--output", out.getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("result 0")) << run.output;
        EXPECT_TRUE (run.output.contains ("wrote " + out.getFullPathName())) << run.output;

        testhost::HostImage returned;
        ASSERT_TRUE (testhost::readPicture (out, returned).wasOk());
        // Stops the test on a different size, as the loop below indexes both pictures by the
        // photograph's count.
        ASSERT_EQ (returned.samples.size(), photo.samples.size());
        EXPECT_EQ (returned.planes, c.planes);
        for (size_t i = 0; i < photo.samples.size(); ++i)
        {
            // Samples are interleaved, so with four planes each fourth one is alpha, which the
            // fake leaves alone. In the first pixel 11 comes back as 244, while the alpha value
            // 122 stays 122.
            const bool alphaPlane = c.planes == 4 && i % 4 == 3;
            ASSERT_EQ (returned.samples[i], alphaPlane ? photo.samples[i] : 255 - photo.samples[i]) << "sample " << i;
        }
    }
}

TEST_F (TestHostProgram, WithoutAResultNothingIsWrittenAndTheUserIsToldSo)
{
    // This fake exits with status 0 but writes neither a reply nor the data file, so a clean exit
    // alone must not count as a result.
    installFake ("quit");
    const auto in = root.file ("photo.png"), out = root.file ("result.png");
    ASSERT_TRUE (testhost::writePicture (in, rampPicture (3, 3, 8, 8)).wasOk());
    const auto run = runTestHost ({ plugintest::pluginLibrary.getFullPathName(), "--picture", in.getFullPathName(),
                                    "--output", out.getFullPathName() });
    // Status 1 stands for a run that brought no picture back, apart from the 2 expected below for
    // arguments that contradict each other.
    EXPECT_EQ (run.status, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("no picture came back")) << run.output;
    EXPECT_FALSE (out.exists());

    // A picture from a file and a generated picture's numbers don't go together.
    EXPECT_EQ (runTestHost ({ plugintest::pluginLibrary.getFullPathName(), "--picture", in.getFullPathName(), "3" }).status, 2);
}
