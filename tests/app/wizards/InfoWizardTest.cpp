/*
 * Plays a user in front of the modal tips window, with a real main window behind it and no
 * blocking modal loop. The fixture's show() installs a runner through modalRunnerForTests(), and
 * showIfDue() hands the open wizard to it, so a test's lambda acts while the wizard exists and the
 * checks after show() see what is left once it has gone. Input goes to the controller directly or
 * through the window's peer. Results are read from the wizard, from the user settings, or from
 * what the Host callbacks and the drop target recorded.
 */
#include "AppTestHelpers.h"
#include "app/wizards/StartupTips.h"
#include "core/resources/EmbeddedResources.h"

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
// Takes the host's place for dropped files and keeps the latest drop, so an empty list means that
// nothing has been delivered yet.
struct RecordingDropTarget final : juce::FileDragAndDropTarget
{
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override
    {
        dropped = files;
        position = { x, y };
    }
    juce::StringArray dropped;
    juce::Point<int> position;
};

// The cleared 1360 x 954 images are twice the 680 x 477 panel that show() asks for, the same
// proportion as the embedded tips pages.
std::vector<juce::Image> pagesOf (int count)
{
    std::vector<juce::Image> pages;
    for (int i = 0; i < count; ++i)
        pages.emplace_back (juce::Image::RGB, 1360, 954, true);
    return pages;
}

// Calls mouseDown itself with y in the wizard's own coordinates. No release follows, so whatever a
// test sees afterwards was done by the press alone.
void clickAt (SxInfoWizardController& w, int y)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (100.0f, (float) y);
    w.mouseDown (juce::MouseEvent (source, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                   &w, &w, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
}

struct WizardFixture : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_unique<QeltMainWindow> (startedComponent());
        main = window->getMainComponent();
        main->setSize (1400, 900);
        // The two routes leave different traces: the information page adds the fixed word "info",
        // any other link adds its own address.
        host.openInfoLink = [this] { links.add ("info"); };
        host.openAdvertisementLink = [this] (const juce::String& url) { links.add (url); };
        host.dropTarget = &dropTarget;
    }
    void TearDown() override
    {
        // The runner lives outside the fixture and captures this, so it must be cleared here or a
        // later wizard would call into a destroyed fixture.
        SxInfoWizardController::modalRunnerForTests() = nullptr;
        window.reset();
    }

    /** Shows the wizard; inside, drive runs with it open (it closes it when it likes). */
    bool show (int pages, bool force, const juce::String& link, std::function<void (SxInfoWizardController&)> drive)
    {
        // Counts only the latest call: a wizard that was refused leaves 0 here, even after an
        // earlier one was shown.
        runs = 0;
        // drive is captured by copy because the stored runner outlives this call, until the next
        // show() or TearDown replaces it.
        SxInfoWizardController::modalRunnerForTests() = [this, drive] (SxInfoWizardController& w) {
            ++runs;
            if (drive)
                drive (w);
        };
        return SxInfoWizardController::showIfDue (pagesOf (pages), "testTips", force, link, 680.0f, 477.0f, host);
    }

    SettingsStore& settings() { return main->getUserSettings(); }

    // Declared first, so it is in place before SetUp builds the window and is destroyed after all
    // the other members.
    FreshHome home;
    std::unique_ptr<QeltMainWindow> window;
    // Borrowed from the window, so it is valid only from SetUp until TearDown resets the window.
    GenericAppComponent* main = nullptr;
    SxInfoWizardController::Host host;
    RecordingDropTarget dropTarget;
    juce::StringArray links;
    int runs = 0;
};
} // namespace

