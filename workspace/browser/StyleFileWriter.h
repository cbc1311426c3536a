#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxRectF.h"
#include "workspace/browser/StyleFiles.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace platform
{
class PendingWrite;
}

/** Writing style files in the current "VER3" form (see StyleFiles.h for the
    layout the readers expect): the tag, the thumbnail's offset and length, the
    property set's stream form, then a 400 x 400 JPEG of the rendered stack.

    The file is written beside the target under a temporary name and renamed
    over it only when complete, so a failed write leaves the old style. The
    same-named style of the other kind and a stale same-named ".jpg" (which the
    browser would show instead of the embedded thumbnail) are deleted only after
    the new file is in place. Runs on any thread; it touches no component.
*/
namespace stylefiles
{
/** Side of the square thumbnail stored in a style. */
constexpr int thumbnailSide = 400;
/** Opaque grey behind the thumbnail: transparent parts of a render show it. */
constexpr juce::uint32 thumbnailBackground = 0x7F7F7FFFu;

/** ".pre" or ".prel". */
juce::String extensionFor (StyleKind kind);

/** Whether the user's name can become a file name in the style folder: not
    empty, no folder separators, not "." or "..", no control characters, and no
    characters the file systems we write to refuse. */
bool isAcceptableStyleName (const juce::String& name);

/** The style of either kind that already carries the name: name".pre" when it
    exists, else name".prel" (which may not exist either). */
juce::File findSameNamedStyle (const juce::File& folder, const juce::String& name);

/** The rectangle (inclusive) in the side x side square into which a width x
    height picture is drawn to cover the square, centred, its longer side cut
    off equally at both ends. A zero width or height gives the square itself. */
SxRectF coverRectangle (int width, int height, int side);

/** The side x side thumbnail of a render: covering, area-averaged, over
    opaque grey 127. Empty when render has no pixels. */
SxRef<SxImageRgbaBytes> makeThumbnail (const SxImageRgbaBytes& render, int side = thumbnailSide);

struct WriteResult
{
    bool ok = false;
    juce::File file;
    juce::String error;
};

/** A style's write begun before the stack is rendered for it: the folder made
    and the temporary file beside the target, so a folder that cannot be written,
    or a disk with no room even for that, is answered before that work. */
class PendingStyleWrite
{
public:
    PendingStyleWrite (const juce::File& folder, const juce::String& name, StyleKind kind);
    ~PendingStyleWrite();

    /** Why the write cannot be made (worded as the write would word it); null when it can. */
    const WriteResult* getFailure() const noexcept { return failure.error.isEmpty() ? nullptr : &failure; }

    /** Writes the style into the temporary file and puts it in place; once only.
        render may be null or empty: the file then has an empty thumbnail
        (offset = file size). */
    WriteResult write (const SxPropertySet& set, const SxImageRgbaBytes* render);

private:
    juce::File folder, target;
    StyleKind kind;
    WriteResult failure;
    std::unique_ptr<platform::PendingWrite> pending;

    JUCE_DECLARE_NON_COPYABLE (PendingStyleWrite)
};

/** Writes name + extension into folder (created when missing), as
    PendingStyleWrite does. */
WriteResult writeStyleFile (const juce::File& folder, const juce::String& name, StyleKind kind,
                            const SxPropertySet& set, const SxImageRgbaBytes* render);

/** Thumbnails this thread made for style files (their scaling and encoding is
    a style write's own work). */
juce::int64 styleThumbnailsMadeOnThisThread() noexcept;
/** Replaces target with the bytes through a temporary file in its folder
    (created when missing) that the browser's and the palette list's patterns
    never match; false, the old file kept, when anything fails. */
bool writeBytesReplacing (const juce::File& target, const void* data, size_t size);
} // namespace stylefiles
