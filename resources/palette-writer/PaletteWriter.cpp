// Build-time writer of the built-in colour palettes: for every palette of
// resources/palettes/palettes.txt, "<name>.cvz" (the palette file, written by
// the property set exactly as the colour picker saves a user's palette) and
// "<name>.jpg" (its 200 x 200 swatch thumbnail, drawn as the picker draws it).
//
//   palette-writer <palettes.txt> <out folder>

#include "core/SxPixelHelpers.h"
#include "core/SxPropertySet.h"
#include "imaging/SxToneBlend.h"
#include "platform/FileReplace.h"
#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <cstring>
#include <iostream>

namespace
{
constexpr int coloursPerPalette = 27;
// The division must stay exact, because expand returns three colours for each anchor: 9 anchors
// give 27.
constexpr int anchorsPerPalette = coloursPerPalette / 3; // each anchor in three shades
constexpr int thumbnailSide = 200;
constexpr float thumbnailQuality = 0.8f;
constexpr int xmlLineWrap = 60;
// Both factors work per channel. A channel of 100 becomes about 100 + 0.4 * 155 = 162 in the light
// shade and 100 * 0.65 = 65 in the deep one.
constexpr float lightMix = 0.4f;  // toward white
constexpr float deepScale = 0.65f; // toward black

// Returns the exit code, so main can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "palette-writer: " << message << std::endl;
    return 1;
}

struct Palette
{
    juce::String name;
    std::vector<juce::Colour> colours;
};

/** The true shades, then the light ones, then the deep ones, anchor by anchor. */
std::vector<juce::Colour> expand (const std::vector<juce::Colour>& anchors)
{
    // Starts as a copy, and the loops read anchors and not the growing list. Anchor i therefore
    // ends up at i, 9 + i and 18 + i: the fifth anchor fills entries 4, 13 and 22.
    std::vector<juce::Colour> colours (anchors);
    for (auto c : anchors)
        colours.push_back (c.interpolatedWith (juce::Colours::white, lightMix));
    for (auto c : anchors)
        colours.push_back (juce::Colour::fromFloatRGBA (c.getFloatRed() * deepScale, c.getFloatGreen() * deepScale,
                                                        c.getFloatBlue() * deepScale, 1.0f));
    return colours;
}

// Reads one palette per line, a name, a bar and nine hex colours. A malformed line fails the whole
// file with its position in error. A file with no palettes, which includes one that cannot be
// opened, also returns false but leaves error empty; main uses that to choose its message.
bool readPalettes (const juce::File& file, std::vector<Palette>& palettes, juce::String& error)
{
    juce::StringArray lines;
    file.readLines (lines);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        // A line without a bar puts all its text into the name and leaves the anchors empty, so
        // the count check below rejects it.
        Palette palette { line.upToFirstOccurrenceOf ("|", false, false).trim(), {} };
        auto anchors = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("|", false, false), " \t", "");
        // Two separators in a row produce empty tokens, which would otherwise count as colours.
        anchors.removeEmptyStrings();
        std::vector<juce::Colour> anchorColours;
        // Only tokens of exactly six hex digits are converted, and the top byte is set to make
        // them opaque. Other tokens are dropped here but still count in anchors.
        for (auto& hex : anchors)
            if (hex.length() == 6 && hex.containsOnly ("0123456789abcdefABCDEF"))
                anchorColours.push_back (juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) hex.getHexValue32())));
        // Both counts are needed. Nine valid colours plus one mistyped token give 9 in
        // anchorColours but 10 in anchors, and the line is refused.
        if (palette.name.isEmpty() || (int) anchorColours.size() != anchorsPerPalette || anchors.size() != anchorsPerPalette)
        {
            // i counts blank and comment lines too, so i + 1 is the line number an editor shows.
            error = file.getFileName() + ":" + juce::String (i + 1) + ": expected <name> | " + juce::String (anchorsPerPalette) + " hex colours";
            return false;
        }
        palette.colours = expand (anchorColours);
        palettes.push_back (std::move (palette));
    }
    return ! palettes.empty();
}

// Stores the colours twice from one loop, as numbered properties for the palette file and as
// packed values for the thumbnail, so both have the same order. Returns false at the first step
// that fails; the palette file may then exist without its picture.
bool writePalette (const Palette& palette, const juce::File& folder)
{
    SxPropertySet set;
    set.setValue ("totalColors", (int) palette.colours.size());
    std::vector<juce::uint32> swatches;
    for (size_t i = 0; i < palette.colours.size(); ++i)
    {
        const auto c = palette.colours[i];
        // The index is part of each key and starts at 0, so the colours of entry 13 are stored
        // under ColorRed13, ColorGreen13 and so on up to totalColors - 1.
        const auto index = juce::String ((int) i);
        set.setValue ("ColorRed" + index, (int) c.getRed());
        set.setValue ("ColorGreen" + index, (int) c.getGreen());
        set.setValue ("ColorBlue" + index, (int) c.getBlue());
        set.setValue ("ColorAlpha" + index, (int) c.getAlpha());
        // The packing helper takes alpha first, unlike the order of the properties above.
        swatches.push_back (makeSxColour (c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue()));
    }

    auto xml = set.createXml();
    if (xml == nullptr)
        return false;
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = xmlLineWrap;
    // writeTo returns nothing, so the callback itself answers true; the outcome is then read from
    // the returned result.
    const auto written = platform::replaceFileWithWriter (folder.getChildFile (palette.name + ".cvz"),
                                                          [&] (juce::OutputStream& out)
                                                          {
                                                              xml->writeTo (out, format);
                                                              return true;
                                                          });
    if (written.failed())
        return false;

    SxImageRgbaBytes thumbnail (thumbnailSide, thumbnailSide);
    // Has to fill the picture before the callback below encodes it.
    drawColourSwatches (thumbnail, swatches);
    auto target = folder.getChildFile (palette.name + ".jpg");
    return platform::replaceFileWithWriter (target, [&thumbnail] (juce::OutputStream& out)
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (thumbnailQuality);
        return jpeg.writeImageToStream (thumbnail.toJuceImage(), out);
    }).wasOk();
}
} // namespace

int main (int argc, char* argv[])
{
    // The count is tested first, so argv[1] and argv[2] are read only when they exist. Arguments
    // that are not valid UTF-8 get the usage message too.
    if (argc != 3 || ! juce::CharPointer_UTF8::isValidString (argv[1], (int) std::strlen (argv[1]))
        || ! juce::CharPointer_UTF8::isValidString (argv[2], (int) std::strlen (argv[2])))
        return fail ("usage: palette-writer <palettes.txt> <out folder>");
    const auto cwd = platform::workingFolder();
    std::vector<Palette> palettes;
    juce::String error;
    // getChildFile resolves a relative path against the working folder and takes an absolute one
    // as it is.
    if (! readPalettes (cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[1])), palettes, error))
        return fail (error.isEmpty() ? "no palettes" : error);
    const auto folder = cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[2]));
    folder.createDirectory();
    // The first failure ends the run with exit code 1; palettes written before it stay in the
    // folder.
    for (auto& palette : palettes)
        if (! writePalette (palette, folder))
            return fail ("cannot write the palette " + palette.name);
    return 0;
}