TEST_F (WizardFixture, FourPagesHaveAHalfSizePanelADotRowAndArrowsDisabledAtTheEnds)
{
    // A failing ASSERT inside the lambda leaves only the lambda; the checks after show() still
    // run.
    ASSERT_TRUE (show (4, false, "infoPage", [&] (SxInfoWizardController& w) {
        EXPECT_EQ (w.getParentComponent(), main);
        EXPECT_EQ (w.getWidth(), 680);
        EXPECT_EQ (w.getHeight(), 477 + SxInfoWizardController::barHeight);

        auto* dots = w.getDotHolder();
        ASSERT_EQ (dots->getParentComponent(), &w);
        EXPECT_EQ (dots->getWidth(), 66);
        EXPECT_EQ (dots->getBottom(), w.getHeight());
        // A 66-pixel row centred in 680 starts at 307 and has its centre at 340; one pixel of
        // rounding is allowed.
        EXPECT_NEAR (dots->getBounds().getCentreX(), w.getWidth() / 2, 1);
        ASSERT_EQ (w.getPageDots().size(), 4u);
        EXPECT_EQ (w.getPageDots()[3]->getWidth(), 9);

        auto* left = w.getLeftArrow();
        auto* right = w.getRightArrow();
        // Half of the 82-pixel arrow image, as the 9-pixel dot is half of its 18-pixel image.
        EXPECT_EQ (right->getWidth(), 41);
        EXPECT_FALSE (left->isEnabled());
        EXPECT_TRUE (right->isEnabled());
        // Calling the handler directly bypasses the button's disabled state, so the handler itself
        // has to keep the page within 0 to 3.
        w.buttonClicked (left);   // nothing on the first page
        EXPECT_EQ (w.getCurrentPage(), 0);

        for (int i = 0; i < 3; ++i)
            w.buttonClicked (right);
        EXPECT_EQ (w.getCurrentPage(), 3);
        EXPECT_TRUE (left->isEnabled());
        EXPECT_FALSE (right->isEnabled());
        w.buttonClicked (right);  // nothing on the last page
        EXPECT_EQ (w.getCurrentPage(), 3);

        w.buttonClicked (w.getUrlButton());
        EXPECT_EQ (links, juce::StringArray ("info"));
        EXPECT_FALSE (w.isClosed());
        w.close();
    }));
    EXPECT_EQ (runs, 1);
    // Once show() has returned, no wizard may remain among the main component's children.
    for (auto* child : main->getChildren())
        EXPECT_EQ (dynamic_cast<SxInfoWizardController*> (child), nullptr);
}

// The first showing stores false under the wizard's settings key, which refuses the second
// unforced call before the runner is reached. Forcing ignores that mark.
TEST_F (WizardFixture, UnforcedShowsOnceForcedAlways)
{
    EXPECT_TRUE (show (2, false, {}, nullptr));
    // The default is true, so a missing entry fails this check as well as a wrong one.
    EXPECT_FALSE (settings().getBoolValue (SxInfoWizardController::settingsKey ("testTips"), true));
    EXPECT_FALSE (show (2, false, {}, nullptr));
    EXPECT_EQ (runs, 0);
    EXPECT_TRUE (show (2, true, {}, nullptr));
    EXPECT_EQ (runs, 1);
}

TEST_F (WizardFixture, OnePageHasNoArrowsNorDotsAndAClickAboveTheBarCloses)
{
    show (1, true, "https://example.org/more", [&] (SxInfoWizardController& w) {
        // The controls still exist on a single page, but they have not been added to any parent.
        EXPECT_EQ (w.getLeftArrow()->getParentComponent(), nullptr);
        EXPECT_EQ (w.getRightArrow()->getParentComponent(), nullptr);
        EXPECT_EQ (w.getDotHolder()->getParentComponent(), nullptr);
        EXPECT_TRUE (w.getUrlButton()->isVisible());
        w.buttonClicked (w.getUrlButton());
        EXPECT_EQ (links, juce::StringArray ("https://example.org/more"));

        clickAt (w, w.getHeight() - 10);   // in the bar: nothing
        EXPECT_FALSE (w.isClosed());
        // With no further page to turn to, a press on the page closes the wizard; with three pages
        // the same press moves on to the next one.
        clickAt (w, 100);
        EXPECT_TRUE (w.isClosed());
    });
}

