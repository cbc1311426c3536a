#pragma once

#include "app/GenericAppComponentLayers.h"

/** This product's answers to the main component's questions: its layer types,
    sizes, identity and what a new photograph starts with. */
class CorvellaAppComponent : public GenericAppComponentLayers
{
public:
    CorvellaAppComponent() = default;

    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::String getAppNameCopy() const override { return "CorvellaPro"; }
    juce::String getShareHashtag() const override { return "#CorvellaPro"; }
    juce::String getBundleId() const override;
    juce::String getInfoUrl() const override;
    bool detectsHost() const override { return true; }
    int getMaxLayerCountValue() const override { return maximumLayers; }
    bool supportsProjects() const override { return true; }
    bool hasStartupTips() const override { return true; }
    void openInfoLink() override { openAdvertisementLink (getInfoUrl()); }
    bool shouldShowRenderIndicator() override { return true; }
    bool indicatesRestoreRender() const override { return false; }
    bool usesAreaAveraging() const override { return true; }
    bool asksToSaveChanges() const override { return true; }
    juce::Rectangle<int> getWorkingImageBounds() const override { return { 0, 0, workingSide, workingSide }; }

    /** The preview square by the setting "RenderSize" (default 2). */
    juce::Rectangle<float> getPreviewRenderSize() const override;
    /** The side of that square for a setting value and a processor count. */
    static int previewSideFor (int renderSize, int cpuCount);

    /** The layered start, then the start-up tips unless switched off. */
    void initialiseComplete() override;
    void registerLayerTypes() override { createLayers(); }
    /** A fresh randomised background effect, rendered. */
    void startDefaultStack() override;
    void showTipsWizard() override { openTipsWizard (true); }
    /** The base's, then the tips unless switched off. */
    void showStartupTips() override;

    /** The background effect as a type only; paint, colourise and auto-paint in the one group. */
    void createLayers();

    /** The start-up tips wizard (force: even when already shown once). */
    virtual void openTipsWizard (bool force);
    /** The built-in styles and palettes, when their folder is missing or force is set. */
    void installEffectPresets (bool force) override;

    static constexpr int maximumLayers = 10;
    static constexpr int workingSide = 1350;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaAppComponent)
};
