// Starts the test tree's corvella-pro through the same launch script run.sh
// uses, with no display set, as a shell user starts a batch run.

#include "ImageFormatTestSupport.h"
#include "ProgramEnvironment.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ScopedEnvironment;
using testsupport::TempFolder;
using formattest::identify;

namespace
{
const juce::File program (CORVELLA_PRO_EXECUTABLE);
const juce::File launchScript (CORVELLA_LAUNCH_SCRIPT);
// A virtual display and a sanitizer build start slowly; a run takes a few seconds.
constexpr int runTimeoutMs = 120000;

struct Launched
{
    int status = -1;
    juce::String out, err;
};

/** Runs the launch script on the program from folder with DISPLAY unset; from its
    subfolder named by the printf format rawSubfolder when one is given (a name of
    any bytes, which no juce::String can carry). */
Launched launch (const juce::File& folder, const juce::StringArray& arguments, const juce::String& rawSubfolder = {})
{
    TempFolder streams;
    const auto outFile = streams.file ("stdout"), errFile = streams.file ("stderr");
    const auto intoSubfolder = rawSubfolder.isEmpty() ? juce::String() : "cd \"$(printf '" + rawSubfolder + "')\" && ";
    juce::StringArray shellArguments { "-c", "cd \"$1\" && " + intoSubfolder + "out=$2 && err=$3 && shift 3 && exec env -u DISPLAY \"$@\" >\"$out\" 2>\"$err\"",
                                       "sh", folder.getFullPathName(), outFile.getFullPathName(), errFile.getFullPathName(),
                                       launchScript.getFullPathName(), program.getFullPathName() };
    shellArguments.addArray (arguments);
    platform::StartedProcess shell;
    Launched result;
    if (! shell.start (juce::File ("/bin/sh"), shellArguments))
        return result;
    if (! shell.waitForExit (runTimeoutMs))
    {
        shell.terminate();
        result.status = -2;
        return result;
    }
    result.status = shell.exitStatus().value_or (-3);
    result.out = outFile.loadFileAsString();
    result.err = errFile.loadFileAsString();
    return result;
}

/** Our own lines on standard error; debug builds of the framework add a version
    banner. */
juce::StringArray ownLines (const juce::String& err)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (err.trimEnd()))
        if (! line.startsWith ("JUCE v") && line.isNotEmpty())
            lines.add (line);
    return lines;
}

} // namespace

TEST (BatchFromShell, ALineThatCannotRunIsAUsageErrorWithOneStderrLine)
{
    ProgramEnvironment environment;
    TempFolder caller;
    ASSERT_TRUE (caller.file ("in.jpg").replaceWithText ("x"));
    struct Case { juce::StringArray arguments; const char* mentions; };
    const Case cases[] = {
        { { "-r", "missing.jpg,out.png" }, "missing.jpg" },
        { { "-r", "in.jpg" }, "no output" },
        { { "-r", "in.jpg,out.bmp" }, "extension" },
        { { "-r" }, "no input" },
    };
    for (const auto& c : cases)
    {
        const auto run = launch (caller.path(), c.arguments);
        EXPECT_EQ (run.status, 2) << c.arguments.joinIntoString (" ") << "\n" << run.err;
        const auto lines = ownLines (run.err);
        ASSERT_EQ (lines.size(), 1) << run.err;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << lines[0];
        EXPECT_EQ (run.out, "");
    }
    EXPECT_FALSE (environment.home.file (".config").exists()); // no settings written
}

TEST (BatchFromShell, APluginStartWithoutItsFilesEndsWith174AndSaysWhy)
{
    ProgramEnvironment environment;
    TempFolder caller;
    const auto run = launch (caller.path(), { "photoshop " });
    EXPECT_EQ (run.status, 174) << run.err;
    const auto lines = ownLines (run.err);
    ASSERT_EQ (lines.size(), 1) << run.err;
    EXPECT_TRUE (lines[0].contains (".QeltFlag.dat")) << lines[0];
}

