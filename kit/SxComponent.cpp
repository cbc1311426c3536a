#include "kit/SxComponent.h"

#include "kit/layout/SxBounds.h"

namespace
{
// How often a blocked press's mouse source is checked for its release.
constexpr int releasePollMs = 10;
} // namespace

// JUCE 7 delivers a release whose press was blocked by a modal component to
// nobody, not even to global mouse listeners. Only the press reaches the modal
// component's inputAttemptWhenModal; from there the source that pressed is
// watched until its buttons are up, which is the moment of the release.
class SxComponent::ReleaseWatcher final : public KitTimer
{
public:
    explicit ReleaseWatcher (SxComponent& o) : owner (o) {}
    ~ReleaseWatcher() override { stopTimer(); }

    void noteBlockedPress()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumMouseSources(); ++i)
            if (auto* source = desktop.getMouseSource (i); source != nullptr && source->isDragging())
                if (! isWatching (source->getIndex()))
                    watched.add (source->getIndex());

        if (! watched.isEmpty() && ! isTimerRunning())
            startTimer (releasePollMs);
    }

    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        int released = 0;

        for (int i = watched.size(); --i >= 0;)
        {
            auto* source = desktop.getMouseSource (findSourcePosition (watched[i]));

            if (source == nullptr || ! source->isDragging())
            {
                watched.remove (i);
                ++released;
            }
        }

        if (watched.isEmpty())
            stopTimer();

        // The hook may delete the owner (and this watcher with it): nothing follows it.
        juce::Component::SafePointer<SxComponent> alive (&owner);

        for (int i = 0; i < released && alive != nullptr; ++i)
            if (owner.isCurrentlyModal (false))
                owner.inputReleasedWhenModal();
    }

private:
    bool isWatching (int index) const { return watched.contains (index); }

    static int findSourcePosition (int sourceIndex)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumMouseSources(); ++i)
            if (desktop.getMouseSource (i)->getIndex() == sourceIndex)
                return i;

        return -1;
    }

    SxComponent& owner;
    juce::Array<int> watched;
};

//==============================================================================
SxComponent::SxComponent (const juce::String& name)
    : juce::Component (name)
{
}

SxComponent::~SxComponent()
{
    releaseWatcher.reset();
    deleteAllChildren();
}

void SxComponent::inputReleasedWhenModal()
{
    if (modelInputCallback != nullptr)
        modelInputCallback->handleModelInput (this);
}

void SxComponent::inputAttemptWhenModal()
{
    if (releaseWatcher == nullptr)
        releaseWatcher = std::make_unique<ReleaseWatcher> (*this);

    releaseWatcher->noteBlockedPress();
    juce::Component::inputAttemptWhenModal();
}

bool SxComponent::hitTest (int x, int y)
{
    if (getAlpha() <= 0.0f)
        return false;

    return juce::Component::hitTest (x, y);
}

void SxComponent::releaseLookAndFeel (juce::LookAndFeel& lf)
{
    std::function<void (juce::Component&)> detach = [&] (juce::Component& c)
    {
        if (&c.getLookAndFeel() == &lf)
            c.setLookAndFeel (nullptr);

        for (auto* child : c.getChildren())
            detach (*child);
    };

    detach (*this);
}

void SxComponent::deleteLater()
{
    juce::Component::SafePointer<SxComponent> target (this);
    juce::MessageManager::callAsync ([target]
    {
        if (auto* c = target.getComponent())
            delete c;
    });
}

void SxComponent::setBounds (const juce::String& expression)
{
    SxBounds::set (*this, expression);
}
