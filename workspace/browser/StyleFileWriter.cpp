/*
 * Saves a style as one file holding a property set and an embedded JPEG thumbnail, and supplies
 * the naming and scaling rules for that. PendingStyleWrite checks the name, creates the folder and
 * opens the replacing write when constructed, and keeps the first failure for write to return. Its
 * write makes the thumbnail, streams the contents, then fills in the header and removes files the
 * new style supersedes. writeStyleFile does both steps in one call.
 */
#include "workspace/browser/StyleFileWriter.h"

#include "core/imageformats/JpegImageFormat.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "platform/FileReplace.h"

namespace stylefiles
{
namespace
{
constexpr juce::uint32 opaqueBlack = 0x000000FFu;
constexpr int areaAveraging = 3;   // drawScaled's box-average mode
// Each thread has its own count, so no locking is needed and work on other threads does not show.
thread_local juce::int64 thumbnailsMade = 0;

bool writeWordAt (juce::OutputStream& out, juce::int64 position, juce::uint32 value)
{
    return out.setPosition (position) && out.writeInt ((int) value);
}

/** Writes through a temporary sibling that replaces target once complete; a
    failed write leaves target as it was and no temporary behind. The browser
    lists "*.pre*" and takes pictures from "*.jpg": the temporary's ".partial"
    extension matches neither, whatever the user called the style. */
juce::Result writeReplacing (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return platform::replaceFileWithWriter (target, write);
}

// PendingStyleWrite calls this with the namespace in front, because its member of the same name
// hides it.
WriteResult failure (const juce::File& target, const juce::String& why)
{
    WriteResult result;
    result.file = target;
    result.error = why;
    return result;
}
} // namespace

juce::String extensionFor (StyleKind kind)
{
    return kind == StyleKind::layer ? ".prel" : ".pre";
}

// The name becomes part of a path, so anything that could lead out of the folder is refused, as
// are blank names and control characters. "Film 1.5" passes; "a/b" and "a..b" do not.
bool isAcceptableStyleName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains (".."))
        return false;
    if (name.trim().isEmpty())
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return false;
        // Separators of either platform, and what the other file systems the
        // folder may be synchronised to refuse.
        if (juce::String ("/\\:*?\"<>|").containsChar (c))
            return false;
    }
    return true;
}

// An effect style wins over a layer style of the same name. When neither exists the result is the
// layer path, so the caller has to check that the file is there.
juce::File findSameNamedStyle (const juce::File& folder, const juce::String& name)
{
    const auto effect = folder.getChildFile (name + extensionFor (StyleKind::effect));
    return effect.exists() ? effect : folder.getChildFile (name + extensionFor (StyleKind::layer));
}

// Scales the picture to cover the square and centres it, with inclusive right and bottom edges.
// For 200 x 100 and a side of 50 the scaled size is 100 x 50, giving (-25, 0, 74, 49): 25 columns
// hang over on either side. An empty size gives the plain square.
SxRectF coverRectangle (int width, int height, int side)
{
    SxRectF rect (0.0f, 0.0f, (float) (side - 1), (float) (side - 1));
    if (width <= 0 || height <= 0)
        return rect;

    const double w = width, h = height, s = side;
    double newWidth = s, newHeight = s * h / w;
    if (s > s * h / w)   // wider than high: the height fills the square
    {
        newWidth = s * w / h;
        newHeight = s;
    }
    const double left = 0.0 - (newWidth - s) * 0.5;
    const double top = 0.0 - (newHeight - s) * 0.5;
    return { (float) left, (float) top, (float) (left + newWidth - 1.0), (float) (top + newHeight - 1.0) };
}

// Returns null when the render has no pixels, a size is not positive or a working image gets no
// pixels; the style is then saved without a picture.
SxRef<SxImageRgbaBytes> makeThumbnail (const SxImageRgbaBytes& render, int side)
{
    if (! render.hasPixels() || render.width <= 0 || render.height <= 0 || side <= 0)
        return {};

    auto drawn = makeSxRef<SxImageRgbaBytes> (side, side);
    auto thumbnail = makeSxRef<SxImageRgbaBytes> (side, side);
    if (! drawn->hasPixels() || ! thumbnail->hasPixels())
        return {};

    fill (*drawn, opaqueBlack);
    const SxRectF whole (0.0f, 0.0f, (float) (render.width - 1), (float) (render.height - 1));
    drawScaled (*drawn, render, whole, coverRectangle (render.width, render.height, side), areaAveraging);

    fill (*thumbnail, thumbnailBackground);
    compositeOver (*thumbnail, *drawn);
    return thumbnail;
}