namespace
{
constexpr int inputWidth = 320, inputHeight = 200, inputDpi = 150;

/** A small greyscale photograph-like JPEG whose JFIF header says this density
    (unit 1: per inch, 2: per centimetre). */
void writeInputJpeg (const juce::File& file, int density = inputDpi, int unit = 1)
{
    juce::Image image (juce::Image::RGB, inputWidth, inputHeight, true);
    juce::Random random (7);
    for (int y = 0; y < inputHeight; ++y)
        for (int x = 0; x < inputWidth; ++x)
        {
            // A face-like blob over a gradient, with grain.
            const float dx = (float) (x - 160) / 60.0f, dy = (float) (y - 100) / 80.0f;
            const float blob = dx * dx + dy * dy < 1.0f ? 80.0f : 0.0f;
            const auto grey = (juce::uint8) juce::jlimit (0, 255, (int) ((float) y * 0.6f + blob) + random.nextInt (20));
            image.setPixelAt (x, y, juce::Colour (grey, grey, grey));
        }
    juce::MemoryOutputStream bytes;
    juce::JPEGImageFormat().writeImageToStream (image, bytes);
    juce::MemoryBlock block (bytes.getData(), bytes.getDataSize());
    // JFIF APP0 right after the start marker: units at 13, X and Y density at 14 and 16 (big-endian).
    auto* b = static_cast<juce::uint8*> (block.getData());
    ASSERT_TRUE (b[2] == 0xFF && b[3] == 0xE0 && std::memcmp (b + 6, "JFIF", 4) == 0);
    b[13] = (juce::uint8) unit;
    b[14] = b[16] = (juce::uint8) (density >> 8);
    b[15] = b[17] = (juce::uint8) (density & 0xFF);
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

/** The horizontal resolution a PNG's pHYs chunk gives, in dots per inch; 0 without one. */
int pngDpi (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* b = static_cast<const juce::uint8*> (data.getData());
    const auto be32 = [b] (size_t at) { return (juce::uint32) b[at] << 24 | (juce::uint32) b[at + 1] << 16 | (juce::uint32) b[at + 2] << 8 | b[at + 3]; };
    for (size_t at = 8; at + 12 <= data.getSize();)
    {
        const auto length = be32 (at);
        if (std::memcmp (b + at + 4, "pHYs", 4) == 0 && length >= 9 && b[at + 16] == 1)
            return juce::roundToInt (be32 (at + 8) * 0.0254);
        at += 12 + length;
    }
    return 0;
}
} // namespace

TEST (BatchFromShell, WritesTheInputsSizeAndResolutionPrintsThePathAndEndsByItself)
{
    ProgramEnvironment environment;
    TempFolder caller;
    writeInputJpeg (caller.file ("in.jpg"));

    const juce::StringArray outputs { "out.png", "out (1).png", "out (2).png" };
    for (const auto& name : outputs)
    {
        const auto run = launch (caller.path(), { "-r", "in.jpg,out.png" });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = caller.file (name);
        EXPECT_EQ (run.out, "wrote " + written.getFullPathName() + " (" + juce::String (inputWidth) + juce::String::fromUTF8 ("\xc3\x97")
                                + juce::String (inputHeight) + ", " + juce::String (inputDpi) + " dpi)\n");
        const auto image = juce::ImageFileFormat::loadFrom (written);
        EXPECT_EQ (image.getWidth(), inputWidth);
        EXPECT_EQ (image.getHeight(), inputHeight);
        EXPECT_EQ (pngDpi (written), inputDpi);
    }
    // The quoted pair in one argument, as a script may pass it, and an absolute JPEG output.
    const auto absolute = caller.file ("result.jpg").getFullPathName();
    const auto run = launch (caller.path(), { "-r \"in.jpg," + absolute + "\"" });
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (juce::File (absolute)).getWidth(), inputWidth);
    // A batch run writes no settings, so a window the user has open keeps its own.
    EXPECT_FALSE (environment.home.file (".config/Corvella Pro/Corvella Pro.plist").exists());
}

TEST (BatchFromShell, AnInputThatWillNotOpenOrAnOutputThatCannotBeWrittenIsOneLineAndStatusOne)
{
    ProgramEnvironment environment;
    TempFolder caller;
    ASSERT_TRUE (caller.file ("broken.jpg").replaceWithText ("not a photograph"));
    writeInputJpeg (caller.file ("in.jpg"));
    struct Case { juce::String pair; const char* mentions; };
    const Case cases[] = {
        { "broken.jpg,out.png", "broken.jpg" },
        { "in.jpg,no such folder/out.png", "no such folder" },
    };
    for (const auto& c : cases)
    {
        const auto run = launch (caller.path(), { "-r", c.pair });
        EXPECT_EQ (run.status, 1) << c.pair << "\n" << run.err;
        const auto lines = ownLines (run.err);
        ASSERT_EQ (lines.size(), 1) << run.err;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << lines[0];
        EXPECT_EQ (run.out, "");
    }
    EXPECT_FALSE (caller.file ("out.png").exists());
}

