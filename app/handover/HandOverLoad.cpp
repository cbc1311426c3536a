/*
 * Turns a hand-over file into the picture and mask that an edit works on. readHeader takes just
 * the name and action length, while readRequest has the codec read the whole file and passes the
 * outcome to convert. There the pixels are decoded and copied into new images, and the mask is
 * placed at the picture's size. The caller's Request is assigned as the last step, so a failure on
 * the way leaves it untouched.
 */
#include "app/handover/HandOverLoad.h"

#include <cstring>

namespace
{
juce::Result cannotOpen (const juce::File& file)
{
    return juce::Result::fail ("the hand-over file \"" + file.getFullPathName() + "\" cannot be opened");
}
} // namespace

juce::Result HandOverLoad::readHeader (const juce::File& file, std::string& name, std::int32_t& actionLength)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return cannotOpen (file);
    return platform::HandOverCodec::readRequestHeader (in, name, actionLength);
}

juce::Result HandOverLoad::readRequest (const juce::File& file, Request& request)
{
    platform::HandOverRequest read;
    {
        // This scope closes the file before the conversion starts.
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return cannotOpen (file);
        if (auto result = platform::HandOverCodec::readRequest (in, read); ! result)
            return result;
    }
    return convert (read, request);
}

juce::Result HandOverLoad::convert (const platform::HandOverRequest& read, Request& request)
{
    const auto& r = read.record;
    std::vector<std::uint8_t> argb;
    if (auto decoded = platform::HandOverCodec::decodePixels (r, read.pixels, argb); ! decoded)
        return decoded;

    const int width = r.width(), height = r.height();
    auto picture = makeSxRef<SxImageRgbaBytes> (width, height);
    auto mask = makeSxRef<SxImageAlphaByte> (width, height);
    if (! picture->hasPixels() || ! mask->hasPixels())
        return juce::Result::fail ("There is not enough memory for the host's picture of "
                                   + juce::String (width) + " x " + juce::String (height) + " pixels.");

    // Both sides pack a row as width pixels of alpha, red, green and blue.
    const auto rowBytes = (size_t) width * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy (picture->getLine (y), argb.data() + (size_t) y * rowBytes, rowBytes);
    argb = {};

    const auto placed = platform::HandOverCodec::placeMask (r, read.mask);
    // The copy below reads width bytes for each row, so the mask must hold exactly width x height
    // of them; the product is taken in 64 bits to keep it from overflowing.
    if ((std::int64_t) placed.size() != (std::int64_t) width * height)
        return juce::Result::fail ("The host's selection does not match its picture.");
    for (int y = 0; y < height; ++y)
        std::memcpy (mask->getLine (y), placed.data() + (size_t) y * (size_t) width, (size_t) width);

    Request result;
    result.name = read.name;
    // The added one keeps a text that is present but empty apart from no text: 0 characters give
    // 1, 120 give 121, and 0 is left for an interactive edit.
    result.actionLength = read.hasActionText ? (std::int32_t) read.actionText.size() + 1 : 0;
    result.record = r;
    result.picture = std::move (picture);
    result.selectionMask = std::move (mask);
    request = std::move (result);
    return juce::Result::ok();
}
