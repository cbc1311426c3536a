/*
 * Links a layer's pages to the buttons of a tab bar and switches between them by opacity. addTab
 * takes a page in at opacity 0 and passes its button to the bar; selectTab then updates the bar,
 * hides the old page, shows the new one and tells that page's callback. A click arrives from the
 * bar through the same selectTab, so both sides keep the same index. The tab bar has to be set
 * before pages are added, since a page added without one keeps its button.
 */
#include "kit/tabs/SxMainTabController.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"

SxMainTabComponent::SxMainTabComponent (int, int scrollable)
    // A page always leaves room for its scroll bar, whatever the caller asks.
    : SxLayoutComponent (false, scrollable != 0)
{
    tabNormal = kitimages::get ("icon_tab_home");
    tabDown = tabSelected = kitimages::get ("icon_tab_home_down");
    makeTabButton (1.0f);
}

SxMainTabComponent::~SxMainTabComponent() = default;

void SxMainTabComponent::makeTabButton (float normalOpacity)
{
    // The opacity is kept so that releaseHomeTabButton can rebuild the same look later.
    tabNormalOpacity = normalOpacity;
    ownedTabButton = std::make_unique<SxTabSegmentButton>();
    auto& b = *ownedTabButton;
    b.setSize (tabNormal.getWidth() / 2, tabNormal.getHeight() / 2);
    b.setName ("SxHomeTabButton");
    b.setImages (false, true, true, tabNormal, normalOpacity, {}, tabNormal, 1.0f, {}, tabDown, 1.0f, {}, 0.0f);
    b.normalImage = tabNormal;
    b.downImage = tabDown;
    b.selectedImage = tabSelected;
    b.caption = title;
    homeTabButton = ownedTabButton.get();
}

void SxMainTabComponent::setName (const juce::String& name)
{
    SxLayoutComponent::setName (name);
    title = name;

    if (auto* b = homeTabButton.getComponent())
        b->caption = name;
}

void SxMainTabComponent::buildHomeTab (const juce::Image& normal, const juce::Image& down, const juce::Image& selected)
{
    tabNormal = normal;
    tabDown = down;
    tabSelected = selected;
    // The new button starts without a caption, and addTab passes the title on as the name, so
    // setName belongs after this call.
    title = {};
    // A replaced button the page still owns is deleted here; one the tab bar owns stays with it.
    makeTabButton (0.9f);
}

SxTabSegmentButton* SxMainTabComponent::releaseHomeTabButton()
{
    // The safe pointer turns null once the tab bar has deleted the button; a button the bar still
    // holds is returned as it is by the last line.
    if (homeTabButton == nullptr)
        makeTabButton (tabNormalOpacity);

    if (ownedTabButton != nullptr)
        return ownedTabButton.release();

    return homeTabButton.getComponent();
}

bool SxMainTabComponent::addRow (juce::Component* row)
{
    return SxLayoutComponent::addRow (row, false);
}

void SxMainTabComponent::addRowTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool flag)
{
    // Null entries and rows that are no SxUpdateComponent fail the cast and are skipped here; the
    // controller still gets all three.
    for (auto* row : { a, b, c })
        if (auto* u = dynamic_cast<SxUpdateComponent*> (row))
            if (! getUpdateRows().contains (u))
                addAndMakeVisible (row); // registers it for update()

    if (auto* controller = getController())
        controller->addRowTriple (a, b, c, flag);
}

SxSlider* SxMainTabComponent::findSlider (const juce::String& name)
{
    auto* controller = getController();
    return controller != nullptr ? controller->findSlider (name) : nullptr;
}

void SxMainTabComponent::notifyTabSelected()
{
    if (callback != nullptr)
        callback->tabSelected (this);
}

//==============================================================================
SxMainTabController::SxMainTabController() = default;

SxMainTabController::~SxMainTabController()
{
    // The pages belong to their layer: take them out before the base deletes its children.
    for (auto& t : tabs)
        if (auto* page = t.getComponent())
            removeChildComponent (page);
}

void SxMainTabController::clearTabs()
{
    for (auto& t : tabs)
        if (auto* page = t.getComponent())
            removeChildComponent (page);

    tabs.clear();

    if (tabBar != nullptr)
        tabBar->clearButtons();

    // Without the reset, selecting page 0 of the next set would be ignored if page 0 was the last
    // one shown.
    selectedIndex = -1;
}

void SxMainTabController::addTab (SxMainTabComponent* tab)
{
    if (tab == nullptr)
        return;

    tabs.add (tab);
    addAndMakeVisible (tab, -1);
    tab->setName (tab->title);
    SxBounds::set (*tab, "0, 0, parent.width, parent.height");
    tab->setAlpha (0.0f);

    if (tabBar != nullptr)
        tabBar->addButton (tab->releaseHomeTabButton());
}

void SxMainTabController::layoutTabBar()
{
    if (tabBar != nullptr)
        tabBar->layoutButtons();
}

void SxMainTabController::selectTab (int index, bool store)
{
    if (index == selectedIndex || ! juce::isPositiveAndBelow (index, tabs.size()) || tabBar == nullptr)
        return;

    // No notification here: the bar would call back into selectTab while selectedIndex still holds
    // the old value, and the two would call each other without end.
    tabBar->setSelectedIndex (index, false, true);

    if (auto* old = juce::isPositiveAndBelow (selectedIndex, tabs.size()) ? getTab (selectedIndex) : nullptr)
        old->setAlpha (0.0f);

    auto* page = getTab (index);

    if (page != nullptr)
        page->setAlpha (1.0f);

    if (store && layer != nullptr)
        layer->setCurrentTabIndex (index);

    // Set before the callback runs, so a callback that asks for this page again returns at the
    // first test.
    selectedIndex = index;

    if (page != nullptr)
        page->notifyTabSelected();
}

void SxMainTabController::selectTabComponent (SxMainTabComponent* tab)
{
    if (tab == nullptr || (juce::isPositiveAndBelow (selectedIndex, tabs.size()) && getTab (selectedIndex) == tab))
        return;

    for (int i = 0; i < tabs.size(); ++i)
        if (getTab (i) == tab)
            return selectTab (i, true);
}
