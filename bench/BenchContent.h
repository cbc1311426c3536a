#pragma once

#include "core/ContentContainer.h"

#include <cstdlib>

namespace benchcontent
{
/** Points the content lookup at the container this build packs, or at the
    folder CORVELLA_CONTENT_FOLDER names. Without textures the background
    effect skips its overlay pass, and a benchmark of the application's stack
    would measure less than the application does. */
inline void useBuiltContent()
{
    const auto* folder = std::getenv ("CORVELLA_CONTENT_FOLDER");
    setContentContainerFolder (juce::File (juce::String (folder != nullptr ? folder : CORVELLA_BUILT_CONTENT_FOLDER)));
}
} // namespace benchcontent
