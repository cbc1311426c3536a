/*
 * Turns colour lists into property sets and XML text and back, and stores them as palette files
 * with JPEG thumbnails. Saving checks the name, asks before replacing, builds the picture and the
 * text in memory, and only then writes the two files through writeBytesReplacing. Reading runs the
 * other way, from file size to strict UTF-8 to XML to a bounded count, and a failure at one of
 * these steps gives an empty list. The plain property XML functions at the top stand apart from
 * the palette code and work on a set of values alone.
 */
#include "workspace/colours/ColourFiles.h"

#include "core/AppServices.h"
#include "core/SxImageRecords.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPropertySet.h"
#include "core/SxPropertyValues.h"
#include "core/imageformats/JpegImageFormat.h"
#include "imaging/SxToneBlend.h"
#include "platform/FileReplace.h"
#include "platform/FolderListing.h"
#include "platform/StrictUtf8.h"

void writeColourList (SxPropertyValues& set, const std::vector<juce::uint32>& colours)
{
    setIntProperty (set, "totalColors", (int) colours.size());

    // The index is part of each key, counted from 0: the third colour is stored as ColorRed2,
    // ColorGreen2, ColorBlue2 and ColorAlpha2.
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const auto n = juce::String ((int) i);
        const auto c = colours[i];
        setIntProperty (set, "ColorRed" + n, sxRed (c));
        setIntProperty (set, "ColorGreen" + n, sxGreen (c));
        setIntProperty (set, "ColorBlue" + n, sxBlue (c));
        setIntProperty (set, "ColorAlpha" + n, sxAlpha (c));
    }
}

SxPropertyValues readPropertiesXml (const juce::XmlElement& root)
{
    SxPropertyValues values;

    // A root with another tag gives an empty set, which a caller cannot tell from a properties
    // file without values.
    if (! root.hasTagName ("PROPERTIES"))
        return values;

    for (auto* e : root.getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");

        // The name is the key, so an element without one is skipped; a missing "val" is stored as
        // an empty string.
        if (name.isNotEmpty())
            values.setValue (name, e->getStringAttribute ("val"));
    }

    return values;
}

juce::String writePropertiesXml (const SxPropertyValues& values)
{
    juce::XmlElement root ("PROPERTIES");

    // Appending walks the list of children, so the list is built from its end.
    const auto pairs = values.getAllProperties();
    // Going backwards and prepending keeps the order of the set: for keys a, b, c the loop inserts
    // c, b, a and the document reads a, b, c.
    for (int i = pairs.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement ("VALUE");
        e->setAttribute ("name", pairs.getAllKeys()[i]);
        e->setAttribute ("val", pairs.getAllValues()[i]);
        root.prependChildElement (e);
    }

    return root.toString();
}

bool writeBytesReplacing (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The temporary file is made beside the target, so the folder has to exist before the
    // replacement starts.
    if (platform::createFolder (target.getParentDirectory()).failed())
        return false;

    return platform::replaceFileWithData (target, bytes.getData(), bytes.getSize()).wasOk();
}

