/*
 * Turns a text list of pictures into image files and a sheet for looking them over. An entry
 * travels as a ManifestImage: readImageManifest checks it, renderManifestImage hands its size,
 * painter and parameters to paintUiImage, and renderContactSheet later loads name + ".png" from a
 * folder. The PNG files must therefore be written before the sheet is made, since the sheet shows
 * what is on disk. Failures come back as an empty list with error filled, an invalid image or
 * false.
 */
#include "ImageManifest.h"

#include "platform/StrictUtf8.h"

#include <dirent.h>
#include <algorithm>
#include <cstring>

#include "UiPainters.h"

namespace
{
constexpr int maxImageSide = 4096; // far above any interface picture; catches typos in the manifest
}

std::vector<ManifestImage> readImageManifest (const juce::File& file, juce::String& error)
{
    std::vector<ManifestImage> images;
    juce::StringArray lines;
    file.readLines (lines);
    // An empty file ends here too. A file holding just comments passes and gives an empty list
    // with error untouched, so callers must tell failure by error.
    if (lines.isEmpty())
    {
        error = "cannot read " + file.getFullPathName();
        return {};
    }
    juce::StringArray seen;
    for (int i = 0; i < lines.size(); ++i)
    {
        // Skipped lines still advance i, so i + 1 in the messages matches the line number an
        // editor shows.
        auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray tokens;
        tokens.addTokens (line, " \t", "");
        tokens.removeEmptyStrings();
        ManifestImage image;
        // With fewer than four words the fields keep their defaults, and the empty painter fails
        // the check below. A size that isn't a number parses as 0 and fails there as well.
        if (tokens.size() >= 4)
        {
            image.name = tokens[0];
            image.width = tokens[1].getIntValue();
            image.height = tokens[2].getIntValue();
            image.painter = tokens[3];
            // The remaining words are the key=value pairs. Splitting happened at every space, with
            // no quote characters set, so a value can't contain one.
            tokens.removeRange (0, 4);
            image.params = AssetParams (tokens);
        }
        if (image.painter.isEmpty() || image.width <= 0 || image.height <= 0
            || image.width > maxImageSide || image.height > maxImageSide)
        {
            error = file.getFileName() + ":" + juce::String (i + 1) + ": expected <name> <width> <height> <painter> [key=value ...]";
            return {};
        }
        // Names become file names, and "Logo" and "logo" would overwrite each other on a file
        // system that ignores case.
        if (seen.contains (image.name, true))
        {
            error = file.getFileName() + ":" + juce::String (i + 1) + ": " + image.name + " is listed twice (names ignore case)";
            return {};
        }
        // The name must be recorded before the move below empties the entry.
        seen.add (image.name);
        images.push_back (std::move (image));
    }
    return images;
}

