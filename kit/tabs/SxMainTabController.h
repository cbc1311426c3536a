#pragma once

#include "kit/layout/SxLayoutComponent.h"
#include "kit/tabs/SxTabSegmentController.h"
#include "kit/tabs/SxToolInterfaces.h"

/** One tab page of a layer's adjustment panel: a scrolling column of rows that
    carries its own tab button.

    Ownership: the page belongs to its layer. Its tab button belongs to the page
    until the page is added to a controller with a tab bar, which then owns it;
    a button that buildHomeTab replaces while the page still owns it is deleted.
    When the tab bar has deleted the button (clearButtons), the page makes a new
    one from its stored looks the next time it is added.
*/
class SxMainTabComponent : public SxLayoutComponent,
                           public SxToolCallback,
                           public SxControlChangedCallback
{
public:
    SxMainTabComponent (int fullWidth, int scrollable);
    ~SxMainTabComponent() override;

    /** Renames the page and sets its title and its tab button's caption. */
    void setName (const juce::String& name) override;

    virtual void buildHomeTab (const juce::Image& normal, const juce::Image& down, const juce::Image& selected);

    using SxLayoutComponent::addRow;
    virtual bool addRow (juce::Component* row);
    virtual void addRowTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool flag);

    /** The first row of that name that is a kit slider; null otherwise (also before the page has rows). */
    virtual SxSlider* findSlider (const juce::String& name);

    void notifyTabSelected();

    /** Hands the tab button over to a new owner (the tab bar), making one first when needed. */
    SxTabSegmentButton* releaseHomeTabButton();

    SxMainTabComponentCallback* callback = nullptr;
    juce::Component::SafePointer<SxTabSegmentButton> homeTabButton;
    juce::String title;
    void* owner = nullptr;

private:
    void makeTabButton (float normalOpacity);

    std::unique_ptr<SxTabSegmentButton> ownedTabButton;
    juce::Image tabNormal, tabDown, tabSelected;
    float tabNormalOpacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainTabComponent)
};

/** Stacks the pages of one layer and makes exactly one of them opaque. The pages
    are borrowed: they are taken out again (never deleted) by clearTabs and by the
    controller's destructor, and a page deleted by its layer is simply forgotten. */
class SxMainTabController : public SxComponent
{
public:
    SxMainTabController();
    ~SxMainTabController() override;

    virtual void clearTabs();
    virtual void addTab (SxMainTabComponent* tab);
    virtual void layoutTabBar();

    /** Shows the page at index; ignored for an index outside the pages, without a
        tab bar, or for the page already shown. With store the layer records it. */
    virtual void selectTab (int index, bool store);
    virtual void selectTabComponent (SxMainTabComponent* tab);

    int getNumTabs() const noexcept { return tabs.size(); }
    SxMainTabComponent* getTab (int index) const { return tabs[index].getComponent(); }

    SxTabIndexStore* layer = nullptr;
    juce::Component::SafePointer<SxTabSegmentController> tabBar;
    int selectedIndex = -1;

private:
    juce::Array<juce::Component::SafePointer<SxMainTabComponent>> tabs;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainTabController)
};