namespace
{
/** Writes or reads a whole file by a path of raw bytes. */
bool writeRaw (const std::string& path, const juce::MemoryBlock& data)
{
    const int fd = ::open (path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, data.getData(), data.getSize()) == (ssize_t) data.getSize();
    return ::close (fd) == 0 && written;
}

juce::MemoryBlock readRaw (const std::string& path)
{
    juce::MemoryBlock data;
    const int fd = ::open (path.c_str(), O_RDONLY);
    if (fd < 0)
        return data;
    char buffer[65536];
    for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
        data.append (buffer, (size_t) got);
    ::close (fd);
    return data;
}
} // namespace

// The framework's own working-folder call decodes the folder's name unchecked and
// corrupts its heap on one that is not UTF-8; the sanitizer build stops on that.
TEST (BatchFromShell, RunsFromAFolderNamedInLatin1)
{
    ProgramEnvironment environment;
    TempFolder caller;
    // "Photos à retoucher" with the à as the one Latin-1 byte E0.
    const auto folder = caller.path().getFullPathName().toStdString() + "/Photos \xe0 retoucher";
    ASSERT_EQ (::mkdir (folder.c_str(), 0700), 0);
    struct Removed
    {
        std::string folder;
        ~Removed()
        {
            for (const char* name : { "/in.png", "/out.png" })
                ::unlink ((folder + name).c_str());
            ::rmdir (folder.c_str()); // before the temporary folder lists its parent
        }
    } removed { folder };

    juce::Image input (juce::Image::RGB, 40, 30, true);
    input.clear (input.getBounds(), juce::Colours::grey);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (input, png));
    ASSERT_TRUE (writeRaw (folder + "/in.png", png.getMemoryBlock()));

    const auto run = launch (caller.path(), { "-r", "in.png,out.png" }, "Photos \\340 retoucher");
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.startsWith ("wrote ") && run.out.contains ("out.png")) << run.out;
    const auto written = readRaw (folder + "/out.png");
    const auto image = juce::ImageFileFormat::loadFrom (written.getData(), written.getSize());
    EXPECT_EQ (image.getWidth(), 40);
    EXPECT_EQ (image.getHeight(), 30);
}

namespace
{
/** Runs the program itself (no launch script, so no virtual display either)
    from folder with DISPLAY unset; the caller waits for it. */
struct DirectRun
{
    DirectRun (const juce::File& folder, const juce::String& pair)
    {
        const juce::StringArray arguments { "-c", "cd \"$1\" && exec env -u DISPLAY \"$2\" -r \"$3\" >\"$4\" 2>\"$5\"",
                                            "sh", folder.getFullPathName(), program.getFullPathName(), pair,
                                            streams.file ("stdout").getFullPathName(), streams.file ("stderr").getFullPathName() };
        started = shell.start (juce::File ("/bin/sh"), arguments);
    }

    Launched finish()
    {
        Launched result;
        if (! started)
            return result;
        if (! shell.waitForExit (runTimeoutMs))
        {
            shell.terminate();
            result.status = -2;
            return result;
        }
        result.status = shell.exitStatus().value_or (-3);
        result.out = streams.file ("stdout").loadFileAsString();
        result.err = streams.file ("stderr").loadFileAsString();
        return result;
    }

    TempFolder streams;
    platform::StartedProcess shell;
    bool started = false;
};

/** The resolution identify reads, in whole dots per inch ("x y"). */
juce::String identifiedDpi (const juce::File& file)
{
    const auto fields = juce::StringArray::fromTokens (identify (file, "%x %y %U"), " ", "");
    if (fields.size() != 3)
        return fields.joinIntoString (" ");
    const double toInches = fields[2] == "PixelsPerCentimeter" ? 2.54 : fields[2] == "PixelsPerInch" ? 1.0 : 0.0;
    return juce::String (juce::roundToInt (fields[0].getDoubleValue() * toInches)) + " "
         + juce::String (juce::roundToInt (fields[1].getDoubleValue() * toInches));
}
} // namespace

