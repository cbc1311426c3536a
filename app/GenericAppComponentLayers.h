#pragma once

#include "app/GenericAppComponent.h"

/** The layered main component: layer selection in a list, projects, and the
    deferred start-up that runs the base's completion 100 ms after the posted
    message. The top bar's popovers, projects and sharing add their parts here. */
class GenericAppComponentLayers : public GenericAppComponent
{
public:
    GenericAppComponentLayers() = default;

    /** Starts timer 1000, which runs the base's completion 100 ms later. */
    void initialiseComplete() override;
    bool usesLayerSelection() const override { return true; }

    /** Identifiers 1000 and 1100 here (each stops itself first), the rest in the base. */
    void timerCallback (int timerId) override;

    /** Installs the built-in colour palettes. */
    virtual void installColorPalettes() {}
    /** Whether opening another photo first asks to save the current one. */
    virtual bool asksToSaveChanges() const { return false; }

    static constexpr int baseStartTimer = 1000, saveImageTimer = 1100, saveProjectTimer = 1101;
    static constexpr int baseStartDelayMs = 100;

protected:
    /** The base's start-up completion (timer 1000). */
    virtual void completeBaseInitialisation() { GenericAppComponent::initialiseComplete(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
