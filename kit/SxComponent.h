#pragma once

// Ownership in the kit: a child is owned by a std::unique_ptr member or by SxComponent's attached children, never by
// a raw pointer in a public field; a pointer that does not own and whose target can go first is a Component::SafePointer.

#include "kit/KitClock.h"
#include "kit/SxCallbacks.h"

/** The base of every kit widget, panel and dialog: a named component that owns
    the children it adds, honours the kit's opacity rule (a component at opacity 0
    is neither painted nor hit) and offers the release-while-modal hook.

    Ownership: the destructor deletes every child that is still attached, the
    last-added first. It runs after a derived class's members are gone, so a
    derived class that owns a look-and-feel used by its children calls
    releaseLookAndFeel() in its own destructor.
*/
class SxComponent : public juce::Component,
                    public SxUpdateComponent,
                    public SxModelInputCallback
{
public:
    explicit SxComponent (const juce::String& name = {});
    ~SxComponent() override;

    /** Told when a release was refused while this component was modal; not owned. */
    SxModelInputCallback* modelInputCallback = nullptr;

    void update() override {}

    /** Called once for each mouse release that this modal component blocked from
        reaching another component. Forwards to modelInputCallback when set. */
    virtual void inputReleasedWhenModal();

    /** JUCE delivers a blocked press here; the kit also starts watching that
        press's mouse source for its release. Overrides must call this. */
    void inputAttemptWhenModal() override;

    /** Opacity 0 means not hit; otherwise the framework's test. */
    bool hitTest (int x, int y) override;

    /** Detaches lf from this component and every descendant that uses it, so it can be freed. */
    void releaseLookAndFeel (juce::LookAndFeel& lf);

    /** Deletes this component once the current event has been handled (never
        inside its own handler); nothing happens when it is deleted before. */
    void deleteLater();

    /** Bounds expression convenience: see SxBounds. */
    using juce::Component::setBounds;
    void setBounds (const juce::String& expression);

private:
    class ReleaseWatcher;
    std::unique_ptr<ReleaseWatcher> releaseWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComponent)
};
