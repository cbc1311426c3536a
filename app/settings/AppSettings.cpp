#include "app/settings/AppSettings.h"

#include "core/AppServices.h"
#include "platform/MessageBox.h"

#include <iostream>
#include <mutex>

struct AppSettings::FailureNotice : std::enable_shared_from_this<FailureNotice>
{
    std::mutex lock;
    juce::String waiting; // posted to the message loop, not yet shown
    bool quitting = false;

    void tell (const juce::Result& failure)
    {
        {
            const std::scoped_lock hold (lock);
            if (! quitting)
            {
                const bool posted = waiting.isNotEmpty();
                waiting = failure.getErrorMessage();
                // Saves come from timers and from windows being resized or taken
                // down: a modal box there would run a loop inside them.
                if (! posted)
                    juce::MessageManager::callAsync ([self = shared_from_this()] { self->show(); });
                return;
            }
        }
        writeLine (failure.getErrorMessage());
    }

    void show()
    {
        juce::String message;
        {
            const std::scoped_lock hold (lock);
            if (quitting)
                return;
            std::swap (message, waiting);
        }
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, saveFailedTitle, message);
    }

    /** From here on failures are lines on standard error, the one still waiting for the loop too. */
    void quit()
    {
        juce::String unshown;
        {
            const std::scoped_lock hold (lock);
            quitting = true;
            std::swap (unshown, waiting);
        }
        if (unshown.isNotEmpty())
            writeLine (unshown);
    }

    static void writeLine (const juce::String& message)
    {
        std::cerr << (AppServices::get().getAppName() + ": " + message).toStdString() << std::endl;
    }
};

namespace
{
SettingsStore::Options settingsOptions (bool savesChanges)
{
    SettingsStore::Options o;
    o.millisecondsBeforeSaving = AppSettings::saveDelayMs;
    o.doNotSave = ! savesChanges;
    return o;
}
} // namespace

AppSettings::AppSettings (const juce::File& file, bool savesChanges)
    : notice (std::make_shared<FailureNotice>())
{
    auto options = settingsOptions (savesChanges);
    options.onWriteFailed = [n = notice.get()] (const juce::Result& failure) { n->tell (failure); };
    properties = std::make_unique<SettingsStore> (file, options);
}

AppSettings::~AppSettings()
{
    notice->quit();
    properties->saveIfNeeded();
    // The store's own last save still reports, to the notice that now writes lines.
    properties.reset();
}

juce::File AppSettings::defaultFile()
{
    return AppServices::get().getAppDataFolder().getChildFile (AppServices::get().getAppName() + ".plist");
}
