#include "AppTestHelpers.h"
#include "SyntheticMouse.h"
#include "app/ui/TopBar.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "layers/stack/Layer.h"
#include "layers/tools/SxTool.h"

using apptest::FreshHome;
using apptest::ScriptedChoosers;
using apptest::startedComponent;

namespace
{
struct WindowFixture : apptest::MainWindowTest<>
{
    /** The window's own widget of that name, wherever it sits. */
    juce::Component* widget (const juce::String& name) const { return testsupport::findNamed (*main, name); }
    bool enabled (const juce::String& name) const
    {
        auto* w = widget (name);
        return w != nullptr && w->isEnabled();
    }
    void giveWorkingImage()
    {
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (8, 8)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (4, 4)));
    }
};

juce::Image blank() { return juce::Image (juce::Image::ARGB, 4, 4, true); }

struct Tool final : SxTool
{
    explicit Tool (const juce::String& name) : SxTool (name, blank(), blank(), blank()) {}
};

struct RefusingLayer final : Layer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<RefusingLayer>(); }
    bool acceptsTool (SxTool*) override { return false; }
};
} // namespace

TEST_F (WindowFixture, AnOverlayDisablesTheControlsAndTheLastOneGoneEnablesThemWithAWorkingImage)
{
    juce::Component first, second;
    main->addAndMakeVisible (first);
    main->addAndMakeVisible (second);

    // No working image: closing the overlay leaves the controls off.
    main->showOverlay (&first, false);
    EXPECT_FALSE (main->isAlertSoundEnabled());
    EXPECT_TRUE (first.isCurrentlyModal (false));
    EXPECT_FALSE (enabled ("savePhotoButton"));
    main->hideOverlay (&first);
    EXPECT_TRUE (main->isAlertSoundEnabled());
    EXPECT_FALSE (main->areControlsEnabled());
    EXPECT_FALSE (enabled ("savePhotoButton"));

    giveWorkingImage();
    main->enableControls();
    EXPECT_TRUE (enabled ("savePhotoButton"));

    main->showOverlay (&first, true);
    main->showOverlay (&second, true);
    EXPECT_FALSE (enabled ("cropButton"));
    EXPECT_TRUE (enabled ("getPhotoButton")) << "the photo button stays usable";
    main->hideOverlay (&second);
    EXPECT_FALSE (main->isAlertSoundEnabled()) << "another overlay is still up";
    EXPECT_FALSE (main->areControlsEnabled());
    main->hideOverlay (&first);
    EXPECT_TRUE (main->isAlertSoundEnabled());
    EXPECT_TRUE (main->areControlsEnabled());
    for (const auto& name : GenericAppComponent::topBarControlNames())
        EXPECT_TRUE (enabled (name)) << name;
}

TEST_F (WindowFixture, TheActiveToolChangesOnlyWhenItDiffersAndTheSelectedLayerTakesIt)
{
    Tool pan ("panTool"), brush ("brushTool");
    auto* document = main->getDocument();

    main->setActiveTool (&pan, false);
    EXPECT_EQ (main->getCurrentTool(), &pan);
    EXPECT_EQ (document->currentTool, &pan);
    EXPECT_EQ (pan.document, document);
    EXPECT_TRUE (pan.isActive());

    main->setActiveTool (&pan, false);
    EXPECT_TRUE (pan.isActive());

    main->setActiveTool (&brush, false);
    EXPECT_FALSE (pan.isActive());
    EXPECT_TRUE (brush.isActive());
    EXPECT_EQ (document->currentTool, &brush);

    main->setActiveTool (nullptr, false);
    EXPECT_FALSE (brush.isActive());
    EXPECT_EQ (main->getCurrentTool(), nullptr);
    EXPECT_EQ (document->currentTool, nullptr);

    // A selected layer that refuses the tool keeps the current one.
    auto refusing = std::make_unique<RefusingLayer>();
    auto* layer = refusing.get();
    main->getLayerManager()->addLayer (std::move (refusing));
    main->getLayerManager()->selectLayer (layer, true);
    main->setActiveTool (&pan, false);
    EXPECT_EQ (main->getCurrentTool(), nullptr);
    EXPECT_FALSE (pan.isActive());
    main->getLayerManager()->selectLayer (nullptr, true);

    // A tool about to be deleted is forgotten.
    main->setActiveTool (&brush, false);
    main->forgetTool (&brush);
    EXPECT_EQ (main->getCurrentTool(), nullptr);
    EXPECT_EQ (document->currentTool, nullptr);
}

