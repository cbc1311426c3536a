#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace platform
{
/** A write of target under way: made, it creates the temporary file beside
    target that the write then fills, so a folder that cannot be written, does
    not exist or has no room even for an empty file is answered at once, before
    the caller renders or encodes what it would write. Filled, the temporary
    file replaces target (Kind::replace) or takes target's name or the first
    free numbered one beside it (Kind::create, see createFileByWriting). A
    write that fails, or one never made, leaves target as it was and deletes
    the temporary file when this goes. Every failure is worded by
    platform::cannotWrite and names target, never the temporary file. */
class PendingWrite
{
public:
    enum class Kind
    {
        replace,
        create
    };

    PendingWrite (const juce::File& target, Kind kind);
    ~PendingWrite();

    /** Ok, or why the temporary file could not be made (then any write fails with it). */
    const juce::Result& getStatus() const noexcept { return status; }
    bool failed() const noexcept { return status.failed(); }

    /** Fills the temporary file with write and puts it in place; once only. */
    juce::Result writeBy (const std::function<juce::Result (const juce::File& temporary)>& write);
    juce::Result writeWith (const std::function<bool (juce::OutputStream&)>& write);

    const juce::File& getTarget() const noexcept { return target; }
    /** The file written: target, or for Kind::create the numbered name taken; empty until written. */
    const juce::File& getWritten() const noexcept { return written; }

private:
    juce::Result putInPlace();

    juce::File target, temporary, written;
    Kind kind;
    juce::Result status = juce::Result::ok();
    bool used = false;

    JUCE_DECLARE_NON_COPYABLE (PendingWrite)
};

/** Writes the bytes to a hidden temporary file beside the target and renames it
    over the target, so a crash or a full disk never leaves a half-written file:
    on failure the old target is still there.

    The temporary file is named ".<target name>.<pid>-<8 hex digits>.partial"
    (the target name shortened when the whole would be too long for a file
    name). A process killed while writing leaves it behind; every replace first
    removes such leftovers beside its target (removeStrandedTemporaries). */
juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size);

/** The same for writers that produce the file themselves (libraries that open a
    path, or streams too large to hold in memory): `write` fills the temporary
    file it is given, and only when it answers ok does that file replace the
    target. Otherwise the temporary file is deleted and its error returned, with
    the temporary file's path in it replaced by the target's. */
juce::Result replaceFileByWriting (const juce::File& target,
                                   const std::function<juce::Result (const juce::File& temporary)>& write);

/** The same for content written as it is produced: write puts it into the
    temporary file's stream and answers false when it could not. */
juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
/** Writes a file that replaces nothing: `write` fills a temporary file beside
    target as for a replace; then the complete file takes target's name, or
    when that is taken the first free one of "name (1).ext", "name (2).ext", ...
    Each name is claimed with O_CREAT | O_EXCL before the file is renamed onto
    it, so programs writing to the same name at once each get a name of their
    own and none replaces another's file. `written` receives the name taken. */
juce::Result createFileByWriting (const juce::File& target,
                                  const std::function<juce::Result (const juce::File& temporary)>& write,
                                  juce::File& written);
juce::Result createFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                                   juce::File& written);

/** Makes folder and any missing parents. Ok when the folder exists afterwards:
    JUCE's createDirectory fails when another program (a second batch run
    installing the same built-in files) makes the folder first. */
juce::Result createFolder (const juce::File& folder);

/** target, or "name (n).ext" beside it for n > 0 (the number before the extension). */
juce::File numberedName (const juce::File& target, int n);

/** A new temporary file beside target for a replace to write: a hidden name
    with this process's id, created empty and exclusively. */
juce::File temporaryFileFor (const juce::File& target);

/** True for a name made by temporaryFileFor, and then the pid it names. */
bool isReplaceTemporaryName (const juce::String& fileName, int* pid = nullptr);

/** Deletes the temporary files of replaces in folder whose writing process has
    ended (killed during a save): only plain files whose whole name has the
    pattern above and whose pid is not a running process. Returns how many. */
int removeStrandedTemporaries (const juce::File& folder);
} // namespace platform
