/*
 * Supplies the fonts, icon colours, state names and key=value parameters used to paint the
 * generated pictures. The typefaces are loaded once, on first use, and kept in a static that
 * uiFont reads through typeface. The generator checks fontsAvailable before it draws and calls
 * releaseFonts when it has finished.
 */
#include "AssetStyle.h"

namespace assetstyle
{
namespace
{
// fonts-dejavu-core, installed by scripts/setup.sh.
constexpr const char* regularFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* boldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

juce::Typeface::Ptr loadTypeface (const char* path)
{
    juce::MemoryBlock data;
    if (! juce::File (path).loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

struct Faces
{
    juce::Typeface::Ptr regular = loadTypeface (regularFontFile);
    juce::Typeface::Ptr bold = loadTypeface (boldFontFile);
};

Faces& faces()
{
    // Loaded on the first call only, so a font file that was missing then is not tried again.
    static Faces loaded;
    return loaded;
}

juce::Typeface::Ptr typeface (bool bold)
{
    auto& f = faces();
    // A missing bold file falls back to the regular face, which is why fontsAvailable checks only
    // that one.
    return bold && f.bold != nullptr ? f.bold : f.regular;
}
} // namespace

State parseState (const juce::String& text)
{
    static const std::pair<const char*, State> names[] = {
        { "hover", State::hover }, { "active", State::active }, { "down", State::down },
        { "disabled", State::disabled }, { "light", State::light }, { "cursor", State::cursor },
        { "still", State::still }, { "grip", State::grip }, { "badge", State::badge }, { "notify", State::notify }
    };
    for (auto& [name, state] : names)
        if (text == name)
            return state;
    return State::normal;
}

juce::Colour iconColour (State state)
{
    switch (state)
    {
        case State::hover: return iconHover;
        case State::active:
        case State::down: return accent;
        case State::disabled: return iconDisabled;
        case State::light: return juce::Colours::white;
        default: return iconNormal;
    }
}

juce::Font uiFont (float height, bool bold)
{
    if (auto face = typeface (bold))
        return juce::Font (face).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

bool fontsAvailable()
{
    return typeface (false) != nullptr;
}

// Call after the last drawing: the faces are not reloaded, so uiFont would then return JUCE's
// default font.
void releaseFonts()
{
    // Before JUCE's leak detectors run at exit, which would report the cached glyphs.
    faces().regular = nullptr;
    faces().bold = nullptr;
    juce::Typeface::clearTypefaceCache();
}
} // namespace assetstyle

AssetParams::AssetParams (const juce::StringArray& tokens)
{
    // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a". Tokens without one are
    // skipped.
    for (auto& token : tokens)
        if (token.contains ("="))
            values.set (token.upToFirstOccurrenceOf ("=", false, false), token.fromFirstOccurrenceOf ("=", false, false));
}

juce::String AssetParams::get (const juce::String& key, const juce::String& fallback) const
{
    // An empty value still counts as given: "a=" returns an empty string, not the fallback.
    return values.containsKey (key) ? values[key] : fallback;
}

int AssetParams::getInt (const juce::String& key, int fallback) const
{
    // The fallback covers only a missing key; text that does not start with a number gives 0.
    return values.containsKey (key) ? values[key].getIntValue() : fallback;
}
