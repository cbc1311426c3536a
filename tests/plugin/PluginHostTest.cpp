/*
 * Runs the built plug-in library inside a test host and checks what host, plug-in and application
 * see of one another. In a run the host calls the library's selectors in turn; the plug-in writes
 * the request and a flag file, starts the application and hands its reply back to the host. The
 * application is a fake whose behaviour a test picks with installFake, and the tests read what it
 * found from the log folder. Two tests need no run and look at the library's exports and its
 * embedded resource.
 */
#include "FileSizeLimit.h"
#include "PluginRunFixture.h"
#include "TestSupport.h"
#include "platform/HandOverCodec.h"
#include "platform/Processes.h"
#include "plugin/TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using platform::HandOverCodec;
using testhost::HostImage;
using testhost::TestHost;

namespace
{
using plugintest::fakeApplication;
using plugintest::pluginLibrary;
using plugintest::runAndRead;
// The settings text that the host's descriptor must hold after a reply has been applied. It is
// compared exactly, with the blank line and the final line feed.
const std::string fakeAction = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<actionData EffectName=\"Invert\"/>\n";

// Little-endian. The top byte is cast before the shift because, promoted to int, a value from 128
// up would run into the sign bit.
std::uint32_t u32At (const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((std::uint32_t) p[3] << 24); }
std::string codeAt (const std::uint8_t* p) { return std::string (reinterpret_cast<const char*> (p), 4); }
// The first byte is the length and no zero ends the text, so a text of 7 characters takes 8 bytes.
std::string pascalAt (const std::uint8_t* p) { return std::string (reinterpret_cast<const char*> (p) + 1, p[0]); }

// Fills the picture with scattered but repeatable values, so a pixel or row that ends up in the
// wrong place shows as a difference.
HostImage makeImage (int mode, int planes, int width, int height, bool withSelection)
{
    HostImage image;
    image.mode = mode, image.planes = planes, image.width = width, image.height = height;
    image.samples.resize ((size_t) (image.rowSize (planes) * height));
    for (size_t i = 0; i < image.samples.size(); i += (size_t) image.sampleBytes())
    {
        const auto value = (std::uint32_t) (i * 2654435761u >> 7);
        if (image.sampleBytes() == 2)
        {
            // 16-bit samples run from 0 to 32768 with both ends included, hence the remainder by
            // 32769. The low byte is stored first.
            const auto v = (std::uint16_t) (value % 32769);
            image.samples[i] = (std::uint8_t) v, image.samples[i + 1] = (std::uint8_t) (v >> 8);
        }
        else
        {
            image.samples[i] = (std::uint8_t) value;
        }
    }
    if (withSelection)
    {
        // A selection away from the corner, with one unselected pixel inside its bounds.
        image.selectionBounds = { 1, 2, (std::int16_t) (height - 1), (std::int16_t) (width - 1) };
        // Selects rows 1 to height - 2 and columns 2 to width - 2. That matches the bounds, which
        // are top, left, bottom, right with the last two exclusive. For 9 × 7 it makes 6 × 5 = 30
        // pixels, less the one cleared below.
        image.selection.assign ((size_t) (width * height), 0);
        for (int y = 1; y < height - 1; ++y)
            for (int x = 2; x < width - 1; ++x)
                image.selection[(size_t) (y * width + x)] = 255;
        // Pixel (3, 2) is inside the bounds from a size of 5 × 4 up. It makes the selection differ
        // from a plain rectangle, so a plug-in that goes by the bounds alone changes a pixel it
        // must keep.
        image.selection[(size_t) (2 * width + 3)] = 0;
    }
    return image;
}

/** What the inverting fake makes of one pixel's first `planes` samples. */
std::vector<std::uint8_t> inverted (int mode, int planes, const std::uint8_t* samples)
{
    // The value passes through 8 bits in the codec, so the expected result includes that loss: a
    // 16-bit grey of 0 decodes to 0, inverts to 255 and is encoded as 32640, not 32768.
    platform::HandOverImageRecord r;
    r.hiPlane = planes - 1, r.right = 1, r.bottom = 1, r.imageMode = mode;
    r.rowBytes = planes * HandOverCodec::sampleBytes (mode);
    std::vector<std::uint8_t> argb, out;
    EXPECT_TRUE (HandOverCodec::decodePixels (r, { samples, samples + r.rowBytes }, argb).wasOk());
    // Starts at 1 because alpha comes first and must stay as it is.
    for (int c = 1; c < 4; ++c)
        argb[(size_t) c] = (std::uint8_t) (255 - argb[(size_t) c]);
    EXPECT_TRUE (HandOverCodec::encodePixels (r, argb, out).wasOk());
    // Holds 16-bit results to 32768, which is 0x00, 0x80 with the low byte first. copyReply puts
    // the same ceiling on the samples it hands to the host. In the 8-bit modes the loop ends at
    // once.
    for (size_t i = 0; i + 1 < out.size() && HandOverCodec::sampleBytes (mode) == 2; i += 2)
        if ((out[i] | (out[i + 1] << 8)) > 32768)
            out[i] = 0, out[i + 1] = 0x80;
    return out;
}

// Adds reading the request back to the shared fixture, which supplies the host, the folders and
// the fake application.
class PluginRun : public plugintest::PluginRunFixture
{
protected:
    /** The request as the application found it. */
    platform::HandOverRequest requestSeen()
    {
        // Reads the copy in the log folder, because the plug-in's own image file is gone once a
        // run has ended.
        platform::HandOverRequest request;
        juce::FileInputStream in (log.getChildFile (".QeltImg.dat"));
        EXPECT_TRUE (HandOverCodec::readRequest (in, request).wasOk());
        return request;
    }

};
} // namespace