TEST_F (WizardFixture, WithoutALinkThereIsNoMoreInfoButtonAPageClickStepsAndACommandCloses)
{
    show (3, true, {}, [&] (SxInfoWizardController& w) {
        EXPECT_FALSE (w.getUrlButton()->isVisible());
        EXPECT_EQ (w.getUrlButton()->getParentComponent(), nullptr);
        clickAt (w, 100);
        EXPECT_EQ (w.getCurrentPage(), 1);
        EXPECT_FALSE (w.isClosed());
        // The command is handled synchronously, so the closed state can be checked at once.
        w.handleCommandMessage (1);
        EXPECT_TRUE (w.isClosed());
    });
}

TEST_F (WizardFixture, MoreInfoIsOfferedOnlyWhereItOpensSomething)
{
    struct Case { bool hostOpensInfoPage; const char* link; bool offered; };
    const Case cases[] = {
        { true, "infoPage", true },
        { false, "infoPage", false }, // the product has no information page
        { false, "https://example.org/tips", true },
        { true, "", false },
    };
    for (const auto& c : cases)
    {
        // An empty callback is how a host says that it has no information page; only the
        // "infoPage" link depends on it.
        if (! c.hostOpensInfoPage)
            host.openInfoLink = nullptr;
        else
            host.openInfoLink = [this] { links.add ("info"); };
        // Starts as the opposite of the expected answer, so a wizard that never opened fails the
        // case.
        bool visible = ! c.offered;
        show (2, true, c.link, [&] (SxInfoWizardController& w) {
            visible = w.getUrlButton()->isVisible();
            w.handleCommandMessage (1);
        });
        EXPECT_EQ (visible, c.offered) << c.link << " " << c.hostOpensInfoPage;
    }

    // The product ships no information page: its own tips have no "More Info...".
    bool productOffers = true;
    // Set directly and not through show(), because showTipsWizard() opens the wizard with the
    // product's own host and pages.
    SxInfoWizardController::modalRunnerForTests() = [&] (SxInfoWizardController& w) {
        productOffers = w.getUrlButton()->isVisible();
        w.handleCommandMessage (1);
    };
    auto* product = dynamic_cast<CorvellaAppComponent*> (main);
    ASSERT_NE (product, nullptr);
    product->showTipsWizard();
    EXPECT_FALSE (productOffers);
}

TEST_F (WizardFixture, ADroppedImageClosesTheWizardAndReachesTheMainComponentAfterwards)
{
    const auto image = home.home.file ("photo.jpg");
    show (4, true, {}, [&] (SxInfoWizardController& w) {
        EXPECT_TRUE (w.isInterestedInFileDrag ({ image.getFullPathName() }));
        w.filesDropped ({ image.getFullPathName() }, 10, 20);
        EXPECT_TRUE (w.isClosed());
        EXPECT_TRUE (dropTarget.dropped.isEmpty());   // not while the wizard still exists
    });
    // The drop is held back while the runner is active and delivered by the time show() returns.
    EXPECT_EQ (dropTarget.dropped, juce::StringArray (image.getFullPathName()));
}

TEST_F (WizardFixture, StartupTipsUseTheFourEmbeddedPagesAndUnattendedRunsLeaveTheMarkAlone)
{
    const auto pages = startuptips::pages();
    ASSERT_EQ (pages.size(), 4u);
    for (const auto& page : pages)
    {
        EXPECT_EQ (page.getWidth(), 1360);
        EXPECT_EQ (page.getHeight(), 954);
    }
    const auto key = SxInfoWizardController::settingsKey (startuptips::identifier);
    // This runner leaves the wizard open; startuptips::show() still returns, as its result tells
    // whether the tips were shown.
    SxInfoWizardController::modalRunnerForTests() = [] (SxInfoWizardController& w) {
        EXPECT_EQ (w.getWidth(), 680);
        EXPECT_EQ (w.getNumPages(), 4);
    };
    // The second argument marks an unattended run and wins over the first, which forces the tips:
    // neither call shows them.
    EXPECT_FALSE (startuptips::show (false, true, host));
    EXPECT_FALSE (startuptips::show (true, true, host));
    // Checks for the key itself, since even a stored true would mean that the unattended runs had
    // touched the mark.
    EXPECT_FALSE (settings().containsKey (key));

    EXPECT_TRUE (startuptips::show (false, false, host));
    EXPECT_FALSE (settings().getBoolValue (key, true));
    EXPECT_FALSE (startuptips::show (false, false, host));
    EXPECT_TRUE (startuptips::show (true, false, host));
}

