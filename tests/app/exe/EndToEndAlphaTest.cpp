// A cut-out with soft edges in the window, driven by X input alone: a PNG of
// six bands of alpha 255, 192, 128, 64, 32 and 0 given on the command line. The
// checkerboard under the picture shows each band at its own alpha as soon as
// the picture is open; after the first style, Save writes a PNG whose bands
// keep their alpha and a JPEG that shows them laid over white.

#include "EndToEndSession.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <iostream>
#include <functional>
#include <optional>

using testsupport::TempFolder;
using namespace endtoend;

namespace
{
constexpr std::array<int, 6> bandAlphas { 255, 192, 128, 64, 32, 0 };
constexpr int bandWidth = 100, pictureWidth = bandWidth * 6, pictureHeight = 300;
// The view's checks: 8 px squares of these greys where the picture is clear.
constexpr int checkSize = 8, lightCheck = 164, darkCheck = 123, checkTolerance = 8;

juce::Image bandPicture()
{
    juce::Image picture (juce::Image::ARGB, pictureWidth, pictureHeight, true);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) 200, (juce::uint8) 120, (juce::uint8) 60,
                                                    (juce::uint8) bandAlphas[(size_t) (x / bandWidth)]));
    return picture;
}

bool isCheck (int v, int check) { return std::abs (v - check) <= checkTolerance; }
bool isEitherCheck (Rgb p) { return p.isGrey (2) && (isCheck (p.g, lightCheck) || isCheck (p.g, darkCheck)); }

/** Where the picture lies in the view, found from its clear band (the checks
    alone): its right edge, top and bottom, and from the picture's shape its left. */
struct PictureBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int checkOriginX = 0, checkOriginY = 0; // a corner of a check, a light one to its lower right
    int width() const { return right - left + 1; }
};

std::optional<PictureBox> findPicture (const Capture& c, const juce::Rectangle<int>& area)
{
    // The clear band is the rightmost stretch of checks on the area's middle row.
    const int y0 = area.getCentreY();
    int right = -1;
    for (int x = area.getRight() - 1; x > area.getX(); --x)
        if (isEitherCheck (c.at (x, y0)) && isEitherCheck (c.at (x - 1, y0)) && isEitherCheck (c.at (x - checkSize, y0)))
        {
            right = x;
            break;
        }
    if (right < 0)
        return {};
    const int column = right - checkSize * 3 - checkSize / 2;
    PictureBox box;
    box.right = right;
    box.top = box.bottom = y0;
    while (box.top > 0 && isEitherCheck (c.at (column, box.top - 1)))
        --box.top;
    while (box.bottom + 1 < c.height && isEitherCheck (c.at (column, box.bottom + 1)))
        ++box.bottom;
    const int height = box.bottom - box.top + 1;
    box.left = box.right + 1 - height * pictureWidth / pictureHeight;
    // The checks start at the picture's own corner, a light one first.
    box.checkOriginX = box.left;
    box.checkOriginY = box.top;
    return box;
}

bool onLightCheck (const PictureBox& box, int x, int y)
{
    return ((x - box.checkOriginX) / checkSize + (y - box.checkOriginY) / checkSize) % 2 == 0;
}

bool nearCheckEdge (const PictureBox& box, int x, int y)
{
    const int u = (x - box.checkOriginX) % checkSize, v = (y - box.checkOriginY) % checkSize;
    return u < 1 || u > checkSize - 2 || v < 1 || v > checkSize - 2;
}

/** The green mean over light checks less that over dark checks, inside one band. */
double checkContrast (const Capture& c, const PictureBox& box, int band)
{
    const int bandLeft = box.left + band * box.width() / 6, bandRight = box.left + (band + 1) * box.width() / 6;
    const int margin = (bandRight - bandLeft) / 6 + 2;
    double light = 0, dark = 0;
    int lights = 0, darks = 0;
    for (int y = box.top + margin; y < box.bottom - margin; ++y)
        for (int x = bandLeft + margin; x < bandRight - margin; ++x)
        {
            if (nearCheckEdge (box, x, y))
                continue;
            if (onLightCheck (box, x, y))
            {
                light += c.at (x, y).g;
                ++lights;
            }
            else
            {
                dark += c.at (x, y).g;
                ++darks;
            }
        }
    return lights > 0 && darks > 0 ? light / lights - dark / darks : 0.0;
}

/** The alpha each band shows over the checks: the checks' own contrast is
    that of the clear band; a band of alpha a lets 1 - a / 255 of it through. */
std::array<int, 6> shownAlphas (const Capture& c, const PictureBox& box)
{
    const double clear = checkContrast (c, box, 5);
    std::array<int, 6> shown {};
    for (int band = 0; band < 6; ++band)
        shown[(size_t) band] = clear > 0 ? juce::roundToInt (255.0 * (1.0 - checkContrast (c, box, band) / clear)) : -1;
    return shown;
}

bool saveAs (Session& session, const juce::File& output)
{
    if (! Xdotool::focus (session.mainWindow) || ! Xdotool::keys ({ "ctrl+s" }))
        return false;
    if (! typeIntoChooser (session, "Save Image Location", output))
        return false;
    return waitUntil ([&] { return output.existsAsFile() || ! session.app.isRunning(); }, saveTimeoutMs) && output.existsAsFile();
}

