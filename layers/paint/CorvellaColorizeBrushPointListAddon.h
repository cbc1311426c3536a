#pragma once

#include "layers/paint/CorvellaBrushPointListAddon.h"

/** The colourise layer's brush add-on: the paint brush add-on whose paint tool
    brings back the photograph's own colours (stroke style 2) and whose panel
    has no colour picker. Everything else, the shared brush values included, is
    the paint add-on's. */
class CorvellaColorizeBrushPointListAddon : public CorvellaBrushPointListAddon
{
public:
    CorvellaColorizeBrushPointListAddon (Layer* owner, int maskMode);
    ~CorvellaColorizeBrushPointListAddon() override;

    /** Paint strokes carry the photograph's pixels. */
    int getPaintStrokeStyle() const override { return photographStyle; }
    void createTools() override;

    static constexpr int photographStyle = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaColorizeBrushPointListAddon)
};