TEST (WizardImages, ArrowsAndDotsAreEmbeddedAtTheirSizes)
{
    struct Case { const char* name; int w, h; };
    for (const auto c : { Case { "wizard_arrow-right", 82, 60 }, Case { "wizard_arrow-right-highlight", 82, 60 },
                          Case { "wizard_arrow-left", 82, 60 }, Case { "wizard_arrow-left-highlight", 82, 60 },
                          Case { "wizard_dot-current", 18, 18 }, Case { "wizard_dot", 18, 18 } })
    {
        auto image = getUiImage (c.name);
        ASSERT_NE (image, nullptr) << c.name;
        EXPECT_EQ (image->width, c.w) << c.name;
        EXPECT_EQ (image->height, c.h) << c.name;
    }
}

TEST_F (WizardFixture, AQuitAskedForWhileTheWizardIsUpClosesIt)
{
    show (4, true, {}, [&] (SxInfoWizardController& w) {
        // The quit closes the wizard through the message loop, so messages are pumped in up to 100
        // turns of 5 ms, ending as soon as it has closed.
        ASSERT_TRUE (main->requestQuit());
        for (int i = 0; i < 100 && ! w.isClosed(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_TRUE (w.isClosed());
    });
}

TEST_F (WizardFixture, EscapeClosesTheTipsOnAnyPageAndOtherKeysDoNot)
{
    show (3, true, {}, [&] (SxInfoWizardController& w) {
        // False asks whether the wizard is anywhere among the modal components, not just the
        // foremost one.
        EXPECT_TRUE (w.isCurrentlyModal (false));
        // Returning false leaves the key unconsumed, so it can travel on to other components.
        EXPECT_FALSE (w.keyPressed (juce::KeyPress ('a')));
        EXPECT_FALSE (w.isClosed());
        EXPECT_TRUE (w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_TRUE (w.isClosed());
        EXPECT_FALSE (w.isCurrentlyModal (false));
    });
    EXPECT_EQ (runs, 1);
}

TEST_F (WizardFixture, APressOutsideTheTipsClosesThemAndOneOnThemTurnsThePage)
{
    show (3, true, {}, [&] (SxInfoWizardController& w) {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Converts a point in the main component to screen and then to peer coordinates, so that
        // JUCE's own hit testing and modal blocking decide who receives the press.
        const auto press = [&] (juce::Point<int> inMain)
        {
            // Through the window as the windowing system delivers it: down, then up.
            const auto at = peer->globalToLocal (main->localPointToGlobal (inMain).toFloat());
            const auto time = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.0f, time + 20);
        };

        press (w.getBounds().getCentre().withY (w.getY() + 100));
        EXPECT_EQ (w.getCurrentPage(), 1);
        EXPECT_FALSE (w.isClosed());

        // Five pixels in from the bottom-left corner, which is off the wizard. JUCE reports a
        // press on a blocked component to the modal one as an input attempt.
        press ({ 5, main->getHeight() - 5 });
        EXPECT_TRUE (w.isClosed());
    });
}

TEST_F (WizardFixture, TheSignUpHandsTheFieldsAddressToTheHostAndNothingWithoutAField)
{
    juce::StringArray sent;
    host.submitNewsletterEmail = [&] (const juce::String& address) { sent.add (address); };
    show (2, true, {}, [&] (SxInfoWizardController& w) {
        w.submitEmail(); // no sign-up page: nothing to send
        EXPECT_TRUE (sent.isEmpty());
        juce::TextEditor field ("email");
        // False suppresses the change notification, so only the return key below can trigger the
        // sending.
        field.setText ("  anna@example.com ", false);
        w.emailField = &field;
        w.textEditorReturnKeyPressed (field);
        // The wizard holds a plain pointer to this local field, so it must be cleared before the
        // lambda ends and the field is destroyed.
        w.emailField = nullptr;
        w.close();
    });
    // Exactly one address arrives, with the spaces around it trimmed.
    EXPECT_EQ (sent, juce::StringArray ({ "anna@example.com" }));
}
