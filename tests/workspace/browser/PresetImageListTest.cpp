/*
 * Drives the strip of style thumbnails over style files written into the fake app data folder. A
 * test writes its styles first, then builds the strip, and normally waits until the pictures
 * decoded on another thread have arrived. Recorders collect clicks, list changes and overlay
 * calls, while favourites go through the shell's settings. Fades, long presses and the delayed
 * re-sort follow a stepped clock, so they move on when a test advances it. Tests that call
 * buttonClicked directly skip the mouse release and have to manage the swallowRelease flag
 * themselves.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "CpuTime.h"
#include "HostilePng.h"
#include "StyleBrowserTestSupport.h"
#include "SyntheticMouse.h"
#include "core/imageformats/PngImageFormat.h"
#include "workspace/browser/PresetImageList.h"
#include "workspace/browser/PresetImageListButton.h"
#include "workspace/browser/StyleOrder.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
// Keeps the reported files in order of arrival, so tests can check how often a report came as well
// as for which file.
struct ListReports final : PresetImageListCallback
{
    void presetClicked (const juce::File& f) override { clicked.add (f); }
    void presetListChanged (const juce::File& f) override { changed.add (f); }
    juce::Array<juce::File> clicked, changed;
};

// The list is declared last and so destroyed first, while the clock, shell, services and callback
// it was given still exist.
class PresetImageListTest : public ::testing::Test
{
protected:
    juce::File effects() const { return app.getAppDataFolder().getChildFile ("EffectPresets"); }
    juce::File layers() const { return app.getAppDataFolder().getChildFile ("Layer_Presets"); }

    void addStyle (const juce::File& file, bool withPicture = true)
    {
        // A style with a picture embeds a 24 by 24 JPEG; one without uses the older form, which
        // has no place for a picture. Any file name is accepted, so a test can put valid style
        // data under a wrong extension.
        writeFile (file, withPicture ? ver3Style (samplePairs(), jpegBytes (24, 24)) : ver2Style (samplePairs()));
    }

    // Builds a fresh strip from the files present now, so styles and settings must be written
    // before the call. Pass false to get the strip back while its pictures are still being
    // decoded.
    PresetImageList& makeList (bool waitForPictures = true)
    {
        list = std::make_unique<PresetImageList> ("presetImageList", false, &services);
        list->callback = &reports;
        shell.mainComponent.addAndMakeVisible (*list);
        // The strip gets its size before rebuild, which places the buttons.
        list->setBounds (0, 0, 800, 113);
        list->rebuild();
        if (waitForPictures)
            waitForThumbnails();
        return *list;
    }

    // Pictures are decoded off the message thread and arrive by message.
    void waitForThumbnails()
    {
        // Gives up after 500 rounds of pumping instead of hanging. The assertion below leaves this
        // helper but not the calling test, which carries on with the failure recorded.
        constexpr int attempts = 500;
        for (int i = 0; i < attempts && list->isLoadingThumbnails(); ++i)
            testsupport::pumpMessages (10);
        ASSERT_FALSE (list->isLoadingThumbnails());
    }

    // Lists the buttons as seen from left to right, since the array itself is in file order. An
    // entry joins file name and button name, as in "fav1.pre#1". The sort works on a copy and
    // leaves the strip's own order alone.
    juce::StringArray placedNames()
    {
        auto sorted = list->getButtons();
        std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        juce::StringArray names;
        for (auto* b : sorted)
            names.add (b->presetFile.getFileName() + "#" + b->getName());
        return names;
    }

    // Icons are made in placement order (favourites first); their names are file positions.
    static SxImageButton* iconFor (const juce::Array<SxImageButton*>& icons, int index)
    {
        // Finds an icon by file position, so index 2 means the icon named "2", wherever it stands
        // in the array. Returns null if there is none.
        for (auto* icon : icons)
            if (icon->getName() == juce::String (index))
                return icon;
        return nullptr;
    }

    // Press and release share one point, so nothing counts as a drag, and the clock moves by
    // exactly the long-press time in between.
    void longPress()
    {
        auto& c = *list->getContent();
        list->mouseDown (mouseEvent (c, { 20, 20 }, { 20, 20 }));
        clock.advance (PresetImageList::longPressMs);
        list->mouseUp (mouseEvent (c, { 20, 20 }, { 20, 20 }));
    }

    // Declared before the shell and the list, so stepped time is in place before they are built
    // and lasts until they are gone.
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    testsupport::FakeAppServices app;
    RecordingStyleBrowserServices services;
    ListReports reports;
    std::unique_ptr<PresetImageList> list;
};
} // namespace

TEST_F (PresetImageListTest, FavouritesFirstThenNaturalOrderAndNamesArePositions)
{
    // notes.txt gets real style data too, so its extension alone keeps it out. Upper-case PRE and
    // the .prel form both count as styles.
    for (const char* name : { "x10.pre", "x2.pre", "A.PRE", "fav2.prel", "fav1.pre", "notes.txt" })
        addStyle (effects().getChildFile (name));
    addStyle (layers().getChildFile ("Layered.pre"));
    // Stored before the strip is built, because the favourites are read when it is constructed.
    shell.settings->setValue (PresetImageList::favouritesSetting, "fav2;fav1;");

    makeList();
    // Favourites come in natural order, not in the order of the setting, so fav1 precedes fav2.
    // The number after # is the position without regard to favourites, which puts A.PRE at 0 and
    // fav1 at 1. Digits compare as numbers, so x2 stands before x10.
    EXPECT_EQ (placedNames(), juce::StringArray ({ "fav1.pre#1", "fav2.prel#2", "A.PRE#0", "Layered.pre#3", "x2.pre#4",
                                                   "x10.pre#5" }));
    // Layer styles carry a badge: by extension and by folder.
    EXPECT_EQ (list->getLayerBadges().size(), 2);
    // Captions, thumbnails from the embedded pictures, stars only on favourites outside the edit mode.
    for (auto* b : list->getButtons())
    {
        EXPECT_EQ (b->captionLabel->getText(), b->presetFile.getFileNameWithoutExtension());
        EXPECT_TRUE (b->getNormalImage().isValid()) << b->presetFile.getFileName();
    }
    // Position 2 is fav2.prel and position 0 is A.PRE. The star of a style that is no favourite
    // exists but is fully transparent.
    EXPECT_EQ (iconFor (list->getFavouriteIcons(), 2)->getAlpha(), 1.0f);
    EXPECT_EQ (iconFor (list->getFavouriteIcons(), 0)->getAlpha(), 0.0f);
    EXPECT_EQ (list->getAllPresetFiles(), list->getPresetFiles());
}

TEST_F (PresetImageListTest, PictureBesideTheStyleIsFoundWhateverTheCaseOfItsExtension)
{
    // This style has no embedded picture, so a thumbnail 30 pixels wide can come only from the
    // file beside it.
    addStyle (effects().getChildFile ("b.pre"), false);
    writeFile (effects().getChildFile ("b.Jpg"), jpegBytes (30, 30));
    makeList();
    ASSERT_EQ (list->getButtons().size(), 1);
    EXPECT_EQ (list->getButtons()[0]->getNormalImage().getWidth(), 30);
}

TEST_F (PresetImageListTest, FavouriteToggleIsSavedAtOnceAndReadBack)
{
    for (const char* name : { "Warm.pre", "Warm Sepia.pre", "Cool.pre" })
        addStyle (effects().getChildFile (name));
    makeList();
    list->toggleEditMode();
    ASSERT_TRUE (list->isEditing());

    // Sorted: Cool, Warm Sepia, Warm (a space sorts before the extension's dot).
    for (int index : { 2, 1 })
    {
        // No mouse release comes between these direct clicks, so the flag is cleared by hand;
        // otherwise the click could be taken for the end of an earlier press.
        list->swallowRelease = false;
        list->buttonClicked (iconFor (list->getFavouriteIcons(), index));
    }
    // The setting keeps the order in which the stars were clicked, with a semicolon after each
    // name.
    EXPECT_EQ (shell.settings->getValue (PresetImageList::favouritesSetting), "Warm;Warm Sepia;");
    // Saved to the file, not just held in memory.
    SettingsStore::Options options;
    // The second store is there to read the file and must not write to it.
    options.doNotSave = true;
    SettingsStore reread (shell.settings->getFile(), options);
    EXPECT_EQ (reread.getValue (PresetImageList::favouritesSetting), "Warm;Warm Sepia;");

    // A new strip takes its favourites from the settings during construction, without a rebuild.
    PresetImageList again ("presetImageList", false, &services);
    // "Warm Sepia" holds the earlier favourite's name and still comes back whole.
    EXPECT_EQ (again.getFavourites(), juce::StringArray ({ "Warm", "Warm Sepia" }));

    // The strip re-sorts after the edit mode ends.
    list->mouseUp (mouseEvent (*list->getContent(), { 1, 1 }, { 1, 1 }));   // the star's release
    list->toggleEditMode();
    // The new order is applied after a delay, so the clock has to pass it before positions are
    // compared.
    clock.advance (PresetImageList::resortMs);
    // Both favourites move to the front in sorted order, while the names keep the file positions
    // 1, 2 and 0.
    EXPECT_EQ (placedNames(), juce::StringArray ({ "Warm Sepia.pre#1", "Warm.pre#2", "Cool.pre#0" }));
}

TEST_F (PresetImageListTest, StillPressOfOneSecondTogglesEditModeWithoutClickAndDragScrolls)
{
    for (int i = 0; i < 12; ++i)
        addStyle (effects().getChildFile ("s" + juce::String (i) + ".pre"));
    makeList();

    longPress();
    EXPECT_TRUE (list->isEditing());
    ASSERT_FALSE (shell.overlayCalls.empty());
    EXPECT_EQ (shell.overlayCalls.back().what, "show");
    // The release that ends a long press must not count as a click on the thumbnail under it.
    EXPECT_TRUE (reports.clicked.isEmpty());
    // The clock has not moved since the edit mode began, so the fade is still at its start.
    EXPECT_EQ (list->getDeleteIcons()[0]->getAlpha(), 0.0f);   // fading in
    clock.advance (PresetImageList::fadeMs);
    EXPECT_EQ (list->getDeleteIcons()[0]->getAlpha(), 1.0f);

    longPress();
    EXPECT_FALSE (list->isEditing());
    EXPECT_EQ (shell.overlayCalls.back().what, "hide");

    // A press that moves more than 8 pixels is a scroll: no edit mode, the release clicks nothing.
    auto& c = *list->getContent();
    list->mouseDown (mouseEvent (c, { 50, 20 }, { 50, 20 }));
    // From x = 50 to x = 41 is 9 pixels, just over the limit of 8.
    list->mouseDrag (mouseEvent (c, { 41, 20 }, { 50, 20 }, true));
    // The full long-press time passes with the button still down, which shows that the drag has
    // called off the edit mode.
    clock.advance (PresetImageList::longPressMs);
    EXPECT_FALSE (list->isEditing());
    EXPECT_TRUE (list->swallowRelease);
    auto* thumbnail = list->getButtons()[3];
    // The release arrives at a thumbnail and not at the content, and must be swallowed there as
    // well.
    thumbnail->mouseUp (mouseEvent (*thumbnail, { 5, 5 }, { 5, 5 }));
    // A click delivered by message would arrive now, so the check below does not pass merely by
    // being early.
    testsupport::pumpMessages();
    EXPECT_TRUE (reports.clicked.isEmpty());
}

TEST_F (PresetImageListTest, ThumbnailClickReportsTheFileAndShowsTheFrame)
{
    addStyle (effects().getChildFile ("One.pre"));
    addStyle (effects().getChildFile ("Two.pre"));
    makeList();
    EXPECT_FALSE (list->hasSelection());

    // Without a working image there is nothing to apply a style to, so the click is dropped and
    // not kept for later.
    services.workingImage = false;
    list->buttonClicked (list->getButtons()[1]);
    EXPECT_TRUE (reports.clicked.isEmpty());

    services.workingImage = true;
    list->buttonClicked (list->getButtons()[1]);
    // Exactly one report: the earlier, ignored click has not been made up for.
    ASSERT_EQ (reports.clicked.size(), 1);
    EXPECT_EQ (reports.clicked[0].getFileName(), "Two.pre");
    // Lets the frame finish fading in before the selection is checked.
    clock.advance (PresetImageList::fadeMs);
    EXPECT_TRUE (list->hasSelection());
    EXPECT_EQ (list->getSelectionFrame()->getPosition(), list->getButtons()[1]->getPosition());
    // Discarding the previews clears the selection too.
    list->discardRenderedPreviews();
    EXPECT_FALSE (list->hasSelection());
}

TEST_F (PresetImageListTest, DeleteKeepsEditModeRemovesOnlyItsOwnPictureAndLastLeavesModalState)
{
    addStyle (effects().getChildFile ("Warm.pre"));
    addStyle (effects().getChildFile ("Cool.pre"));
    writeFile (effects().getChildFile ("Warm.jpg"), jpegBytes (8, 8));
    addStyle (layers().getChildFile ("Other.pre"));
    writeFile (layers().getChildFile ("Warm.jpg"), jpegBytes (8, 8));   // belongs to no style here, not this one
    // Together with the preview stored below, this gives the deleted style traces in the settings
    // and in memory, and the deletion has to remove both.
    shell.settings->setValue (PresetImageList::favouritesSetting, "Warm;");
    makeList();
    list->setRenderedPreview (effects().getChildFile ("Warm.pre"), juce::Image (juce::Image::ARGB, 4, 4, true));
    list->toggleEditMode();

    // Sorted: Cool, Other, Warm.
    list->swallowRelease = false;
    // Warm is a favourite and so placed first, but its file position is still 2. That is why the
    // icon is looked up by name and not by array index.
    list->buttonClicked (iconFor (list->getDeleteIcons(), 2));
    EXPECT_FALSE (effects().getChildFile ("Warm.pre").exists());
    EXPECT_FALSE (effects().getChildFile ("Warm.jpg").exists());
    EXPECT_TRUE (layers().getChildFile ("Warm.jpg").exists());
    EXPECT_TRUE (list->getFavourites().isEmpty());
    EXPECT_TRUE (list->renderedPreviews.isEmpty());
    ASSERT_EQ (reports.changed.size(), 1);
    // The strip is rebuilt after a deletion but stays in edit mode, and its new delete icons are
    // fully visible at once instead of fading in again.
    EXPECT_TRUE (list->isEditing());
    EXPECT_EQ (list->getButtons().size(), 2);
    EXPECT_EQ (list->getDeleteIcons()[0]->getAlpha(), 1.0f);

    // The strip is rebuilt after each deletion, so the first icon is fetched anew each time and
    // the counter serves only to repeat the step.
    for (int remaining = 2; remaining > 0; --remaining)
    {
        list->swallowRelease = false;
        list->buttonClicked (list->getDeleteIcons()[0]);
    }
    EXPECT_TRUE (list->getButtons().isEmpty());
    // With no style left, the edit mode ends by itself and takes the overlay down.
    EXPECT_FALSE (list->isEditing());
    EXPECT_EQ (shell.overlayCalls.back().what, "hide");
}

TEST_F (PresetImageListTest, RenderedPreviewReplacesThePictureAndSurvivesRebuilds)
{
    const auto file = effects().getChildFile ("Warm.pre");
    addStyle (file);
    makeList();
    juce::Image preview (juce::Image::ARGB, 6, 6, true);
    // The embedded pictures have a constant blue of about 90 and orange has none, so the pixel
    // checked below tells the two apart.
    preview.clear (preview.getBounds(), juce::Colours::orange);

    list->setRenderedPreview (file, preview);
    EXPECT_EQ (list->getButtons()[0]->getNormalImage().getPixelAt (2, 2), juce::Colours::orange);
    EXPECT_EQ (list->renderedPreviews.size(), 1);
    list->setRenderedPreview (file, preview);
    // A second preview for the same file replaces the first instead of adding an entry.
    EXPECT_EQ (list->renderedPreviews.size(), 1);

    list->rebuild();
    // Waits for the decoded pictures, because one that arrives late must not cover the preview.
    waitForThumbnails();
    EXPECT_EQ (list->getButtons()[0]->getNormalImage().getPixelAt (2, 2), juce::Colours::orange);
    list->discardRenderedPreviews();
    EXPECT_TRUE (list->renderedPreviews.isEmpty());
}

TEST_F (PresetImageListTest, HoverCallOutOneAtATimeClosesAfterTenSeconds)
{
    addStyle (effects().getChildFile ("One.pre"));
    addStyle (effects().getChildFile ("Two.pre"));
    makeList();
    auto* first = list->getButtons()[0];
    auto* second = list->getButtons()[1];

    first->mouseEnter (mouseEvent (*first, { 3, 3 }, { 3, 3 }));
    ASSERT_NE (PresetImageListButton::getHoverCallOut(), nullptr);
    // Both start as true, so a false can come only from the call-out. It must let clicks through
    // to the thumbnail it covers.
    bool selfClicks = true, childClicks = true;
    PresetImageListButton::getHoverCallOut()->getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    second->mouseEnter (mouseEvent (*second, { 3, 3 }, { 3, 3 }));
    // Opening the second call-out has closed the first, so at most one is open across all
    // thumbnails.
    EXPECT_EQ (first->getHoverComponent(), nullptr);
    ASSERT_NE (second->getHoverComponent(), nullptr);

    clock.advance (PresetImageListButton::hoverMs);
    EXPECT_EQ (PresetImageListButton::getHoverCallOut(), nullptr);

    list->hoverPreviews = false;
    first->mouseEnter (mouseEvent (*first, { 3, 3 }, { 3, 3 }));
    EXPECT_EQ (PresetImageListButton::getHoverCallOut(), nullptr);

    // A thumbnail deleted with its call-out open takes the call-out with it.
    list->hoverPreviews = true;
    first->mouseEnter (mouseEvent (*first, { 3, 3 }, { 3, 3 }));
    // Deletes the buttons, so the pointers first and second must not be used after this.
    list->rebuild();
    EXPECT_EQ (PresetImageListButton::getHoverCallOut(), nullptr);
}

// Names style saving accepts, with the list's separator or a leading space in them.
TEST_F (PresetImageListTest, FavouritesWithSeparatorsOrLeadingSpacesSurviveARestart)
{
    // The first name begins with a space and the second contains the semicolon that separates
    // favourites in the setting.
    for (const char* name : { " Warm.pre", "Blue;Green.pre", "Cool.pre" })
        addStyle (effects().getChildFile (name));
    makeList();
    list->toggleEditMode();
    ASSERT_TRUE (list->isEditing());
    // Sorted: " Warm", "Blue;Green", "Cool".
    for (int index : { 0, 1 })
    {
        // Cleared by hand because the stars are clicked without mouse events.
        list->swallowRelease = false;
        list->buttonClicked (iconFor (list->getFavouriteIcons(), index));
    }
    const juce::StringArray expected { " Warm", "Blue;Green" };
    // Stops here if the names are already wrong in memory, since a check of the file would then
    // mean little.
    ASSERT_EQ (list->getFavourites(), expected);
    EXPECT_FALSE (shell.settings->needsToBeSaved()) << "saved at once";

    // What the next start reads from the file.
    SettingsStore::Options options;
    options.doNotSave = true;
    SettingsStore reread (shell.settings->getFile(), options);
    EXPECT_EQ (styleorder::parseFavourites (reread.getValue (PresetImageList::favouritesSetting)), expected);
    // Replaces the settings in memory with what the file holds, so the new strip below sees what a
    // restart would see and not what the first strip left behind.
    shell.settings->setAllProperties (reread.getAllProperties());
    PresetImageList again ("presetImageList", false, &services);
    EXPECT_EQ (again.getFavourites(), expected);
}

// A style folder is the user's: one style whose picture declares a 2^31 - 1 pixel
// wide 16-bit PNG sits among ten good ones. The strip is built at once, answers
// a click while the pictures are still being decoded, and then shows every good
// picture and none for the hostile style.
TEST_F (PresetImageListTest, AHostileStyleAmongGoodOnesShowsNoPictureAndClicksAreAnsweredThroughout)
{
    for (int i = 0; i < 10; ++i)
        addStyle (effects().getChildFile ("Good " + juce::String (i) + ".pre"));
    // The picture claims one row of 2147483647 pixels at 8 bytes each, about 17 GB, so a decoder
    // that believed the header would ask for that much memory.
    const auto png = testsupport::pngClaiming (0x7fffffff, 1, 16, testsupport::pngRgba);
    const auto hostile = effects().getChildFile ("A hostile one.pre"); // sorted first, in view
    // The style itself is well formed; only its embedded picture is hostile, so the style must
    // still be listed and clickable.
    writeFile (hostile, ver3Style (samplePairs(), juce::MemoryBlock (png.data(), png.size())));

    // Synthetic clicks go through a real window, so the shell must be on the desktop before any
    // are sent.
    shell.showOnDesktop();
    // The message thread decodes no picture while it builds the strip: libpng
    // allocates nothing on it (the loader's thread decodes them all). Its own
    // processor time is a backstop for a runaway only.
    const auto libpngBefore = PngImageFormat::libpngWorkOnThisThread();
    // Does not wait for the pictures, so the measurement covers the building of the strip and not
    // the decoding.
    const auto buildSeconds = testsupport::clockSecondsFor (CLOCK_THREAD_CPUTIME_ID, [this] { makeList (false); });
    EXPECT_EQ (PngImageFormat::libpngWorkOnThisThread().allocations - libpngBefore.allocations, 0u) << "blocks libpng allocated on the message thread";
    // Ten good styles and the hostile one.
    ASSERT_EQ (list->getButtons().size(), 11);
    EXPECT_TRUE (list->isLoadingThumbnails()) << "pictures are decoded after the strip is built";
    EXPECT_SECONDS_LT (buildSeconds, 20.0);

    // Clicked through the window, as the user would, while pictures are on their way.
    const auto click = [] (juce::Component& thumbnail)
    {
        testsupport::SyntheticMouse mouse (thumbnail);
        mouse.press ({ 5.0f, 5.0f });
        mouse.release();
    };
    // Finds the thumbnail by its file, so the test does not depend on where the hostile style is
    // placed.
    for (auto* thumbnail : list->getButtons())
        if (thumbnail->presetFile == hostile)
            click (*thumbnail);
    ASSERT_EQ (reports.clicked.size(), 1);
    EXPECT_EQ (reports.clicked[0], hostile);

    waitForThumbnails();
    // One comparison checks both directions: good styles must have a picture and the hostile one
    // must not.
    for (auto* b : list->getButtons())
        EXPECT_EQ (b->getNormalImage().isValid(), b->presetFile != hostile) << b->presetFile.getFileName();

    // And after they came.
    click (*list->getButtons()[1]);
    // One click from before the pictures came and one from after; neither was lost or reported
    // twice.
    EXPECT_EQ (reports.clicked.size(), 2);
}