double luminance (double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

/** The mean of value over a band's inner pixels in a file's picture. */
double bandMean (const juce::Image& image, int band, const std::function<double (juce::Colour)>& value)
{
    double sum = 0;
    int count = 0;
    for (int y = pictureHeight / 4; y < pictureHeight * 3 / 4; ++y)
        for (int x = band * bandWidth + bandWidth / 4; x < (band + 1) * bandWidth - bandWidth / 4; ++x, ++count)
            sum += value (image.getPixelAt (x, y));
    return sum / count;
}
} // namespace

TEST (EndToEnd, ACutOutsSoftBandsKeepTheirAlphaOnTheChecksInTheSavedPngAndOverWhiteInTheJpeg)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("steps.png");
    ASSERT_TRUE (testsupport::writePng (bandPicture(), input));

    Session session;
    ASSERT_TRUE (session.start (input)) << "no X display, or the program did not start";
    ASSERT_TRUE (session.findMainWindow()) << "the program showed no window";
    ASSERT_TRUE (waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)) << session.failedAt ("alpha-tips-never-shown");
    ASSERT_TRUE (Xdotool::focus (session.mainWindow) && Xdotool::keys ({ "Escape" }));
    ASSERT_TRUE (waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs)) << session.failedAt ("alpha-tips-stay");
    ASSERT_TRUE (session.settle()) << session.failedAt ("alpha-never-settled");
    session.progress ("picture shown");

    // The opened picture over the view's checks, in its first (default) style,
    // with the pointer on the top bar's empty stretch: over the style browser it
    // would open a style's preview over the picture.
    const int top = mainTopOf (session.last);
    ASSERT_GE (top, 0) << session.failedAt ("alpha-no-top-bar");
    ASSERT_TRUE (restPointer (session));
    ASSERT_TRUE (session.settle()) << session.failedAt ("alpha-pointer-moved-never-settled");
    const auto box = findPicture (session.last, pictureArea (session.last, top));
    ASSERT_TRUE (box.has_value()) << session.failedAt ("alpha-no-checks");
    const auto shown = shownAlphas (session.last, *box);
    std::cout << "alphas shown over the checks:";
    for (const int a : shown)
        std::cout << " " << a;
    std::cout << std::endl;
    for (int band = 0; band < 5; ++band)
        EXPECT_NEAR (shown[(size_t) band], bandAlphas[(size_t) band], 12) << "band " << band << " over the checks";
    if (::testing::Test::HasFailure())
        session.failedAt ("alpha-checks");

    // The browser's first style, then Save as PNG and as JPEG.
    ASSERT_TRUE (openStyleBrowser (session)) << session.failedAt ("alpha-browser-never-opened");
    ASSERT_TRUE (session.settle()) << session.failedAt ("alpha-browser-never-settled");
    const auto unstyled = session.last;
    ASSERT_TRUE (Xdotool::clickAt (session.mainWindow, firstThumbnailX, unstyled.height - firstThumbnailFromBottom));
    ASSERT_TRUE (waitUntil ([&] { return ! session.capture().sameAs (unstyled, pictureArea (unstyled, top)); }, stepTimeoutMs))
        << session.failedAt ("alpha-style-not-applied");
    ASSERT_TRUE (session.settle()) << session.failedAt ("alpha-style-never-settled");
    session.progress ("style applied");

    const auto png = photos.file ("steps styled.png"), jpeg = photos.file ("steps styled.jpg");
    ASSERT_TRUE (saveAs (session, png)) << session.failedAt ("alpha-png-not-saved");
    ASSERT_TRUE (session.settle()) << session.failedAt ("alpha-png-never-settled");
    ASSERT_TRUE (saveAs (session, jpeg)) << session.failedAt ("alpha-jpeg-not-saved");
    session.progress ("saved");

    const auto savedPng = juce::ImageFileFormat::loadFrom (png);
    const auto savedJpeg = juce::ImageFileFormat::loadFrom (jpeg);
    ASSERT_EQ (savedPng.getWidth(), pictureWidth);
    ASSERT_EQ (savedJpeg.getWidth(), pictureWidth);
    for (int band = 0; band < 6; ++band)
    {
        const auto alphaOf = [] (juce::Colour c) { return (double) c.getAlpha(); };
        EXPECT_NEAR (bandMean (savedPng, band, alphaOf), bandAlphas[(size_t) band], 2.0) << "PNG, band " << band;
        // The framework's colours are premultiplied: over white adds the uncovered share of 255.
        const auto overWhite = [] (juce::Colour c)
        {
            const auto p = c.getPixelARGB();
            const double rest = 255.0 - p.getAlpha();
            return luminance (p.getRed() + rest, p.getGreen() + rest, p.getBlue() + rest);
        };
        const auto shownInJpeg = [] (juce::Colour c) { return luminance (c.getRed(), c.getGreen(), c.getBlue()); };
        EXPECT_NEAR (bandMean (savedJpeg, band, shownInJpeg), bandMean (savedPng, band, overWhite), 3.0) << "JPEG, band " << band;
    }
    if (::testing::Test::HasFailure())
    {
        png.copyFileTo (screenshotFolder.getChildFile ("end-to-end-alpha-saved.png"));
        jpeg.copyFileTo (screenshotFolder.getChildFile ("end-to-end-alpha-saved.jpg"));
    }
}
