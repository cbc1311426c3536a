/*
 * Packs a byte mask into a one-bit bitmap, lets potrace find its outlines, and converts these into
 * Bezier curves or fills them into another mask. Each public function creates a Trace, has
 * traceMask fill it, and walks the state's path list while the Trace is still alive. The results
 * are copied out as points, so they outlast potrace's memory. The open form goes to callers that
 * want separate lines, the closed form to those that need whole outlines.
 */
#include "drawing/trace/SxMaskTracing.h"

#include <potracelib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
/** Values above this are foreground when no range is given. */
constexpr int defaultThreshold = 75;
constexpr double cornerThreshold = 1.0;
constexpr float smoothFillSteps = 100.0f;

// Depends on the platform: potrace_word is an unsigned long, which has 64 bits on 64-bit Linux and
// macOS but 32 on Windows, where the SSE2 branch below is therefore not used.
constexpr int wordBits = (int) (8 * sizeof (potrace_word));

/** Each byte with its bits in the opposite order. */
struct ReversedBytes
{
    juce::uint8 values[256] {};
};

// Bit b moves to bit 7 - b, so 6 (bits 1 and 2) becomes 0x60 (bits 6 and 5). It is constexpr so
// that the table is built at compile time.
constexpr ReversedBytes makeReversedBytes()
{
    ReversedBytes table;
    for (int v = 0; v < 256; ++v)
    {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if ((v >> b) & 1)
                r |= 1 << (7 - b);
        table.values[v] = (juce::uint8) r;
    }
    return table;
}

constexpr ReversedBytes reversedBytes = makeReversedBytes();

/** One row's words for "above the default threshold": pixel x is bit
    wordBits - 1 - (x mod wordBits) of word x / wordBits, as potrace reads them.
    Sixteen pixels are compared at a time where SSE2 is there. */
void fillRowAboveThreshold (const juce::uint8* row, int width, potrace_word* line) noexcept
{
    // Shared by both loops: the fast one takes whole words and the plain one continues where it
    // stopped. With 64-bit words and a width of 100, pixels 0 to 63 go through SSE2 and 64 to 99
    // one by one.
    int x = 0;
#if defined(__SSE2__)
    if constexpr (wordBits == 64)
    {
        // Bytes above the threshold, compared as signed after moving 0..255 to -128..127.
        const auto flip = _mm_set1_epi8 ((char) 0x80);
        // Flipping the top bit turns 75 into -53 as a signed byte; a pixel of 76 becomes -52 and
        // passes, one of 75 does not.
        const auto threshold = _mm_set1_epi8 ((char) (defaultThreshold ^ 0x80));
        for (; x + wordBits <= width; x += wordBits)
        {
            potrace_word word = 0;
            for (int c = 0; c < 4; ++c)
            {
                // The unaligned load is needed because a row may start at any address. The loop
                // bound keeps all four loads inside the row.
                const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + x + 16 * c));
                const auto m = (unsigned) _mm_movemask_epi8 (_mm_cmpgt_epi8 (_mm_xor_si128 (v, flip), threshold));
                // Pixel k of the sixteen is bit k of m; it belongs at bit 15 - k of this quarter.
                const auto reversed = ((unsigned) reversedBytes.values[m & 0xff] << 8) | reversedBytes.values[m >> 8];
                // The first sixteen pixels land in the top quarter. Pixel 0 sets bit 0 of m, which
                // reverses to 0x8000 and shifts by 48 to bit 63.
                word |= (potrace_word) reversed << (48 - 16 * c);
            }
            line[x / wordBits] = word;
        }
    }
#endif
    // Bits are only ORed in here, so the words must be zero on entry.
    for (; x < width; ++x)
        if (row[x] > defaultThreshold)
            line[x / wordBits] |= (potrace_word) 1 << (wordBits - 1 - x % wordBits);
}

/** Owns potrace's bitmap words, parameters and state. */
struct Trace
{
    // Either pointer may still be null if tracing stopped early. The path list belongs to the
    // state, so no path may be used after this runs.
    ~Trace()
    {
        if (state != nullptr)
            potrace_state_free (state);
        if (params != nullptr)
            potrace_param_free (params);
    }

    potrace_param_t* params = nullptr;
    potrace_state_t* state = nullptr;
};

// Only a true result guarantees a usable trace.state; callers must return on false. Whatever was
// allocated before a failure stays in the Trace and is freed with it.
bool traceMask (Trace& trace, const SxImageAlphaByte& mask, int turdSize, int low, int high, bool innerOnly)
{
    const int w = mask.width, h = mask.height;
    if (! mask.hasPixels() || w <= 0 || h <= 0)
        return false;

    // Words per row, rounded up: 100 pixels need 2 words of 64 bits.
    const int dy = (w + wordBits - 1) / wordBits;
    // Local to this call, since the callers read only the path list in the state afterwards.
    std::vector<potrace_word> words;
    {
        // Multiplied in 64 bits, because the product of two large ints could overflow, and checked
        // before it is narrowed to size_t.
        const auto count = (unsigned long long) dy * (unsigned long long) h;
        if (count > words.max_size())
            return false;
        words.assign ((size_t) count, 0);
    }

    for (int y = 0; y < h; ++y)
    {
        const auto* row = mask.getLine (y);
        auto* line = words.data() + (size_t) y * (size_t) dy;
        // In this mode innerOnly has no effect; the border rows and columns count like the others.
        if (low == -1)
        {
            fillRowAboveThreshold (row, w, line);
            continue;
        }
        const bool innerRow = y >= 1 && y <= h - 2;
        for (int x = 0; x < w; ++x)
        {
            const int v = row[x];
            if (v >= low && v <= high && (! innerOnly || (innerRow && x >= 1 && x <= w - 2)))
                line[x / wordBits] |= (potrace_word) 1 << (wordBits - 1 - x % wordBits);
        }
    }

    trace.params = potrace_param_default();
    if (trace.params == nullptr)
    {
        std::fprintf (stderr, "Error allocating parameters: %s\n", std::strerror (errno));
        return false;
    }
    trace.params->turdsize = turdSize;
    trace.params->alphamax = cornerThreshold;

    // Mask row y is stored as scanline y, so the traced coordinates come back in mask rows without
    // a flip. The bitmap only borrows the words.
    potrace_bitmap_t bitmap { w, h, dy, words.data() };
    trace.state = potrace_trace (trace.params, &bitmap);
    // potrace reports failure either by a null state or by a state with another status, so both
    // are tested.
    if (trace.state == nullptr || trace.state->status != POTRACE_STATUS_OK)
    {
        std::fprintf (stderr, "Error tracing bitmap: %s\n", std::strerror (errno));
        return false;
    }
    return true;
}

