// Build-time writer of the built-in styles: for every look below,
// "<name>.pre" (the layer stack as the XML style form, written by the real
// layers' saveDocument and the property set's createXml, as the browser reads
// it) and "<name>.jpg" (200 x 200: the saved style read back and rendered by
// the layers over the sample photograph).
//
// The sample photograph is drawn here (samplePhotograph): a country house
// under an evening sky, with a tree, a figure and a field, plus fine noise so
// that the effects' grain and softening have texture to work on. It carries
// no outside material.
//
//   preset-writer <styles.txt> <content folder> <out folder> [<contact sheet.png>]
//
// The contact sheet shows the sample photograph and every style's picture with
// its name, for review (target style-contact-sheet).
#include "core/ContentContainer.h"
#include "core/SxPixelHelpers.h"
#include "core/imageformats/JpegImageFormat.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/PresetRenderingLayerCallback.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/browser/StyleRendering.h"
#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <functional>
#include <optional>
#include <iostream>

namespace
{
// The width also sets renderScale, 480 / 1024 = 0.469, so changing it alters the effect radii in
// every style picture as well as the photograph.
constexpr int photoWidth = 480, photoHeight = 360;
constexpr int pictureSide = 200;
// Used for the flowers and noise of the photograph, for both random generators in main and again
// before each style is rendered. Another value changes the pictures.
constexpr int seed = 20261214;
// The layers scale their radii to a 1024-pixel picture.
constexpr float renderScale = (float) photoWidth / 1024.0f;

// Returns the exit code, so main can print the reason and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "preset-writer: " << message << std::endl;
    return 1;
}