juce::Image renderManifestImage (const ManifestImage& image)
{
    // The picture starts fully transparent, so whatever the painter leaves alone stays
    // see-through.
    juce::Image picture (juce::Image::ARGB, image.width, image.height, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // A painter may draw something before it returns false; the half-done picture is dropped.
    if (! paintUiImage (g, image.width, image.height, image.painter, image.params))
        return {};
    return picture;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so the old one has to go first or the
    // new data would follow it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool writeJpeg (const juce::Image& image, const juce::File& file, float quality)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (quality);
    return out.openedOk() && jpeg.writeImageToStream (image, out);
}

std::vector<Screenshot> readScreenshots (const juce::File& folder)
{
    // Listed with the C library: the framework's Linux iterator overruns on a
    // name that is not valid UTF-8.
    std::vector<Screenshot> shots;
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return shots;
    // The entry may be overwritten by the next readdir, so its name is decoded and used within one
    // pass.
    while (auto* entry = ::readdir (dir))
    {
        const char* raw = entry->d_name;
        const auto decoded = platform::strictUtf8Text (raw, std::strlen (raw));
        if (! decoded.has_value())
            continue;
        const auto& name = *decoded;
        if (! name.endsWithIgnoreCase (".png"))
            continue;
        auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        if (picture.isValid())
            shots.push_back ({ name.dropLastCharacters (4), picture });
    }
    ::closedir (dir);
    // readdir promises no order; sorting keeps the sheet the same from run to run.
    std::sort (shots.begin(), shots.end(), [] (const Screenshot& a, const Screenshot& b) { return a.name < b.name; });
    return shots;
}

// Works in two passes, because the sheet's height must be known before it can be created: the
// first loops place the boxes, the later ones paint them. The cells point into the caller's
// vectors.
juce::Image renderContactSheet (const std::vector<ManifestImage>& images, const juce::File& folder,
                                const std::vector<Screenshot>& screenshots)
{
    // Every picture is shown at its own pixel size (the double-resolution source)
    // in a cell with its name and size under it; cells flow into rows.
    constexpr int sheetWidth = 2200, gap = 14, labelHeight = 30, maxCellSide = 560;
    constexpr int minShownSide = 64;
    struct Cell { const ManifestImage* image; juce::Image picture; juce::Rectangle<int> box; float zoom; };
    std::vector<Cell> cells;
    int x = gap, y = gap + 40, rowHeight = 0;
    for (auto& image : images)
    {
        auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile (image.name + ".png"));
        // Tiny pieces are enlarged (by whole pixels) so a reviewer can see them; big ones shrink.
        const int longest = juce::jmax (image.width, image.height);
        // The integer division gives whole-pixel enlargement: 20 pixels get 64 / 20 = 3, 300 stay
        // at 1, and 1120 shrink by 0.5. It relies on the positive sizes readImageManifest
        // enforces.
        const float zoom = longest < minShownSide ? (float) (minShownSide / longest)
                                                  : juce::jmin (1.0f, (float) maxCellSide / (float) longest);
        // Narrow pictures still get 150 pixels, which leaves room for the label.
        const int w = juce::jmax (150, juce::roundToInt ((float) image.width * zoom));
        const int h = juce::roundToInt ((float) image.height * zoom) + labelHeight;
        // Starts a new row below the tallest cell of the finished one.
        if (x + w + gap > sheetWidth)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cells.push_back ({ &image, picture, { x, y, w, h }, zoom });
        x += w + gap;
        rowHeight = juce::jmax (rowHeight, h);
    }
    // The window tests' screenshots follow on rows of their own, two to a row.
    struct ShotCell { const Screenshot* shot; juce::Rectangle<int> box; };
    std::vector<ShotCell> shotCells;
    // (2200 - 42) / 2 = 1079, so a second cell ends at 2186 and its gap lands exactly on the
    // sheet's edge without wrapping.
    constexpr int shotWidth = (sheetWidth - 3 * gap) / 2;
    if (! screenshots.empty())
    {
        y += rowHeight + gap + 40;
        x = gap;
        rowHeight = 0;
    }
    // Kept before the loop moves y, so the heading lands in the 40 pixels above the first
    // screenshot row.
    const int shotsTop = y - 40;
    for (auto& shot : screenshots)
    {
        const float zoom = juce::jmin (1.0f, (float) shotWidth / (float) shot.picture.getWidth());
        const int h = juce::roundToInt ((float) shot.picture.getHeight() * zoom) + labelHeight;
        if (x + shotWidth + gap > sheetWidth)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        shotCells.push_back ({ &shot, { x, y, shotWidth, h } });
        x += shotWidth + gap;
        rowHeight = juce::jmax (rowHeight, h);
    }

    // y is the top of the last row, so that row's height and a closing gap complete the sheet.
    juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + gap, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (60, 60, 60));
    g.setColour (juce::Colours::white);
    g.setFont (assetstyle::uiFont (22.0f, true));
    g.drawText ("Interface images: " + juce::String ((int) images.size()) + " (double resolution, on panel grey)",
                gap, 8, sheetWidth - 2 * gap, 30, juce::Justification::centredLeft);
    for (auto& cell : cells)
    {
        auto pictureArea = cell.box.withTrimmedBottom (labelHeight);
        g.setColour (juce::Colour (50, 50, 50));
        g.fillRect (cell.box);
        if (cell.picture.isValid())
        {
            // Enlarged pieces use the low quality to keep hard pixel edges instead of blurring
            // them.
            g.setImageResamplingQuality (cell.zoom > 1.0f ? juce::Graphics::lowResamplingQuality : juce::Graphics::highResamplingQuality);
            g.drawImage (cell.picture, pictureArea.toFloat(), juce::RectanglePlacement::centred);
        }
        else
        {
            g.setColour (juce::Colours::red);
            g.drawText ("MISSING", pictureArea, juce::Justification::centred);
        }
        g.setColour (juce::Colour (210, 210, 210));
        g.setFont (assetstyle::uiFont (12.0f));
        g.drawFittedText (cell.image->name + "\n" + juce::String (cell.image->width) + " x " + juce::String (cell.image->height),
                          cell.box.withTop (cell.box.getBottom() - labelHeight), juce::Justification::centred, 2, 0.7f);
    }
    if (! shotCells.empty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (assetstyle::uiFont (22.0f, true));
        g.drawText ("Window screenshots: " + juce::String ((int) shotCells.size()) + " (taken by the window tests)",
                    gap, shotsTop + 4, sheetWidth - 2 * gap, 30, juce::Justification::centredLeft);
    }
    for (auto& cell : shotCells)
    {
        g.setColour (juce::Colour (50, 50, 50));
        g.fillRect (cell.box);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (cell.shot->picture, cell.box.withTrimmedBottom (labelHeight).toFloat(), juce::RectanglePlacement::centred);
        g.setColour (juce::Colour (210, 210, 210));
        g.setFont (assetstyle::uiFont (14.0f));
        g.drawFittedText (cell.shot->name, cell.box.withTop (cell.box.getBottom() - labelHeight), juce::Justification::centred, 1, 0.7f);
    }
    return sheet;
}
