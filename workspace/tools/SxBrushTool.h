#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxBrush.h"
#include "layers/tools/CanvasToolKinds.h"
#include "workspace/tools/SxCanvasTool.h"
#include "layers/tools/SxToolCallbacks.h"

/** Paints soft round dabs into the mask its owner supplies, in paint (mode 0)
    or erase mode, stepping along each drag; draws a ring cursor over the view.
    setBrushDiameter is the Part's size setter (a name apart from the
    component's setSize). */
class SxBrushTool : public SxCanvasTool,
                    public BrushCanvasTool
{
public:
    SxBrushTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                 const juce::Image& downImage, int mode);
    ~SxBrushTool() override;

    void setBrushDiameter (float size) { setBrushSize (size); }
    void setBrushSize (float size) override;
    void setBrushOpacity (float opacity) override;
    void setBrushHardness (float softness) override;

    float getBrushSize() const noexcept override { return brushSize; }
    float getBrushStrength() const noexcept { return brushStrength; }
    float getBrushSoftness() const noexcept { return brushSoftness; }
    int getMode() const noexcept { return mode; }
    SxBrush& getBrush() noexcept { return *brush; }
    juce::Point<float> getLastPoint() const noexcept { return { lastX, lastY }; }
    juce::Point<float> getCursorPosition() const noexcept { return { cursorX, cursorY }; }
    const juce::Image& getCursorDisplayImage() const noexcept { return cursorDisplayImage; }

    void viewChanged() override;
    void setActive (bool newActive) override;
    void paintOverImage (juce::Graphics&, const SxRectF& imageInView) override;
    void toolMouseUp (const juce::MouseEvent&) override;
    void toolMouseMove (const juce::MouseEvent&) override;
    void toolMouseDown (const juce::MouseEvent&) override;
    void toolMouseDrag (const juce::MouseEvent&) override;
    void toolMouseEnter (const juce::MouseEvent&) override;
    void toolMouseExit (const juce::MouseEvent&) override;
    bool hasOpenStroke() const override { return pressed; }
    void closeOpenStroke() override;

    SxBrushToolCallback* brushCallback = nullptr;
    juce::Component* touchSizeSlider = nullptr;
    juce::Component* touchOpacitySlider = nullptr;
    bool hideMaskPreview = false;

    /** Dab spacing when the owner does not say: a fifth of the dab's width. */
    static float defaultSpacing (float dabWidth) noexcept { return dabWidth / 5.0f; }

protected:
    void rebuildBrush();
    /** Repaints the cursor's old and new places and moves it to viewPoint. */
    void trackCursor (juce::Point<float> viewPoint);
    float dabWidth();
    int pointerCount() const;

    /** Steps from the last point toward cur every spacing; step (p) is called
        for each. Returns the number of steps; area grows by each step ± h. */
    template <class Step>
    int stepTowards (juce::Point<float> cur, float spacing, float h, SxRectF& area, Step&& step);

    /** Puts one dab at p into the owner's target. */
    virtual void stamp (juce::Point<float> p);
    /** What a dab's render box adds to half the dab's width. */
    virtual float renderMargin() const { return 1.0f; }
    void renderArea (const SxRectF& area);

    std::unique_ptr<SxBrush> brush;
    float lastX = 0.0f, lastY = 0.0f;
    SxRef<SxImageRgbaBytes> cursorImage;
    juce::Image cursorDisplayImage;
    float cursorX = -1000.0f, cursorY = -1000.0f;
    bool gestureRunning = false;
    float brushStrength = 0.5f, brushSize = 40.0f, brushSoftness = 1.0f;
    juce::uint8 mode = 0;
    bool pressed = false, moved = false;

    static constexpr float offView = -1000.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushTool)
};

template <class Step>
int SxBrushTool::stepTowards (juce::Point<float> cur, float spacing, float h, SxRectF& area, Step&& step)
{
    const juce::Point<float> prev (lastX, lastY);
    area = { cur.x - h, cur.y - h, cur.x + h, cur.y + h };
    const float distance = prev.getDistanceFrom (cur);

    if (! (spacing > 0.0f) || distance < spacing)
        return 0;

    const int n = (int) (distance / spacing);

    if (n < 1)
    {
        step (cur);
        area.unionWith ({ cur.x - h, cur.y - h, cur.x + h, cur.y + h });
        return 1;
    }

    const auto unit = (cur - prev) / distance;

    for (int i = 1; i <= n; ++i)
    {
        const auto p = prev + unit * (spacing * (float) i);
        step (p);
        area.unionWith ({ p.x - h, p.y - h, p.x + h, p.y + h });
    }

    return n;
}
