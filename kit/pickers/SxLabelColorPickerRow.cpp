/*
 * Builds rows of colour pickers bound to packed words, a lone picker of the same kind, and a row
 * of fixed colour buttons. A pick comes back through colourChosen, where the result of
 * sliderparts::storeChangedPick decides whether update runs. In a row, a picker and its word share
 * one index, so both lists must keep the same length and order. The words are held by raw pointer
 * and must outlive the component or be replaced. The button row binds no words and only passes
 * clicks on.
 */
#include "kit/pickers/SxLabelColorPickerRow.h"

#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/sliders/SliderParts.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23;
const char* const fillParent = "0, 0, left + parent.width, top + parent.height";

juce::Label* addCaption (juce::Component& parent, const char* name, const juce::String& caption)
{
    auto* label = makeKitCaptionLabel (name, caption, juce::Justification::left);
    parent.addAndMakeVisible (label);
    label->setBounds (0, 0, captionWidth, captionHeight);
    return label;
}
} // namespace

SxColorPickerStandAlone::SxColorPickerStandAlone (const juce::String& name, const juce::String&,
                                                  juce::uint32* bound, bool fullWindow)
    : boundColour (bound)
{
    SxBounds::set (*this, fillParent);
    picker = std::make_unique<SxColorPicker> (name + "Color", juce::Colours::white, juce::Colours::white, fullWindow);
    addAndMakeVisible (picker.get());
    SxBounds::set (*picker, fillParent);
    picker->callback = this;
    sliderparts::showWord (picker.get(), boundColour);
}

void SxColorPickerStandAlone::colourChosen (SxColorPicker*, juce::uint32 word)
{
    if (sliderparts::storeChangedPick (boundColour, word, owner, this))
        update();
}

void SxColorPickerStandAlone::update()
{
    sliderparts::showWord (picker.get(), boundColour);
}

void SxColorPickerStandAlone::buttonClicked (juce::Button*)
{
    if (owner != nullptr)
        owner->controlChanged (this);
}

//==============================================================================
SxLabelColorPickerRow::SxLabelColorPickerRow (const juce::String& name, const juce::String& caption,
                                              std::vector<juce::uint32*> boundWords, bool fullWindow,
                                              const juce::String& bounds, std::vector<int> offsets, int spreadPixels)
    : boundColours (std::move (boundWords)), xOffsets (std::move (offsets)), spread (spreadPixels)
{
    SxBounds::set (*this, bounds);
    addCaption (*this, "SxLabelFiveColorPickersLabel", caption);

    // One chip per word, in the same order: colourChosen and update find a chip's word by its
    // position.
    for (size_t i = 0; i < boundColours.size(); ++i)
    {
        pickers.push_back (sliderparts::addChip (*this, name + "Color", fullWindow, this));
    }

    // Any resize before this point found no pickers and returned early, so the chips are placed
    // here.
    resized();
}

void SxLabelColorPickerRow::setBoundColour (int index, juce::uint32* word)
{
    // Only the pointer changes; the chip keeps its old colour until update runs.
    if (juce::isPositiveAndBelow (index, (int) boundColours.size()))
        boundColours[(size_t) index] = word;
}

void SxLabelColorPickerRow::resized()
{
    // A subclass must give one offset per word, or no chip is placed. It also needs at least two
    // words, because the step divides by the count minus one.
    if (getWidth() <= 0 || pickers.empty() || pickers.size() != xOffsets.size())
        return;

    // Truncates toward zero, so a narrow row gives a negative step and overlapping chips.
    const int b = (getWidth() - spread) / ((int) pickers.size() - 1);

    // Five chips in a row 325 wide: b is 200 / 4 = 50, which puts them at 11, 83, 155, 227 and
    // 299. At width 100, b is -25 / 4 = -6 and the chips sit 16 apart.
    for (size_t i = 0; i < pickers.size(); ++i)
        pickers[i]->setBounds (xOffsets[i] + (int) i * b, chipTop, chipSize, chipSize);
}

