#pragma once

#include "kit/SxComponent.h"
#include "kit/tabs/SxToolInterfaces.h"

/** Told by a page controller; the tool bar leaves it empty. */
class SxMainTabControllerCallback
{
public:
    virtual void tabControllerChanged (juce::Component*) {}

protected:
    ~SxMainTabControllerCallback() = default;
};

/** The canvas tools' bar: the document's tools, then (with one selected layer)
    that layer's tools, 39 pixels apart, a divider, and an options area showing
    the current tool's options panel.

    The tools and their options panels are borrowed: the bar takes them out
    again (never deletes them) on every rebuild and in its destructor. While the
    bar is disabled a "blockingComponent" covers it and takes its clicks.
*/
class SxToolTabController : public SxComponent,
                            public SxToolCallback,
                            public SxControlChangedCallback,
                            public SxMainTabControllerCallback
{
public:
    explicit SxToolTabController (SxToolBarSource* source);
    ~SxToolTabController() override;

    virtual void clearTabs() {}
    virtual void buildTabs (bool includeLayerTools, bool showOptions);
    void toolActivated (SxToolBarItem* tool, bool active) override;

    SxToolBarSource* layerManager;
    SxToolBarItem* currentTool = nullptr;
    std::unique_ptr<SxComponent> optionsArea;
    std::unique_ptr<SxComponent> blockingComponent;

    static constexpr int toolStep = 39; // pixels from one tool to the next

protected:
    /** The framework's setEnabled is not virtual: the blocker follows here, right after the flag changed. */
    void enablementChanged() override;

private:
    void releaseBorrowed();
    void emptyOptionsArea();

    juce::Array<juce::Component*> borrowedTools;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolTabController)
};
