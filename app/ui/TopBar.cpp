/*
 * Opens a small menu for the open or save button and runs the action for the item picked. A click
 * stores that action in menuChosen and shows the box; the box reports a choice or a dismissal back
 * to this object, which accepts reports only from the current menu. A box that has reported moves
 * to finishedMenu, because it must outlive its own call, and is freed when the next menu opens or
 * this object goes.
 */
#include "app/ui/TopBar.h"

TopBar::TopBar (Host h) : host (std::move (h)) {}

TopBar::~TopBar()
{
    // Left to the default order, menuChosen would be destroyed before menu; the boxes point back
    // to this object, so they go while its members still exist.
    menu.reset();
    finishedMenu.reset();
}

bool TopBar::handleOpenClick (juce::Component& button)
{
    if (! host.opensMenus())
        return false;
    showMenu ("openProjectImageComboBox", button, { "Open Image", "Open Project" }, [this] (int index)
    {
        if (index == 0)
            host.openImage();
        else
            host.openProject();
    });
    return true;
}

bool TopBar::handleSaveClick (juce::Component& button)
{
    if (! host.opensMenus())
        return false;
    showMenu ("saveProjectImageComboBox", button, { "Save Image", "Save Project" }, [this] (int index)
    {
        host.startTimer (index == 0 ? saveImageTimer : saveProjectTimer, saveDelayMs);
    });
    return true;
}

void TopBar::showMenu (const juce::String& name, juce::Component& anchor, const juce::StringArray& items,
                       std::function<void (int)> chosen)
{
    finishedMenu.reset();
    menu = std::make_unique<SxPopoverComboBox> (name, menuWidth, menuMaxHeight, true);
    menuChosen = std::move (chosen);
    menu->callback = this;
    for (const auto& item : items)
        menu->addItem (item);
    menu->showPopover (&anchor);
}

void TopBar::popoverItemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr || box != menu.get())
        return;
    // The box has closed its call-out already; it is still inside its own call.
    finishedMenu = std::move (menu);
    // Taken out before the call, so an action runs at most once for each menu.
    if (const auto chosen = std::exchange (menuChosen, nullptr))
        chosen (index);
}

void TopBar::popoverDismissed (SxPopoverComboBox* box)
{
    if (box != nullptr && box == menu.get())
    {
        finishedMenu = std::move (menu);
        menuChosen = nullptr;
    }
}

void TopBar::setTooltips()
{
    static const std::pair<const char*, const char*> tips[] = {
        { "getPhotoButton", "Load a photo or project from your hard drive" },
        { "savePhotoButton", "Save your image or project to your hard drive" },
        { "cropButton", "Cut out an area of your image hiding the rest" },
        { "zoomInButton", "Zoom in to examine small details : keyboard (+)" },
        { "panTool", "Move your image within the app (spacebar)" },
        { "zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)" },
        { "redoButton", "Redo the last edit that was undone" },
        { "originalButton", "Hold down to view the original image for a quick comparison" },
        { "infoButton", "Opens up the Product Tips dialog" },
        { "productsButton", "Takes you to our website" },
        { "leftArrowButton", "Click to hide/show layers and settings" },
    };
    // Only direct children of the window are searched; a name without a match, or a component that
    // takes no tooltip, is skipped.
    for (const auto& [name, tip] : tips)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (host.window.findChildWithID (name)))
            client->setTooltip (tip);
}

