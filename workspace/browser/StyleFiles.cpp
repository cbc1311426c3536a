#include "workspace/browser/StyleFiles.h"

#include "core/SafeXml.h"
#include "core/SxImageRecords.h"

namespace stylefiles
{
namespace
{
constexpr const char* layerStyleFolderName = "Layer_Presets";

ReadResult failure (StyleKind kind, const juce::String& why)
{
    ReadResult result;
    result.kind = kind;
    result.error = why;
    return result;
}

// "VER" followed by a digit above 3 is a form a later version wrote: say so
// rather than trying it as XML.
bool isNewerBinaryTag (juce::uint32 word)
{
    const auto digit = (char) (word >> 24);
    return (word & 0x00ffffffu) == (ver2Tag & 0x00ffffffu) && digit > '3' && digit <= '9';
}

ReadResult readBinaryBody (juce::InputStream& in, StyleKind kind, const std::shared_ptr<StoredImageBudget>& budget)
{
    ReadResult result;
    result.kind = kind;
    if (! result.set.readFromStream (in, budget))
        return failure (kind, "The style file is cut short or damaged.");
    if (result.set.size() == 0)
        return failure (kind, "The style file holds no settings.");
    result.ok = true;
    return result;
}
} // namespace

bool isLayerStyleFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".prel")
        || file.getParentDirectory().getFileName() == layerStyleFolderName;
}

ReadResult readStyleFile (const juce::File& file)
{
    const auto kind = isLayerStyleFile (file) ? StyleKind::layer : StyleKind::effect;
    const auto imageBudget = storedimagebudget::forFile (storedimagebudget::FileKind::style);

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return failure (kind, "The style file could not be opened.");
    if (in.getTotalLength() < 4)
        return failure (kind, "The style file is empty or cut short.");

    const auto tag = (juce::uint32) in.readInt();
    if (isBinaryTag (tag))
    {
        if (tag == ver3Tag)
        {
            // The thumbnail's offset and length; the set follows them whatever they say.
            if (in.getTotalLength() < ver3HeaderSize)
                return failure (kind, "The style file is cut short.");
            in.readInt();
            in.readInt();
        }
        return readBinaryBody (in, kind, imageBudget);
    }
    if (isNewerBinaryTag (tag))
        return failure (kind, "The style file was made by a newer version of the program.");

    // Layer styles were never stored as XML: such a file is not applied.
    if (kind == StyleKind::layer)
        return failure (kind, "The layer style is not in a form this program reads.");

    ReadResult result;
    result.kind = kind;
    if (! result.set.restoreFromXmlFile (file, imageBudget))
        return failure (kind, "The style file is not a style.");
    if (result.set.size() == 0)
        return failure (kind, "The style file holds no settings.");
    result.ok = true;
    return result;
}

bool findEmbeddedThumbnail (juce::InputStream& in, juce::int64& offset, juce::int64& length)
{
    const auto total = in.getTotalLength();
    if (total < ver3HeaderSize || ! in.setPosition (0))
        return false;
    if ((juce::uint32) in.readInt() != ver3Tag)
        return false;

    // An offset inside the header or past the end would read the set or nothing as a picture.
    const auto storedOffset = (juce::int64) (juce::uint32) in.readInt();
    const auto storedLength = (juce::int64) (juce::uint32) in.readInt();
    if (storedOffset < ver3HeaderSize || storedOffset >= total)
        return false;

    offset = storedOffset;
    length = storedLength > 0 ? juce::jmin (storedLength, total - storedOffset) : total - storedOffset;
    return true;
}
} // namespace stylefiles
