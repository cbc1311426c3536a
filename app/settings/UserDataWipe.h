#pragma once

#include <juce_core/juce_core.h>

/** Empties the application's folder of user data when a version asks for it
    (GenericAppComponent::getDataResetVersion). */
namespace userdatawipe
{
/** Deletes every file below folder that is not hidden (searching its
    sub-folders, but not hidden ones), then every sub-folder directly in it that
    is not hidden, with all it holds. A link is removed as a link: nothing
    outside folder is touched. The folder itself stays. */
void clearFolder (const juce::File& folder);
} // namespace userdatawipe