// Creates the parent folder first if needed. False means that either the folder or the write
// failed.
bool writeBytesReplacing (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();
    if (platform::createFolder (folder).failed())
        return false;

    return writeReplacing (target, [data, size] (juce::OutputStream& out) { return out.write (data, size); }).wasOk();
}

PendingStyleWrite::PendingStyleWrite (const juce::File& folderToUse, const juce::String& name, StyleKind kindToUse)
    : folder (folderToUse), target (folderToUse.getChildFile (name + extensionFor (kindToUse))), kind (kindToUse)
{
    // The name is checked before the disk is touched, so a refused name leaves no folder behind.
    if (! isAcceptableStyleName (name))
        failure = stylefiles::failure (target, "A style name may not contain folder separators, \"..\" or control characters.");
    else if (const auto made = platform::createFolder (folder); made.failed())
        failure = stylefiles::failure (target, "The style could not be saved: " + made.getErrorMessage());
    else
    {
        pending = std::make_unique<platform::PendingWrite> (target, platform::PendingWrite::Kind::replace);
        if (pending->failed())
            failure = stylefiles::failure (target, "The style could not be saved: " + pending->getStatus().getErrorMessage());
    }
}

PendingStyleWrite::~PendingStyleWrite() = default;

// Good for one attempt: pending is given up after success and failure alike, and a second call
// returns an error.
WriteResult PendingStyleWrite::write (const SxPropertySet& set, const SxImageRgbaBytes* render)
{
    if (getFailure() != nullptr)
        return failure;
    if (pending == nullptr)
        return stylefiles::failure (target, "The style could not be saved: it was written already.");

    const auto thumbnail = render != nullptr ? makeThumbnail (*render) : SxRef<SxImageRgbaBytes>();
    // Counts thumbnails made, even if the file write that follows fails.
    if (thumbnail)
        ++thumbnailsMade;
    const auto written = pending->writeWith ([&] (juce::OutputStream& out)
    {
        // The header is three 32-bit words: the tag, then zeros at 4 and 8 that are filled in once
        // the sizes are known. The property set starts at 12, so a set of 500 bytes puts the
        // thumbnail offset at 512. Without a thumbnail the length stays 0.
        bool ok = out.writeInt ((int) ver3Tag) && out.writeInt (0) && out.writeInt (0) && set.writeToStream (out);
        out.flush();
        const auto thumbnailOffset = out.getPosition();

        if (ok && thumbnail)
            ok = JpegImageFormat().writeImageToStream (thumbnail->toJuceImage(), out);

        out.flush();
        const auto thumbnailLength = out.getPosition() - thumbnailOffset;
        // Both values must fit a signed 32-bit integer. A larger one makes the writer return
        // false, which fails the whole write.
        return ok && thumbnailOffset <= 0x7fffffff && thumbnailLength <= 0x7fffffff
            && writeWordAt (out, 4, (juce::uint32) thumbnailOffset)
            && writeWordAt (out, 8, (juce::uint32) thumbnailLength);
    });
    pending.reset();
    if (written.failed())
        return stylefiles::failure (target, "The style could not be saved: " + written.getErrorMessage());

    // Only now that the new style is in place: the other kind of the same name
    // would otherwise shadow or duplicate it, and a picture beside it would
    // hide the embedded thumbnail.
    const auto otherKind = kind == StyleKind::layer ? StyleKind::effect : StyleKind::layer;
    // Only the last extension is stripped, so "Film 1.5.pre" leads to "Film 1.5.prel" and "Film
    // 1.5.jpg".
    folder.getChildFile (target.getFileNameWithoutExtension() + extensionFor (otherKind)).deleteFile();
    folder.getChildFile (target.getFileNameWithoutExtension() + ".jpg").deleteFile();

    WriteResult result;
    result.ok = true;
    result.file = target;
    return result;
}

// A failure during construction comes out as the result of write, so the caller has one result to
// check.
WriteResult writeStyleFile (const juce::File& folder, const juce::String& name, StyleKind kind,
                            const SxPropertySet& set, const SxImageRgbaBytes* render)
{
    return PendingStyleWrite (folder, name, kind).write (set, render);
}

// The count only grows; compare two readings on the same thread to learn how many were made
// between them.
juce::int64 styleThumbnailsMadeOnThisThread() noexcept
{
    return thumbnailsMade;
}
} // namespace stylefiles
