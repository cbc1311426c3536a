#include "drawing/transform/SxTransformStorage.h"
#include "platform/StrictUtf8.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// A placed transform is read back from a project's stored text. The first
// byte picks the load mode; the rest is the stored value. Whatever it holds,
// loading gives finite numbers (or a transform that covers nothing) and the
// pixel box of its corners can be taken.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* text = reinterpret_cast<const char*> (data + 1);
    const auto value = platform::strictUtf8Text (text, size - 1);
    if (! value)
        return 0;

    SxPropertyValues stored;
    stored.setValue ("t", *value);
    SxSelectableTransform item;
    loadTransformFromPropertySet (item, stored, "t", { 1200, 800 }, data[0] & 1 ? 1 : 0);
    item.getBounds();
    item.coverageAt (10, 10, true);
    if (! std::isfinite (item.orientation))
        __builtin_trap();
    return 0;
}
