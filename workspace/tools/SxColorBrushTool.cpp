/*
 * Redirects the plain brush's strokes into an RGBA image and replaces its ring with a system
 * cursor shaped like the dab. Press, drag and release stay with SxBrushTool, which calls the stamp
 * and renderMargin overrides here. The owner is therefore held twice: colourCallback supplies the
 * target image, while brushCallback serves the inherited point mapping, spacing and end of stroke.
 */
#include "workspace/tools/SxColorBrushTool.h"

#include "imaging/SxBrushStamps.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
// Dab values this low are drawn grey so the cursor's rim shows on white.
constexpr int faintDabValue = 25;
constexpr juce::uint8 rimGrey = 150;
// A cursor larger than this is refused by most window systems anyway.
constexpr int largestCursorSide = 1024;
} // namespace

SxColorBrushTool::SxColorBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down, int toolMode)
    : SxBrushTool (name, normal, over, down, toolMode)
{
}

SxColorBrushTool::~SxColorBrushTool() = default;

void SxColorBrushTool::setColourCallback (SxColorBrushToolCallback* callback) noexcept
{
    // Both pointers must name the same owner; with brushCallback left unset, the inherited code
    // would skip mapPoint and strokeFinished.
    colourCallback = callback;
    brushCallback = callback;
}

void SxColorBrushTool::setBrushColour (juce::uint32 newColour)
{
    colour = newColour;
    rebuildBrush();

    if (active && document != nullptr)
        viewChanged();
}

void SxColorBrushTool::viewChanged()
{
    if (document == nullptr || ! active)
        return;

    // Taken at the view's zoom so that the cursor keeps the size the dab has on screen.
    const auto& dab = getBrush().getScaledDab (document->getZoom());

    if (dab.width <= 0 || dab.height <= 0 || dab.width > largestCursorSide || dab.height > largestCursorSide)
    {
        dabCursorImage = {};
        dabCursor = juce::MouseCursor::CrosshairCursor;
    }
    else
    {
        dabCursorImage = juce::Image (juce::Image::ARGB, dab.width, dab.height, true);
        const juce::Image::BitmapData pixels (dabCursorImage, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < dab.height; ++y)
        {
            const auto* row = dab.getLine (y);

            for (int x = 0; x < dab.width; ++x)
            {
                // The dab value becomes the alpha, so 0 is fully transparent. A value of 25 gives
                // grey 150 at alpha 25, and 26 gives white at alpha 26.
                const juce::uint8 level = row[x] <= faintDabValue ? rimGrey : (juce::uint8) 255;
                pixels.setPixelColour (x, y, juce::Colour (level, level, level, row[x]));
            }
        }

        // The hotspot is the dab's middle, matching the point where stamp puts it: a width of 41
        // gives 20.
        dabCursor = juce::MouseCursor (dabCursorImage, dab.width / 2, dab.height / 2);
    }

    document->setMouseCursor (dabCursor);
}

void SxColorBrushTool::toolMouseEnter (const juce::MouseEvent&)
{
    if (document != nullptr && dabCursorImage.isValid())
        document->setMouseCursor (dabCursor);
}

void SxColorBrushTool::paintOverImage (juce::Graphics& g, const SxRectF&)
{
    // Neither the base's mask preview nor its ring is drawn; the target image itself is shown, and
    // only while a stroke is open.
    if (colourCallback == nullptr || ! pressed || document == nullptr)
        return;

    if (auto* target = colourCallback->getTargetImage(); target != nullptr && target->hasPixels())
    {
        const auto a = document->imageToView ({ 0.0f, 0.0f });
        const auto b = document->imageToView ({ (float) target->width, (float) target->height });
        g.drawImage (target->toJuceImage(), { a.x, a.y, b.x - a.x, b.y - a.y }, juce::RectanglePlacement::stretchToFit);
    }
}

void SxColorBrushTool::stamp (juce::Point<float> p)
{
    auto* target = colourCallback != nullptr ? colourCallback->getTargetImage() : nullptr;

    if (target == nullptr)
        return;

    // The colour is read for each dab, so a change during a stroke applies from the next dab on.
    // Erasing passes no amount, unlike the base; the strength is handed over just through the
    // brush.
    if (mode == 0)
        stampBrushDabColour (*target, nullptr, p, colour, getBrush(), 1.0f);
    else
        eraseBrushDab (*target, nullptr, p, getBrush());
}
