#include "imaging/SxUnsharpSharpen.h"

#include "imaging/SxAliasedSource.h"
#include "imaging/SxUnsharpCombine.h"

#include <algorithm>

void sharpenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! destination.hasPixels() || ! source.hasPixels())
        return;
    SxRef<SxImageAlphaByte> copy;
    const auto* original = readableSource (source, destination, copy);
    if (original == nullptr)
        return;

    constexpr double boxScale = 1.75; // the same widening the colour sharpen gives its box blur
    const double wanted = radius * boxScale;
    const double factor = amount == amount ? amount : 0.0;
    // Each row is combined as soon as it is blurred, while both rows are still in the cache.
    boxBlurAlphaRows (*original, destination, wanted == wanted ? (float) std::clamp (wanted, -1.0e7, 1.0e7) : 0.0f, [&] (int y)
    {
        combineUnsharp (original->getLine (y), destination.getLine (y), (size_t) destination.width, factor);
    });
}
