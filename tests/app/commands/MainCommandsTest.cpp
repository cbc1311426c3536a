/*
 * Checks the application's command table from outside: which ids are registered, their keys and
 * names, when they are enabled, which menu holds them and what running them reaches. Each window
 * owns a main component, whose MainCommands object answers every query. The helpers turn command
 * records and menus into plain values that can be compared. State comes from the window: giving it
 * an image, a host path or page addresses changes what the same ids report, so the tests set that
 * up before they ask.
 */
#include "../ui/UiTestHelpers.h"
#include "app/commands/MainCommands.h"

using uitest::UiWindow;

namespace
{
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

// A new record is filled on each call, so the answer reflects the window's state at that moment
// and nothing is left over from an earlier query.
juce::ApplicationCommandInfo infoFor (MainCommands& commands, int id)
{
    juce::ApplicationCommandInfo info (id);
    commands.getCommandInfo (id, info);
    return info;
}

// Only the disabled flag is read. A new record starts with no flags, so an id that getCommandInfo
// leaves untouched, such as 1234, would count as enabled here; use this for registered ids.
bool isEnabled (MainCommands& commands, int id)
{
    return (infoFor (commands, id).flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

/** The menu's entries as command ids, 0 for a separator. */
std::vector<int> entries (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    // The iterator starts before the first item, so next() comes before getItem(). An empty menu
    // yields an empty vector. Items inside sub-menus are not visited.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.push_back (it.getItem().isSeparator ? 0 : it.getItem().itemID);
    return ids;
}
} // namespace

TEST (MainCommands, AreRegisteredInTableOrderWithTheirKeys)
{
    UiWindow w;
    auto& commands = *w.main->getCommands();
    juce::Array<juce::CommandID> ids;
    commands.getAllCommands (ids);
    // Arrays compare by position as well as content, so moving a row in the table fails this check
    // even when the set of ids is unchanged.
    const juce::Array<juce::CommandID> expected { 8209, 20480, 8192, 8193, 20481, 20482, 8208, 8194, 8195,
                                                  8196, 8197, 8198, 8199, 8200, 8201, 12289, 12290, 12291,
                                                  12292, 12293, 16392, 16385, 16388, 16386, 16389, 16390,
                                                  juce::StandardApplicationCommandIDs::quit };
    EXPECT_EQ (ids, expected);

    struct Key { int id; juce::KeyPress key; };
    // The third value of each key is its text character. Zero matches whatever character the other
    // key press carries, so the comparison rests on key code and modifiers alone.
    const Key keys[] = {
        { 8209, { 'o', ctrl, 0 } }, { 8193, { 's', ctrl, 0 } }, { 8192, { 's', ctrl | shift, 0 } },
        { 8194, { 'z', ctrl, 0 } }, { 8195, { 'z', ctrl | shift, 0 } }, { 8201, { 'a', ctrl, 0 } },
        { 12289, { '=', ctrl, 0 } }, { 12290, { '-', ctrl, 0 } }, { 12291, { '0', ctrl, 0 } },
        { 12292, { '1', ctrl, 0 } }, { 20482, { 'n', ctrl, 0 } },
        { 12293, { juce::KeyPress::tabKey, 0, 0 } }, { 16392, { juce::KeyPress::F1Key, 0, 0 } },
        { juce::StandardApplicationCommandIDs::quit, { 'q', ctrl, 0 } },
    };
    for (const auto& k : keys)
    {
        const auto info = infoFor (commands, k.id);
        // The size is asserted first because the next check indexes element 0. It also catches a
        // second default key added to a command.
        ASSERT_EQ (info.defaultKeypresses.size(), 1) << k.id;
        EXPECT_EQ (info.defaultKeypresses[0], k.key) << k.id;
        EXPECT_EQ (info.categoryName, "General");
    }
    EXPECT_TRUE (infoFor (commands, 16389).defaultKeypresses.isEmpty());
    EXPECT_EQ (infoFor (commands, 16392).shortName, "About Corvella Pro");
    EXPECT_EQ (infoFor (commands, 8193).shortName, "Save Photo...");

    // Outside the table the record stays as it was and nothing runs.
    juce::ApplicationCommandInfo outside (1234);
    commands.getCommandInfo (1234, outside);
    EXPECT_TRUE (outside.shortName.isEmpty());
    EXPECT_FALSE (commands.perform (juce::ApplicationCommandTarget::InvocationInfo (1234)));
}

TEST (MainCommands, EnabledStatesFollowTheControlsAndTheHost)
{
    {
        // Each window lives in its own block, so this one is gone before the window with a host
        // path is built.
        UiWindow w;
        auto& commands = *w.main->getCommands();
        for (int id : { 8193, 8194, 8195, 12289, 12290, 12291, 12292, 8201, 16388 })
            EXPECT_FALSE (isEnabled (commands, id)) << id << " without an image";
        for (int id : { 8209, 20480, 8208, 12293, 16392, 16390 })
            EXPECT_TRUE (isEnabled (commands, id)) << id << " without an image";

        // The window is the same one as above, so the image alone must turn these ids on. The list
        // is not the earlier one repeated: 12290 to 12292 are left out and 20481 is added, so a
        // change to those zoom commands with an image would pass unnoticed.
        w.giveImage();
        for (int id : { 8193, 8194, 8195, 12289, 8201, 16388, 20481 })
            EXPECT_TRUE (isEnabled (commands, id)) << id << " with an image";
        // An image shown while an overlay keeps the controls off: no second photo.
        w.main->disableControls();
        EXPECT_FALSE (isEnabled (commands, 8209));
    }
    {
        UiWindow w ("/opt/Adobe Lightroom/lightroom");
        auto& commands = *w.main->getCommands();
        // The image is loaded here too, so the ids below are off because of the host path and not
        // for want of a picture. Saving remains available but takes another name and description.
        w.giveImage();
        for (int id : { 8209, 20480, 20481, 20482 })
            EXPECT_FALSE (isEnabled (commands, id)) << id << " under a host";
        const auto save = infoFor (commands, 8193);
        EXPECT_EQ (save.shortName, "Apply to Photo...");
        EXPECT_EQ (save.description, "Save your changes and go back to Lightroom.");
    }
}

TEST (MainCommands, InfoAndProductsAreOfferedOnlyWithTheirAddresses)
{
    struct Case { const char* infoUrl; const char* productsUrl; bool infoOn, productsOn; };
    const Case cases[] = {
        { "", "", false, false }, // as the product ships: both would open nothing
        { "https://example.org/info", "", true, false },
        { "", "https://example.org/products", false, true },
    };
    for (const auto& c : cases)
    {
        // The callback puts infoUrl on the component while the window is being set up, whereas the
        // products address is set on the finished window. Both are in place before the states are
        // queried.
        UiWindow w ("/usr/bin/bash", [&] (uitest::CountingComponent& main) { main.infoUrl = c.infoUrl; });
        w.main->links.productsPageUrl = c.productsUrl;
        auto& commands = *w.main->getCommands();
        EXPECT_EQ (isEnabled (commands, MainCommands::info), c.infoOn) << c.infoUrl;
        EXPECT_EQ (isEnabled (commands, MainCommands::products), c.productsOn) << c.productsUrl;
    }
    UiWindow shipped;
    EXPECT_FALSE (shipped.widget ("productsButton")->isVisible()) << "the top bar's products button opens nothing";
}

TEST (MainCommands, MenusHoldTheirEntriesAndCheckForUpdatesIsInNone)
{
    UiWindow w;
    auto& commands = *w.main->getCommands();
    EXPECT_EQ (commands.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Window", "Help" }));

    // Zero stands for a separator, so this reads as two commands, a line, then 8201. Moving a
    // separator fails the check just as moving a command does.
    EXPECT_EQ (entries (commands.getMenuForIndex (1, "Edit")), (std::vector<int> { 8194, 8195, 0, 8201 }));
    EXPECT_EQ (entries (commands.getMenuForIndex (2, "Window")),
               (std::vector<int> { 12289, 12290, 12291, 12292, 0, 12293 }));
    EXPECT_EQ (entries (commands.getMenuForIndex (3, "Help")),
               (std::vector<int> { 16392, 0, 16390, 0, 16385, 16388, 16386 }));
    const auto file = entries (commands.getMenuForIndex (0, "File"));
    const std::vector<int> fileStart { 8209, 8193, 0, 20480, 20481, 0, 8192, 0, 8208, 0 };
    // std::equal reads as many items from the menu as fileStart holds, ten here, so a shorter menu
    // has to stop the test first. What lies between those ten and the last entry is not checked.
    ASSERT_GE (file.size(), fileStart.size());
    EXPECT_TRUE (std::equal (fileStart.begin(), fileStart.end(), file.begin()));
    // Quit closes the File menu, a registered command that is always on (its
    // run is the close button's, with the unsaved-changes question).
    EXPECT_EQ (file.back(), juce::StandardApplicationCommandIDs::quit);
    EXPECT_TRUE (isEnabled (commands, juce::StandardApplicationCommandIDs::quit));
    EXPECT_EQ (infoFor (commands, juce::StandardApplicationCommandIDs::quit).shortName, "Quit");
    // There are four menus, with indexes 0 to 3. The first index past them must give an empty
    // menu.
    EXPECT_TRUE (entries (commands.getMenuForIndex (4, "")).empty());

    for (int index = 0; index < 4; ++index)
        for (int id : entries (commands.getMenuForIndex (index, {})))
            EXPECT_NE (id, 16389);
}

TEST (MainCommands, KeysRunEnabledCommandsOnlyAndTheTableReachesTheMainComponent)
{
    UiWindow w;
    auto& main = *w.main;
    auto* keys = main.getCommands()->getCommandManager().getKeyMappings();

    // Disabled: Ctrl+S and Ctrl+Z run nothing.
    keys->keyPressed ({ 's', ctrl, 0 }, nullptr);
    // The return values are ignored for these two keys; the counters below decide whether anything
    // ran.
    keys->keyPressed ({ 'z', ctrl, 0 }, nullptr);
    EXPECT_EQ (main.saves, 0);
    EXPECT_EQ (main.undos, 0);

    w.giveImage();
    main.getCommands()->itemsChanged();
    EXPECT_TRUE (keys->keyPressed ({ 's', ctrl, 0 }, nullptr));
    // The shift key alone separates this from the undo key, so it must raise the redo counter.
    EXPECT_TRUE (keys->keyPressed ({ 'z', ctrl | shift, 0 }, nullptr));
    EXPECT_TRUE (keys->keyPressed ({ 'o', ctrl, 0 }, nullptr));
    EXPECT_EQ (main.saves, 1);
    EXPECT_EQ (main.redos, 1);
    EXPECT_EQ (main.photoRequests, 1);

    auto& manager = main.getCommands()->getCommandManager();
    // Passing false runs the command before the call returns, which is why the counters can be
    // read straight afterwards.
    EXPECT_TRUE (manager.invokeDirectly (20480, false));
    EXPECT_TRUE (manager.invokeDirectly (20481, false));
    EXPECT_EQ (main.projectDialogs, 1);
    EXPECT_EQ (main.projectSaves, 1);

    // Zoom commands reach the view.
    const float before = main.getDocument()->getZoom();
    EXPECT_TRUE (manager.invokeDirectly (12289, false));
    // A zoom may be immediate or animated, so an animation in progress counts as movement. With a
    // zoom of 0.5 before and after, a running animation gives 1.5 against 0.5 and passes; without
    // one, 0.5 against 0.5 fails.
    EXPECT_GT (main.getDocument()->getZoom() + (main.getDocument()->isAnimatingZoom() ? 1.0f : 0.0f), before);

    // Commands that do nothing still answer that they ran.
    for (int id : { 20482, 8196, 8197, 8198, 8199, 8200, 16389 })
        EXPECT_TRUE (manager.invokeDirectly (id, false)) << id;
}
