#pragma once

#include "core/SxRectF.h"
#include "layers/stack/BrushSettings.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

/** The record passed by reference through a render of the layer stack; each
    layer also keeps a copy of the context it was last given.

    The image pointers borrow: they name images that belong to the layers (or
    to whoever set the base layer's photograph) for the duration of one render.
    Copying a context allocates nothing, which keeps region renders free of
    allocation.
*/
struct RenderContext
{
    /** Brush sizes and effect parameters are given for a 1024-pixel image; this is max(w, h) / 1024. */
    float scale = 1.0f;

    /** The result of the layers rendered so far: the input of the next layer. */
    SxImageRgbaBytes* previous = nullptr;

    /** The base layer's photograph at working size. */
    SxImageRgbaBytes* base = nullptr;

    /** The base layer's full-size alpha mask, cleared to 0 inside the box by the base layer. */
    SxImageAlphaByte* mask = nullptr;

    /** A render for output (batch, full resolution, replayed host step): lower images are freed as it goes. */
    bool finalRender = false;

    /** The render call's second argument; carried for the layers, read by none here. */
    bool flag = false;

    /** Set by the style-thumbnail renderer in its pending context; carried. */
    bool previewRender = false;

    /** The region to render, inclusive image pixels; the empty box means the whole image. */
    SxRectF box;

    /** The brush as it was when the render was requested: layers read this copy, never
        the document's settings, which the message thread may change meanwhile. */
    BrushSettings brush;
};