TEST (PluginLibrary, ExportsOnlyItsEntryPointsAndLinksNoApplicationCode)
{
    const auto symbols = runAndRead ({ "nm", "-D", "--defined-only", pluginLibrary.getFullPathName() });
    juce::StringArray names;
    // nm prints address, type and name for a defined symbol, so lines with three parts count and
    // an empty last line is dropped.
    for (const auto& line : juce::StringArray::fromLines (symbols))
        if (const auto tokens = juce::StringArray::fromTokens (line, " ", {}); tokens.size() == 3)
            names.add (tokens[2]);
    names.sort (false);
    // The list is exact, so one extra export fails as well. A plug-in shares its process with the
    // host and other libraries, where a stray exported helper could clash with another symbol of
    // that name.
    EXPECT_EQ (names, juce::StringArray ({ "PluginMain", "PluginProc", "PluginResources" })) << symbols;

    const auto libraries = runAndRead ({ "ldd", pluginLibrary.getFullPathName() });
    // Shows that ldd really listed something. On empty output the two checks below would pass
    // without having tested anything.
    EXPECT_TRUE (libraries.contains ("libc.so")) << libraries;
    EXPECT_FALSE (libraries.containsIgnoreCase ("corvella")) << libraries;
    EXPECT_FALSE (libraries.contains ("juce")) << libraries;
}

