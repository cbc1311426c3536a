#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Bounds expressions for any component, kit or framework.

    An expression is the framework's relative-rectangle text of four terms (left,
    top, right, bottom), for example "0, 0, left + parent.width, top + parent.height";
    siblings are named by their component identifier ("effectControlComponent.left").
    The last expression given is kept on the component as text, byte for byte, so
    layout code can rebuild it with one term changed. Placing a component by pixels
    or dropping its positioner leaves the text alone.
*/
struct SxBounds
{
    /** Stores the text on the component and places it by the text as a
        juce::RelativeRectangle, following the components the text reads. A
        component not yet in its parent, or whose named neighbour is not yet
        there, keeps its bounds until they are: then it is placed. */
    static void set (juce::Component& component, const juce::String& expression);

    /** The text last given to set(); empty when the component was never placed by one. */
    static juce::String get (const juce::Component& component);

    /** Drops the relative positioner so that later pixel bounds stay; the pixel
        bounds and the stored text are kept. */
    static void dropPositioner (juce::Component& component);

    /** The expression with term termIndex (0 left, 1 top, 2 right, 3 bottom)
        replaced: the text is split at every comma, and only when there are
        exactly four pieces are they joined again with ", ". With
        stripKeptSpaces the spaces are removed from the three kept pieces. */
    static std::optional<juce::String> rebuild (const juce::String& expression, int termIndex,
                                                const juce::String& newTerm, bool stripKeptSpaces = false);

    /** rebuild() on the component's stored text, applied with set(); false when
        the stored text does not have four terms (nothing changes then). */
    static bool replaceTerm (juce::Component& component, int termIndex,
                             const juce::String& newTerm, bool stripKeptSpaces = false);
};

/** The slider-press rule: a press that starts a slider drag is not passed on to
    mouse listeners of the slider's containers. The kit's slider base marks its
    press; containers that listen to nested children ask before handling a press. */
struct SxPressConsumed
{
    /** Marks the press in pressEvent (its event component and time) as consumed. */
    static void mark (const juce::MouseEvent& pressEvent);

    /** Whether e is a press that its event component marked as consumed. */
    static bool isConsumed (const juce::MouseEvent& e);

    /** Whether e (a press, drag step or release) belongs to a gesture whose press
        its event component marked: drag scrollers leave such a gesture alone. */
    static bool isGestureConsumed (const juce::MouseEvent& e);
};
