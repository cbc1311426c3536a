/*
 * Checks the files through which a plug-in hands a request to a start: where they lie, how a
 * missing or damaged one is reported, and what is read from a good one. LocalData points
 * XDG_DATA_HOME at a temporary folder, so it has to exist before HandOverStart::files() is called
 * or a component is started. The tests then put the flag and the request in place step by step and
 * read them directly, or start a component with the plug-in's text.
 */
#include "AppTestHelpers.h"
#include "app/startup/HandOverStart.h"

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
/** A local application-data folder of the test's own. */
struct LocalData
{
    LocalData() : d ("XDG_DATA_HOME", folder.path().getFullPathName()) {}

    // An empty actionText means a request without any action text, not one with an empty text. A
    // failed ASSERT returns from this helper only; the calling test carries on.
    void writeRequest (const std::string& name, const std::string& actionText) const
    {
        platform::HandOverRequest request;
        request.name = name;
        request.hasActionText = ! actionText.empty();
        request.actionText = actionText;
        request.record = { 2, 0, 0, 0, 2, 1, platform::HandOverCodec::rgb8, 6, 0, 0, 0, 0, 0, 0 };
        request.pixels.assign (6, 0x80);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (platform::HandOverCodec::writeRequest (out, request).wasOk());
        ASSERT_TRUE (HandOverStart::files().image.replaceWithData (out.getData(), out.getDataSize()));
    }
    void writeFlag() const { ASSERT_TRUE (platform::HandOverCodec::writeFlagFile (HandOverStart::files().flag)); }

    // Must stay declared before d: members are initialised in this order, and d's initialiser
    // reads this folder's path.
    testsupport::TempFolder folder;
    testsupport::ScopedEnvironment d;
};
} // namespace

TEST (HandOverStart, TheFilesAreInTheLocalApplicationDataFolder)
{
    LocalData local;
    const auto files = HandOverStart::files();
    for (const auto& f : { files.image, files.flag, files.data, files.actionData })
        EXPECT_EQ (f.getParentDirectory(), local.folder.path()) << f.getFullPathName();
}

TEST (HandOverStart, EachMissingOrDamagedFileIsNamedInTheReason)
{
    LocalData local;
    const auto files = HandOverStart::files();
    HandOverStart::Header header;

    // With neither file present the flag is the one named; the image is named only once the flag
    // exists.
    auto result = HandOverStart::checkAndReadHeader (files, header);
    EXPECT_TRUE (result.getErrorMessage().contains (files.flag.getFileName())) << result.getErrorMessage();

    local.writeFlag();
    result = HandOverStart::checkAndReadHeader (files, header);
    EXPECT_TRUE (result.getErrorMessage().contains (files.image.getFileName())) << result.getErrorMessage();

    // A folder with the request's name must be refused as well. It is removed again so that a file
    // can take its place.
    ASSERT_TRUE (files.image.createDirectory());
    EXPECT_TRUE (HandOverStart::checkAndReadHeader (files, header).failed());
    ASSERT_TRUE (files.image.deleteRecursively());

    // A request cut inside its name is no request.
    ASSERT_TRUE (files.image.replaceWithData ("\x10\0\0\0Cor", 7));
    result = HandOverStart::checkAndReadHeader (files, header);
    EXPECT_TRUE (result.getErrorMessage().contains ("damaged")) << result.getErrorMessage();
    // The same header went through all the failed calls, so this also shows that the partial name
    // "Cor" was not left in it.
    EXPECT_TRUE (header.name.empty());
}

TEST (HandOverStart, TheHeaderGivesTheNameAndTheActionLength)
{
    LocalData local;
    local.writeFlag();
    HandOverStart::Header header;
    local.writeRequest ("Watercolor", "");
    ASSERT_TRUE (HandOverStart::checkAndReadHeader (HandOverStart::files(), header).wasOk());
    EXPECT_EQ (header.name, "Watercolor");
    // Zero rather than one: without an action text there is no closing zero to count either.
    EXPECT_EQ (header.actionLength, 0);

    local.writeRequest ("Sketch", "a=1\n");
    ASSERT_TRUE (HandOverStart::checkAndReadHeader (HandOverStart::files(), header).wasOk());
    EXPECT_EQ (header.name, "Sketch");
    EXPECT_EQ (header.actionLength, 5); // the text and its closing zero
    // The check leaves the request for the load that follows.
    EXPECT_TRUE (HandOverStart::files().image.existsAsFile());
}

TEST (HandOverStart, APluginStartWithoutItsFilesEndsWithTheStartFailedStatus)
{
    FreshHome home;
    LocalData local;
    auto c = startedComponent ("photoshop ");
    EXPECT_EQ (c->getStartExitStatus(), HandOverStart::startFailedStatus);
    EXPECT_TRUE (c->getStartExitReason().contains (".QeltFlag.dat")) << c->getStartExitReason();

    local.writeFlag();
    local.writeRequest ("Pencil", "");
    // The same start text now succeeds because both files are in place, which ties the earlier
    // failure to their absence.
    c = startedComponent ("photoshop ");
    EXPECT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
    EXPECT_EQ (c->getHandOverName(), "Pencil");
    EXPECT_EQ (c->handOverActionDataLength, 0);

    // Outside host mode nothing is looked for.
    auto standalone = startedComponent();
    // The optional is empty, rather than naming files that are absent, so there is nothing whose
    // absence could turn into a failed start.
    EXPECT_FALSE (standalone->getHandOverFiles().has_value());
    EXPECT_EQ (standalone->getStartExitStatus(), 0);
}