// Positions are fractions of the picture, but most object sizes are fixed pixels, so another photo
// size would move the objects without scaling them. The random generator is local and seeded on
// each call, which is why main can call this a second time for the contact sheet and get the same
// picture.
juce::Image samplePhotograph()
{
    juce::Image image (juce::Image::RGB, photoWidth, photoHeight, true);
    juce::Graphics g (image);
    const float w = (float) photoWidth, h = (float) photoHeight;

    // The sky gradient ends at 0.6 of the height, close to where the hills begin at the left edge,
    // 0.62.
    g.setGradientFill ({ juce::Colour (0xff5d8fc9), 0.0f, 0.0f, juce::Colour (0xfff2c58a), 0.0f, h * 0.6f, false });
    g.fillAll();
    g.setColour (juce::Colour (0xfffff1b8));
    g.fillEllipse (w * 0.72f, h * 0.12f, 54.0f, 54.0f);

    juce::Path hills;
    hills.startNewSubPath (0.0f, h * 0.62f);
    hills.quadraticTo (w * 0.3f, h * 0.48f, w * 0.6f, h * 0.6f);
    hills.quadraticTo (w * 0.85f, h * 0.68f, w, h * 0.55f);
    // The two curves form the skyline; these lines carry the shape down to the bottom corners so
    // it fills the whole foreground.
    hills.lineTo (w, h);
    hills.lineTo (0.0f, h);
    hills.closeSubPath();
    g.setGradientFill ({ juce::Colour (0xff5f8f3a), 0.0f, h * 0.5f, juce::Colour (0xff2f4f1e), 0.0f, h, false });
    g.fillPath (hills);

    // House: red walls, dark roof, blue door, lit windows.
    g.setColour (juce::Colour (0xffb5452f));
    g.fillRect (w * 0.16f, h * 0.44f, 120.0f, 78.0f);
    juce::Path roof;
    // The walls are 120 wide, so the base overhangs them by 10 at each side and the peak at 60
    // stands over the middle.
    roof.addTriangle (w * 0.16f - 10.0f, h * 0.44f, w * 0.16f + 130.0f, h * 0.44f, w * 0.16f + 60.0f, h * 0.44f - 46.0f);
    g.setColour (juce::Colour (0xff3b2a26));
    g.fillPath (roof);
    g.setColour (juce::Colour (0xff2d5fa8));
    // 36 + 42 equals the wall height of 78, so the door ends level with the foot of the wall.
    g.fillRect (w * 0.16f + 50.0f, h * 0.44f + 36.0f, 20.0f, 42.0f);
    g.setColour (juce::Colour (0xfff7d774));
    g.fillRect (w * 0.16f + 14.0f, h * 0.44f + 18.0f, 22.0f, 18.0f);
    // The second window ends at 84 + 22 = 106 and so keeps the same distance of 14 from its wall
    // edge as the first.
    g.fillRect (w * 0.16f + 84.0f, h * 0.44f + 18.0f, 22.0f, 18.0f);

    // Tree.
    g.setColour (juce::Colour (0xff5a3b22));
    g.fillRect (w * 0.63f, h * 0.42f, 12.0f, 70.0f);
    g.setColour (juce::Colour (0xff3f7a2c));
    // Drawn after the trunk to cover its top. The crown runs from -40 to 52 around the trunk's
    // left edge, so its centre at 6 is the middle of the 12 wide trunk.
    g.fillEllipse (w * 0.63f - 40.0f, h * 0.22f, 92.0f, 90.0f);
    g.setColour (juce::Colour (0xff6fa044));
    g.fillEllipse (w * 0.63f - 18.0f, h * 0.25f, 50.0f, 44.0f);

    // A figure in a yellow coat.
    g.setColour (juce::Colour (0xffe9b48f));
    g.fillEllipse (w * 0.82f, h * 0.58f, 18.0f, 20.0f);
    g.setColour (juce::Colour (0xffe2b62b));
    // Starts 19 below the top of the 20 high head, so the two overlap by one pixel, and both are
    // centred 9 right of the head's edge.
    g.fillRoundedRectangle (w * 0.82f - 6.0f, h * 0.58f + 19.0f, 30.0f, 58.0f, 8.0f);

    // Flowers in the field.
    juce::Random random (seed);
    // The flowers draw from the same generator as the noise after them, so changing their number
    // also changes the noise.
    for (int i = 0; i < 60; ++i)
    {
        g.setColour (i % 3 == 0 ? juce::Colour (0xffd94a6a) : i % 3 == 1 ? juce::Colour (0xfff0e060) : juce::Colour (0xffffffff));
        // The top of a flower lies between 0.8 and 0.98 of the height, at most about 353, so its 5
        // pixels stay above the bottom edge at 360.
        g.fillEllipse (random.nextFloat() * w, h * 0.8f + random.nextFloat() * h * 0.18f, 5.0f, 5.0f);
    }

    // Fine noise, as film or a sensor would give.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // nextInt (13) gives 0 to 12, so n lies between -6 and 6. One value serves all three
            // channels, which varies the brightness and leaves the colour almost unchanged.
            const int n = random.nextInt (13) - 6;
            // Limits the sum before narrowing it. 252 + 6 = 258 becomes 255; a plain cast would
            // wrap to 2 and leave dark specks in bright areas.
            auto channel = [n] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + n); };
            pixels.setPixelColour (x, y, juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue())));
        }
    return image;
}

//==============================================================================
struct Stack
{
    // The callback is connected before the first layer is added. The photograph is passed by
    // address and not owned here; writeLook hands in the one that main keeps for the whole run.
    explicit Stack (SxImageRgbaBytes& photo) : callback (renderScale, &photo)
    {
        manager.callback = &callback;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (&photo);
        manager.addLayerOnTop (std::move (base));
    }

    // Creates a layer, gives it the callback and places it on top, so the order of add calls is
    // the stacking order from bottom to top. The returned reference lets the caller adjust
    // settings after the manager has taken ownership.
    template <class LayerType>
    LayerType& add()
    {
        auto layer = std::make_unique<LayerType>();
        layer->layerCallback = &callback;
        // Taken before the move, because layer is empty afterwards while the object itself stays
        // where it is.
        auto& raw = *layer;
        manager.addLayerOnTop (std::move (layer));
        return raw;
    }

    // Must be declared before manager. Members are destroyed in reverse order, so the manager and
    // its layers go first and never hold a pointer to a dead callback.
    PresetRenderingLayerCallback callback;
    LayerManager manager;
};

