#include "core/imageformats/TiffSupport.h"

namespace tiffsupport
{
namespace
{
int ignoreMessage (TIFF*, void*, const char*, const char*, va_list) { return 1; }
} // namespace

Handle open (const juce::File& file, const char* mode)
{
    auto* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR (options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR (options, ignoreMessage, nullptr);
    if (mode[0] == 'r')
        TIFFOpenOptionsSetMaxSingleMemAlloc (options, maxReadAllocationBytes);
    Handle tiff (TIFFOpenExt (file.getFullPathName().toRawUTF8(), mode, options));
    TIFFOpenOptionsFree (options);
    return tiff;
}
} // namespace tiffsupport
