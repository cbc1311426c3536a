#pragma once

#include "workspace/tools/SxBrushTool.h"

#include <vector>

/** Paints nothing itself: steps the brush along each drag at the owner's
    spacing, reports every step (brushMoved) and the finished point list on
    release (brushReleased). The rest of a drag beyond its last step carries
    over to the next event. */
class SxBrushLineTool : public SxBrushTool
{
public:
    SxBrushLineTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                     const juce::Image& downImage, int mode);
    ~SxBrushLineTool() override;

    void setActive (bool newActive) override;
    void paintOverImage (juce::Graphics&, const SxRectF& imageInView) override;
    void toolMouseUp (const juce::MouseEvent&) override;
    void toolMouseDown (const juce::MouseEvent&) override;
    void toolMouseDrag (const juce::MouseEvent&) override;
    void beginStrokeAt (int x, int y) override;
    void continueStrokeAt (int x, int y) override;
    void endStrokeAt (int x, int y) override;
    bool hasOpenStroke() const override { return strokePressed; }
    void closeOpenStroke() override;

    const std::vector<juce::Point<float>>& getPoints() const noexcept { return points; }

    SxBrushLineToolCallback* lineCallback = nullptr;

private:
    void pressAt (juce::Point<float> viewPoint);
    void dragTo (juce::Point<float> viewPoint);
    void releaseAt (juce::Point<float> viewPoint);
    bool toolRenders() const;
    float halfBox();

    std::vector<juce::Point<float>> points;
    bool strokePressed = false, strokeMoved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushLineTool)
};