TEST_F (WindowFixture, TheChosenPhotoOpensAndIsRememberedAndACancelKeepsTheOldPath)
{
    auto choosers = std::make_unique<ScriptedChoosers>();
    auto* script = choosers.get();
    main->setFileChoosers (std::move (choosers));
    const auto photo = home.home.file ("chosen.jpg");
    ASSERT_TRUE (photo.replaceWithText ("x"));
    main->getUserSettings().setValue ("ImagePath", "/old/photo.jpg");

    main->getPhoto(); // cancelled
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), "/old/photo.jpg");
    EXPECT_TRUE (main->openedImages.isEmpty());

    // The photo button offers images and projects; "Open Image" asks for a photo.
    script->answers.add (photo.getFullPathName());
    apptest::click (widget ("getPhotoButton"));
    auto* menu = main->getTopBar()->getOpenMenu();
    ASSERT_NE (menu, nullptr);
    menu->buttonClicked (menu->getItemButton (0));
    EXPECT_EQ (main->openedImages, juce::StringArray (photo.getFullPathName()));
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), photo.getFullPathName());

    main->useImageLocation = false;
    script->answers.add (photo.getSiblingFile ("other.jpg").getFullPathName());
    main->getPhoto();
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), photo.getFullPathName());
    EXPECT_EQ (script->asked, 3);
}

TEST_F (WindowFixture, AQuitIsGrantedOutsideAHostAndAskedAboutUnderOne)
{
    // Outside a host the quit alert's buttons mean nothing.
    juce::TextButton quit ("pluginQuitAlertQuitButton");
    quit.setName ("pluginQuitAlertQuitButton");
    main->controlChanged (&quit);
    EXPECT_FALSE (main->isQuitRequested());

    EXPECT_TRUE (main->requestQuit());
    EXPECT_TRUE (main->isQuitRequested());
    EXPECT_EQ (main->getQuitPrompt(), nullptr);

    main->hostKind = 2;
    EXPECT_FALSE (main->requestQuit());
    auto* prompt = main->getQuitPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "pluginQuitAlert");
    EXPECT_TRUE (prompt->isCurrentlyModal (false));

    // Cancel as the user presses it, once the alert has slid in.
    ASSERT_TRUE (apptest::pumpUntil ([&] { return ! prompt->animator.isAnimating (prompt); }));
    prompt->buttonClicked (prompt->cancelButton.get());
    EXPECT_FALSE (prompt->isCurrentlyModal (false));
    EXPECT_TRUE (apptest::pumpUntil ([&] { return ! main->isQuitRequested(); }));
    EXPECT_FALSE (main->isQuitRequested());
}

TEST (QeltMainWindow, TheFirstSizeFollowsTheDisplaysWidth)
{
    struct Case { int totalWidth, width, height; };
    const Case cases[] = { { 1920, 1024, 601 }, { 4000, 1200, 780 }, { 7680, 1920, 1497 }, { 3414, 1024, 665 } };
    for (const auto& c : cases)
        EXPECT_EQ (QeltMainWindow::initialContentSize (c.totalWidth), juce::Point<int> (c.width, c.height))
            << c.totalWidth;
}

