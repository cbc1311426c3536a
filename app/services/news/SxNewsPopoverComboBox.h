#pragma once

#include "kit/dialogs/SxCallOutBox.h"
#include "kit/layout/SxScroller.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/selectors/SxPopoverComboBox.h"

#include <memory>
#include <vector>

/** The news popover: the kit's popover items under a "Messages" title, the
    pictures in one column without gaps on white, in a call-out at the news
    button. Reports choices and dismissals like the kit's popover. */
class SxNewsPopoverComboBox : public SxPopoverComboBox
{
public:
    SxNewsPopoverComboBox();
    ~SxNewsPopoverComboBox() override;

    void showPopover (juce::Component* anchor) override;
    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* control) override;

    SxColorComponent* getFrame() const noexcept { return frame.get(); }
    juce::Label* getTitle() const noexcept { return title.get(); }
    SxScroller* getNewsScroller() const noexcept { return newsScroller.get(); }
    juce::Component* getInner() const noexcept { return inner; }
    SxCallOutBox* getNewsCallOut() const noexcept { return newsCallOut.get(); }

    static constexpr int width = 375, maxListHeight = 450, itemHeight = 127, titleHeight = 23;

private:
    void endNewsCallOut();

    std::unique_ptr<SxColorComponent> frame;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<SxScroller> newsScroller;
    juce::Component* inner = nullptr; // owned by the scroller; shows the item buttons without owning them
    std::unique_ptr<SxColorComponent> background;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::unique_ptr<SxCallOutBox> newsCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewsPopoverComboBox)
};
