/*
 * Pins the exact sentences that cannotWrite() and cannotMakeFolder() build from a path and an
 * errno value. The code is passed in as an argument, so no real failure is needed.
 */
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST (WriteFailure, EachReasonIsASentenceNamingTheFileAndWhatToDo)
{
    const juce::File target ("/photos/June/keep.cvp");
    const juce::String named = "Could not write \"/photos/June/keep.cvp\": ";
    const juce::String full = "the disk is full. Make room on it, or save somewhere else.";
    const juce::String locked = "the folder \"/photos/June\" cannot be written to. Save somewhere else.";
    const juce::String missing = "the folder \"/photos/June\" does not exist.";
    const juce::String inUse = "the file is in use by another program. Close it there and try again.";
    // Codes that call for the same remedy share a sentence. With 0 the colon goes as well, since
    // no reason follows it.
    const struct { int error; juce::String says; } cases[] = {
        { ENOSPC, named + full },   { EDQUOT, named + full },    { EFBIG, named + full },
        { EACCES, named + locked }, { EPERM, named + locked },   { EROFS, named + locked },
        { ENOENT, named + missing }, { ENOTDIR, named + missing },
        { ETXTBSY, named + inUse }, { EBUSY, named + inUse },
        // Anything else keeps the system's own words.
        { EIO, named + juce::String (std::strerror (EIO)) + "." },
        // A library that failed without a reason: the file alone.
        { 0, "Could not write \"/photos/June/keep.cvp\"" },
    };
    for (const auto& c : cases)
    {
        const auto result = platform::cannotWrite (target, c.error);
        // Even error 0 must give a failed result, or the caller would take the write for done.
        EXPECT_TRUE (result.failed()) << c.error;
        EXPECT_EQ (result.getErrorMessage(), c.says) << c.error;
    }
    EXPECT_EQ (platform::cannotMakeFolder (juce::File ("/photos/June"), EEXIST).getErrorMessage(),
               "Could not make the folder \"/photos/June\": a file of that name is in the way.");
    // The folder blamed is the parent, /photos, because making /photos/June means writing there.
    EXPECT_EQ (platform::cannotMakeFolder (juce::File ("/photos/June"), EROFS).getErrorMessage(),
               "Could not make the folder \"/photos/June\": the folder \"/photos\" cannot be written to. Save somewhere else.");
}
