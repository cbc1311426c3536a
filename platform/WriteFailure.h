#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** The one wording of a file that could not be written, for everyone who saves
    (projects, pictures, styles, settings): "Could not write "<path>": " and the
    operating system's reason in the words of someone saving a photograph, not
    of the system call that met it:
      ENOSPC, EDQUOT, EFBIG   the disk is full
      EACCES, EPERM, EROFS    the folder cannot be written to
      ENOENT, ENOTDIR         the folder does not exist
      ETXTBSY, EBUSY          the file is in use
    and the system's own text for anything else. error 0 (a library that failed
    without saying why) gives an empty reason and the first part alone. */
juce::String writeFailureReason (const juce::File& file, int error);
juce::Result cannotWrite (const juce::File& file, int error);

/** The same for a folder that could not be made for file's sake. */
juce::Result cannotMakeFolder (const juce::File& folder, int error);
} // namespace platform
