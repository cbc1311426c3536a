#include "kit/layout/SxBounds.h"

#include <functional>

namespace
{
const juce::Identifier expressionProperty ("sxBoundsExpression");
const juce::Identifier pressConsumedProperty ("sxPressConsumedAt");
constexpr int numTerms = 4;

/** The framework's component scope, except that a parent or neighbour that is
    not there yet marks the terms unresolved instead of raising an evaluation
    error (which a debug build prints for every term); each component whose
    place or size the terms read is handed to `onRead`. */
class ProbeScope final : public juce::RelativeCoordinatePositionerBase::ComponentScope
{
public:
    ProbeScope (juce::Component& c, bool& resolvedFlag, const std::function<void (juce::Component&)>& readCallback)
        : ComponentScope (c), resolved (resolvedFlag), onRead (readCallback)
    {
    }

    juce::Expression getSymbolValue (const juce::String& symbol) const override
    {
        using Strings = juce::RelativeCoordinate::StandardStrings;
        switch (Strings::getTypeOf (symbol))
        {
            case Strings::x: case Strings::left: case Strings::y: case Strings::top:
            case Strings::width: case Strings::height: case Strings::right: case Strings::bottom:
                if (onRead)
                    onRead (component);
                return ComponentScope::getSymbolValue (symbol);
            case Strings::parent: case Strings::unknown: default:
                break;
        }
        // A bare name: the kit places by components, never by markers.
        resolved = false;
        return juce::Expression (0.0);
    }

    void visitRelativeScope (const juce::String& scopeName, Visitor& visitor) const override
    {
        auto* target = scopeName == juce::RelativeCoordinate::Strings::parent ? component.getParentComponent()
                                                                              : findSiblingComponent (scopeName);
        if (target != nullptr)
        {
            visitor.visit (ProbeScope (*target, resolved, onRead));
            return;
        }
        // The evaluation goes on in this scope, and its value is not used.
        resolved = false;
        visitor.visit (*this);
    }

private:
    bool& resolved;
    const std::function<void (juce::Component&)>& onRead;
};

/** Places its component by a relative rectangle as the framework's positioner
    does, and follows the same components, but only once every parent and
    neighbour the terms name is there: a component given its expression before
    it is added to its parent, or before the neighbour it names is added, is
    placed when they arrive, and keeps its last bounds while one is missing. */
class BoundsPositioner final : public juce::Component::Positioner,
                               private juce::ComponentListener
{
public:
    BoundsPositioner (juce::Component& c, const juce::RelativeRectangle& r) : Positioner (c), rectangle (r) {}
    ~BoundsPositioner() override { stopListening(); }

    bool isUsing (const juce::RelativeRectangle& r) const noexcept { return rectangle == r; }

    void apply()
    {
        if (! following)
            following = followWhatTheTermsRead();

        // A term may read the component's own edges, set by the pass before.
        constexpr int maxPasses = 32;
        for (int i = 0; i < maxPasses; ++i)
        {
            bool resolved = true;
            ProbeScope scope (getComponent(), resolved, noCallback);
            const auto bounds = rectangle.resolve (&scope).getSmallestIntegerContainer();
            if (! resolved || bounds == getComponent().getBounds())
                return;
            getComponent().setBounds (bounds);
        }
        jassertfalse; // the terms read each other in a circle
    }

    void applyNewBounds (const juce::Rectangle<int>& newBounds) override
    {
        if (newBounds == getComponent().getBounds())
            return;
        bool resolved = true;
        ProbeScope scope (getComponent(), resolved, noCallback);
        auto moved = rectangle;
        moved.moveToAbsolute (newBounds.toFloat(), &scope);
        if (! resolved)
        {
            getComponent().setBounds (newBounds);
            return;
        }
        rectangle = moved;
        apply();
    }

private:
    /** Listens to the component (a new parent), its parent (a neighbour added)
        and every component the terms read; true when every name was found. */
    bool followWhatTheTermsRead()
    {
        stopListening();
        auto& c = getComponent();
        listenTo (c);
        if (auto* parent = c.getParentComponent())
            listenTo (*parent);
        bool resolved = true;
        const std::function<void (juce::Component&)> read = [this] (juce::Component& source)
        {
            listenTo (source);
            reads.addIfNotAlreadyThere (&source);
        };
        ProbeScope scope (c, resolved, read);
        for (const auto* coordinate : { &rectangle.left, &rectangle.right, &rectangle.top, &rectangle.bottom })
            coordinate->getExpression().evaluate (scope);
        return resolved;
    }

    void listenTo (juce::Component& source)
    {
        if (! sources.contains (&source))
        {
            source.addComponentListener (this);
            sources.add (&source);
        }
    }

    void stopListening()
    {
        for (auto* source : sources)
            source->removeComponentListener (this);
        sources.clear();
        reads.clear();
    }

    void componentMovedOrResized (juce::Component& source, bool, bool) override
    {
        if (reads.contains (&source))
            apply();
    }

    void componentParentHierarchyChanged (juce::Component&) override
    {
        following = false;
        apply();
    }

    void componentChildrenChanged (juce::Component& changed) override
    {
        if (! following && &changed == getComponent().getParentComponent())
            apply();
    }

    void componentBeingDeleted (juce::Component& source) override
    {
        sources.removeFirstMatchingValue (&source);
        reads.removeFirstMatchingValue (&source);
        following = false;
    }

    juce::RelativeRectangle rectangle;
    juce::Array<juce::Component*> sources, reads;
    bool following = false;
    const std::function<void (juce::Component&)> noCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundsPositioner)
};
} // namespace

void SxBounds::set (juce::Component& component, const juce::String& expression)
{
    component.getProperties().set (expressionProperty, expression);
    const juce::RelativeRectangle rectangle (expression);
    if (! rectangle.isDynamic())
    {
        component.setPositioner (nullptr);
        component.setBounds (rectangle.resolve (nullptr).getSmallestIntegerContainer());
        return;
    }
    if (auto* current = dynamic_cast<BoundsPositioner*> (component.getPositioner()); current != nullptr && current->isUsing (rectangle))
        return;
    auto* positioner = new BoundsPositioner (component, rectangle);
    component.setPositioner (positioner);
    positioner->apply();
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
