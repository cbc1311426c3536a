#include "app/document/ProjectFiles.h"

#include "core/SafeXml.h"
#include "core/SxImageMemory.h"
#include "core/SxImageRecords.h"
#include "core/SxPropertyValues.h"
#include "layers/stack/LayerManager.h"
#include "platform/FileReplace.h"
#include "platform/StrictUtf8.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <atomic>
#include <cstring>
#include <optional>

namespace projectfiles
{
namespace
{
const juce::String originalDataKey = juce::String (originalPrefix) + "_data";

// The photograph is most of a project: zlib's fastest level saves a 24 MP
// original several times faster than level 9 for a file a little larger.
constexpr int originalCompression = 1;

juce::String quoted (const juce::File& file) { return "\"" + file.getFileName() + "\""; }

juce::Result damaged (const juce::File& file)
{
    return juce::Result::fail ("The project " + quoted (file) + " is incomplete or damaged and was not opened.");
}

// The older form's XML text runs to a zero byte; it is read as bytes and
// checked before it becomes text (the framework's own string reader trusts
// the bytes to be UTF-8).
bool readZeroTerminatedText (juce::InputStream& in, juce::String& text)
{
    juce::MemoryOutputStream bytes;
    for (;;)
    {
        char buffer[4096];
        const auto start = in.getPosition();
        const int got = in.read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            return false;

        const auto* end = static_cast<const char*> (std::memchr (buffer, 0, (size_t) got));
        if (end == nullptr)
        {
            bytes.write (buffer, (size_t) got);
            continue;
        }

        const auto used = (size_t) (end - buffer);
        bytes.write (buffer, used);
        in.setPosition (start + (juce::int64) used + 1);
        break;
    }

    const auto strict = platform::strictUtf8Text (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
    if (! strict)
        return false;
    text = *strict;
    return true;
}

// Beyond any printer or scanner; a stored resolution past it, zero, negative or
// not a number (a damaged or hostile file) would reach the saved files' density.
constexpr double largestDpi = 100000.0;

double storedResolution (const SxPropertyValues& set, const char* key)
{
    const double dpi = set.getDoubleValue (key, defaultDpi);
    return dpi > 0.0 && dpi <= largestDpi ? dpi : defaultDpi;
}

juce::Result readOlderForm (juce::InputStream& in, const juce::File& file, ProjectContents& contents,
                           const std::shared_ptr<StoredImageBudget>& budget)
{
    in.readInt(); // a word the older form did not use
    juce::String text;
    if (! readZeroTerminatedText (in, text))
        return damaged (file);

    if (! contents.set.restoreFromXmlText (text, budget))
        return juce::Result::fail (quoted (file) + " is not a project file.");

    contents.original = readImageChunk (in, budget.get());
    return contents.original != nullptr ? juce::Result::ok() : damaged (file);
}

juce::Result readCurrentForm (juce::InputStream& in, const juce::File& file, ProjectContents& contents,
                             const std::shared_ptr<StoredImageBudget>& budget)
{
    if (! contents.set.readFromStream (in, budget))
        return damaged (file);

    if (! contents.set.containsKey (originalDataKey))
        return juce::Result::fail ("The project " + quoted (file) + " holds no photograph and was not opened.");

    contents.original = SxImageRgbaBytes::loadFromPropertySet (contents.set, originalPrefix, false);
    if (contents.original == nullptr || ! contents.original->hasPixels())
        return damaged (file);

    // The photograph now lives in its image; its text would only be carried along.
    contents.set.removeValue (originalDataKey);
    contents.hasResolution = true;
    contents.resolution.horizontal = storedResolution (contents.set, widthDpiKey);
    contents.resolution.vertical = storedResolution (contents.set, heightDpiKey);
    return juce::Result::ok();
}
} // namespace

juce::Result writeProjectDocument (SxPropertySet& set, const SxImageRgbaBytes& original, Resolution resolution)
{
    if (! original.hasPixels())
        return juce::Result::fail ("There is no photograph to save in the project.");

    if (! sximage::fitsStoredSize (original.width, original.height))
        return juce::Result::fail ("The photograph is " + juce::String (original.width) + " x " + juce::String (original.height)
                                   + " pixels; a project holds photographs of at most " + juce::String (sximage::maxStoredSide)
                                   + " pixels a side. Save it as an image instead.");

    if (! saveCompressedToPropertySet (original, set, originalPrefix, originalCompression))
        return juce::Result::fail ("The photograph could not be stored in the project.");

    set.setValue (widthDpiKey, formatSxNumber (resolution.horizontal));
    set.setValue (heightDpiKey, formatSxNumber (resolution.vertical));
    return juce::Result::ok();
}

namespace
{
std::atomic<juce::int64> setsBuilt { 0 };

juce::Result notSaved (const juce::File& file, const juce::Result& why)
{
    return juce::Result::fail ("The project " + quoted (file) + " could not be saved: " + why.getErrorMessage());
}

/** The project's folder made where missing, then its temporary file beside the target. */
juce::Result beginWrite (std::optional<platform::PendingWrite>& pending, const juce::File& file)
{
    if (const auto folder = platform::createFolder (file.getParentDirectory()); folder.failed())
        return notSaved (file, folder);
    pending.emplace (file, platform::PendingWrite::Kind::replace);
    return pending->failed() ? notSaved (file, pending->getStatus()) : juce::Result::ok();
}

juce::Result writeInto (platform::PendingWrite& pending, const SxPropertySet& set)
{
    // Streamed into the temporary file: a memory copy of a large photograph's
    // text would grow (and be copied) a megabyte at a time.
    const auto written = pending.writeWith ([&set] (juce::OutputStream& out)
    {
        return out.writeInt ((int) ver2Tag) && set.writeToStream (out);
    });
    return written.failed() ? notSaved (pending.getTarget(), written) : written;
}
} // namespace

juce::int64 projectSetsBuilt() noexcept { return setsBuilt.load(); }

juce::Result buildProjectSet (SxPropertySet& set, LayerManager& manager, const ColorHistoryAddon& colours,
                              const SxImageRgbaBytes& original, Resolution resolution)
{
    ++setsBuilt;
    if (! manager.saveDocument (set, nullptr))
        return juce::Result::fail ("The layers could not be stored in the project.");
    colours.writeToPropertySet (set);
    return writeProjectDocument (set, original, resolution);
}

juce::Result writeProjectFile (const juce::File& file, const SxPropertySet& set)
{
    std::optional<platform::PendingWrite> pending;
    if (auto begun = beginWrite (pending, file); begun.failed())
        return begun;
    return writeInto (*pending, set);
}

juce::Result saveProject (const juce::File& file, LayerManager& manager, const ColorHistoryAddon& colours,
                          const SxImageRgbaBytes& original, Resolution resolution)
{
    // A folder that cannot take the file is answered before the photograph is
    // compressed and the stack stored, which for a large photograph is most of
    // the save's time.
    std::optional<platform::PendingWrite> pending;
    if (auto begun = beginWrite (pending, file); begun.failed())
        return begun;
    SxPropertySet set;
    const auto built = buildProjectSet (set, manager, colours, original, resolution);
    return built.wasOk() ? writeInto (*pending, set) : built;
}

ProjectContents readProjectFile (const juce::File& file)
{
    ProjectContents contents;
    const auto imageBudget = storedimagebudget::forFile (storedimagebudget::FileKind::project);
    juce::FileInputStream in (file);

    if (in.failedToOpen())
    {
        contents.result = juce::Result::fail ("The project " + quoted (file) + " could not be opened.");
        return contents;
    }

    const auto start = in.getPosition();
    const auto tag = (juce::uint32) in.readInt();

    if (in.getPosition() - start < 4)
        contents.result = damaged (file);
    else if (tag == ver2Tag)
        contents.result = readCurrentForm (in, file, contents, imageBudget);
    else if (in.setPosition (start))
        contents.result = readOlderForm (in, file, contents, imageBudget);
    else
        contents.result = damaged (file);

    if (contents.result.failed())
    {
        contents.set = SxPropertySet();
        contents.original = {};
    }
    return contents;
}

juce::File projectTargetFor (const juce::File& chosen)
{
    const juce::String extension = juce::String (".") + extensionName;
    if (chosen.getFileExtension() == extension)
        return chosen;
    return chosen.getFileExtension().isEmpty() ? chosen.getSiblingFile (chosen.getFileName() + extension)
                                               : chosen.withFileExtension (extension);
}

bool isProjectPath (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).getFileExtension() == juce::String (".") + extensionName;
}
} // namespace projectfiles
