// The two process-wide mixing tables, the tint through them, and the grey grids.
#include "core/SxImageMemory.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxToneBlend.h"

#include <mutex>

namespace
{
constexpr int tableSide = 256;

struct BlendTables
{
    juce::int32 multiply[tableSide * tableSide];
    juce::int32 inverse[tableSide * tableSide];
};

std::once_flag tablesBuilt;
BlendTables tables; // built once, kept for the life of the process

void buildTables()
{
    // Row j is the strength, column i the byte it scales. Both products truncate, so a pair can
    // lose one: at j = 128, i = 200 they give 100 and 99, together 199. Rows 0 and 255 are exact.
    for (int j = 0; j < tableSide; ++j)
        for (int i = 0; i < tableSide; ++i)
        {
            tables.multiply[j * tableSide + i] = (juce::int32) ((float) i * ((float) j / 255.0f));
            tables.inverse[j * tableSide + i] = (juce::int32) ((1.0f - (float) j / 255.0f) * (float) i);
        }
}
} // namespace

void initBlendTables()
{
    // Threads that arrive together wait here until the one build is finished, so none reads a
    // half-filled table.
    std::call_once (tablesBuilt, buildTables);
}

const juce::int32* getBlendMultiplyTable()
{
    initBlendTables();
    return tables.multiply;
}

const juce::int32* getBlendInverseTable()
{
    initBlendTables();
    return tables.inverse;
}

// The colour's byte 0 is the strength and picks the table row; the pixel's own byte 0 is left as
// it is.
void blendPixelWithTables (juce::uint8* pixel, const juce::uint8* colour) noexcept
{
    initBlendTables();
    const int row = colour[0] * tableSide;
    for (int c = 1; c < 4; ++c)
        pixel[c] = (juce::uint8) (tables.inverse[row + pixel[c]] + tables.multiply[row + colour[c]]);
}

void tintByLuminance (juce::uint8* pixel, const juce::uint8* colour, float opacity) noexcept
{
    const float l = (float) (pixel[1] + pixel[2] + pixel[3]) / 765.0f;
    juce::uint32 tint = l <= 0.5f ? 0x000000ffu : 0xffffffffu;
    // The lerp factor peaks at mid-grey and is 0 at black and white: bytes of 51 give l = 0.2, t =
    // 0.4 from black; bytes of 204 give l = 0.8, t = 0.4 from white.
    const float t = l <= 0.5f ? 2.0f * l : 1.0f - 2.0f * (l - 0.5f);
    lerpPixel (reinterpret_cast<juce::uint8*> (&tint), makeSxColour (colour[0], colour[1], colour[2], colour[3]), t);
    auto* tintBytes = reinterpret_cast<juce::uint8*> (&tint);
    // Replaces the byte the lerp left, because the blend reads it as its strength.
    tintBytes[0] = sxTruncateToByte ((float) colour[0] * opacity);
    blendPixelWithTables (pixel, tintBytes);
}

//==============================================================================
void setFromRgbaGrey (SxImageAlphaByte& mask, const SxImageRgbaBytes& image) noexcept
{
    // Swapping hands the mask the new buffer and size together; grey takes the old ones out of
    // scope.
    SxImageAlphaByte grey (image);
    std::swap (mask.pixels, grey.pixels);
    std::swap (mask.width, grey.width);
    std::swap (mask.height, grey.height);
}

SxImage16::SxImage16 (int w, int h)
{
    pixels = static_cast<juce::uint16*> (sximage::allocateZeroed (sximage::checkedByteCount (w, h, 2)));
    // A failed allocation leaves a 0 by 0 image, so row loops do nothing.
    width = pixels != nullptr ? w : 0;
    height = pixels != nullptr ? h : 0;
}

SxImage16::SxImage16 (const SxImageAlphaByte& mask) : SxImage16 (mask.width, mask.height)
{
    setFromAlpha (mask);
}

SxImage16::~SxImage16()
{
    sximage::freePixels (pixels);
}

int SxImage16::setFromAlpha (const SxImageAlphaByte& mask) noexcept
{
    if (pixels == nullptr || mask.pixels == nullptr)
        return 0;
    const int w = std::min (width, mask.width), h = std::min (height, mask.height);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = mask.getLine (y);
        auto* out = getLine (y);
        // The mask byte becomes the high byte over a low byte of 255: 0 gives 255, 128 gives
        // 33023, 255 gives 65535.
        for (int x = 0; x < w; ++x)
            out[x] = (juce::uint16) (in[x] * 256 + 255);
    }
    return 0;
}