struct Tone
{
    juce::uint32 colour;
    float strength;
};

// Splits a 0xRRGGBB value; each cast keeps the low eight bits. For 0xE8B04A the shifts give E8,
// then E8B0 cut to B0, then 4A, packed with full alpha.
constexpr juce::uint32 rgb (juce::uint32 hex) noexcept
{
    return makeSxColour (255, (juce::uint8) (hex >> 16), (juce::uint8) (hex >> 8), (juce::uint8) hex);
}

/** Makes the monochrome effect at index current, with its shared settings. */
MonochromeEffect& monochrome (CorvellaBaseEffect& base, int index, float contrast, float softness, Tone tone)
{
    // The index chosen here is stored with the style, and the same index must be used to fetch the
    // effect, or the settings would go to one that is not current.
    base.settings.currentEffectIndex = index;
    // The cast to a reference throws if the effect at this index is of another type, so a changed
    // effect order ends the run and does not fill in the wrong settings.
    auto& effect = dynamic_cast<MonochromeEffect&> (base.getEffect (index));
    effect.settings.contrast = contrast;
    effect.settings.softness = softness;
    effect.settings.toneColour = tone.colour;
    effect.settings.toneStrength = tone.strength;
    return effect;
}

// Uses effect 0. In every look of the table the three weights add up to 1, for example 0.6 + 0.3 +
// 0.1. Without a tone argument the tone strength is 0.
void blackAndWhite (CorvellaBaseEffect& base, float red, float green, float blue, float contrast, float softness, Tone tone = { rgb (0xFFFFFF), 0.0f })
{
    auto& effect = monochrome (base, 0, contrast, softness, tone);
    effect.settings.redWeight = red;
    effect.settings.greenWeight = green;
    effect.settings.blueWeight = blue;
}

// Uses effect 1, which is the same class as effect 0 and therefore shares the setup in monochrome.
void luminescent (CorvellaBaseEffect& base, float saturation, float contrast, float softness, Tone tone)
{
    monochrome (base, 1, contrast, softness, tone).settings.saturationStrength = saturation;
}

// Uses effect 2. When no age is given, ageColour keeps the value the effect was created with, as
// in the Fade and Gold looks.
void vintage (CorvellaBaseEffect& base, float strength, float fadeOut, float outline, float imageFade, int mergeStyle,
              std::optional<Tone> age = std::nullopt)
{
    base.settings.currentEffectIndex = 2;
    auto& effect = dynamic_cast<Vintage&> (base.getEffect (2));
    if (age)
        effect.settings.ageColour = age->colour;
    effect.settings.strength = strength;
    effect.settings.fadeOut = fadeOut;
    effect.settings.outlineStrength = outline;
    effect.settings.imageFade = imageFade;
    effect.settings.mergeStyle = mergeStyle;
}

// These strengths belong to the base layer's own settings and not to one effect, so they combine
// with whichever effect a look has chosen.
void overlays (CorvellaBaseEffect& base, float grain, float texture, float paper)
{
    base.settings.grainStrength = grain;
    base.settings.textureStrength = texture;
    base.settings.paperStrength = paper;
}

/** An auto-paint layer over the whole picture: blend 0 Color, 1 Tint, 2 Tone. */
void autoPaint (Stack& stack, int blend, float saturation, float softness, float hueShift)
{
    // Added when the look is built, after writeLook has put in the effect layer, so auto-paint
    // layers lie above the effect. A look that calls this twice, such as Paint Mossy Colors, has
    // its second layer on top.
    auto& layer = stack.add<CorvellaAutoLayer>();
    layer.getBrushAddon().maskMode = true;   // colour everywhere the brush has not erased
    layer.settings.brushStyle = blend;
    layer.settings.saturation = saturation;
    layer.settings.softness = softness;
    layer.settings.hueShift = hueShift;
}

// One entry of the style table. name is both the key matched against the styles list and the stem
// of the two output files; build receives a stack that already holds the photograph and the effect
// layer.
struct Look
{
    const char* name;
    std::function<void (Stack&, CorvellaBaseEffect&)> build;
};

