/*
 * Turns a paint layer into one that paints with the photograph's pixels, by swapping the brush
 * add-on and appending a blend choice.
 */
#include "layers/paint/CorvellaColorizeLayer.h"

#include "imaging/SxToneBlend.h"
#include "layers/paint/CorvellaColorizeBrushPointListAddon.h"
#include "layers/tools/LayerWidgets.h"

CorvellaColorizeLayer::CorvellaColorizeLayer()
{
    // The base constructor has already adopted a plain add-on; replace it first, or the colour
    // below is lost with it.
    replaceAddon (std::make_unique<CorvellaColorizeBrushPointListAddon> (this, 1));
    addon->brushColour = startColour;
    initBlendTables();
    resetPaintLayer();
}

CorvellaColorizeLayer::~CorvellaColorizeLayer() = default;

std::unique_ptr<Layer> CorvellaColorizeLayer::createInstance() const
{
    auto layer = std::make_unique<CorvellaColorizeLayer>();
    layer->name = getTypeName();
    return layer;
}

void CorvellaColorizeLayer::addBlendItems (std::vector<LayerBlendChoice>& row)
{
    CorvellaPaintLayer::addBlendItems (row);
    row.push_back ({ "Paint", 5 });
}