TEST (PluginLibrary, ResourceDescriptionHoldsTheRegistrationValues)
{
    TestHost host (pluginLibrary);
    ASSERT_TRUE (host.isLoaded());
    const auto* blob = static_cast<const std::uint8_t*> (host.symbol ("PluginResources"));
    ASSERT_NE (blob, nullptr);
    // The header's offsets count from the start of the blob: the property list is found through
    // 12, with its size at 16, and the terminology through 20, with its size at 24.
    EXPECT_EQ (codeAt (blob), "CRSD");
    EXPECT_EQ (u32At (blob + 4), 1u);
    EXPECT_EQ (u32At (blob + 8), 16000u);

    const auto* list = blob + u32At (blob + 12);
    const auto listSize = u32At (blob + 16);
    EXPECT_EQ (u32At (list), 0u);
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::uint8_t>> values;
    // Skips the two leading numbers of the list, the second of which is the count of entries.
    size_t at = 8;
    for (std::uint32_t i = 0; i < u32At (list + 4); ++i)
    {
        // An entry has a head of 16 bytes, with its key at 4 and its length at 12, and then its
        // data. Testing this before the head is read makes a count that is too high end the test
        // instead of running past the list.
        ASSERT_LE (at + 16, listSize);
        EXPECT_EQ (codeAt (list + at), "8BIM");
        const auto key = codeAt (list + at + 4);
        const auto length = u32At (list + at + 12);
        order.push_back (key);
        values[key].assign (list + at + 16, list + at + 16 + length);
        // Data is filled up to a multiple of 4, which the length does not include: the 2 bytes of
        // mode take 16 + 4 = 20, the 16 bytes of name take 16 + 16 = 32.
        at += 16 + ((length + 3) / 4) * 4;
    }
    // Landing exactly on the stated size shows that count, lengths and filling agree.
    EXPECT_EQ (at, listSize);
    // The order is kept in a list of its own because the map sorts by key and would hide a change.
    EXPECT_EQ (order, (std::vector<std::string> { "kind", "name", "catg", "vers", "8664", "mode", "hstm", "enbl", "ms32", "flly", "fici" }));
    EXPECT_EQ (codeAt (values["kind"].data()), "8BFM");
    EXPECT_EQ (pascalAt (values["name"].data()), "Corvella Pro...");
    EXPECT_EQ (pascalAt (values["catg"].data()), "Vantoro");
    EXPECT_EQ (u32At (values["vers"].data()), 0x00040000u);
    // This names the entry point, so it must be one of the exports that the first test lists.
    // Renaming the function means changing both places.
    EXPECT_STREQ (reinterpret_cast<const char*> (values["8664"].data()), "PluginMain");
    EXPECT_EQ (values["mode"], (std::vector<std::uint8_t> { 0x50, 0x00 }));
    const auto& hstm = values["hstm"];
    EXPECT_EQ (u32At (hstm.data()), 0u);
    EXPECT_EQ (codeAt (hstm.data() + 4), "Qelt");
    EXPECT_EQ (codeAt (hstm.data() + 8), "Qelt");
    // Must be the same number that the blob's header carries at offset 8.
    EXPECT_EQ (hstm[12] | (hstm[13] << 8), 16000);
    EXPECT_EQ (std::string (values["enbl"].begin(), values["enbl"].end()),
               "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) || PSHOP_ImageDepth == 16");
    EXPECT_EQ (u32At (values["ms32"].data()), 2000000u);
    EXPECT_EQ (u32At (values["ms32"].data() + 4), 2000000u);
    EXPECT_EQ (u32At (values["flly"].data()), 0x80u);
    const auto& fici = values["fici"];
    // Seven cases of 4 bytes. The loop below leaves the fourth byte of a case unchecked.
    ASSERT_EQ (fici.size(), 28u);
    const std::uint8_t flags[] = { 6, 14, 14, 6, 14, 6, 14 };
    for (size_t c = 0; c < 7; ++c)
    {
        EXPECT_EQ (fici[c * 4], 1);
        EXPECT_EQ (fici[c * 4 + 1], 1);
        EXPECT_EQ (fici[c * 4 + 2], flags[c]) << "case " << c;
    }

    // Terminology: version 1.0, one suite "Vantoro" / "Corvella Pro" 'Qelt', one event on an image reference.
    const auto* terms = blob + u32At (blob + 20);
    // The length is passed because the block contains zero bytes. A plain C string would stop at
    // the first one and the two searches below would find nothing after it.
    const std::string termText (reinterpret_cast<const char*> (terms), u32At (blob + 24));
    EXPECT_EQ (terms[0], 1);
    EXPECT_EQ (terms[1], 0);
    EXPECT_EQ (terms[6], 1);
    // These positions depend on the lengths of the names: the first takes 8 bytes and puts the
    // second at 16, whose 13 bytes reach up to 28, ahead of the code at 30. A longer name moves
    // what follows it.
    EXPECT_EQ (pascalAt (terms + 8), "Vantoro");
    EXPECT_EQ (pascalAt (terms + 16), "Corvella Pro");
    EXPECT_EQ (codeAt (terms + 30), "Qelt");
    EXPECT_NE (termText.find ("QeltQelt"), std::string::npos);
    EXPECT_NE (termText.find ("#ImR"), std::string::npos);
}

