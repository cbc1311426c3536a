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

    // Reads the record into a fresh object, then saves it again.
    auto readAndSave = [&] (auto object, auto load, auto save)
    {
        (object.*load) (parent, "r");
        (object.*save) (out, "r");
    };
    switch (data[0] % 5)
    {
        case 0: readAndSave (SxStroke(), &SxStroke::load, &SxStroke::save); break;
        case 1: readAndSave (SxCorvellaStroke(), &SxCorvellaStroke::load, &SxCorvellaStroke::save); break;
        case 2: readAndSave (SxPointList(), &SxPointList::load, &SxPointList::save); break;
        case 3: readAndSave (SxShading(), &SxShading::load, &SxShading::save); break;
        default: readAndSave (SxSegment(), &SxSegment::loadFromPropertySet, &SxSegment::saveToPropertySet); break;
    }
    return 0;
}
