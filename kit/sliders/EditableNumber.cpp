/*
 * Runs a number box with two faces in one rectangle: a label while idle and a text editor while
 * the user types. A click copies the label's text into the editor and shows it; Return or a focus
 * loss copies the text back and reports it with its parsed, clamped value. The editing flag links
 * both paths and lets only the first end of an edit through. The callback may be null and is not
 * owned.
 */
#include "kit/sliders/EditableNumber.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/looks/SxLabel.h"

#include <limits>

namespace
{
constexpr juce::int32 defaultMinimum = -100, defaultMaximum = 100;
constexpr juce::uint8 boxGrey = 65;
constexpr float textHeight = 12.0f;
// Four characters keep typed values between -999 and 9999.
constexpr int maxTypedCharacters = 4;
const char* const fillParent = "0, 0, left + parent.width, top + parent.height";

juce::int32 truncateToInt32 (double v)
{
    // Infinity also becomes 0 here, not the nearest int32 limit.
    if (! std::isfinite (v))
        return 0;
    // Limited before the cast, because casting an out-of-range double to an integer is undefined.
    // The cast drops the fraction: -3.7 gives -3.
    return (juce::int32) juce::jlimit ((double) std::numeric_limits<juce::int32>::min(),
                                       (double) std::numeric_limits<juce::int32>::max(), v);
}
} // namespace

EditableNumber::EditableNumber (const juce::String& text, EditableNumberCallback* cb)
    : callback (cb), initialText (text)
{
    setRange (defaultMinimum, defaultMaximum);

    background = std::make_unique<SxColorComponent> ();
    background->setColour (packedColour (boxGrey, boxGrey, boxGrey));
    addAndMakeVisible (background.get());
    SxBounds::set (*background, fillParent);

    editBackground = std::make_unique<SxColorComponent> ();
    editBackground->setColour (packedColour (255, 255, 255));
    addChildComponent (editBackground.get());
    SxBounds::set (*editBackground, fillParent);

    label.reset (new SxLabel ({}, {}));
    label->setText (initialText, juce::dontSendNotification);
    addAndMakeVisible (label.get());
    SxBounds::set (*label, fillParent);
    label->setFont (juce::Font (textHeight));
    label->setJustificationType (juce::Justification::centredRight);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    // The label covers the whole box and receives the clicks, so the box listens to it to get
    // mouseUp.
    label->addMouseListener (this, true);

    editor = std::make_unique<juce::TextEditor> ("EditableNumberTextEditor", 0);
    addChildComponent (editor.get());
    SxBounds::set (*editor, fillParent);
    editor->setMultiLine (false);
    editor->addListener (this);
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setText (initialText, false);
    editor->setFont (editor->getFont().withHeight (textHeight));
    // setFont affects only text added later; the initial text is already in the editor and needs
    // this call.
    editor->applyFontToAllText (editor->getFont());
    editor->setSelectAllWhenFocused (true);
    editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxTypedCharacters, "0123456789+-"), true);
}

EditableNumber::~EditableNumber()
{
    // Hiding or deleting the focused editor would otherwise report a focus loss from a dying box.
    editing = false;
    editor->removeListener (this);
    label->removeMouseListener (this);
}

// Affects later results of getValue only; text already on show is not clamped again.
void EditableNumber::setRange (double newMinimum, double newMaximum)
{
    minimum = truncateToInt32 (newMinimum);
    maximum = truncateToInt32 (newMaximum);
}

juce::int32 EditableNumber::parseNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    juce::int64 v = 0;
    // Capped at 2147483648, one above the int32 maximum: negated, it is exactly the minimum;
    // positive, the limit below lowers it by one. The cap also keeps v * 10 inside int64 however
    // many digits follow.
    for (; *p >= '0' && *p <= '9'; ++p)
        v = juce::jmin<juce::int64> (v * 10 + (*p - '0'), (juce::int64) std::numeric_limits<juce::int32>::max() + 1);

    v = negative ? -v : v;
    return (juce::int32) juce::jlimit<juce::int64> (std::numeric_limits<juce::int32>::min(),
                                                     std::numeric_limits<juce::int32>::max(), v);
}

juce::int32 EditableNumber::clampToRange (juce::int32 value, juce::int32 lo, juce::int32 hi)
{
    return juce::jmax (lo, juce::jmin (value, hi));
}

juce::int32 EditableNumber::getValue()
{
    return clampToRange (parseNumber (editor->getText()), minimum, maximum);
}

void EditableNumber::mouseUp (const juce::MouseEvent&)
{
    startEditing();
}

void EditableNumber::startEditing()
{
    editBackground->setVisible (true);
    editor->setText (label->getText(), false);
    editor->setVisible (true);
    editing = true;
    // Comes after setVisible because a hidden component cannot take the focus. Gaining it selects
    // the whole text, so typing replaces the old number.
    editor->grabKeyboardFocus();
}

void EditableNumber::textEditorReturnKeyPressed (juce::TextEditor&)
{
    endEditing (EndedBy::returnKey);
}

void EditableNumber::textEditorFocusLost (juce::TextEditor&)
{
    endEditing (EndedBy::focusLoss);
}

void EditableNumber::endEditing (EndedBy how)
{
    // Hiding the focused editor makes it lose the focus: without this guard a
    // Return would be reported twice, once as a focus loss.
    if (! editing)
        return;
    // Cleared before the editor is hidden, since hiding it can re-enter this method through
    // textEditorFocusLost.
    editing = false;

    const auto text = editor->getText();
    // The label keeps the text as typed: with the default range, "500" stays on show while the
    // callback gets 500 as text and 100 as value.
    label->setText (text, juce::dontSendNotification);
    editor->setVisible (false);

    if (callback != nullptr)
    {
        // The callback may delete this box. The pointer then turns null and no member may be
        // touched afterwards.
        juce::Component::SafePointer<EditableNumber> alive (this);
        const auto value = getValue();

        if (how == EndedBy::returnKey)
            callback->numberEntered (text, value);
        else
            callback->numberEditEnded (text, value);

        if (alive == nullptr)
            return;
    }

    editBackground->setVisible (false);
}
