#include "layers/paint/CorvellaColorizeLayer.h"

#include "imaging/SxToneBlend.h"
#include "layers/paint/CorvellaColorizeBrushPointListAddon.h"
#include "workspace/layerlist/LayerItem.h"

CorvellaColorizeLayer::CorvellaColorizeLayer()
{
    replaceAddon (new CorvellaColorizeBrushPointListAddon (this, 1));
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

void CorvellaColorizeLayer::addBlendItems (CorvellaLayerItem& row)
{
    CorvellaPaintLayer::addBlendItems (row);
    row.addBlendItem ("Paint", 5);
}
