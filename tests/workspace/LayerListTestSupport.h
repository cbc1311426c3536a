#pragma once

#include "../layers/LayerTestSupport.h"

namespace layertest
{
/** The main component as the layer list sees it: a working image (or none) and undo points. */
struct ListMainCallback final : LayerCallback
{
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    void setActiveTool (SxTool*, bool) override {}

    SxRef<SxImageRgbaBytes> working = makePhotograph (8, 8);
    int undoPoints = 0;
};
} // namespace layertest