SxPoint toPoint (const potrace_dpoint_t& p) noexcept
{
    return { (float) p.x, (float) p.y };
}

SxBezierPoint samePoint (SxPoint p) noexcept
{
    return { p, p, p };
}

/** Open form: the start point, then per span its end (curve) or its corner and end. */
void appendSpanEnds (SxBezierCurve& curve, const potrace_curve_t& c)
{
    // Must come before the access to c.n - 1 below.
    if (c.n <= 0)
        return;
    // One start point, one per curve span and two per corner: three curves and a corner reserve 6.
    int count = 1;
    for (int i = 0; i < c.n; ++i)
        count += c.tag[i] == POTRACE_CURVETO ? 1 : 2;
    curve.points.ensureStorageAllocated (count);
    // A potrace outline is closed, so it starts where its last span ends. The open curve therefore
    // begins and finishes at the same position.
    curve.points.add (samePoint (toPoint (c.c[c.n - 1][2])));
    for (int i = 0; i < c.n; ++i)
    {
        const auto* s = c.c[i];
        if (c.tag[i] == POTRACE_CURVETO)
            curve.points.add ({ toPoint (s[1]), toPoint (s[0]), toPoint (s[2]) });
        else
        {
            curve.points.add (samePoint (toPoint (s[1])));
            curve.points.add (samePoint (toPoint (s[2])));
        }
    }
}

/** Closed form: one anchor per span at its end, with the incoming handle of this
    span and the outgoing handle of the next. */
void setSpanAnchors (SxBezierCurve& curve, const potrace_curve_t& c)
{
    curve.points.clearQuick();
    const int n = c.n;
    for (int i = 0; i < n; ++i)
    {
        const auto* s = c.c[i];
        // The index wraps, so the last anchor takes its outgoing handle from span 0.
        const auto* next = c.c[(i + 1) % n];
        // potrace leaves the first control point of a corner span unused, so the span's end serves
        // as the handle instead.
        const SxPoint outgoing = c.tag[(i + 1) % n] == POTRACE_CURVETO ? toPoint (next[0]) : toPoint (next[2]);
        curve.points.add ({ toPoint (s[2]), toPoint (s[1]), outgoing });
    }
}
} // namespace

void traceAlphaToBezier (juce::OwnedArray<SxBezierCurve>& out, const SxImageAlphaByte& mask, int turdSize, int low, int high)
{
    Trace trace;
    if (! traceMask (trace, mask, turdSize, low, high, false))
        return;
    // Counted first so that the array grows at most once.
    int paths = 0;
    for (auto* path = trace.state->plist; path != nullptr; path = path->next)
        ++paths;
    out.ensureStorageAllocated (out.size() + paths);
    for (auto* path = trace.state->plist; path != nullptr; path = path->next)
    {
        auto curve = std::make_unique<SxBezierCurve>();
        appendSpanEnds (*curve, path->curve);
        curve->positivePath = path->sign == '+';
        curve->closed = false;
        out.add (curve.release());
    }
}

void traceAlphaToBezierCurves (juce::Array<SxBezierCurve>& out, const SxImageAlphaByte& mask, int turdSize, int low, int high)
{
    Trace trace;
    if (! traceMask (trace, mask, turdSize, low, high, false))
        return;
    SxBezierCurve working;
    for (auto* path = trace.state->plist; path != nullptr; path = path->next)
    {
        setSpanAnchors (working, path->curve);
        working.closed = true;
        working.positivePath = path->next == nullptr || path->sign == '+';
        // Adds a copy, which lets the next path reuse working and its storage.
        out.add (working);
    }
}

void traceSmoothInto (const SxImageAlphaByte& mask, SxImageAlphaByte& target, int turdSize, int low, int high, float smoothing)
{
    Trace trace;
    // The final true keeps the border out of the foreground, but only when a range is given.
    if (! traceMask (trace, mask, turdSize, low, high, true))
        return;
    SxBezierCurve working;
    for (auto* path = trace.state->plist; path != nullptr; path = path->next)
    {
        setSpanAnchors (working, path->curve);
        working.smoothAnchors (smoothing);
        working.smoothHandles (smoothing);
        working.closed = true;
        SxPointList outline;
        working.appendFlattened (outline, smoothFillSteps);
        const bool hole = path->next != nullptr && path->sign != '+';
        // The fill order matters: a hole's 0 has to be written after the 255 of the outline around
        // it.
        outline.fillPolygon (target, hole ? 0 : 255);
    }
}