bool writeTextReplacing (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null, which does not belong in the file: "abc" reports 4
    // and 3 bytes are written.
    return writeBytesReplacing (target, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

//==============================================================================
namespace palettefiles
{
juce::File getFolder()
{
    return AppServices::get().getAppDataFolder().getChildFile ("ColorPalettes");
}

bool isAcceptableName (const juce::String& name)
{
    // Trimming serves only the test for a blank name; the name itself keeps its spaces. Two dots
    // in a row are refused anywhere, so "a..b" fails as well.
    if (name.trim().isEmpty() || name.startsWithChar ('.') || name.contains (".."))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }

    return true;
}

juce::File paletteFileFor (const juce::String& name)
{
    // An extension already in the name is replaced, not kept: "Sky.v2" and "Sky" both lead to
    // "Sky.cvz".
    return getFolder().getChildFile (name).withFileExtension ("cvz");
}

juce::File thumbnailFileFor (const juce::File& paletteFile)
{
    return paletteFile.withFileExtension ("jpg");
}

juce::String paletteText (const std::vector<juce::uint32>& colours)
{
    SxPropertySet set;
    writeColourList (set, colours);

    const auto xml = set.createXml();

    if (xml == nullptr)
        return {};

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return xml->toString (format);
}

std::vector<juce::uint32> parsePaletteText (const juce::String& text)
{
    SxPropertySet set;
    if (! set.restoreFromXmlText (text, storedimagebudget::forFile (storedimagebudget::FileKind::palette)))
        return {};

    // Without a stored count the list has 27 entries; if the components are missing too, each of
    // them is opaque white, since every channel then reads as 255.
    const int count = set.getIntValue ("totalColors", 27);

    // Checked before reserve and the loop, so that a damaged count can neither ask for a huge
    // block nor become a huge size when cast from a negative number.
    if (count < 0 || count > maximumColours)
        return {};

    std::vector<juce::uint32> colours;
    colours.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto n = juce::String (i);
        const auto channel = [&] (const char* key) { return (juce::uint8) set.getIntValue (key + n, 255); };
        colours.push_back (makeSxColour (channel ("ColorAlpha"), channel ("ColorRed"), channel ("ColorGreen"), channel ("ColorBlue")));
    }

    return colours;
}

std::vector<juce::uint32> readPalette (const juce::File& file)
{
    // The size is tested before loading, so an oversized file is never brought into memory; a file
    // of exactly 1048576 bytes still passes.
    if (! file.existsAsFile() || file.getSize() > maximumPaletteFileBytes)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    // Palettes are UTF-8; text that is not is refused rather than guessed at.
    const auto text = platform::strictUtf8Text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (! text)
        return {};

    return parsePaletteText (*text);
}

std::vector<juce::File> listPaletteFiles()
{
    return platform::listFiles (getFolder(), { "cvz" });
}

juce::MemoryBlock makeThumbnailJpeg (const std::vector<juce::uint32>& colours)
{
    SxImageRgbaBytes swatches (thumbnailSide, thumbnailSide);
    drawColourSwatches (swatches, colours);

    juce::MemoryOutputStream out;
    JpegImageFormat jpeg;
    jpeg.setQuality (thumbnailQuality);

    // An empty block stands for a failed encoding, and savePalette tests for it before it writes.
    if (! jpeg.writeImageToStream (swatches.toJuceImage(), out))
        return {};

    return out.getMemoryBlock();
}

SaveResult savePalette (const juce::String& name, const std::vector<juce::uint32>& colours,
                        const std::function<bool()>& confirmOverwrite)
{
    if (! isAcceptableName (name))
        return SaveResult::refusedName;

    const auto paletteFile = paletteFileFor (name);
    const auto thumbnailFile = thumbnailFileFor (paletteFile);

    // A second test on the finished path: whatever the name did to it, the file must lie directly
    // in the palette folder.
    if (paletteFile.getParentDirectory() != getFolder())
        return SaveResult::refusedName;

    // Without a confirm function an existing palette is not replaced; the answer is then the same
    // as a user's refusal.
    if (paletteFile.exists() && ! (confirmOverwrite != nullptr && confirmOverwrite()))
        return SaveResult::cancelled;

    // Both contents are complete before the first write, so a failure to build either one leaves
    // the files on disk untouched.
    const auto thumbnail = makeThumbnailJpeg (colours);
    const auto text = paletteText (colours);

    if (thumbnail.isEmpty() || text.isEmpty())
        return SaveResult::writeFailed;

    // The thumbnail goes first: a palette is listed only with its thumbnail, so
    // a failure between the two never shows a palette with a stale picture.
    if (! writeBytesReplacing (thumbnailFile, thumbnail) || ! writeTextReplacing (paletteFile, text))
        return SaveResult::writeFailed;

    return SaveResult::saved;
}
} // namespace palettefiles
