#pragma once

// The brush benchmarks' mouse path: a drag sweeping diagonally across the picture
// and back, a fifth of the brush per move, bouncing off a 100-pixel margin.
#include <juce_graphics/juce_graphics.h>

namespace benchdrag
{
class DiagonalDrag
{
public:
    DiagonalDrag (int pictureWidth, int pictureHeight, float brushSize)
        : width ((float) pictureWidth), height ((float) pictureHeight),
          dx (brushSize / 5.0f * 0.7071f), dy (dx * height / width)
    {
    }

    /** The next point of the drag. */
    juce::Point<float> next() noexcept
    {
        const juce::Point<float> p (x, y);
        if (x + dx > width - margin || x + dx < margin)
            dx = -dx;
        if (y + dy > height - margin || y + dy < margin)
            dy = -dy;
        x += dx;
        y += dy;
        return p;
    }

private:
    static constexpr float margin = 100.0f;
    float width, height, dx, dy, x = margin, y = margin;
};
} // namespace benchdrag
