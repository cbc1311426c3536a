/*
 * Checks the decisions made around a start: which host the program runs under, how the arguments
 * become one text and what kind of text it is, and how a path from the system or a later start
 * reaches a component. The detected kind is a number that isHostMode then tests against the kind
 * asked for. A later start makes its path absolute before sending it, because the running copy
 * receives only the text. The last case follows that whole way, from handOverText through
 * SingleInstance to the image hook.
 */
#include "AppTestHelpers.h"
#include "app/GenericApplication.h"
#include "app/startup/CommandLine.h"
#include "app/startup/HostDetection.h"

#include <sys/stat.h>

using apptest::FreshHome;
using apptest::startedComponent;

TEST (HostDetection, TheStartTextOrTheParentPathDecidesTheFirstMatchingKind)
{
    struct Case { const char* commandLine; const char* parent; int kind; };
    // The parent rows match on the whole path, not just the program's name: /opt/Affinity/photo
    // gives 10 through its folder, while /usr/bin/photo gives 0. Case is ignored for lightroom and
    // photoshop but not for the bare name Photo.
    const Case cases[] = {
        { "photoshop ", "/usr/bin/nautilus", 2 },                 // the plug-in's start wins over any parent
        { "photoshop", "/usr/bin/nautilus", 0 },                  // without the trailing blank: the parent counts
        { "", "/opt/Adobe/Photoshop/photoshop", 2 },
        { "", "/opt/LightRoom Classic/lightroom", 4 },
        { "", "/opt/LIGHTROOM/PhotoShop", 4 },                    // lightroom is tested first
        { "", "/opt/Corel/PaintShop Pro/psp", 9 },
        { "", "/usr/bin/Photo", 10 },
        { "", "/usr/bin/Photo.exe", 10 },
        { "", "/usr/bin/photo", 0 },                              // the name test keeps case
        { "", "/opt/Affinity/photo", 10 },
        { "", "/usr/bin/bash", 0 },
        // An unreadable parent means standalone, not "read the command line":
        // a photo path naming lightroom must not make Save overwrite the photo.
        { "/home/u/lightroom/IMG_1.jpg", "", 0 },
        { "/home/u/photoshop/IMG_1.jpg", "", 0 },
    };
    for (const auto& c : cases)
    {
        const juce::String parent (c.parent);
        // The parent path is supplied by a function, which lets each row choose its own instead of
        // depending on the process that runs the tests.
        EXPECT_EQ (HostDetection::detect (c.commandLine, [parent] { return parent; }), c.kind)
            << "'" << c.commandLine << "' under " << c.parent;
    }
}

TEST (HostDetection, HostModeGroupsKinds)
{
    struct Case { int hostKind, asked; bool answer; };
    // Asking for 1 accepts kinds 2 and 10 but refuses 0 and 5. Asking for 7 accepts 5 and 6 but
    // refuses 2. The other rows ask for a kind by its own number.
    const Case cases[] = { { 5, 1, false }, { 5, 7, true }, { 6, 7, true }, { 2, 1, true }, { 2, 2, true },
                           { 2, 7, false }, { 0, 0, true }, { 0, 1, false }, { 10, 1, true }, { 4, 4, true } };
    for (const auto& c : cases)
        EXPECT_EQ (HostDetection::isHostMode (c.hostKind, c.asked), c.answer) << c.hostKind << " asked " << c.asked;
}

TEST (HostDetection, TheComponentDetectsOnlyForAProductThatAsksAndNeverInABatchRun)
{
    FreshHome home;
    EXPECT_EQ (startedComponent ("", "/opt/Adobe/Photoshop/photoshop")->hostKind, 2);
    // The parent is the same as in the line above, so only the batch line can account for the 0.
    EXPECT_EQ (startedComponent ("-r in.jpg,out.jpg", "/opt/Adobe/Photoshop/photoshop")->hostKind, 0);
    EXPECT_TRUE (startedComponent ("photoshop ")->isHostMode (1));

    // The plain component does not ask for detection, so even the plug-in's own start text leaves
    // its kind at 0. The text has to be set before initialise().
    GenericAppComponent generic;
    generic.setStartCommandLine ("photoshop ");
    generic.initialise();
    EXPECT_EQ (generic.hostKind, 0);
}

