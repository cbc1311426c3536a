#pragma once

#include "TestSupport.h"
#include "../LayerTestSupport.h"

#include "core/ContentContainer.h"
#include "imaging/SxRandom.h"

namespace effecttest
{
/** Points the content container at the generated one while it lives (or at a
    folder of the caller's choosing), and forgets it afterwards. */
struct ContentFolder
{
    explicit ContentFolder (const juce::File& folder = juce::File (CORVELLA_CONTENT_FOLDER))
    {
        setContentContainerFolder (folder);
    }
    ~ContentFolder() { setContentContainerFolder ({}); }
};

/** Both generators seeded: the shared one (randomize) and this thread's (grain, dithers). */
inline void seedGenerators (int seed)
{
    seedSharedRandom (seed);
    seedThreadRandom (seed);
}

/** A w x h picture whose every pixel is the colour word. */
inline SxRef<SxImageRgbaBytes> solid (int width, int height, juce::uint32 colour)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n (image->getLineWords (y), width, colour);
    return image;
}

inline bool sameBytes (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) { return testsupport::samePixels (a, b); }

inline bool sameBytes (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    return a.width == b.width && a.height == b.height
           && std::memcmp (a.getLine (0), b.getLine (0), (size_t) a.width * (size_t) a.height) == 0;
}

/** A render context over previous at scale 1 covering the whole picture. */
inline RenderContext contextFor (SxImageRgbaBytes& previous, float scale = 1.0f)
{
    RenderContext context;
    context.previous = &previous;
    context.base = &previous;
    context.scale = scale;
    context.box = SxRectF::wholeImage (previous.width, previous.height);
    return context;
}
} // namespace effecttest