// Order is the table's: picture then style for each name.
const std::vector<Look>& looks()
{
    // Built on the first call and kept, so main can take begin and end from separate calls and
    // still compare iterators of one vector. A new look also needs its name in the styles list,
    // since main compares the two counts.
    static const std::vector<Look> list {
        { "Effect Blk Wht 01", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.0f, 0.0f); overlays (b, 0.0f, 0.0f, 0.0f); } },
        { "Effect Blk Wht 02", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.6f, 0.3f, 0.1f, 0.45f, 0.0f); overlays (b, 0.2f, 0.0f, 0.0f); } },
        { "Effect Blk Wht 03", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.1f, 0.3f, 0.6f, 0.25f, 0.35f); overlays (b, 0.35f, 0.3f, 0.1f); } },
        { "Effect Blk Wht 04", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.2f, 0.6f, 0.2f, 0.7f, 0.1f); overlays (b, 0.6f, 0.5f, 0.3f); } },
        { "Effect Lumin 01", [] (Stack&, CorvellaBaseEffect& b) { luminescent (b, 0.8f, 0.2f, 0.2f, { rgb (0xFFFFFF), 0.0f }); overlays (b, 0.1f, 0.0f, 0.0f); } },
        { "Effect Lumin 02", [] (Stack&, CorvellaBaseEffect& b) { luminescent (b, 0.4f, 0.5f, 0.5f, { rgb (0xC8DCFF), 0.3f }); overlays (b, 0.2f, 0.2f, 0.0f); } },
        { "Effect Lumin Gold", [] (Stack&, CorvellaBaseEffect& b) { luminescent (b, 0.6f, 0.3f, 0.3f, { rgb (0xE8B04A), 0.6f }); overlays (b, 0.15f, 0.2f, 0.1f); } },
        { "Effect Lumin Grain", [] (Stack&, CorvellaBaseEffect& b) { luminescent (b, 0.7f, 0.35f, 0.2f, { rgb (0xFFFFFF), 0.0f }); overlays (b, 0.9f, 0.1f, 0.0f); } },
        { "Effect Vintage Blue", [] (Stack& s, CorvellaBaseEffect& b) { vintage (b, 0.8f, 0.4f, 0.3f, 0.7f, 1, Tone { rgb (0x4A78B8), 1.0f }); overlays (b, 0.4f, 0.4f, 0.2f); autoPaint (s, 2, 0.15f, 0.4f, 0.0f); } },
        { "Effect Vintage Fade", [] (Stack&, CorvellaBaseEffect& b) { vintage (b, 0.4f, 0.8f, 0.2f, 0.9f, 1); overlays (b, 0.3f, 0.6f, 0.3f); } },
        { "Effect Vintage Gold", [] (Stack& s, CorvellaBaseEffect& b) { vintage (b, 0.7f, 0.3f, 0.35f, 0.6f, 2); overlays (b, 0.4f, 0.5f, 0.2f); autoPaint (s, 2, 0.4f, 0.2f, 0.08f); } },
        { "Paint Baby Colors", [] (Stack& s, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.0f, 0.2f); overlays (b, 0.0f, 0.0f, 0.0f); autoPaint (s, 0, 0.35f, 0.45f, 0.0f); } },
        { "Paint Mossy Colors", [] (Stack& s, CorvellaBaseEffect& b) { blackAndWhite (b, 0.2f, 0.5f, 0.3f, 0.2f, 0.1f); overlays (b, 0.1f, 0.2f, 0.0f); autoPaint (s, 0, 0.5f, 0.25f, 0.12f); autoPaint (s, 1, 0.2f, 0.6f, 0.3f); } },
        { "Paint Vintage Photo", [] (Stack& s, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.3f, 0.1f, { rgb (0xD9B98A), 0.4f }); overlays (b, 0.4f, 0.5f, 0.3f); autoPaint (s, 1, 0.3f, 0.35f, 0.0f); } },
        { "Tone Blue", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.2f, 0.0f, { rgb (0x4F7FC8), 0.7f }); overlays (b, 0.1f, 0.0f, 0.0f); } },
        { "Tone Gold", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.2f, 0.0f, { rgb (0xD9A53A), 0.7f }); overlays (b, 0.1f, 0.0f, 0.0f); } },
        { "Tone Orange", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.2f, 0.0f, { rgb (0xE8793A), 0.6f }); overlays (b, 0.1f, 0.0f, 0.0f); } },
        { "Tone Sepia", [] (Stack&, CorvellaBaseEffect& b) { blackAndWhite (b, 0.3f, 0.4f, 0.3f, 0.15f, 0.05f, { rgb (0xA8784A), 0.65f }); overlays (b, 0.2f, 0.2f, 0.1f); } },
    };
    return list;
}