TEST_F (PluginRun, StartHandsOverTheImageAndLaunchesWithTheHostArgument)
{
    installFake ("reply");
    host.image = makeImage (3, 3, 8, 6, false);
    const auto original = host.image.samples;
    ASSERT_EQ (host.runFilter(), 0);

    // One argument, with a blank at its end that belongs to it; the brackets in the log make the
    // blank visible.
    EXPECT_EQ (log.getChildFile ("arguments.txt").loadFileAsString(), "[photoshop ]");
    // The application found the request and the flag file, and no action data.
    juce::MemoryBlock flag;
    ASSERT_TRUE (log.getChildFile (".QeltFlag.dat").loadFileAsData (flag));
    // The size is given because the expected value contains zero bytes.
    EXPECT_EQ (flag, juce::MemoryBlock ("\x20\0\0\0", 4));
    EXPECT_FALSE (log.getChildFile (".QeltActionData.dat").exists());
    const auto request = requestSeen();
    EXPECT_EQ (request.name, "Corvella Pro");
    EXPECT_FALSE (request.hasActionText);
    EXPECT_EQ (request.record.imageMode, 3);
    EXPECT_EQ (request.record.planes(), 3);
    EXPECT_EQ (request.record.right, 8);
    EXPECT_EQ (request.record.bottom, 6);
    EXPECT_EQ (request.record.hasMask, 0);
    // Compared row by row, since the request's stride may include padding while a row of the
    // host's picture is 8 × 3 = 24 bytes.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ (0, std::memcmp (request.pixels.data() + y * request.record.rowBytes, original.data() + y * 24, 24));

    // Finish removed the image and flag files and recorded the application's settings.
    EXPECT_FALSE (files.image.exists());
    EXPECT_FALSE (files.flag.exists());
    // The data file stays behind, so a later run has to cope with one already lying there;
    // ADataFileFromAnEarlierRunIsNoResult checks that.
    EXPECT_TRUE (files.data.exists());
    EXPECT_EQ (host.descriptorText(), fakeAction);
}

TEST_F (PluginRun, RecordedSettingsTravelOnlyOnReplay)
{
    installFake ("reply");
    const std::string recorded = "<actionData>\n<layer/>\n</actionData>";
    struct Case { std::int16_t playInfo; std::optional<std::string> action; bool expectReplay; };
    // A replay needs both a host that asks for no dialog and recorded settings. The replay comes
    // first, so its text would show up in the two cases after it if the plug-in carried it over.
    for (const auto& c : { Case { hostapi::dialogDontDisplay, recorded, true }, Case { hostapi::dialogDisplay, recorded, false },
                           Case { hostapi::dialogDontDisplay, std::nullopt, false } })
    {
        // Clears what the previous case left, because an old file would be taken for this run's
        // action data in the check below.
        log.getChildFile (".QeltActionData.dat").deleteFile();
        files.actionData.deleteFile();
        host.image = makeImage (1, 1, 4, 3, false);
        host.options.playInfo = c.playInfo;
        host.options.recordedAction = c.action;
        ASSERT_EQ (host.runFilter(), 0);
        const auto request = requestSeen();
        EXPECT_EQ (request.hasActionText, c.expectReplay);
        EXPECT_EQ (request.actionText, c.expectReplay ? recorded : "");
        // The request keeps the recorded line feeds, while the separate file has a carriage return
        // before them. A missing file loads as an empty string, which is what the cases without a
        // replay expect.
        EXPECT_EQ (log.getChildFile (".QeltActionData.dat").loadFileAsString().toStdString(),
                   c.expectReplay ? "<actionData>\r\n<layer/>\r\n</actionData>" : "");
        // The descriptor ends up with the application's new settings in the three cases, even
        // where older ones were passed in.
        EXPECT_EQ (host.descriptorText(), fakeAction);
    }
}