TEST (CommandLine, ArgumentsBecomeOneTextAndAreClassified)
{
    const char* plugin[] = { "corvella-pro", "photoshop " };
    // The program's name is dropped and the trailing blank survives. Trimming it would turn a
    // plug-in start into a path, as the classify checks below show.
    EXPECT_EQ (CommandLine::fromArguments (2, plugin), "photoshop ");
    const char* batch[] = { "corvella-pro", "-r", "in.jpg,out.jpg" };
    EXPECT_EQ (CommandLine::fromArguments (3, batch), "-r in.jpg,out.jpg");
    const char* spaced[] = { "corvella-pro", "my photo.jpg" };
    EXPECT_EQ (CommandLine::fromArguments (2, spaced), "my photo.jpg");
    const char* malformed[] = { "corvella-pro", "a\xc1\xa9.jpg" };
    // The bytes C1 A9 are not valid UTF-8. Kept as one character each they give 1 + 2 + 4 = 7; a
    // decoder that merged them would give 6.
    EXPECT_EQ (CommandLine::fromArguments (2, malformed).length(), 7); // each stray byte one character

    using K = CommandLine::Kind;
    EXPECT_EQ (CommandLine::classify (""), K::none);
    EXPECT_EQ (CommandLine::classify ("photoshop "), K::plugin);
    EXPECT_EQ (CommandLine::classify ("photoshop"), K::path);
    EXPECT_EQ (CommandLine::classify ("-r a.jpg,b.jpg"), K::batch);
    EXPECT_EQ (CommandLine::classify ("\"/x/y.jpg\""), K::path);
}

TEST (CommandLine, ALaterStartHandsOverAnAbsolutePath)
{
    const juce::File cwd ("/home/u/Pictures");
    EXPECT_EQ (CommandLine::handOverText ("photo.jpg", cwd), "/home/u/Pictures/photo.jpg");
    // The step up is resolved: from /home/u/Pictures, ../X.CVP becomes /home/u/X.CVP.
    EXPECT_EQ (CommandLine::handOverText ("../X.CVP", cwd), "/home/u/X.CVP");
    EXPECT_EQ (CommandLine::handOverText ("\"/a b/c.jpg\"", cwd), "/a b/c.jpg");
    // An empty text stays empty; resolved like the others it would name the folder itself.
    EXPECT_EQ (CommandLine::handOverText ("", cwd), "");
}

TEST (OpenFileFromSystem, ImagesAndProjectsReachTheirHooksAndEverythingElseChangesNothing)
{
    FreshHome home;
    auto c = startedComponent();
    const auto jpeg = home.home.file ("photo.jpg");
    ASSERT_TRUE (jpeg.replaceWithText ("not really a JPEG, the hook only receives the path"));
    ASSERT_TRUE (home.home.file ("folder.jpg").createDirectory());

    // The second text is refused although a photo.jpg exists in the home folder: a bare relative
    // name is not looked up there.
    for (const auto& text : { juce::String(), juce::String ("photo.jpg"), home.home.file ("missing.jpg").getFullPathName(),
                              home.home.file ("folder.jpg").getFullPathName() })
        GenericApplication::openFileFromSystem (*c, text);
    EXPECT_TRUE (c->openedImages.isEmpty());
    EXPECT_TRUE (c->openedProjects.isEmpty());

    GenericApplication::openFileFromSystem (*c, jpeg.getFullPathName());
    GenericApplication::openFileFromSystem (*c, "\"" + jpeg.getFullPathName() + "\"");
    // Two entries for the same file: the quoted form is unwrapped, and a repeated request is not
    // merged with the first.
    EXPECT_EQ (c->openedImages, juce::StringArray (jpeg.getFullPathName(), jpeg.getFullPathName()));

    // A project is passed on without checking that it exists; its opener reports.
    GenericApplication::openFileFromSystem (*c, home.home.file ("X.CVP").getFullPathName());
    EXPECT_EQ (c->openedProjects, juce::StringArray (home.home.file ("X.CVP").getFullPathName()));
}

TEST (OpenFileFromSystem, ARelativePathOfALaterStartReachesTheRunningCopysImageHook)
{
    FreshHome home;
    auto c = startedComponent();
    testsupport::TempFolder runtime, photos;
    ASSERT_TRUE (photos.file ("photo.jpg").replaceWithText ("x"));

    platform::SingleInstance running ("corvella-pro", runtime.path());
    ::chmod (runtime.path().getFullPathName().toRawUTF8(), 0700);
    ASSERT_EQ (running.claim(), platform::SingleInstance::Role::first);
    juce::WaitableEvent delivered;
    juce::String received;
    // The text is stored before the signal, so once the wait below has returned the test can read
    // it without racing the callback.
    running.startServing ([&] (const juce::String& text) { received = text; delivered.signal(); });

    platform::SingleInstance later ("corvella-pro", runtime.path());
    ASSERT_EQ (later.claim(), platform::SingleInstance::Role::other);
    EXPECT_TRUE (later.sendToFirst (CommandLine::handOverText ("photo.jpg", photos.path()), 5000));
    // An ASSERT, because without the signal the callback might still be writing the text that is
    // read next.
    ASSERT_TRUE (delivered.wait (5000));

    GenericApplication::openFileFromSystem (*c, received);
    // The expected path lies in the photos folder, which is never made the working folder here. It
    // can only come out right if the later start resolved the name before sending it.
    EXPECT_EQ (c->openedImages, juce::StringArray (photos.file ("photo.jpg").getFullPathName()));
}