// Four runs at once on a machine without any display: each renders and writes
// its own file, opaque (no alpha channel), at the input's print resolution:
// 118 dots per centimetre are 300 dots per inch in every format.
TEST (BatchFromShell, RunsWithoutADisplayFourAtOnceWritingOpaqueFilesAtTheInputsResolution)
{
    ProgramEnvironment environment;
    TempFolder caller;
    writeInputJpeg (caller.file ("metric.jpg"), 118, 2);

    struct Output { const char* name; const char* channels; };
    const Output outputs[] = { { "out.png", "srgb true" }, { "out.tif", "srgb true" }, { "out.jpg", "srgb true" }, { "second.png", "srgb true" } };
    std::vector<std::unique_ptr<DirectRun>> runs;
    for (const auto& output : outputs)
        runs.push_back (std::make_unique<DirectRun> (caller.path(), juce::String ("metric.jpg,") + output.name));

    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& output = outputs[i];
        SCOPED_TRACE (output.name);
        const auto run = runs[i]->finish();
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = caller.file (output.name);
        EXPECT_EQ (run.out, "wrote " + written.getFullPathName() + " (" + juce::String (inputWidth) + juce::String::fromUTF8 ("\xc3\x97")
                                + juce::String (inputHeight) + ", 300 dpi)\n");
        EXPECT_EQ (ownLines (run.err).size(), 0) << run.err;
        EXPECT_EQ (identify (written, "%w %h"), juce::String (inputWidth) + " " + juce::String (inputHeight));
        EXPECT_EQ (identify (written, "%[channels] %[opaque]"), output.channels);
        EXPECT_EQ (identifiedDpi (written), "300 300");
    }
    // Nothing is left beside the outputs: no temporary file, no settings.
    EXPECT_EQ (caller.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5);
    EXPECT_FALSE (environment.home.file (".config/Corvella Pro/Corvella Pro.plist").exists());
}

// Four runs at once writing to one output name: each claims a name of its own
// for its file, says which, and no run's file replaces another's.
TEST (BatchFromShell, FourRunsAtOnceToOneOutputNameEachWriteAndReportTheirOwnFile)
{
    ProgramEnvironment environment;
    TempFolder caller;
    writeInputJpeg (caller.file ("in.jpg"));
    std::vector<std::unique_ptr<DirectRun>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back (std::make_unique<DirectRun> (caller.path(), "in.jpg,same.png"));

    std::set<juce::String> reported;
    for (auto& started : runs)
    {
        const auto run = started->finish();
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_EQ (ownLines (run.err).size(), 0) << run.err;
        ASSERT_TRUE (run.out.startsWith ("wrote ")) << run.out;
        const juce::File written (run.out.fromFirstOccurrenceOf ("wrote ", false, false).upToLastOccurrenceOf (" (", false, false));
        reported.insert (written.getFileName());
        EXPECT_EQ (identify (written, "%w %h"), juce::String (inputWidth) + " " + juce::String (inputHeight)) << run.out;
    }
    EXPECT_EQ (reported, (std::set<juce::String> { "same.png", "same (1).png", "same (2).png", "same (3).png" }));
    // The input and the four pictures: no claim or temporary file is left.
    EXPECT_EQ (caller.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 5);
}

// Photographs stored turned (EXIF orientation), at 72 dpi and at 118 px/cm: every
// format states their resolution in whole dots per inch, as the run reports it.
TEST (BatchFromShell, TurnedPhotographsKeepTheirResolutionInEveryFormat)
{
    ProgramEnvironment environment;
    TempFolder caller;
    struct Case { const char* input; int jfifUnit, density, exifUnit, dpi; };
    const Case cases[] = { { "turned72.jpg", 1, 72, 2, 72 }, { "turned118.jpg", 2, 118, 3, 300 } };
    const juce::StringArray extensions { "png", "jpg", "tif" };
    struct Started { const Case* c; juce::String extension; std::unique_ptr<DirectRun> run; };
    std::vector<Started> runs;
    for (const auto& c : cases)
    {
        const auto jpeg = formattest::makeTurnedJpeg (inputWidth, inputHeight, c.jfifUnit, c.density, c.exifUnit);
        ASSERT_TRUE (caller.file (c.input).replaceWithData (jpeg.getData(), jpeg.getSize()));
        for (const auto& extension : extensions)
            runs.push_back ({ &c, extension, std::make_unique<DirectRun> (caller.path(), juce::String (c.input) + ",out-" + c.input + "." + extension) });
    }
    for (auto& started : runs)
    {
        SCOPED_TRACE (juce::String (started.c->input) + " to " + started.extension);
        const auto run = started.run->finish();
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = caller.file (juce::String ("out-") + started.c->input + "." + started.extension);
        // Turned upright: the stored width is the height now.
        EXPECT_EQ (run.out, "wrote " + written.getFullPathName() + " (" + juce::String (inputHeight) + juce::String::fromUTF8 ("\xc3\x97")
                                + juce::String (inputWidth) + ", " + juce::String (started.c->dpi) + " dpi)\n");
        const auto identified = formattest::identifiedResolution (written);
        EXPECT_TRUE (formattest::statesWholeDpi (identified, started.extension, started.c->dpi)) << identified;
    }
}

