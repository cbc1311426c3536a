#pragma once

#include <juce_core/juce_core.h>

/** What the core library needs to know of the application it runs in: its
    names and its own folder. The application shell provides the answers; until
    it installs its own, the product's answers below hold. Tests install a fake
    that points the folder at a temporary place.
*/
class AppServices
{
public:
    virtual ~AppServices() = default;

    /** The display and folder name ("Corvella Pro"). */
    virtual juce::String getAppName() const = 0;

    /** The compact name, used for the content container's file name ("CorvellaPro"). */
    virtual juce::String getAppNameCopy() const { return getAppName(); }

    /** The application's own folder under the user's application data, created
        when missing. Swap and temporary image files live here. */
    virtual juce::File getAppDataFolder() const = 0;

    /** The process-wide instance (never null). */
    static AppServices& get();

    /** Installs an instance (not owned; it must outlive its use); null restores the default. */
    static void install (AppServices* services);
};

/** The product's own answers. */
class DefaultAppServices final : public AppServices
{
public:
    juce::String getAppName() const override;
    juce::String getAppNameCopy() const override;
    juce::File getAppDataFolder() const override;
};
