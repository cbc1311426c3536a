/*
 * Fills three lookup tables on first use and hands out that one shared copy; concurrent first
 * callers wait in call_once until the fill is complete.
 */
#include "core/SxPixelTables.h"

#include <mutex>

namespace
{
struct Tables
{
    juce::uint8 premultiply[256][256];
    juce::uint8 unpremultiply[256][256];
    float reciprocal[256];
};

const Tables& tables()
{
    static Tables instance;
    static std::once_flag built;
    std::call_once (built, []
    {
        for (int a = 0; a < 256; ++a)
        {
            const float f = (float) a / 255.0f;
            for (int c = 0; c < 256; ++c)
            {
                // Both directions truncate, so a round trip can lose a step: at alpha 128, colour
                // 200 becomes 100 and comes back as 25500 / 128 = 199.
                instance.premultiply[a][c] = (juce::uint8) (int) ((float) c * f);
                instance.unpremultiply[a][c] = a == 0 ? 0 : (juce::uint8) juce::jmin (255, c * 255 / a);
            }
            instance.reciprocal[a] = a == 0 ? 0.0f : (float) (1.0 / (double) a);
        }
    });
    return instance;
}
} // namespace

namespace sxtables
{
const juce::uint8 (&premultiply())[256][256] { return tables().premultiply; }
const juce::uint8 (&unpremultiply())[256][256] { return tables().unpremultiply; }
const float* reciprocals() { return tables().reciprocal; }
} // namespace sxtables
