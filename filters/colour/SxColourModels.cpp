/*
 * Converts single colours, with each in-place function reading what it needs into locals before
 * its first write, so that results can replace the inputs. The hue models pick a 60-degree sector
 * from the largest channel and send grey down a separate path that divides by no channel
 * difference. The CMYK pair works on complements and scales by 256 instead of 255. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "filters/colour/SxColourModels.h"

#include "imaging/SxColourSpaces.h"

#include <algorithm>
#include <cmath>

namespace
{
int channel (int v) noexcept { return std::clamp (v, 0, 255); }
int roundHalfAway (float v) noexcept { return (int) std::round (v); }
} // namespace

void rgbToHsvInt (int& r, int& g, int& b) noexcept
{
    const int R = channel (r), G = channel (g), B = channel (b);
    const int max = std::max ({ R, G, B }), min = std::min ({ R, G, B });
    float hue = 0.0f, s = 0.0f;
    if (max != 0)
    {
        s = (float) (max - min) / (float) max;
        if (s != 0.0f)
        {
            const float d = (float) (max - min);
            // Red wins ties: yellow (255, 255, 0) takes this branch and gets 255 * 60 / 255 = 60
            // degrees.
            if (R == max)
                hue = (float) (G - B) * 60.0f / d;
            else if (G == max)
                hue = (float) (B - R) * 60.0f / d + 120.0f;
            else
                hue = (float) (R - G) * 60.0f / d + 240.0f;
            if (hue < 0.0f)
                hue += 360.0f;
            else if (hue > 360.0f)
                hue -= 360.0f;
        }
    }
    const int h = roundHalfAway (hue);
    // (255, 0, 1) gives -0.24, wrapped to 359.76 and rounded to 360, which must fold back to 0.
    r = h == 360 ? 0 : h;
    g = roundHalfAway (s * 255.0f);
    b = max;
}

void hsvToRgbInt (int& h, int& s, int& v) noexcept
{
    const int S = channel (s), V = channel (v);
    // Grey returns before the hue is looked at, so here even a hue outside 0..360 gives a result.
    if (S == 0)
    {
        h = V;
        s = V;
        v = V;
        return;
    }
    const float sf = (float) (S / 255.0), vf = (float) (V / 255.0);
    const float hh = (h == 360 ? 0.0f : (float) h) / 60.0f;
    const float i = std::floor (hh);
    const float f = hh - i;
    const float p = (1.0f - sf) * vf, q = (1.0f - f * sf) * vf, t = (1.0f - (1.0f - f) * sf) * vf;
    float out[3];
    // Clamping keeps far-off hues within int; sectors -1 and 6 both reach default. Hue 90 at full
    // S and V has i = 1 and f = 0.5, giving (128, 255, 0).
    switch ((int) std::clamp (i, -1.0f, 6.0f))
    {
        case 0: out[0] = vf; out[1] = t; out[2] = p; break;
        case 1: out[0] = q; out[1] = vf; out[2] = p; break;
        case 2: out[0] = p; out[1] = vf; out[2] = t; break;
        case 3: out[0] = p; out[1] = q; out[2] = vf; break;
        case 4: out[0] = t; out[1] = p; out[2] = vf; break;
        case 5: out[0] = vf; out[1] = p; out[2] = q; break;
        default: return;
    }
    h = roundHalfAway (out[0] * 255.0f);
    s = roundHalfAway (out[1] * 255.0f);
    v = roundHalfAway (out[2] * 255.0f);
}

void rgbToHslInt (int& r, int& g, int& b) noexcept
{
    const int R = channel (r), G = channel (g), B = channel (b);
    const int max = std::max ({ R, G, B }), min = std::min ({ R, G, B });
    const float l = (float) (max + min) * 0.5f;
    float hue = 0.0f, sat = 0.0f;
    if (max != min)
    {
        const float d = (float) (max - min);
        // The difference d is at most 510 - max - min, so the 511 keeps the divisor above zero and
        // the result below 255.
        sat = l < 128.0f ? d * 255.0f / (float) (max + min) : d * 255.0f / (float) (511 - max - min);
        if (R == max)
            hue = (float) (G - B) / d;
        else if (G == max)
            hue = (float) (B - R) / d + 2.0f;
        else
            hue = (float) (R - G) / d + 4.0f;
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        else if (hue > 360.0f)
            hue -= 360.0f;
    }
    r = (int) (hue + 0.5f);
    g = (int) (sat + 0.5f);
    b = (int) (l + 0.5f);
}

void hslToRgbInt (int& h, int& s, int& l) noexcept
{
    const int S = channel (s), L = channel (l);
    if (S == 0)
    {
        h = s = l = L;
        return;
    }
    const double m2 = L < 128 ? (double) (S + 255) * L / 65025.0 : ((double) L + S - (double) L * S / 255.0) / 255.0;
    // m1 and m2 are the lowest and highest channel as fractions: S = 255, L = 100 gives m2 = 0.784
    // and m1 = 0.
    const double m1 = L / 127.5 - m2;
    const double hue = h;
    h = hslHueToByte (m1, m2, hue + 120.0);
    s = hslHueToByte (m1, m2, hue);
    l = hslHueToByte (m1, m2, hue - 120.0);
}

int lightnessOfRgb (int r, int g, int b) noexcept
{
    const int R = channel (r), G = channel (g), B = channel (b);
    // The added 1 rounds halves up, matching the lightness rgbToHslInt returns: 200 and 101 give
    // 151.
    return (std::max ({ R, G, B }) + std::min ({ R, G, B }) + 1) / 2;
}

void cmykToRgbInt (int& c, int& m, int& y, int& k) noexcept
{
    int C = channel (c), M = channel (m), Y = channel (y);
    const int K = channel (k);
    if (K != 0)
    {
        // Ink fills what black leaves: C = 100, K = 128 gives 50 + 128 = 178. Full ink stays
        // exactly 255, so the complements below cannot go negative.
        C = ((C * (256 - K)) >> 8) + K;
        M = ((M * (256 - K)) >> 8) + K;
        Y = ((Y * (256 - K)) >> 8) + K;
    }
    c = 255 - C;
    m = 255 - M;
    y = 255 - Y;
}

void rgbToCmykInt (int& r, int& g, int& b, int& k) noexcept
{
    const int c = 255 - channel (r), m = 255 - channel (g), y = 255 - channel (b);
    if (k == 0)
    {
        r = c;
        g = m;
        b = y;
        return;
    }
    const int percent = std::clamp (k, 0, 100);
    const int black = std::min ({ c, m, y }) * percent / 100;
    // Undoes the scaling in cmykToRgbInt, up to truncation; black is at most 255, so the divisor
    // is at least 1. Complements (100, 150, 200) at 50 percent give black 50 and inks 62, 124,
    // 186.
    r = ((c - black) << 8) / (256 - black);
    g = ((m - black) << 8) / (256 - black);
    b = ((y - black) << 8) / (256 - black);
    k = black;
}