// Builds one look, saves it, then renders the picture from the saved properties and not from the
// layers just built. A setting that is not stored therefore cannot show up in the picture. On
// failure error says which step failed, and a .pre file may already be there without its picture.
bool writeLook (const Look& look, const LayerTypeRegistry& layerTypes, SxImageRgbaBytes& photo, const juce::File& folder,
               juce::String& error)
{
    // Declared outside the block so that it outlives the stack. The layers are gone by the end of
    // the block and only their stored form goes on to the rendering.
    SxPropertySet set;
    {
        Stack stack (photo);
        // The effect layer goes in before build runs, which puts it directly above the photograph
        // and below whatever the look adds.
        auto& base = stack.add<CorvellaBaseEffect>();
        look.build (stack, base);
        // Makes the effect layer the selected one before the stack is saved, even when build has
        // added paint layers after it.
        stack.manager.selectLayer (&base, true);
        if (! stack.manager.saveDocument (set, nullptr))
        {
            error = "a layer of \"" + juce::String (look.name) + "\" has no stored form";
            return false;
        }
    }

    auto xml = set.createXml();
    // The null test comes first, so xml is only read when it exists.
    if (xml == nullptr || ! folder.getChildFile (juce::String (look.name) + ".pre").replaceWithText (xml->toString()))
    {
        error = "could not write \"" + juce::String (look.name) + ".pre\"";
        return false;
    }

    // The picture shows what the browser will apply: the stored style, read back.
    seedThreadRandom (seed);
    // The layer types are needed to turn the stored properties back into layers. The thread
    // generator was seeded just above, so each look starts from the same random state whichever
    // looks were rendered earlier.
    auto rendered = stylerendering::renderEffectStyle (layerTypes, set, photo, renderScale);
    // A failed rendering yields a null picture here, so the single test below covers both the
    // rendering and the thumbnail.
    auto picture = rendered != nullptr ? stylefiles::makeThumbnail (*rendered, pictureSide) : SxRef<SxImageRgbaBytes>();
    if (picture == nullptr)
    {
        error = "\"" + juce::String (look.name) + "\" rendered nothing";
        return false;
    }

    const auto jpegFile = folder.getChildFile (juce::String (look.name) + ".jpg");
    // A FileOutputStream on an existing file starts writing at its end. Without the deletion a
    // second run would put the new picture behind the old one.
    jpegFile.deleteFile();
    juce::FileOutputStream out (jpegFile);
    if (! out.openedOk() || ! JpegImageFormat().writeImageToStream (picture->toJuceImage(), out))
    {
        error = "could not write \"" + jpegFile.getFileName() + "\"";
        return false;
    }
    return true;
}
} // namespace

