#pragma once

/* One colour at a time between RGB and HSV, HSL and CMYK on integer channels
   0..255 (hues in degrees), rewritten in place. "Rounded" is half away from
   zero. Channels outside 0..255 are clamped into it first. */

/** (r, g, b) -> (hue 0..359, saturation, value); a hue that rounds to 360 becomes 0. */
void rgbToHsvInt (int& r, int& g, int& b) noexcept;
/** (h, s, v) -> (r, g, b); saturation 0 gives value in all three; a hue outside
    0..360 leaves the three as they were. */
void hsvToRgbInt (int& h, int& s, int& v) noexcept;
/** (r, g, b) -> (hue 0..360, saturation, lightness), each + 0.5 truncated; 360 stays. */
void rgbToHslInt (int& r, int& g, int& b) noexcept;
/** (h, s, l) -> (r, g, b). */
void hslToRgbInt (int& h, int& s, int& l) noexcept;
/** (max + min) / 2 rounded. */
int lightnessOfRgb (int r, int g, int b) noexcept;
/** Other callers' name for lightnessOfRgb. */
inline int rgbLightness (int r, int g, int b) noexcept { return lightnessOfRgb (r, g, b); }
/** (c, m, y, k) -> (r, g, b, k unchanged). */
void cmykToRgbInt (int& c, int& m, int& y, int& k) noexcept;
/** (r, g, b, black-generation percent) -> (c, m, y, black amount). */
void rgbToCmykInt (int& r, int& g, int& b, int& k) noexcept;
