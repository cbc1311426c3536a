#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/layout/SxLayoutComponent.h"

/** Shows one of several stacked pages and cross-fades to another when an index
    kept by its user changes. The user owns the index variable, hands the
    controller a pointer to it and calls update() after changing it: the shown
    page fades out at once, the chosen one fades in 210 ms later, and the
    controller's height follows the chosen page's content at the update.

    The pages are the controller's children and are deleted with it. Pages left
    at opacity 0 are neither drawn nor hit, so the stack never blocks the shown one.
*/
class SxTabController : public SxComponent,
                        private KitMultiTimer
{
public:
    /** selectedIndex is not owned and must outlive the controller (-1: no page). */
    SxTabController (int* selectedIndex, const juce::String& name);
    ~SxTabController() override;

    /** Makes count fresh pages (rows a apart, the first b from the top). Pages of
        an earlier call are forgotten, not deleted: they stay children. */
    virtual void createTabs (int count, int a, int b);

    /** Fades the shown page out and schedules the selected one. */
    virtual void showSelectedTab();

    /** Updates every page, switches pages and takes the selected page's content
        height. Without a valid selected page only the pages are updated. */
    void update() override;

    void resized() override;

    int getNumPages() const noexcept { return pages.size(); }
    SxLayoutComponent* getPage (int index) const noexcept { return pages[index]; }
    int getShownIndex() const noexcept { return shownIndex; }

    static constexpr int fadeInTimer = 100;
    static constexpr int fadeMs = 200;        // each page fades over this
    static constexpr int fadeInDelayMs = 210; // the old page's fade is (nearly) over

private:
    void timerCallback (int timerId) override;
    int selectedPage() const;

    int* selectedIndex;
    int shownIndex = -1;
    juce::Array<SxLayoutComponent*> pages;
    EaseComponentAnimator animator;
    int layoutArgB = 0, layoutArgA = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabController)
};
