#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* A photograph laid over a plain colour through a mask in one pass over the
   rows, with the bytes of the whole-image steps it stands for, pixel by pixel:
     multiplyAlpha (photo, mask);
     fill (image, colour);
     merge: fadeAlpha (photo, fade), compositeOver (image, photo), multiplyBlend (image, image, photo)
     else:  compositeOver (image, photo);
     limitAlphaTo (image, picture);
   The photograph itself is left as it was. */

/** Every row of the image, in bands of rows over the processors. Does nothing unless
    the photograph, the mask and the picture all have the image's size. */
void printOverColour (SxImageRgbaBytes& image, const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                      const SxImageRgbaBytes& picture, juce::uint32 colour, bool merge, float fade) noexcept;
