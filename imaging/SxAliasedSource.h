#pragma once

#include "core/SxSmartPtr.h"

/** Operations that read their source while writing their target may be asked
    to work in place. This returns the image to read from: the source itself,
    or, when source and target are one image, a copy of it kept alive by
    holder. Null when that copy could not be allocated. */
template <typename Image>
const Image* readableSource (const Image& source, const Image& target, SxRef<Image>& holder)
{
    if (&source != &target)
        return &source;
    holder = makeSxRef<Image> (source);
    return holder->hasPixels() ? holder.get() : nullptr;
}
