#pragma once

#include "workspace/tools/SxBrushTool.h"

/** The owner of a colour brush tool: supplies the RGBA image it paints into
    (and, as any brush owner, the point mapping and the dab spacing). */
class SxColorBrushToolCallback : public SxBrushToolCallback
{
public:
    virtual SxImageRgbaBytes* getTargetImage() { return nullptr; }

protected:
    ~SxColorBrushToolCallback() = default;
};

/** A brush tool that lays coloured dabs into an RGBA image (paint mode 0) or
    lowers its alpha under the dab (erase). It steps like the plain brush tool;
    its cursor is the system cursor made from the dab at the view's zoom. */
class SxColorBrushTool : public SxBrushTool
{
public:
    SxColorBrushTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                      const juce::Image& downImage, int mode);
    ~SxColorBrushTool() override;

    /** Sets the owner; it also serves as the tool's brush callback. */
    void setColourCallback (SxColorBrushToolCallback* callback) noexcept;
    SxColorBrushToolCallback* getColourCallback() const noexcept { return colourCallback; }

    /** The packed colour (alpha in the low byte) the paint mode lays down. */
    void setBrushColour (juce::uint32 colour);
    juce::uint32 getBrushColour() const noexcept { return colour; }

    /** The cursor image made from the dab at the view's zoom (empty before). */
    const juce::Image& getDabCursorImage() const noexcept { return dabCursorImage; }

    void viewChanged() override;
    void paintOverImage (juce::Graphics&, const SxRectF& imageInView) override;
    void toolMouseEnter (const juce::MouseEvent&) override;

protected:
    void stamp (juce::Point<float> p) override;
    float renderMargin() const override { return 3.0f; }

private:
    SxColorBrushToolCallback* colourCallback = nullptr;
    juce::uint32 colour = 0xff00u | 0xffu; // opaque red
    juce::Image dabCursorImage;
    juce::MouseCursor dabCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorBrushTool)
};
