#pragma once

#include "kit/KitClock.h"
#include "kit/selectors/SxPopoverComboBox.h"

#include <functional>
#include <memory>
#include <utility>

/** What the top bar's file buttons do in a run that handles projects: each
    opens a small menu (open an image or a project; save the image or the
    project). Saving starts 100 ms after the choice, once the menu has gone.
    Also the top bar's final tooltips and the interest in dragged project files.
    Message thread only. */
class TopBar : public SxPopoverComboBoxCallback
{
public:
    /** What the top bar needs of the main component. */
    struct Host
    {
        /** Where the top bar's buttons are found by their IDs (the main component). */
        juce::Component& window;
        /** Whether the file buttons open their menus: a run that handles projects, outside a host. */
        std::function<bool()> opensMenus;
        std::function<void()> openImage, openProject;
        /** Starts one of the main component's timers (saveImageTimer, saveProjectTimer). */
        std::function<void (int timerId, int delayMs)> startTimer;
    };

    explicit TopBar (Host host);
    ~TopBar();

    /** A click on the open ("getPhotoButton") or the save ("savePhotoButton")
        button opens its menu under the button; false when the main component's
        plain handling applies. */
    bool handleOpenClick (juce::Component& button);
    bool handleSaveClick (juce::Component& button);

    void popoverItemChosen (SxPopoverComboBox* box, int index) override;
    void popoverDismissed (SxPopoverComboBox* box) override;

    /** Replaces the build's tooltips with the final ones. */
    void setTooltips();

    SxPopoverComboBox* getOpenMenu() const noexcept { return menu.get(); }

    /** The main component's timers that save the image and the project. */
    static constexpr int saveImageTimer = 1100, saveProjectTimer = 1101;
    /** The save starts after the menu's pop-over has closed and the window
        has repainted. */
    static constexpr int saveDelayMs = 100;
    static constexpr int menuWidth = 100, menuMaxHeight = 150;

private:
    /** chosen runs with the index of the item the user picks. */
    void showMenu (const juce::String& name, juce::Component& anchor, const juce::StringArray& items,
                   std::function<void (int)> chosen);

    Host host;
    std::unique_ptr<SxPopoverComboBox> menu;
    std::function<void (int)> menuChosen;
    /** A menu that ended inside its own report goes once messages run. */
    std::unique_ptr<SxPopoverComboBox> finishedMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
