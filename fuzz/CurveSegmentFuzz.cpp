#include "drawing/curves/SxBezierCurve.h"
#include "platform/StrictUtf8.h"
#include "imaging/SxSegment.h"

#include <cstddef>
#include <cstdint>

// A curve or a segment is read back from a stored nested set. The first byte
// picks the reader; the rest is the stored value. Whatever it holds, reading
// never sizes the anchor list beyond the keys present, and the curve can be
// flattened and its spline drawn.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* text = reinterpret_cast<const char*> (data + 1);
    const auto value = platform::strictUtf8Text (text, size - 1);
    if (! value)
        return 0;

    SxPropertyValues stored;
    stored.setValue ("k", *value);
    if (data[0] & 1)
    {
        SxSegment segment;
        segment.loadFromPropertySet (stored, "k");
        segment.updateDerived();
        segment.extendToRect ({ 0, 0, 100, 100 });
        return 0;
    }
    SxBezierCurve curve;
    curve.loadFromPropertySet (stored, "k");
    if (curve.points.size() > (int) size)
        __builtin_trap();
    SxPointList flat;
    curve.appendFlattened (flat, 4.0f);
    curve.appendSplineThroughAnchors (flat, 4.0f);
    curve.smoothAnchors (0.5f);
    curve.getCentre();
    return 0;
}
