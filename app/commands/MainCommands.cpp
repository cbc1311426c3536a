/*
 * Drives the menus, shortcuts and command execution from one static table, with the answers about
 * the application coming from the Host callbacks. Construction registers the table with the
 * command manager, which takes names and default keys from getCommandInfo. The manager asks
 * getCommandInfo again for the current name and enabled state when a menu is built or a command is
 * about to run, and perform then carries out the active ones. No enabled state is stored here, so
 * whoever changes what the callbacks answer calls itemsChanged to have the menus refreshed.
 */
#include "app/commands/MainCommands.h"

#include "workspace/view/GenericAppDocument.h"

namespace
{
using Id = MainCommands::CommandIds;
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;
const juce::String editDescription = "This will Apply your last change back";

// Decides when a command is enabled; getCommandInfo evaluates it afresh on each call. A new value
// needs a case in that switch, since without one the command stays enabled.
enum class Rule
{
    always,
    controls,
    notHost,
    controlsNotHost,
    getPhoto
};

struct Command
{
    int id;
    const char* name;
    juce::String description;
    juce::KeyPress key;
    Rule rule;
};

/** Every command in the order the command manager is given them. The names of
    8193 and 16392 depend on the host and the product and are set apart. */
const std::vector<Command>& commandTable()
{
    // Built on the first call and never changed, so the pointers findCommand hands out stay valid.
    // Ids must be unique, as the lookup stops at the first match. In decimal, savePhoto (0x2001)
    // is 8193 and about (0x4008) is 16392.
    static const std::vector<Command> table {
        { Id::getPhoto, "Get Photo...", "Saves your current effect into a preset", { 'o', ctrl, 0 }, Rule::getPhoto },
        { Id::openProject, "Open Project", "Opens a Project File", {}, Rule::notHost },
        { Id::savePreset, "Save Preset", "Saves your current effect into a preset", { 's', ctrl | shift, 0 }, Rule::controls },
        { Id::savePhoto, "Save Photo...", "Saves your current photo", { 's', ctrl, 0 }, Rule::controls },
        { Id::saveProject, "Save Project", "Saves your current effect into a project", {}, Rule::controlsNotHost },
        { Id::newProject, "New Project", "Start a new workspace", { 'n', ctrl, 0 }, Rule::notHost },
        { Id::preferences, "Preferences", "Preferences", {}, Rule::always },
        { Id::undo, "Undo", "This will revert your last change", { 'z', ctrl, 0 }, Rule::controls },
        { Id::redo, "Redo", "This will Apply your last change back", { 'z', ctrl | shift, 0 }, Rule::controls },
        { Id::cut, "Cut", editDescription, { 'x', ctrl, 0 }, Rule::controls },
        { Id::copy, "Copy", editDescription, { 'c', ctrl, 0 }, Rule::controls },
        { Id::paste, "Paste", editDescription, { 'v', ctrl, 0 }, Rule::controls },
        { Id::pasteAndMatchStyle, "Past and Match Style", editDescription, { 'v', ctrl | shift | alt, 0 }, Rule::controls },
        { Id::deleteCommand, "Delete", editDescription, {}, Rule::controls },
        { Id::selectAll, "Select All", "Selects All", { 'a', ctrl, 0 }, Rule::controls },
        { Id::zoomIn, "Zoom In", editDescription, { '=', ctrl, 0 }, Rule::controls },
        { Id::zoomOut, "Zoom Out", editDescription, { '-', ctrl, 0 }, Rule::controls },
        { Id::fitInWindow, "Fit In Window", editDescription, { '0', ctrl, 0 }, Rule::controls },
        { Id::actualSize, "Actual Size", editDescription, { '1', ctrl, 0 }, Rule::controls },
        { Id::hidePanels, "Hide Panels", editDescription, { juce::KeyPress::tabKey, 0, 0 }, Rule::always },
        { Id::about, "About ", {}, { juce::KeyPress::F1Key, 0, 0 }, Rule::always },
        { Id::info, "Vantoro Info", {}, {}, Rule::always },
        { Id::productTips, "Product Tips", {}, {}, Rule::controls },
        { Id::products, "Vantoro Products", {}, {}, Rule::always },
        { Id::checkForUpdates, "Check for Updates", {}, {}, Rule::always },
        { Id::revealPresetFolder, "Reveal Preset Folder", {}, {}, Rule::always },
        { juce::StandardApplicationCommandIDs::quit, "Quit", "Quits the application", { 'q', ctrl, 0 }, Rule::always },
    };
    return table;
}

const Command* findCommand (int id)
{
    for (const auto& c : commandTable())
        if (c.id == id)
            return &c;
    return nullptr;
}

/** Command 8193's name and description: hosts get the image back instead of a file. */
std::pair<juce::String, juce::String> savePhotoText (const std::function<bool (int kind)>& isHostMode)
{
    // Mode 1 is tested last, so a host that answers true to both 4 and 1 still gets the Lightroom
    // text instead of the general one.
    if (isHostMode (4))
        return { "Apply to Photo...", "Save your changes and go back to Lightroom." };
    if (isHostMode (3))
        return { "Apply to Photo...", "Save your changes and go back to Aperture." };
    if (isHostMode (8))
        return { "Apply to Photo...", "Save your changes and go back to Photos." };
    if (isHostMode (1))
        return { "Apply to Photo...", "Save your changes and go back to Host." };
    return { "Save Photo...", "Saves your current photo" };
}
} // namespace