// A save killed half-way leaves its hidden temporary file; the next save beside
// it removes it, and a failed write names the file the user asked for.
TEST (BatchFromShell, AKilledSavesLeftoverGoesAtTheNextSaveAndFailuresNameTheUsersFile)
{
    ProgramEnvironment environment;
    TempFolder caller;
    writeInputJpeg (caller.file ("in.jpg"));
    // What a save killed by signal 9 leaves: its writer (a process that has ended) named in it.
    platform::StartedProcess ended;
    ASSERT_TRUE (ended.start (juce::File ("/bin/true"), {}));
    ASSERT_TRUE (ended.waitForExit (10000));
    const auto leftover = caller.file (".out.png." + juce::String ((int) ended.pid()) + "-0badf00d.partial");
    ASSERT_TRUE (leftover.replaceWithText ("half a picture"));

    auto run = DirectRun (caller.path(), "in.jpg,out.png").finish();
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (caller.file ("out.png").existsAsFile());

    // A folder that is not there: the message names out.png in it, nothing hidden.
    run = DirectRun (caller.path(), "in.jpg,gone/out.png").finish();
    EXPECT_EQ (run.status, 1) << run.err;
    const auto lines = ownLines (run.err);
    ASSERT_EQ (lines.size(), 1) << run.err;
    EXPECT_TRUE (lines[0].contains (caller.file ("gone/out.png").getFullPathName())) << lines[0];
    EXPECT_FALSE (lines[0].contains ("/.out.png")) << lines[0];
    EXPECT_FALSE (lines[0].contains ("partial")) << lines[0];
}

namespace
{
/** How many pixels of two pictures differ in any channel; every pixel when
    their sizes differ or either is missing. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return std::numeric_limits<int>::max();
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto* p = da.getLinePointer (y);
        const auto* q = db.getLinePointer (y);
        for (int x = 0; x < a.getWidth(); ++x, p += da.pixelStride, q += db.pixelStride)
            differing += std::memcmp (p, q, (size_t) juce::jmin (da.pixelStride, 3)) != 0 ? 1 : 0;
    }
    return differing;
}
} // namespace

// A test run's seed (CORVELLA_TEST_SEED) fixes every random source the render
// draws from (the default style's background effect, its grain, the dithers):
// two runs given one seed write the same pixels, whether the run renders
// without a display or in the program's window, and another seed other pixels.
TEST (BatchFromShell, RunsGivenOneSeedWriteTheSamePixelsAndAnotherSeedOthers)
{
    ProgramEnvironment environment;
    TempFolder caller;
    writeInputJpeg (caller.file ("in.jpg"));

    struct Case { const char* name; bool display; };
    for (const Case c : { Case { "without a display", false }, Case { "on the display", true } })
    {
        SCOPED_TRACE (c.name);
        int runs = 0;
        const auto render = [&] (int seed)
        {
            ScopedEnvironment fixed ("CORVELLA_TEST_SEED", juce::String (seed));
            const auto output = caller.file ("out-" + juce::String (++runs) + (c.display ? "-shown" : "") + ".png");
            const juce::StringArray command { "/bin/sh", "-c",
                                              juce::String (c.display ? "" : "unset DISPLAY; ") + "cd \"$1\" && exec \"$2\" \"$3\" -r \"$4\"",
                                              "sh", caller.path().getFullPathName(), launchScript.getFullPathName(),
                                              program.getFullPathName(), "in.jpg," + output.getFileName() };
            const auto run = testsupport::runProgram (command, runTimeoutMs, testsupport::Streams::outputAndErrors);
            EXPECT_TRUE (run.succeeded()) << run.text();
            return juce::ImageFileFormat::loadFrom (output);
        };
        const auto first = render (programTestSeed()), again = render (programTestSeed()), other = render (programTestSeed() + 1);
        ASSERT_TRUE (first.isValid() && again.isValid() && other.isValid());
        EXPECT_EQ (differingPixels (first, again), 0);
        // The background effect drawn anew: a tone, a texture and a grain of its own over most of the picture.
        EXPECT_GT (differingPixels (first, other), first.getWidth() * first.getHeight() / 2);
    }
}