TEST_F (PluginRun, ReplyReachesTheHostInEveryModeAtTheOutputStride)
{
    installFake ("reply");
    for (const auto& [mode, planes] : std::vector<std::pair<int, int>> { { 1, 1 }, { 1, 2 }, { 3, 3 }, { 3, 4 }, { 10, 1 }, { 11, 3 }, { 11, 4 } })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode << ", planes " << planes);
        host.image = makeImage (mode, planes, 9, 7, true);
        const auto original = host.image;
        ASSERT_EQ (host.runFilter(), 0);
        // Guards the test itself: with equal strides, a plug-in that used the input stride for the
        // output would go unnoticed.
        EXPECT_NE (host.record.inRowBytes, host.record.outRowBytes);
        const int pixelBytes = planes * original.sampleBytes();
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const bool selected = original.selection[(size_t) (y * 9 + x)] != 0;
                // Unselected pixels must keep their bytes exactly, so they cannot have passed
                // through the codec: 16384 and 16385, for example, both decode to 127 and could
                // not be told apart afterwards.
                const auto expected = selected ? inverted (mode, planes, original.pixel (x, y))
                                               : std::vector<std::uint8_t> (original.pixel (x, y), original.pixel (x, y) + pixelBytes);
                ASSERT_EQ (std::vector<std::uint8_t> (host.image.pixel (x, y), host.image.pixel (x, y) + pixelBytes), expected)
                    << x << ", " << y;
            }
        const auto request = requestSeen();
        EXPECT_EQ (request.record.hasMask, 1);
        // Left 2 and top 1 are the selection bounds from makeImage, so the mask travels as its own
        // rectangle and not as one over the whole picture.
        EXPECT_EQ (request.record.maskLeft, 2);
        EXPECT_EQ (request.record.maskTop, 1);
    }
}

TEST_F (PluginRun, RefusedFourPlaneRequestIsRetriedWithThree)
{
    installFake ("reply");
    host.image = makeImage (3, 4, 5, 4, false);
    // The host now refuses four planes, so the plug-in has to ask again without the transparency
    // plane.
    host.options.maxPlanes = 3;
    const auto original = host.image;
    ASSERT_EQ (host.runFilter(), 0);
    EXPECT_EQ (requestSeen().record.planes(), 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // The host's picture still has four samples per pixel, so the first three can be
            // checked for the inversion and the fourth for being untouched.
            const auto* before = original.pixel (x, y);
            const auto* after = host.image.pixel (x, y);
            EXPECT_EQ (std::vector<std::uint8_t> (after, after + 3), inverted (3, 3, before));
            EXPECT_EQ (after[3], before[3]) << "the transparency plane stays the host's";
        }
}

TEST_F (PluginRun, AContinueAfterTheResultDoesNothing)
{
    installFake ("reply");
    host.image = makeImage (3, 3, 4, 4, false);
    // The selectors are called one by one because the test needs a second Continue between the
    // first one and Finish.
    host.prepareRecord();
    host.about();
    ASSERT_EQ (host.call (hostapi::selectorPrepare), 0);
    ASSERT_EQ (host.call (hostapi::selectorStart), 0);
    ASSERT_EQ (host.call (hostapi::selectorContinue), 0);
    const auto calls = host.advanceCalls;
    const auto afterFirst = host.image.samples;
    EXPECT_FALSE (host.requestPending());
    EXPECT_EQ (host.call (hostapi::selectorContinue), 0);
    // The count is needed beside the picture: writing the same result a second time would leave
    // the samples equal, and just the extra advance calls would give it away.
    EXPECT_EQ (host.advanceCalls, calls);
    EXPECT_EQ (host.image.samples, afterFirst);
    EXPECT_EQ (host.call (hostapi::selectorFinish), 0);
}

