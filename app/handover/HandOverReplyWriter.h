#pragma once

#include "core/SxImageRgbaBytes.h"
#include "platform/HandOverCodec.h"

#include <string>

class LayerManager;

/** The application's answer to the filter plug-in: the finished picture in
    the request's own layout, the recorded settings that let a host replay the
    edit, and the files that carry them back.

    The reply replaces the image file through a temporary file and a rename;
    only once it is complete is the data file written (the same way), which
    tells the plug-in that a result is there. A failure leaves no data file,
    so the plug-in takes the run as cancelled rather than reading half a reply. */
struct HandOverReplyWriter
{
    /** The reply block from a picture at the request's size (alpha, red, green,
        blue), by the record's mode and plane count through the shared codec. */
    static juce::Result encode (const platform::HandOverImageRecord& record, const SxImageRgbaBytes& picture,
                                std::vector<std::uint8_t>& pixels);

    /** The action text of the stack: the document form of a layered stack, or
        the first layer's own settings, plus "EffectName" (the type of the first
        layer above the photograph, empty without one), as an XML document. */
    static std::string actionText (LayerManager& manager, bool layered);

    /** Writes the reply over the image file, then the data file. */
    static juce::Result write (const platform::HandOverFiles& files, const platform::HandOverReply& reply);
};
