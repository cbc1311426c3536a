#include "drawing/shading/SxDualCoreSplit.h"

#include <algorithm>
#include <cstring>
#include <optional>

TopHalfThread::TopHalfThread (const SxHalfRenderer& r, SxImageRgbaBytes& b, const SxImageRgbaBytes& v)
    : SxBandWorker ("DualCoreEffectTopThread"), render (r), block (b), view (v) {}
TopHalfThread::~TopHalfThread() { stopThread (-1); }
void TopHalfThread::runBand() { render (block, view); }

BottomHalfThread::BottomHalfThread (const SxHalfRenderer& r, SxImageRgbaBytes& b, const SxImageRgbaBytes& v)
    : SxBandWorker ("DualCoreEffectBottomThread"), render (r), block (b), view (v) {}
BottomHalfThread::~BottomHalfThread() { stopThread (-1); }
void BottomHalfThread::runBand() { render (block, view); }

void renderDualCoreHalves (SxImageRgbaBytes& image, int overlap, const SxHalfRenderer& renderTop,
                           const SxHalfRenderer& renderBottom)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || w <= 0 || h <= 0)
        return;
    const int half = h / 2;
    const int ov = std::clamp (overlap, 0, std::min (half, h - half));
    const int topRows = half + ov;
    const int g = half - ov;
    const size_t stride = (size_t) image.getLineStride();

    // An image of one row has no top half: its block stays empty and is not rendered.
    SxImageRgbaBytes topBlock (w, topRows), bottomBlock (w, h - g);
    const bool hasTop = topRows > 0;
    if ((hasTop && ! topBlock.hasPixels()) || ! bottomBlock.hasPixels())
        return; // no memory for the blocks: the image stays as prepared
    if (hasTop)
        std::memcpy (topBlock.getLine (0), image.getLine (0), stride * (size_t) topRows);
    std::memcpy (bottomBlock.getLine (0), image.getLine (g), stride * (size_t) (h - g));

    // Views share the image's pixels and free nothing.
    SxImageRgbaBytes topView (w, std::max (topRows, 1), image.getLine (0));
    SxImageRgbaBytes bottomView (w, h - g, image.getLine (g));

    std::optional<TopHalfThread> topThread;
    if (hasTop)
        topThread.emplace (renderTop, topBlock, topView);
    BottomHalfThread bottomThread (renderBottom, bottomBlock, bottomView);

    const bool topStarted = topThread.has_value() && topThread->startThread();
    const bool bottomStarted = bottomThread.startThread();
    // A half whose thread could not start is rendered here; the blocks are private,
    // so the result is the same.
    if (topThread.has_value() && ! topStarted)
        topThread->run();
    if (! bottomStarted)
        bottomThread.run();
    // Each half signals when its block is written, so its writes are seen here.
    if (topStarted)
        topThread->waitUntilFinished();
    if (bottomStarted)
        bottomThread.waitUntilFinished();

    if (hasTop)
        std::memcpy (image.getLine (0), topBlock.getLine (0), stride * (size_t) half);
    std::memcpy (image.getLine (half), bottomBlock.getLine (ov), stride * (size_t) (h - half));
}
