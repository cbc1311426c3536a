#pragma once

#include "app/GenericAppComponent.h"

/** This product's answers to the main component's questions. */
class CorvellaAppComponent : public GenericAppComponent
{
public:
    CorvellaAppComponent() = default;

    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::String getAppNameCopy() const override { return "CorvellaPro"; }
    bool detectsHost() const override { return true; }
    int getMaxLayerCountValue() const override { return maximumLayers; }
    bool supportsProjects() const override { return true; }
    /** Undo points, styles and tools work on the layers selected in the list. */
    bool usesLayerSelection() const override { return true; }
    bool hasStartupTips() const override { return true; }
    void openInfoLink() override { openAdvertisementLink (links.infoPageUrl); }

    static constexpr int maximumLayers = 10;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaAppComponent)
};