MainCommands::MainCommands (Host hostToUse) : host (std::move (hostToUse))
{
    // Registration calls getAllCommands and getCommandInfo at once, so isHostMode, getAppName,
    // areControlsEnabled and getDocument must already work here; getDocument may return null.
    // Apart from hasInfoLink and hasProductsPage, the Host functions are called without a test,
    // and an empty std::function throws when called.
    manager.registerAllCommandsForTarget (this);
    manager.setFirstCommandTarget (this);
    setApplicationCommandManagerToWatch (&manager);
}

MainCommands::~MainCommands()
{
    // The manager is a member and is destroyed before the MenuBarModel base, whose destructor
    // would otherwise unregister itself from a manager that no longer exists.
    setApplicationCommandManagerToWatch (nullptr);
    manager.setFirstCommandTarget (nullptr);
}

void MainCommands::attachKeysTo (juce::Component& window)
{
    // The window keeps a plain pointer to mappings the manager owns, so detachKeysFrom has to be
    // called before this object is destroyed if the window outlives it.
    window.addKeyListener (manager.getKeyMappings());
}

void MainCommands::detachKeysFrom (juce::Component& window)
{
    window.removeKeyListener (manager.getKeyMappings());
}

void MainCommands::itemsChanged()
{
    // Both calls post asynchronous updates, so several changes within one turn of the message loop
    // are merged into one refresh.
    manager.commandStatusChanged();
    menuItemsChanged();
}

juce::StringArray MainCommands::getMenuBarNames()
{
    return { "File", "Edit", "Window", "Help" };
}

juce::PopupMenu MainCommands::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    auto add = [&] (int id) { menu.addCommandItem (&manager, id); };
    // The cases follow the order of getMenuBarNames: index 2 is Window, for example. Changing one
    // means changing the other.
    switch (index)
    {
        case 0:
            add (Id::getPhoto);
            add (Id::savePhoto);
            menu.addSeparator();
            // Without projects the separators on either side of this block would meet; PopupMenu
            // ignores a separator added straight after another, so one line is drawn.
            if (host.supportsProjects())
            {
                add (Id::openProject);
                add (Id::saveProject);
            }
            menu.addSeparator();
            add (Id::savePreset);
            menu.addSeparator();
            add (Id::preferences);
            menu.addSeparator();
            add (juce::StandardApplicationCommandIDs::quit);
            break;
        case 1:
            add (Id::undo);
            add (Id::redo);
            menu.addSeparator();
            add (juce::StandardApplicationCommandIDs::cut);
            add (juce::StandardApplicationCommandIDs::copy);
            add (juce::StandardApplicationCommandIDs::paste);
            // Leaving Select All out hides only the menu item: the command remains registered and
            // its shortcut still works while the controls are enabled.
            if (host.usesLayerSelection())
                add (Id::selectAll);
            add (juce::StandardApplicationCommandIDs::deselectAll);
            break;
        case 2:
            add (Id::zoomIn);
            add (Id::zoomOut);
            add (Id::fitInWindow);
            add (Id::actualSize);
            menu.addSeparator();
            add (Id::hidePanels);
            break;
        case 3:
            add (Id::about);
            menu.addSeparator();
            if (host.usesLayerSelection())
            {
                add (Id::revealPresetFolder);
                menu.addSeparator();
            }
            add (Id::info);
            if (host.hasStartupTips())
                add (Id::productTips);
            add (Id::products);
            break;
        default:
            break;
    }
    return menu;
}

void MainCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& c : commandTable())
        commands.add (c.id);
}

void MainCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    const auto* c = findCommand (id);
    if (c == nullptr)
        return;

    // Copies, because the table is shared and two commands need texts made at run time. The
    // table's "About " ends in a space so that the application name can follow directly.
    juce::String name (c->name), description (c->description);
    if (id == Id::savePhoto)
        std::tie (name, description) = savePhotoText (host.isHostMode);
    else if (id == Id::about)
        name << host.getAppName();
    // setInfo overwrites the flags with 0, so it has to run before setActive, which sets or clears
    // the disabled bit.
    result.setInfo (name, description, "General", 0);
    if (c->key.isValid())
        result.addDefaultKeypress (c->key.getKeyCode(), c->key.getModifiers());

    const bool controls = host.areControlsEnabled();
    const bool underHost = host.isHostMode (1);
    bool enabled = true;
    switch (c->rule)
    {
        case Rule::always: enabled = true; break;
        case Rule::controls: enabled = controls; break;
        case Rule::notHost: enabled = ! underHost; break;
        case Rule::controlsNotHost: enabled = controls && ! underHost; break;
        case Rule::getPhoto:
        {
            const auto* view = host.getDocument();
            const bool showsImage = view != nullptr && view->getImage() != nullptr;
            // Under a host this is off. Otherwise it is off only while an image is shown with the
            // controls disabled: no image and disabled controls still gives true, so a first photo
            // can be opened.
            enabled = ! underHost && ! (showsImage && ! controls);
            break;
        }
    }
    // A link command whose address the product does not have would do nothing.
    auto linkMissing = [] (const std::function<bool()>& has) { return has != nullptr && ! has(); };
    // Applied after the rule because both commands are Rule::always in the table and would
    // otherwise be enabled.
    if ((id == Id::info && linkMissing (host.hasInfoLink)) || (id == Id::products && linkMissing (host.hasProductsPage)))
        enabled = false;
    result.setActive (enabled);
}

bool MainCommands::perform (const InvocationInfo& info)
{
    // JUCE checks the enabled state before calling perform, so the cases rely on that instead of
    // testing the rules. Before the document view exists the zoom commands do nothing and still
    // count as handled.
    auto* view = host.getDocument();
    switch (info.commandID)
    {
        case Id::getPhoto: host.getPhoto(); break;
        case Id::openProject: host.openProject(); break;
        case Id::savePreset: host.savePreset(); break;
        case Id::savePhoto: host.savePhoto(); break;
        case Id::saveProject: host.saveProject(); break;
        case Id::preferences: host.preferences(); break;
        case Id::undo: host.undo(); break;
        case Id::redo: host.redo(); break;
        case Id::selectAll: host.selectAll(); break;
        case Id::zoomIn: if (view != nullptr) view->zoomIn(); break;
        case Id::zoomOut: if (view != nullptr) view->zoomOut(); break;
        case Id::fitInWindow: if (view != nullptr) view->fitInWindow (false); break;
        case Id::actualSize: if (view != nullptr) view->actualSize(); break;
        case Id::hidePanels:
            // The key also reaches keyStateChanged, which only lets it through with
            // the controls on; without them Tab does nothing, the menu item still works.
            if (info.invocationMethod != InvocationInfo::fromKeyPress || host.areControlsEnabled())
                host.togglePanels();
            break;
        case Id::about: host.about(); break;
        case Id::info: host.info(); break;
        case Id::productTips: host.productTips(); break;
        case Id::products: host.products(); break;
        case Id::revealPresetFolder: host.revealPresetFolder(); break;
        case juce::StandardApplicationCommandIDs::quit: host.quit(); break;
        case Id::newProject:
        case Id::cut:
        case Id::copy:
        case Id::paste:
        case Id::pasteAndMatchStyle:
        case Id::deleteCommand:
        case Id::checkForUpdates:
            break;
        default:
            return false;
    }
    return true;
}
