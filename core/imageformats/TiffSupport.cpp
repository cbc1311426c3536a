#include "core/imageformats/TiffSupport.h"

#include <cstdio>

namespace tiffsupport
{
namespace
{
int ignoreMessage (TIFF*, void*, const char*, const char*, va_list) { return 1; }

/** Whether a warning of libtiff's means a decode lost data or made it up. */
bool losesData (const char* module, const char* text)
{
    const juce::String said (text);
    // Every message of the JPEG codec and of libjpeg through it is about a
    // stream it is decoding; the rest name what ran out.
    return juce::String (module).startsWith ("JPEG") || said.contains ("Improper JPEG") || said.containsIgnoreCase ("premature end")
        || said.contains ("Corrupt JPEG data") || said.contains ("lack of data") || said.contains ("Not enough data");
}

int noteWarning (TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto& warnings = *static_cast<Warnings*> (user);
    if (warnings.dataLost)
        return 1;
    char text[512] {};
    std::vsnprintf (text, sizeof (text), format, args);
    if (losesData (module != nullptr ? module : "", text))
    {
        warnings.dataLost = true;
        warnings.first = text;
    }
    return 1;
}
} // namespace

Handle open (const juce::File& file, const char* mode, int64_t maxAllocationBytes, Warnings* warnings)
{
    auto* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR (options, ignoreMessage, nullptr);
    if (warnings != nullptr)
        TIFFOpenOptionsSetWarningHandlerExtR (options, noteWarning, warnings);
    else
        TIFFOpenOptionsSetWarningHandlerExtR (options, ignoreMessage, nullptr);
    if (mode[0] == 'r' && maxAllocationBytes > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc (options, (tmsize_t) maxAllocationBytes);
    Handle tiff (TIFFOpenExt (file.getFullPathName().toRawUTF8(), mode, options));
    TIFFOpenOptionsFree (options);
    return tiff;
}
} // namespace tiffsupport
