#pragma once

#include "TestSupport.h"
#include "kit/SxCallbacks.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/StyleBrowserServices.h"
#include "core/imageformats/JpegImageFormat.h"
#include "workspace/browser/StyleFiles.h"

#include <memory>

namespace browsertest
{
/** A layer type that only has a name, as the browser's tabs read it. */
class NamedLayer final : public Layer
{
public:
    explicit NamedLayer (const juce::String& name) : typeName (name) {}
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<NamedLayer> (typeName); }
    juce::String getTypeName() const override { return typeName; }

private:
    juce::String typeName;
};

/** Records what the browser and the crop panel ask of the main component; the
    tests hand it to them as they make them. */
class RecordingStyleBrowserServices final : public StyleBrowserServices
{
public:

    juce::Array<Layer*> getCurrentLayerPrototypes() override
    {
        juce::Array<Layer*> list;
        for (auto& layer : prototypes)
            list.add (layer.get());
        return list;
    }
    Layer* getFirstUserLayer() override { return firstUserLayer; }
    bool usesLayerSelection() const override { return layered; }
    bool hasWorkingImage() const override { return workingImage; }
    void showSavePresetDialog() override { ++saveDialogs; }
    void clearCropPending() override { ++cropPendingCleared; }

    void setLayerTypes (const juce::StringArray& names)
    {
        prototypes.clear();
        for (const auto& name : names)
            prototypes.push_back (std::make_unique<NamedLayer> (name));
    }

    std::vector<std::unique_ptr<Layer>> prototypes;
    Layer* firstUserLayer = nullptr;
    bool layered = true;
    bool workingImage = true;
    int saveDialogs = 0;
    int cropPendingCleared = 0;
};

/** A small JPEG of the given size: a gradient, so it is not blank. */
inline juce::MemoryBlock jpegBytes (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5), (juce::uint8) 90));
    juce::MemoryOutputStream out;
    JpegImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The stream form of a property set of the given pairs. */
inline juce::MemoryBlock streamForm (const juce::StringPairArray& pairs)
{
    SxPropertySet set;
    for (const auto& key : pairs.getAllKeys())
        set.setValue (key, pairs[key]);
    juce::MemoryOutputStream out;
    set.writeToStream (out);
    return out.getMemoryBlock();
}

/** A "VER3" style: header, set, then the picture, with the header's offset and length. */
inline juce::MemoryBlock ver3Style (const juce::StringPairArray& pairs, const juce::MemoryBlock& jpeg)
{
    const auto set = streamForm (pairs);
    juce::MemoryOutputStream out;
    out.writeInt ((int) stylefiles::ver3Tag);
    out.writeInt (stylefiles::ver3HeaderSize + (int) set.getSize());
    out.writeInt ((int) jpeg.getSize());
    out << set << jpeg;
    return out.getMemoryBlock();
}

inline juce::MemoryBlock ver2Style (const juce::StringPairArray& pairs)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) stylefiles::ver2Tag);
    out << streamForm (pairs);
    return out.getMemoryBlock();
}

inline juce::StringPairArray samplePairs()
{
    juce::StringPairArray pairs;
    pairs.set ("layerCount", "2");
    pairs.set ("layerType0", "Colourise");
    return pairs;
}

inline void writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    // The framework deletes the file for empty data: an empty file is made on purpose.
    if (data.getSize() == 0)
        file.deleteFile(), file.create();
    else
        file.replaceWithData (data.getData(), data.getSize());
}
} // namespace browsertest

namespace browsertest
{
/** A mouse event on component c at pos, for a press that began at down. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> down, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1,
                             dragged);
}

/** Records the controls reported to the main component. */
struct RecordingControlOwner final : SxControlChangedCallback
{
    void controlChanged (juce::Component* control) override { names.add (control->getName()); }
    juce::StringArray names;
};
} // namespace browsertest
