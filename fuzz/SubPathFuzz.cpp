#include "platform/SpecialFolders.h"
#include "platform/StrictUtf8.h"

#include <cstddef>
#include <cstdint>

// Sub-paths come from stored settings and hand-over records: whatever they
// hold, the result must stay below the base folder.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::File base ("/fuzz/base");
    const auto* bytes = reinterpret_cast<const char*> (data);
    // JUCE corrupts its heap on malformed UTF-8, so text from outside is checked first.
    const auto text = platform::strictUtf8Text (bytes, size);
    if (! text)
        return 0;
    const auto result = platform::SpecialFolders::child (base, *text);
    if (result != base && ! result.isAChildOf (base))
        __builtin_trap();
    return 0;
}
