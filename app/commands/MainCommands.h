#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GenericAppDocument;

/** The application's menus and commands: one table gives every command's name,
    description, default key and enabled rule, so a key press and a menu click
    run the same operation on the main component. It is the first command
    target of its own command manager and the menu bar's model.
    Message thread only. */
class MainCommands final : public juce::MenuBarModel,
                           public juce::ApplicationCommandTarget
{
public:
    enum CommandIds
    {
        savePreset = 0x2000,
        savePhoto = 0x2001,
        undo = 0x2002,
        redo = 0x2003,
        cut = 0x2004,
        copy = 0x2005,
        paste = 0x2006,
        pasteAndMatchStyle = 0x2007,
        deleteCommand = 0x2008,
        selectAll = 0x2009,
        preferences = 0x2010,
        getPhoto = 0x2011,
        zoomIn = 0x3001,
        zoomOut = 0x3002,
        fitInWindow = 0x3003,
        actualSize = 0x3004,
        hidePanels = 0x3005,
        info = 0x4001,
        products = 0x4002,
        productTips = 0x4004,
        checkForUpdates = 0x4005,
        revealPresetFolder = 0x4006,
        about = 0x4008,
        openProject = 0x5000,
        saveProject = 0x5001,
        newProject = 0x5002
    };

    /** What the commands need of the main component: the answers that decide
        the menus' items, names and enabled states, and what each command runs
        (the zoom commands work on the view). */
    struct Host
    {
        std::function<bool()> supportsProjects, usesLayerSelection, hasStartupTips, areControlsEnabled;
        std::function<bool (int kind)> isHostMode;
        std::function<juce::String()> getAppName;
        /** The document view; null before it exists. */
        std::function<GenericAppDocument*()> getDocument;
        std::function<void()> getPhoto, openProject, savePreset, savePhoto, saveProject, preferences, undo, redo,
            selectAll, togglePanels, about, info, productTips, products, revealPresetFolder;
        /** Whether the product has the pages "Vantoro Info" and "Vantoro Products"
            open; a command that would open nothing is drawn disabled (null: it has). */
        std::function<bool()> hasInfoLink, hasProductsPage;
        /** Asks the application to quit, the same way out as the window's close
            button, with its question. */
        std::function<void()> quit;
    };

    explicit MainCommands (Host host);
    ~MainCommands() override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return manager; }

    /** Lets the window's key presses reach the commands. */
    void attachKeysTo (juce::Component& window);
    void detachKeysFrom (juce::Component& window);

    /** The enabled states follow the controls: menus and keys are told. */
    void itemsChanged();

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    Host host;
    juce::ApplicationCommandManager manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainCommands)
};
