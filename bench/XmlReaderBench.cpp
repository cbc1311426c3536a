#include "core/SafeXml.h"

#include <benchmark/benchmark.h>

// The guarded XML reader (expat building the framework's element tree)
// against the framework's own parser, on the same text in one run:
//  - a property-list document of about 10 MB (80,000 key/value pairs of
//    mixed text and numbers, the DOCTYPE our writer puts at the top);
//  - a typical project's older XML form, about 1.4 MB: six layer records
//    whose settings are property sets stored as escaped XML text, and one
//    picture record of a 512 x 512 image as base64 text.
// Both readers get the text as a juce::String, as parseXmlText does.
// The framework's parser is only run here, on our own well-formed text.
namespace
{
constexpr int plistPairs = 80000;
constexpr int projectLayers = 6;
constexpr int settingsPerLayer = 40;
constexpr int pictureSide = 512;

juce::String plistDocument()
{
    juce::XmlElement root ("plist");
    root.setAttribute ("version", "1.0");
    auto* dict = root.createNewChildElement ("dict");
    juce::Random random (7);
    // Built from the back: appending walks the child list each time.
    for (int i = plistPairs; --i >= 0;)
    {
        auto value = std::make_unique<juce::XmlElement> (i % 3 == 0 ? "real" : i % 3 == 1 ? "integer" : "string");
        if (i % 3 == 0)
            value->addTextElement (juce::String (random.nextDouble() * 1000.0, 6));
        else if (i % 3 == 1)
            value->addTextElement (juce::String (random.nextInt()));
        else
            value->addTextElement ("A value with <markup> & \"quotes\" " + juce::String::repeatedString ("text ", 8 + random.nextInt (20)));
        dict->prependChildElement (value.release());
        auto key = std::make_unique<juce::XmlElement> ("key");
        key->addTextElement ("Setting number " + juce::String (i) + " of the brush");
        dict->prependChildElement (key.release());
    }
    juce::XmlElement::TextFormat format;
    format.dtd = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
    return root.toString (format);
}

juce::XmlElement propertySetXml (const juce::StringPairArray& pairs)
{
    juce::XmlElement root ("plist");
    auto* dict = root.createNewChildElement ("dict");
    for (int i = 0; i < pairs.size(); ++i)
    {
        dict->createNewChildElement ("key")->addTextElement (pairs.getAllKeys()[i]);
        dict->createNewChildElement ("string")->addTextElement (pairs.getAllValues()[i]);
    }
    return root;
}

juce::String projectDocument()
{
    juce::Random random (11);
    juce::StringPairArray project;
    project.set ("LayerCount", juce::String (projectLayers));
    project.set ("SelectedLayer", "1");
    for (int layer = 1; layer <= projectLayers; ++layer)
    {
        juce::StringPairArray settings;
        for (int k = 0; k < settingsPerLayer; ++k)
            settings.set ("effectSetting" + juce::String (k), juce::String (random.nextFloat(), 6));
        settings.set ("layerName", "Layer " + juce::String (layer));
        const auto index = juce::String (layer);
        project.set ("ClassName" + index, "CorvellaPaintLayer");
        project.set ("EffectDictionary" + index,
                     propertySetXml (settings).toString (juce::XmlElement::TextFormat().singleLine()));
        project.set ("SubLayerCount" + index, "0");
    }
    juce::MemoryBlock pixels ((size_t) pictureSide * pictureSide * 4);
    for (size_t i = 0; i < pixels.getSize(); ++i)
        pixels[i] = (char) ((i * 7 + (size_t) random.nextInt (16)) & 0xff);
    project.set ("propertyImageCount", "1");
    project.set ("propertyImage0", pixels.toBase64Encoding());
    return propertySetXml (project).toString();
}

const juce::String& documentFor (int which)
{
    static const juce::String plist = plistDocument();
    static const juce::String project = projectDocument();
    return which == 0 ? plist : project;
}

void label (benchmark::State& state, int which)
{
    const auto bytes = documentFor (which).getNumBytesAsUTF8();
    state.SetLabel ((which == 0 ? "property list, " : "project, ") + juce::String ((double) bytes / 1.0e6, 1).toStdString()
                    + " MB");
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes);
}

void BM_ReadXmlGuarded (benchmark::State& state)
{
    const auto& text = documentFor ((int) state.range (0));
    benchmark::DoNotOptimize (parseXmlText (text)); // untimed first touch
    for (auto _ : state)
    {
        auto xml = parseXmlText (text);
        benchmark::DoNotOptimize (xml.get());
    }
    label (state, (int) state.range (0));
}

void BM_ReadXmlFramework (benchmark::State& state)
{
    const auto& text = documentFor ((int) state.range (0));
    benchmark::DoNotOptimize (juce::parseXML (text));
    for (auto _ : state)
    {
        auto xml = juce::parseXML (text);
        benchmark::DoNotOptimize (xml.get());
    }
    label (state, (int) state.range (0));
}
} // namespace

BENCHMARK (BM_ReadXmlGuarded)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_ReadXmlFramework)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
