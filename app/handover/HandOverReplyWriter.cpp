/*
 * Produces the pixel bytes and the action text of a reply and puts a filled reply on disk. encode
 * and actionText work in memory, and write alone touches the hand-over files. Its order matters:
 * the old data file goes first, then the image file is replaced, and the new data file comes last.
 */
#include "app/handover/HandOverReplyWriter.h"

#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"

#include <cstring>

namespace
{
// As the property sets of the other small XML files are written.
constexpr int xmlLineWrap = 60;
} // namespace

juce::Result HandOverReplyWriter::encode (const platform::HandOverImageRecord& record, const SxImageRgbaBytes& picture,
                                          std::vector<std::uint8_t>& pixels)
{
    // The codec gets the pixels as a bare byte vector, so the picture's sides are compared with
    // the record here. A 100 x 50 picture makes 50 rows of 400 bytes, 20000 in all.
    if (! picture.hasPixels() || picture.width != record.width() || picture.height != record.height())
        return juce::Result::fail ("The finished picture does not have the host's size.");
    std::vector<std::uint8_t> argb ((size_t) picture.width * (size_t) picture.height * 4);
    const auto rowBytes = (size_t) picture.width * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy (argb.data() + (size_t) y * rowBytes, picture.getLine (y), rowBytes);
    return platform::HandOverCodec::encodePixels (record, argb, pixels);
}

std::string HandOverReplyWriter::actionText (LayerManager& manager, bool layered)
{
    SxPropertySet set;
    auto* first = manager.getFirstUserLayer();
    if (layered)
        manager.saveDocument (set, nullptr);
    else if (first != nullptr)
        first->saveToPropertySet (set, nullptr);
    // Set after the layers have stored their settings, and stored even without a user layer.
    // HandOverSession::replayFirstLayer compares this value with the prototypes' type names to
    // find the effect again.
    set.setValue ("EffectName", first != nullptr ? first->getTypeName() : juce::String());

    const auto xml = set.createXml ("actionData");
    if (xml == nullptr)
        return {};
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = xmlLineWrap;
    return xml->toString (format).toStdString();
}

juce::Result HandOverReplyWriter::write (const platform::HandOverFiles& files, const platform::HandOverReply& reply)
{
    // A data file from before must not stand for this reply while it is written.
    if (files.data.exists() && ! files.data.deleteFile())
        return juce::Result::fail ("The old hand-over data file \"" + files.data.getFullPathName() + "\" cannot be removed.");

    // The whole reply is built in memory first, so one that the codec refuses leaves the image
    // file as it was.
    juce::MemoryOutputStream bytes;
    if (auto encoded = platform::HandOverCodec::writeReply (bytes, reply); ! encoded)
        return encoded;
    if (auto written = platform::HandOverCodec::replaceFileAtomically (files.image, bytes.getMemoryBlock()); ! written)
        return juce::Result::fail ("The picture could not be handed back: " + written.getErrorMessage());
    if (! platform::HandOverCodec::writeFlagFile (files.data))
        return juce::Result::fail ("The hand-over data file \"" + files.data.getFullPathName() + "\" could not be written.");
    return juce::Result::ok();
}