void SxLabelColorPickerRow::colourChosen (SxColorPicker* picker, juce::uint32 word)
{
    // A picker that is not in this row yields a null word.
    const auto found = std::find (pickers.begin(), pickers.end(), picker);
    auto* bound = found != pickers.end() ? boundColours[(size_t) std::distance (pickers.begin(), found)] : nullptr;

    // Goes over the whole row, so chips bound to the same word change together.
    if (sliderparts::storeChangedPick (bound, word, owner, this))
        update();
}

void SxLabelColorPickerRow::update()
{
    for (size_t i = 0; i < pickers.size(); ++i)
        sliderparts::showWord (pickers[i], boundColours[i]);
}

void SxLabelColorPickerRow::buttonClicked (juce::Button*)
{
    if (owner != nullptr)
        owner->controlChanged (this);
}

//==============================================================================
SxLabelFiveColorPickers::SxLabelFiveColorPickers (const juce::String& name, const juce::String& caption,
                                                  juce::uint32* c1, juce::uint32* c2, juce::uint32* c3,
                                                  juce::uint32* c4, juce::uint32* c5, bool fullWindow)
    : SxLabelColorPickerRow (name, caption, { c1, c2, c3, c4, c5 }, fullWindow,
                             "0, 0, left + parent.width - 10, top + 50", { 11, 33, 55, 77, 99 }, 125)
{
}

// The last offset is 21 past the fifth, not 23, so the last chip sits 2 pixels closer: at width
// 298, b is 30 and the chips start at 11, 64, 117, 170, 223 and 274.
SxLabelSixColorPickers::SxLabelSixColorPickers (const juce::String& name, const juce::String& caption,
                                                juce::uint32* c1, juce::uint32* c2, juce::uint32* c3,
                                                juce::uint32* c4, juce::uint32* c5, juce::uint32* c6, bool fullWindow)
    : SxLabelColorPickerRow (name, caption, { c1, c2, c3, c4, c5, c6 }, fullWindow,
                             "0, 0, left + parent.width - 6, top + 50", { 11, 34, 57, 80, 103, 124 }, 148)
{
}

void SxLabelSixColorPickers::setPickerTooltips (const juce::String& text)
{
    for (auto* p : pickers)
        p->setTooltip (text);
}

//==============================================================================
SxLabelSevenColorButton::SxLabelSevenColorButton (const juce::String& name, const juce::String& caption,
                                                  const juce::Array<juce::uint32>& words)
{
    SxBounds::set (*this, "0, 0, left + parent.width - 10, top + 50");
    addCaption (*this, "SxLabelSevenColorButtonsLabel", caption);

    for (int i = 0; i < buttonCount; ++i)
    {
        // juce::Array returns a default 0 for an index past its end, so a short list is allowed.
        // The cast picks the withAlpha overload that counts to 255; the float one expects 0 to 1.
        const auto colour = colourFromPackedWord (words[i]).withAlpha ((juce::uint8) 255);
        auto* button = new SxColorButton (name + juce::String (i), colour, juce::Colours::black, true);
        addAndMakeVisible (button);
        button->addListener (this);
        buttons.push_back (button);
    }

    resized();
}

void SxLabelSevenColorButton::setButtonTooltip (const juce::String& text)
{
    buttons.front()->setTooltip (text);
}

void SxLabelSevenColorButton::resized()
{
    constexpr int first = 11, step = 23, spread = 171;

    if (getWidth() <= 0 || buttons.empty())
        return;

    // The step equals the chip size, so b is the free gap between buttons: at width 300 it is 129
    // / 6 = 21, and the buttons start at 11, 55 and so on up to 275.
    const int b = (getWidth() - spread) / (buttonCount - 1);

    for (int i = 0; i < buttonCount; ++i)
        buttons[(size_t) i]->setBounds (first + i * (b + step), SxLabelColorPickerRow::chipTop,
                                        SxLabelColorPickerRow::chipSize, SxLabelColorPickerRow::chipSize);
}

void SxLabelSevenColorButton::buttonClicked (juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged (button);
}
