#pragma once

#include <juce_graphics/juce_graphics.h>

/** The look shared by every generated picture: the panels are dark grey, icons
    are drawn as light strokes, and one cyan accent marks pressed, active and
    selected states. Keeping the values in one place is what makes the set read
    as one product. */
namespace assetstyle
{
inline const juce::Colour panelDark { 34, 34, 34 };
inline const juce::Colour panel { 65, 65, 65 };
inline const juce::Colour panelLight { 77, 77, 77 };
inline const juce::Colour raised { 96, 96, 96 };
inline const juce::Colour iconNormal { 214, 214, 214 };
inline const juce::Colour iconHover { 250, 250, 250 };
inline const juce::Colour iconDisabled { 120, 120, 120 };
inline const juce::Colour accent { 64, 196, 214 };
inline const juce::Colour accentLight { 142, 210, 219 };
inline const juce::Colour accentDark { 22, 120, 138 };
inline const juce::Colour outline { 20, 20, 20 };

/** The visual state a picture shows; parsed from a "state=" parameter. */
enum class State
{
    normal,
    hover,
    active,
    down,
    disabled,
    light,
    cursor,
    still,
    grip,
    badge,
    notify
};

State parseState (const juce::String& text);

/** The colour an icon's strokes take in a state. */
juce::Colour iconColour (State state);

/** The product's sans-serif face, loaded from the font the set-up script
    installs so that every machine renders the same pixels. */
juce::Font uiFont (float height, bool bold = false);

/** False when the font file is missing (the text would silently fall back). */
bool fontsAvailable();

/** Drops the loaded faces; call once before the program ends. */
void releaseFonts();
} // namespace assetstyle

/** Key/value parameters of one manifest line ("dir=left state=active"). */
class AssetParams
{
public:
    AssetParams() = default;
    explicit AssetParams (const juce::StringArray& tokens);

    juce::String get (const juce::String& key, const juce::String& fallback = {}) const;
    int getInt (const juce::String& key, int fallback) const;
    assetstyle::State state() const { return assetstyle::parseState (get ("state")); }

private:
    juce::StringPairArray values;
};
