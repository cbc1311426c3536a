// A replay in a component without layer selection: the request's name picks
// the layer group, the recorded "EffectName" the layer type, and its settings
// go into the one layer above the photograph.
#include "HandOverTestSupport.h"
#include "core/SafeXml.h"
#include "layers/stack/Layer.h"

using namespace handovertest;

namespace
{
/** Covers the photograph with one colour, the layer's only setting. */
struct TintLayer final : Layer
{
    explicit TintLayer (juce::String type = "Tint") : typeName (std::move (type)) {}
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<TintLayer> (typeName); }
    juce::String getTypeName() const override { return typeName; }

    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*) override { set.setValue ("Colour", (juce::int64) colour); }
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*) override
    {
        colour = (juce::uint32) set.getValue ("Colour", "0").getLargeIntValue();
    }

    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        needsRenderFlag = false;
        if (context.previous == nullptr)
            return nullptr;
        image = makeSxRef<SxImageRgbaBytes> (context.previous->width, context.previous->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->setPixel (colour, x, y);
        return image.get();
    }

    juce::String typeName;
    juce::uint32 colour = 0xffu; // opaque black
};

/** A plain main component with two groups of layer types. */
struct PlainComponent final : GenericAppComponent
{
    bool detectsHost() const override { return true; }
    void registerLayerTypes() override
    {
        addLayerGroup ("Plain", {});
        registerLayerType (std::make_unique<TintLayer> ("Plain"), true);
        addLayerGroup ("Tints", {});
        registerLayerType (std::make_unique<TintLayer> ("Shade"), true);
        registerLayerType (std::make_unique<TintLayer> ("Tint"), true);
        getLayerGroupList().setCurrentIndex (0);
    }
};

// Alpha is the low byte of a pixel word: opaque, red 0x10, green 0x20, blue 0x30.
constexpr juce::uint32 recordedColour = 0x302010ffu;
} // namespace

TEST (HandOverFirstLayer, TheRequestNamesTheGroupAndTheRecordedEffectNameTheLayerWhoseSettingsAreReplayed)
{
    HandOverHome h;
    auto request = makeRequest (3, 3, 30, 20);
    request.name = "Tints";
    SxPropertySet recorded;
    recorded.setValue ("EffectName", "Tint");
    recorded.setValue ("Colour", (juce::int64) recordedColour);
    juce::XmlElement::TextFormat format;
    makeReplay (request, recorded.createXml ("actionData")->toString (format));
    writeRequest (h.files, request);

    PlainComponent c;
    c.setStartCommandLine ("photoshop ");
    c.parentLookup = [] { return juce::String ("/usr/bin/bash"); };
    c.initialise();
    ASSERT_EQ (c.getStartExitStatus(), 0) << c.getStartExitReason();
    c.initialiseComplete();
    EXPECT_EQ (c.getLayerGroupName(), "Tints") << "the second check turns to the request's group";
    c.getDeferredWork().stop (DeferredWork::loadHandOverImage);
    c.loadHandOverImage();

    ASSERT_TRUE (c.getHandOver().hasReplied()) << c.getStartExitReason();
    auto* first = c.getFirstUserLayer();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTypeName(), "Tint");

    platform::HandOverReply reply;
    ASSERT_TRUE (readReply (h.files, request.record, reply).wasOk());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (pixelAt (request.record, reply.pixels, x, y), (std::vector<std::uint8_t> { 0x10, 0x20, 0x30 })) << x << "," << y;
    // The reply records the one layer's own settings and its type.
    const auto echoed = parseXmlText (juce::String (reply.actionText));
    ASSERT_NE (echoed, nullptr);
    SxPropertySet set;
    set.restoreFromXml (*echoed);
    EXPECT_EQ (set.getValue ("EffectName", {}), "Tint");
    EXPECT_EQ ((juce::uint32) set.getValue ("Colour", "0").getLargeIntValue(), recordedColour);
}