// Lays out the photograph and the finished pictures in rows of six. The pictures are loaded from
// the folder by name, so this has to run after writeLook has written them all.
bool writeContactSheet (const juce::Image& photo, const juce::StringArray& names, const juce::File& folder, const juce::File& sheetFile)
{
    constexpr int columns = 6, cell = pictureSide + 16, labelHeight = 18;
    // Counts the photograph as one more picture and rounds up. 18 styles give 19 pictures, and (19
    // + 5) / 6 = 4 rows.
    const int rows = (names.size() + 1 + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, columns * cell, rows * (cell + labelHeight), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff303030));
    g.setFont (13.0f);
    // Entry 0 is the photograph, so the loop runs up to and including names.size() and style i is
    // found at names[i - 1].
    for (int i = 0; i <= names.size(); ++i)
    {
        juce::MemoryBlock jpeg;
        if (i > 0)
            folder.getChildFile (names[i - 1] + ".jpg").loadFileAsData (jpeg);
        const auto picture = i == 0 ? photo : JpegImageFormat::decodeFromMemory (jpeg.getData(), jpeg.getSize());
        // A cell is 216 wide and 216 + 18 = 234 high with its label. Picture 7 falls in column 1,
        // row 1, at x = 216 + 8 = 224 and y = 234 + 8 = 242.
        const juce::Rectangle<int> area ((i % columns) * cell + 8, (i / columns) * (cell + labelHeight) + 8, pictureSide, pictureSide);
        // The placement keeps the proportions, so the 480 x 360 photograph is drawn 200 x 150 in
        // the middle of its square, while the square thumbnails fill theirs.
        g.drawImage (picture, area.toFloat(), juce::RectanglePlacement::centred);
        g.setColour (juce::Colours::white);
        g.drawText (i == 0 ? juce::String ("sample photograph") : names[i - 1], area.getX(), area.getBottom() + 2, pictureSide, labelHeight,
                    juce::Justification::centred);
    }
    juce::FileOutputStream out (sheetFile);
    return out.openedOk() && out.truncate().wasOk() && juce::PNGImageFormat().writeImageToStream (sheet, out);
}

int main (int argc, char* argv[])
{
    if (argc != 4 && argc != 5)
        return fail ("usage: preset-writer <styles.txt> <content folder> <out folder> [<contact sheet.png>]");

    // Lives until main returns, so JUCE is running for all the drawing and layer work below. The
    // variable's name does not hide the namespace, because a lookup before :: only considers
    // namespaces and types.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = platform::workingFolder();
    juce::StringArray names;
    cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[1])).readLines (names);
    // Trimming comes first so that lines holding only spaces become empty and are removed next,
    // and so that an indented # is recognised.
    names.trim();
    names.removeEmptyStrings();
    // Runs backwards because remove shifts the later entries down; a forward loop would skip the
    // line after each removed one.
    for (int i = names.size(); --i >= 0;)
        if (names[i].startsWithChar ('#'))
            names.remove (i);

    setContentContainerFolder (cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[2])));
    const auto folder = cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[3]));
    if (! folder.createDirectory())
        return fail ("could not create " + folder.getFullPathName());

    // Both generators are put in a fixed state before the layer types are registered and the first
    // layer is made.
    seedSharedRandom (seed);
    seedThreadRandom (seed);
    LayerTypeRegistry layerTypes;
    addProductLayerTypes (layerTypes);
    // One photograph serves every look; writeLook receives it by reference.
    SxImageRgbaBytes photo (samplePhotograph());

    // Catches a look that was added without its name in the list, before any file is written. The
    // search in the loop below catches a name that has no look.
    if (names.size() != (int) looks().size())
        return fail ("the list names " + juce::String (names.size()) + " styles, the writer has " + juce::String ((int) looks().size()));
    for (const auto& name : names)
    {
        // The names must agree exactly, including upper and lower case. The order of the list, not
        // of the table, decides the order of writing and of the contact sheet.
        const auto look = std::find_if (looks().begin(), looks().end(), [&] (const Look& l) { return name == l.name; });
        if (look == looks().end())
            return fail ("no look for \"" + name + "\"");
        juce::String error;
        // Ends the run at the first style that fails; files of earlier styles stay in the folder.
        if (! writeLook (*look, layerTypes, photo, folder, error))
            return fail (error);
    }
    // The argument count is tested first, so argv[4] is read only when it was given.
    if (argc == 5 && ! writeContactSheet (samplePhotograph(), names, folder, cwd.getChildFile (platform::stringFromUtf8OrLatin1 (argv[4]))))
        return fail ("could not write the contact sheet");
    return 0;
}