TEST_F (PluginRun, FailuresCancelAndLeaveTheHostImageUnchanged)
{
    struct Case
    {
        const char* what;
        const char* behaviour; // nullptr: no application installed
        std::function<void (testhost::HostOptions&)> setUp;
        std::int16_t expected;
    };
    // The two cases that end badly after writing show that a written result is not enough; the
    // application must also have ended well. The two refusals by the host must come back as -30100
    // and not be turned into userCancelled.
    const std::vector<Case> cases {
        { "globals cannot be allocated", "reply", [] (auto& o) { o.failAllocations = true; }, hostapi::outOfMemory },
        { "a required procedure is missing", "reply", [] (auto& o) { o.omitDisplayPixels = true; }, hostapi::userCancelled },
        { "the application quits without applying", "quit", {}, hostapi::userCancelled },
        { "the application exits with an error", "fail", {}, hostapi::userCancelled },
        { "the application crashes after writing", "crash", {}, hostapi::userCancelled },
        { "the application is ended from outside after writing", "ended", {}, hostapi::userCancelled },
        { "the application is not installed", nullptr, {}, hostapi::userCancelled },
        { "the host refuses the output", "reply", [] (auto& o) { o.failAdvanceOnCall = 3; }, -30100 },
        { "the host refuses both requests", "reply", [] (auto& o) { o.maxPlanes = 0; }, -30100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Otherwise the fake of the case before would still be there for the case that wants no
        // application.
        programFiles.deleteRecursively();
        if (c.behaviour != nullptr)
            installFake (c.behaviour);
        // Settings such as failAllocations would otherwise carry over into the next case.
        host.options = {};
        if (c.setUp)
            c.setUp (host.options);
        // The headless wait asks the host whether to cancel once a period.
        bool waited = false;
        // Set just where no application exists, since being asked is normal while one is running.
        // The comma expression notes the question and then answers false, so the test does not
        // cancel the run itself.
        if (c.behaviour == nullptr)
            host.options.abortRequested = [&waited] { return waited = true, false; };
        host.image = makeImage (3, 3, 6, 5, false);
        const auto original = host.image.samples;
        EXPECT_EQ (host.runFilter(), c.expected);
        EXPECT_EQ (host.image.samples, original);
        EXPECT_FALSE (files.image.exists());
        EXPECT_FALSE (files.flag.exists());
        EXPECT_FALSE (waited) << "a missing application answers at once, without a wait for it";
    }
}

TEST_F (PluginRun, ADiskThatFillsWhileTheRequestIsWrittenStartsNoApplication)
{
    // The request is smaller than the stream's buffer, so all of it goes out as
    // the file is finished: a short write there must fail the run.
    installFake ("reply");
    // 64 × 48 × 3 makes 9216 bytes of samples, far over the limit of 256 set below.
    host.image = makeImage (3, 3, 64, 48, false);
    const auto original = host.image.samples;
    std::int16_t result = 0;
    {
        // Sits in a block of its own so that the limit ends with the run and does not touch what
        // the test writes afterwards.
        ScopedFileSizeLimit limit (256);
        result = host.runFilter();
    }
    // Which error comes back is left open; the checks below matter more, that nothing was changed,
    // left behind or started.
    EXPECT_NE (result, hostapi::noError);
    EXPECT_EQ (host.image.samples, original);
    EXPECT_FALSE (files.image.exists()) << "no cut request is left for the application";
    EXPECT_FALSE (files.flag.exists());
    EXPECT_EQ (childPid(), 0) << "the application was started on a cut request";
}

TEST_F (PluginRun, CancelEndsOnlyTheStartedApplicationAndTheNextRunWorks)
{
    installFake ("slow");
    // An unrelated process of the same name, started separately.
    const auto otherCopy = root.file ("elsewhere").getChildFile ("Corvella Pro");
    ASSERT_TRUE (otherCopy.getParentDirectory().createDirectory());
    ASSERT_TRUE (fakeApplication.copyFileTo (otherCopy));
    ASSERT_TRUE (otherCopy.setExecutePermission (true));
    platform::StartedProcess unrelated;
    {
        // The variable is changed just while the unrelated copy starts. The application that the
        // plug-in launches later logs as usual, so childPid() reports that one and not this.
        testsupport::ScopedEnvironment noLog ("CORVELLA_FAKE_LOG", "");
        // Given the same argument as the plug-in uses, so neither name nor arguments tell the two
        // processes apart, and a plug-in that ends processes by name would hit both.
        ASSERT_TRUE (unrelated.start (otherCopy, { "photoshop " }));
    }

    host.image = makeImage (3, 3, 6, 5, false);
    const auto original = host.image.samples;
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> cancelled;
    // Cancel once the application has started and the half second a user would
    // wait has passed; on a loaded machine the start can take much longer, so the
    // deadline only keeps a start that never comes from hanging the test.
    const auto deadline = started + std::chrono::seconds (60);
    // Once given, the answer stays yes and the time of the first yes is kept, because the time
    // limit below is measured from it.
    host.options.abortRequested = [&]
    {
        const auto now = std::chrono::steady_clock::now();
        // Waiting for a process id matters: a cancel before the application has started would
        // leave nothing to end and the test would prove little.
        if (! cancelled && ((now - started > std::chrono::milliseconds (500) && childPid() > 0) || now > deadline))
            cancelled = now;
        return cancelled.has_value();
    };
    EXPECT_EQ (host.runFilter(), hostapi::userCancelled);
    // Timed from the cancel: left to itself the application would take a minute.
    ASSERT_TRUE (cancelled.has_value());
    EXPECT_LT (std::chrono::steady_clock::now() - *cancelled, std::chrono::seconds (10));
    EXPECT_EQ (host.image.samples, original);
    const auto child = childPid();
    // Fails if the deadline caused the cancel before a process came up. It also keeps the checks
    // below from asking about process 0.
    ASSERT_GT (child, 0);
    EXPECT_NE (child, unrelated.pid());
    EXPECT_FALSE (platform::Processes::isRunning (child));
    EXPECT_TRUE (unrelated.isRunning());
    EXPECT_FALSE (files.flag.exists());

    installFake ("reply");
    // The old callback would go on answering yes and cancel this run too.
    host.options = {};
    EXPECT_EQ (host.runFilter(), 0);
    EXPECT_NE (host.image.samples, original);
    // Ends the copy that the test started itself, which no run of the plug-in will do.
    unrelated.terminate (1000);
}

TEST_F (PluginRun, ASecondRunIsRefusedWhileOneHoldsTheFlagFile)
{
    installFake ("reply");
    // O_CREAT because no run has made the flag file yet.
    const int fd = ::open (files.flag.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE (fd, 0);
    // A flock lock belongs to the open file and not to the process, so it also holds against a
    // second open in this same process. That lets the test play the other run without starting
    // one.
    ASSERT_EQ (flock (fd, LOCK_EX | LOCK_NB), 0);
    host.image = makeImage (3, 3, 6, 5, false);
    // The headless wait asks the host whether to cancel once a period.
    bool waited = false;
    host.options.abortRequested = [&waited] { return waited = true, false; };
    EXPECT_EQ (host.runFilter(), hostapi::userCancelled);
    EXPECT_FALSE (waited) << "refused at once, without a wait";
    EXPECT_FALSE (log.getChildFile ("pid.txt").exists()) << "no application was started";
    EXPECT_TRUE (files.flag.exists()) << "the other run's files are left alone";
    ::close (fd);
    // Closing the descriptor released the lock but left the file in place, so this run shows that
    // the lock counts and not the file's mere existence.
    EXPECT_EQ (host.runFilter(), 0);
}

TEST_F (PluginRun, ADataFileFromAnEarlierRunIsNoResult)
{
    installFake ("quit");
    // The file is put there before the run, and the fake that quits adds no result, so a plug-in
    // that goes by the file's existence would report success.
    ASSERT_TRUE (HandOverCodec::writeFlagFile (files.data));
    host.image = makeImage (3, 3, 6, 5, false);
    const auto original = host.image.samples;
    EXPECT_EQ (host.runFilter(), hostapi::userCancelled);
    EXPECT_EQ (host.image.samples, original);
    // The old file must be gone as well, or the next run would meet it again.
    EXPECT_FALSE (files.data.exists());
}

TEST_F (PluginRun, WithoutAnInstalledApplicationTheOneBesideThePlugInStarts)
{
    // Takes away the usual place to look, and no fake is installed in this test, so the folder
    // beside the library is what remains.
    testsupport::ScopedEnvironment noProgramFiles ("CORVELLA_PROGRAM_FILES", "");
    const auto beside = pluginLibrary.getParentDirectory().getChildFile ("Vantoro Software");
    // The test deletes this folder at the end, so it must not start on one that it did not make.
    ASSERT_FALSE (beside.exists());
    ASSERT_TRUE (beside.createDirectory());
    ASSERT_TRUE (fakeApplication.copyFileTo (beside.getChildFile ("Corvella Pro")));
    ASSERT_TRUE (beside.getChildFile ("Corvella Pro").setExecutePermission (true));
    host.image = makeImage (3, 3, 4, 4, false);
    EXPECT_EQ (host.runFilter(), 0);
    EXPECT_EQ (log.getChildFile ("arguments.txt").loadFileAsString(), "[photoshop ]");
    // The folder lies beside the library, outside the test's own folders. Left there, it would
    // give the case without an installed application something to start.
    beside.deleteRecursively();
}
