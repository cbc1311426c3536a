#pragma once

#include "core/SxRectF.h"
#include "kit/SxComponent.h"

class CropController;
class SxImageRgbaBytes;

/** The crop panel's preview: the unedited photograph, darkened outside a crop
    rectangle that the user moves by dragging inside it and resizes by its
    corners. Rectangles here are in component coordinates (left, top, right,
    bottom); the normalised form runs from 0 at the image's left or top edge to
    1 at its right or bottom edge. The crop rectangle never leaves the image
    rectangle, and a corner stays at least 20 pixels from the opposite edges.
*/
class CropInsideComponent : public SxComponent
{
public:
    CropInsideComponent();
    ~CropInsideComponent() override;

    CropController* controller = nullptr;

    virtual void setCropRect (const SxRectF& normalised);
    virtual SxRectF getCropRect() const;
    /** 0 free ("Custom"), 1 square ("Square"); a fixed ratio puts a centred rectangle in place. */
    virtual void setAspectMode (int mode);
    virtual int getAspectMode() const { return aspectMode; }
    virtual double getAspectRatio() const;
    /** A square cuts the longer side to the shorter; free keeps the size. */
    virtual juce::Point<float> constrainSize (juce::Point<float> size) const;
    virtual juce::Point<float> sizeForWidth (juce::Point<float> size) const;

    /** Fits the preview into the component, once; the crop rectangle becomes the whole image. */
    void layoutPreview();

    const SxRectF& getImageRect() const noexcept { return imageRect; }
    const SxRectF& getCropRectInComponent() const noexcept { return cropRect; }
    int getDragMode() const noexcept { return dragMode; }
    const juce::Image& getPreview() const noexcept { return preview; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** Corners closer than this stay apart, and a press this near a corner grabs it. */
    static constexpr float cornerReach = 20.0f;

private:
    /** Whole pixels across the image rectangle, minus one (the normalised scale). */
    float spanX() const;
    float spanY() const;
    int wholeWidth() const;
    int wholeHeight() const;

    juce::Image preview;
    SxRectF imageRect { 0.0f, 0.0f, 0.0f, 0.0f };
    SxRectF cropRect { 0.0f, 0.0f, 0.0f, 0.0f };
    bool laidOut = false;
    int dragMode = 0;
    int aspectMode = 0;
    juce::Point<int> lastMouse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropInsideComponent)
};
