#pragma once

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/ImageFormats.h"

#include <cstdint>
#include <vector>

/** The doors a user's picture file comes in by, each opening a file as the
    program does: shared by the hostile-file tests, which count what each open
    costs, and the benchmark that times the same opens. */
namespace hostiledoors
{
enum class Door { openPhoto, imageFormats, thumbnail, openAndSave };

inline const char* doorName (Door door)
{
    switch (door)
    {
        case Door::openPhoto:    return "opened as a photograph";
        case Door::imageFormats: return "decoded by the image formats";
        case Door::thumbnail:    return "decoded as a thumbnail";
        case Door::openAndSave:  return "opened and saved as JPEG";
    }
    return "";
}

/** 1 when the door gives a picture, 0 when it refuses. A save tells the bytes it wrote. */
inline int openThrough (Door door, const juce::File& file, const std::vector<uint8_t>& bytes, int64_t* savedBytes = nullptr)
{
    switch (door)
    {
        case Door::openPhoto:
        {
            LoadedImageFile loaded;
            return loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk() && loaded.image->hasPixels() ? 1 : 0;
        }
        case Door::imageFormats:
            return imageformats::loadFrom (file).isValid() ? 1 : 0;
        case Door::thumbnail:
            return decodeThumbnailData (bytes.data(), bytes.size(), 128) != nullptr ? 1 : 0;
        case Door::openAndSave:
        {
            // Saving carries the kept segments back out, Exif with its resolution rewritten.
            LoadedImageFile loaded;
            if (loadImageFileWithMetadata (file.getFullPathName(), loaded).failed() || ! loaded.image->hasPixels())
                return 0;
            const auto saved = file.getSiblingFile (file.getFileNameWithoutExtension() + "-saved.jpg");
            const bool written = writeImageFile (saved, *loaded.image, loaded.metadata).wasOk();
            if (savedBytes != nullptr)
                *savedBytes = saved.getSize();
            saved.deleteFile();
            return written ? 1 : 0;
        }
    }
    return -1;
}
} // namespace hostiledoors
