#include "kit/layout/SxBounds.h"

namespace
{
const juce::Identifier expressionProperty ("sxBoundsExpression");
const juce::Identifier pressConsumedProperty ("sxPressConsumedAt");
constexpr int numTerms = 4;
} // namespace

void SxBounds::set (juce::Component& component, const juce::String& expression)
{
    component.getProperties().set (expressionProperty, expression);
    juce::RelativeRectangle (expression).applyToComponent (component);
}

juce::String SxBounds::get (const juce::Component& component)
{
    return component.getProperties()[expressionProperty].toString();
}

void SxBounds::dropPositioner (juce::Component& component)
{
    component.setPositioner (nullptr);
}

std::optional<juce::String> SxBounds::rebuild (const juce::String& expression, int termIndex,
                                               const juce::String& newTerm, bool stripKeptSpaces)
{
    juce::StringArray pieces;
    pieces.addTokens (expression, ",", {});

    // addTokens gives no piece for an empty text; that text still counts as one piece.
    if (pieces.size() != numTerms || ! juce::isPositiveAndBelow (termIndex, numTerms))
        return std::nullopt;

    for (int i = 0; i < numTerms; ++i)
        if (i == termIndex)
            pieces.set (i, newTerm);
        else if (stripKeptSpaces)
            pieces.set (i, pieces[i].removeCharacters (" "));

    return pieces.joinIntoString (", ");
}

bool SxBounds::replaceTerm (juce::Component& component, int termIndex,
                            const juce::String& newTerm, bool stripKeptSpaces)
{
    if (auto rebuilt = rebuild (get (component), termIndex, newTerm, stripKeptSpaces))
    {
        set (component, *rebuilt);
        return true;
    }

    return false;
}

void SxPressConsumed::mark (const juce::MouseEvent& pressEvent)
{
    pressEvent.eventComponent->getProperties().set (pressConsumedProperty,
                                                    pressEvent.eventTime.toMilliseconds());
}

bool SxPressConsumed::isConsumed (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr || e.mouseWasDraggedSinceMouseDown())
        return false;

    const auto& marked = e.eventComponent->getProperties()[pressConsumedProperty];
    return ! marked.isVoid() && (juce::int64) marked == e.eventTime.toMilliseconds()
           && e.eventTime == e.mouseDownTime;
}

bool SxPressConsumed::isGestureConsumed (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr)
        return false;

    const auto& marked = e.eventComponent->getProperties()[pressConsumedProperty];
    return ! marked.isVoid() && (juce::int64) marked == e.mouseDownTime.toMilliseconds();
}
