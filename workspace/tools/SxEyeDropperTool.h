#pragma once

#include "layers/tools/CanvasToolKinds.h"
#include "workspace/tools/SxCanvasTool.h"
#include "layers/tools/SxToolCallbacks.h"

/** Picks a colour from the image: shows a swatch of the colour under the
    pointer and reports the release point to its owner. */
class SxEyeDropperTool : public SxCanvasTool,
                         public EyeDropperCanvasTool
{
public:
    SxEyeDropperTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                      const juce::Image& downImage, SxEyeDropperToolCallback* callback);
    ~SxEyeDropperTool() override;

    void setActive (bool newActive) override;
    void paintOverImage (juce::Graphics&, const SxRectF& imageInView) override;
    void toolMouseDown (const juce::MouseEvent&) override {}
    void toolMouseDrag (const juce::MouseEvent&) override {}
    void toolMouseUp (const juce::MouseEvent&) override;
    void toolMouseMove (const juce::MouseEvent&) override;

    /** Where the swatch is drawn for a pointer at p in a view of that width. */
    static juce::Point<float> swatchPosition (juce::Point<float> p, float viewWidth) noexcept;
    /** Whether the swatch shows for an image point (never on the top or left edge). */
    static bool showsSwatchAt (juce::Point<float> imagePoint, const SxRectF& imageBounds) noexcept;

    void setColourCallback (SxEyeDropperToolCallback* callback) override { colourCallback = callback; }

    SxEyeDropperToolCallback* colourCallback = nullptr;

    static constexpr float swatchDiameter = 30.0f;

protected:
    /** The pointer's position in the view (overridable so tests need no real mouse). */
    virtual juce::Point<float> currentMousePosition() const;

private:
    int lastMouseX = 0, lastMouseY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEyeDropperTool)
};

/** A tool that reports each release as the eye dropper does; no screen creates it. */
class SxClickTool : public SxCanvasTool
{
public:
    SxClickTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                 const juce::Image& downImage, SxEyeDropperToolCallback* callback);

    void toolMouseUp (const juce::MouseEvent&) override;

    SxEyeDropperToolCallback* clickCallback = nullptr;
};
