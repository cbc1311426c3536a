/*
 * Cross-fades between stacked pages by comparing the user's index with the page last faded in.
 * update refreshes the pages, lets showSelectedTab start the fade-out and the timer, and sets the
 * height; timerCallback completes the switch, and only there does shownIndex take a new page.
 */
#include "kit/tabs/SxTabController.h"

#include "kit/layout/SxBounds.h"

SxTabController::SxTabController (int* index, const juce::String& name)
    : SxComponent (name), selectedIndex (index)
{
}

SxTabController::~SxTabController()
{
    stopTimer (fadeInTimer);
}

void SxTabController::createTabs (int count, int a, int b)
{
    pages.clear();
    layoutArgB = b;
    layoutArgA = a;

    for (int i = 0; i < count; ++i)
    {
        auto* page = new SxLayoutComponent (true, false);
        page->buildScroller (a, b);
        SxBounds::set (*page, "0, 0, left + parent.width, top + parent.height");
        pages.add (page);
        addAndMakeVisible (page);
        page->setAlpha (0.0f);
    }
}

int SxTabController::selectedPage() const
{
    return selectedIndex != nullptr ? *selectedIndex : -1;
}

void SxTabController::showSelectedTab()
{
    const int selected = selectedPage();

    if (shownIndex == selected)
        return;

    // An index of -1 yields null from the array, so nothing fades out when no page is shown.
    if (auto* shown = pages[shownIndex])
        animator.fadeOut (shown, fadeMs);

    if (juce::isPositiveAndBelow (selected, pages.size()))
    {
        startTimer (fadeInTimer, fadeInDelayMs);
    }
    else
    {
        // No page (or none of that index) is shown now; remembering the faded
        // page would keep it hidden when the index comes back to it.
        stopTimer (fadeInTimer);
        shownIndex = -1;
    }
}

void SxTabController::timerCallback (int timerId)
{
    stopTimer (timerId);
    // The index is read again, so a change during the delay counts. Going from 0 to 1 and back
    // leaves shownIndex at 0 and showSelectedTab returns early; this callback then fades page 0 in
    // again.
    const int selected = selectedPage();

    if (selected < 0 || timerId != fadeInTimer)
        return;

    if (auto* page = pages[selected])
    {
        animator.fadeIn (page, fadeMs);
        shownIndex = selected;
    }
}

void SxTabController::update()
{
    for (auto* page : pages)
        page->update();

    showSelectedTab();

    auto* page = pages[selectedPage()];

    if (page == nullptr || page->getController() == nullptr)
        return;

    const int h = page->getController()->contentHeight;
    SxBounds::replaceTerm (*this, 3, "top + " + juce::String (h), true);
    setSize (getWidth(), h);
}

void SxTabController::resized()
{
    for (auto* page : pages)
    {
        // From here on the pages follow these bounds and no longer the expression from createTabs.
        SxBounds::dropPositioner (*page);
        page->setBounds (getLocalBounds());
    }
}
