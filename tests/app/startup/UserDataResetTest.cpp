// The start-up wipe of the user's data folder that a product asks for with a
// data-reset version, and the style browser a product chooses.
#include "AppTestHelpers.h"
#include "app/settings/AppSettings.h"
#include "workspace/browser/PresetManagerCategory.h"

#include <filesystem>

using apptest::FreshHome;

namespace
{
// Lets a test choose the reset version. It is passed to the constructor so that it is already in
// place when initialise() runs.
struct ResettingComponent final : GenericAppComponent
{
    explicit ResettingComponent (int version) : resetVersion (version) {}
    int getDataResetVersion() const override { return resetVersion; }
    const int resetVersion;
};

struct CategoryComponent final : GenericAppComponent
{
    bool usesPresetCategories() const override { return true; }
};

// Leaves a settings file as an earlier run of the given version would. The settings object is gone
// when this returns, so the component under test reads the file from disk.
void storeLastVersion (const juce::File& settingsFile, int version)
{
    AppSettings settings (settingsFile);
    settings.getUserSettings().setValue ("lastVersionNumber", version);
    ASSERT_TRUE (settings.getUserSettings().save());
}

void write (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}
} // namespace

TEST (UserDataReset, AStartAfterAnOlderVersionEmptiesTheDataFolderButItsHiddenEntriesAndWhatLinksPointAt)
{
    struct Case { int storedVersion, resetVersion; bool wiped; };
    // Version 5 is older than the reset version 65543 and triggers the wipe, while an equal
    // version does not. With -1 the same old version 5 leaves everything in place.
    const Case cases[] = {
        { 5, 65543, true },       // an older version
        { 65543, 65543, false },  // the same version
        { 5, -1, false },         // no reset version: the product's answer
    };
    for (const auto& c : cases)
    {
        FreshHome home;
        const auto folder = home.services.getAppDataFolder();
        storeLastVersion (home.settingsFile(), c.storedVersion);
        const auto style = folder.getChildFile ("EffectPresets/Paint/mine.pre");
        const auto note = folder.getChildFile ("notes.txt");
        const auto hiddenFile = folder.getChildFile (".kept");
        const auto inHiddenFolder = folder.getChildFile (".cache/kept.bin");
        // Separates the two rules for hidden entries: one directly in the data folder is kept, one
        // inside a visible folder goes with that folder.
        const auto hiddenInVisibleFolder = folder.getChildFile ("ColorPalettes/.index");
        testsupport::TempFolder outside;
        const auto target = outside.file ("elsewhere.txt");
        write (style);
        write (note);
        write (hiddenFile);
        write (inHiddenFolder);
        write (hiddenInVisibleFolder);
        write (target);
        // The data folder must already exist for the link to be created, which the writes above
        // have seen to. This overload throws on failure, so the test cannot go on without its
        // link.
        std::filesystem::create_directory_symlink (outside.path().getFullPathName().toStdString(),
                                                   folder.getChildFile ("linked").getFullPathName().toStdString());

        {
            ResettingComponent component (c.resetVersion);
            component.initialise();
            EXPECT_EQ (style.exists(), ! c.wiped) << c.storedVersion << " / " << c.resetVersion;
            // Two levels up from the style is EffectPresets itself, so the wipe has to remove the
            // folder and not just the files in it.
            EXPECT_EQ (style.getParentDirectory().getParentDirectory().exists(), ! c.wiped);
            EXPECT_EQ (note.exists(), ! c.wiped);
            EXPECT_EQ (hiddenInVisibleFolder.exists(), ! c.wiped) << "a visible folder goes whole";
            // The folder outside still exists here, so a false result means that the link itself
            // is gone, not that it has lost its target.
            EXPECT_EQ (folder.getChildFile ("linked").exists(), ! c.wiped);
            EXPECT_TRUE (hiddenFile.existsAsFile());
            EXPECT_TRUE (inHiddenFolder.existsAsFile());
            EXPECT_TRUE (target.existsAsFile()) << "a link is removed, not what it points at";
        }

        // The settings are written again as the component goes: the next start wipes nothing.
        EXPECT_EQ (AppSettings (home.settingsFile(), false).getUserSettings().getIntValue ("lastVersionNumber"), 65543);
    }
}

TEST (UserDataReset, AComponentWithPresetCategoriesMakesTheCategoryBrowserAndTheOthersThePlainOne)
{
    FreshHome home;
    CategoryComponent categories;
    categories.initialise();
    EXPECT_NE (dynamic_cast<PresetManagerCategory*> (categories.getPresetManager()), nullptr);

    GenericAppComponent plain;
    plain.initialise();
    // Needed before the cast below: dynamic_cast of a null pointer also gives null, so a component
    // without any browser would otherwise pass as one with the plain browser.
    ASSERT_NE (plain.getPresetManager(), nullptr);
    EXPECT_EQ (dynamic_cast<PresetManagerCategory*> (plain.getPresetManager()), nullptr);
}
