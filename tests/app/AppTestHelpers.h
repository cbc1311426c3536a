#pragma once

#include "TestSupport.h"
#include "app/CorvellaAppComponent.h"
#include "app/QeltMainWindow.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace apptest
{
/** A fresh home with the application's folder in it, installed while it lives. */
struct FreshHome
{
    FreshHome()
        : h ("HOME", home.path().getFullPathName()),
          c ("XDG_CONFIG_HOME", home.file (".config").getFullPathName())
    {
    }
    juce::File settingsFile() const { return services.getAppDataFolder().getChildFile ("Corvella Pro.plist"); }

    testsupport::TempFolder home;
    testsupport::ScopedEnvironment h, c;
    testsupport::FakeAppServices services;
};

/** A product component started as the window starts it, with a parent of the test's choosing. */
inline std::unique_ptr<CorvellaAppComponent> startedComponent (const juce::String& commandLine = {},
                                                               const juce::String& parent = "/usr/bin/bash")
{
    auto c = std::make_unique<CorvellaAppComponent>();
    c->setStartCommandLine (commandLine);
    c->parentLookup = [parent] { return parent; };
    c->initialise();
    return c;
}

/** The product's main window, opened on a fresh home for each test; main is its
    main component as the type the test works with. Fixtures that add members
    call SetUp and TearDown of this class around their own steps. */
template <class Main = GenericAppComponent>
struct MainWindowTest : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_unique<QeltMainWindow> (startedComponent());
        main = dynamic_cast<Main*> (window->getMainComponent());
        ASSERT_NE (main, nullptr);
    }
    void TearDown() override { window.reset(); }

    FreshHome home;
    std::unique_ptr<QeltMainWindow> window;
    Main* main = nullptr;
};

/** The main window with a photograph file on disk to open. The layers' panels
    are taken down before the window goes, as the application does on quit. */
template <class Main = GenericAppComponent>
struct PhotoWindowTest : MainWindowTest<Main>
{
    void TearDown() override
    {
        for (auto* layer : this->main->getLayerManager()->getLayers())
            layer->removeControls();
        MainWindowTest<Main>::TearDown();
    }

    /** Writes picture as the photograph file; true on success. */
    bool writePhoto (const juce::Image& picture)
    {
        photo = this->home.home.file ("photo.png");
        return testsupport::writePng (picture, photo);
    }

    juce::File photo;
};

/** A click on one of the window's buttons as the mouse comes up on it: the
    click callback set where the button was made runs at once. */
inline void click (juce::Component* widget)
{
    auto* button = dynamic_cast<juce::Button*> (widget);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->onClick != nullptr) << button->getName();
    button->onClick();
}

/** The window state the main window stored ("windowSavedState"). */
inline juce::String storedWindowState (QeltMainWindow& window)
{
    return window.getMainComponent()->getUserSettings().getValue ("windowSavedState");
}

/** Runs the message loop until done answers true; false when the time ran out first. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** A chooser that answers from a list, front first; empty (cancelled) when it runs out. */
struct ScriptedChoosers final : FileChoosers
{
    juce::StringArray answers;
    int asked = 0;
    juce::String next()
    {
        ++asked;
        if (answers.isEmpty())
            return {};
        auto a = answers[0];
        answers.remove (0);
        return a;
    }
    juce::String chooseImageToOpen() override { return next(); }
    juce::String chooseImageToSave (const juce::File&) override { return next(); }
    juce::String chooseProjectToOpen (const juce::String&) override { return next(); }
    juce::String chooseProjectToSave (const juce::String& extension, const juce::File& photo) override
    {
        suggestedProjects.add (suggestedProjectFile (photo, {}, extension).getFullPathName());
        return next();
    }
    /** What each project save suggested (with no project folder chosen before). */
    juce::StringArray suggestedProjects;
};
} // namespace apptest
