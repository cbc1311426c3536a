#include "core/StrictUtf8.h"
#include "core/SxPropertySet.h"
#include "imaging/SxSegment.h"
#include "imaging/SxShading.h"
#include "imaging/SxStroke.h"

#include <cstddef>
#include <cstdint>

// Strokes, point lists, shadings and segments are stored as text (often XML
// nested inside XML) under a key of a layer's record. The first byte picks the
// reader; the rest is the stored text. Reading must end, whatever the text, and
// what was read must save again.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    SxPropertySet parent;
    setStringProperty (parent, "r", stringFromUtf8OrLatin1 (reinterpret_cast<const char*> (data + 1), size - 1));
    SxPropertySet out;

    switch (data[0] % 5)
    {
        case 0:
        {
            SxStroke stroke;
            stroke.load (parent, "r");
            stroke.save (out, "r");
            break;
        }
        case 1:
        {
            SxCorvellaStroke stroke;
            stroke.load (parent, "r");
            stroke.save (out, "r");
            break;
        }
        case 2:
        {
            SxPointList list;
            list.load (parent, "r");
            list.save (out, "r");
            break;
        }
        case 3:
        {
            SxShading shading;
            shading.load (parent, "r");
            shading.save (out, "r");
            break;
        }
        default:
        {
            SxSegment segment;
            segment.loadFromPropertySet (parent, "r");
            segment.saveToPropertySet (out, "r");
            break;
        }
    }
    return 0;
}