TEST (QeltMainWindow, IsTitledByTheProductNeverSmallerThanItsMinimumAndRecordsMovesAtOnce)
{
    FreshHome home;
    QeltMainWindow window (startedComponent());
    EXPECT_EQ (window.getMainComponent()->getAppName(), "Corvella Pro");
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The framework counts the limits with the window manager's frame, once it is known.
    ASSERT_TRUE (apptest::pumpUntil ([&] { return window.getPeer() != nullptr && window.getPeer()->getFrameSizeIfPresent(); }));
    const auto frame = *window.getPeer()->getFrameSizeIfPresent();
    apptest::pumpUntil ([&] { return limits->getMinimumWidth() != 1024 || frame.getLeftAndRight() == 0; }, 3000);
    EXPECT_EQ (limits->getMinimumWidth(), 1024 + frame.getLeftAndRight());
    EXPECT_EQ (limits->getMinimumHeight(), 660 + frame.getTopAndBottom());
    EXPECT_GE (window.getWidth(), 1024);
    EXPECT_GE (window.getHeight(), 660);
    EXPECT_TRUE (window.isUsingNativeTitleBar());

    window.setTopLeftPosition (123, 77);
    const auto saved = window.getMainComponent()->getUserSettings().getValue ("windowSavedState");
    EXPECT_TRUE (saved.isNotEmpty());
    // Written to the file at once, not after the settings' delay.
    const auto onDisk = home.settingsFile().loadFileAsString();
    EXPECT_TRUE (onDisk.contains ("windowSavedState")) << onDisk;

    // A later window comes back where the first one was.
    const auto firstBounds = window.getBounds();
    {
        QeltMainWindow again (startedComponent());
        // When the first window had been framed, its stored place counts the frame in, and
        // the new window stands where its frame goes until the window manager has framed it.
        // On a loaded machine the framing can come after the window's next resize, which
        // the framework then places by the unframed corner: the window stands one frame
        // up and left of the first. A window that was not restored stands in the centre.
        const auto framedAtFirst = [&] { return again.getBounds().getPosition() == firstBounds.getPosition(); };
        const auto oneFrameOff = [&]
        {
            auto* peer = again.getPeer();
            const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
            return frame && frame->getTop() > 0
                && again.getBounds().getPosition() == firstBounds.getPosition() - juce::Point<int> (frame->getLeft(), frame->getTop());
        };
        apptest::pumpUntil (framedAtFirst, 3000);
        EXPECT_TRUE (framedAtFirst() || oneFrameOff())
            << again.getBounds().toString() << " after " << firstBounds.toString();
    }
}

TEST_F (WindowFixture, TheTooltipWindowFollowsTheSettingAndDrawsWithTheComponentsLook)
{
    main->showTooltipWindow();
    ASSERT_NE (main->getTooltipWindow(), nullptr);
    EXPECT_EQ (&main->getTooltipWindow()->getLookAndFeel(), &main->getComponentLookAndFeel());
    main->hideTooltipWindow();
    EXPECT_EQ (main->getTooltipWindow(), nullptr);

    main->getUserSettings().setValue ("showToolTips", false);
    main->showTooltipWindow();
    EXPECT_EQ (main->getTooltipWindow(), nullptr);
}

TEST_F (WindowFixture, TheMainComponentServesTheShellsWhileItLivesAndLeavesNoneBehind)
{
    EXPECT_EQ (KitShell::get(), main);
    // The stack reaches the main component as its shell; no process-wide one is left to find.
    ASSERT_NE (main->getLayerManager(), nullptr);
    EXPECT_EQ (main->getLayerManager()->getShell(), static_cast<LayerShell*> (main));
    // The colour history the stack's pickers use is the component's own, the same one every time.
    auto* history = main->getLayerManager()->getShell()->getColourHistory();
    ASSERT_NE (history, nullptr);
    EXPECT_EQ (history, main->getColourHistory());

    // The style browser's services are the main component, given as it is made.
    StyleBrowserServices& services = *main;
    EXPECT_FALSE (services.hasWorkingImage());
    giveWorkingImage();
    EXPECT_TRUE (services.hasWorkingImage());

    window.reset();
    EXPECT_EQ (KitShell::get(), nullptr);
}
