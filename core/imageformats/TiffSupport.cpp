#include "core/imageformats/TiffSupport.h"

namespace tiffsupport
{
namespace
{
int ignoreMessage (TIFF*, void*, const char*, const char*, va_list) { return 1; }
} // namespace

Handle open (const juce::File& file, const char* mode, int64_t maxAllocationBytes)
{
    auto* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR (options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR (options, ignoreMessage, nullptr);
    if (mode[0] == 'r' && maxAllocationBytes > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc (options, (tmsize_t) maxAllocationBytes);
    Handle tiff (TIFFOpenExt (file.getFullPathName().toRawUTF8(), mode, options));
    TIFFOpenOptionsFree (options);
    return tiff;
}
} // namespace tiffsupport
