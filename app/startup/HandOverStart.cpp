/*
 * Checks that the plug-in's request can be used before the run goes on. Both files are first
 * probed for update access, then the image file is opened again to read its header, and each
 * failure becomes a message naming the file concerned.
 */
#include "app/startup/HandOverStart.h"

#include <cstdio>

platform::HandOverFiles HandOverStart::files() { return platform::HandOverFiles::inLocalApplicationData(); }

bool HandOverStart::opensForUpdate (const juce::File& file)
{
    // This mode neither creates a missing file nor truncates an existing one, so the probe leaves
    // the request intact.
    std::FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "r+b");
    if (f == nullptr)
        return false;
    std::fclose (f);
    return true;
}

juce::Result HandOverStart::checkAndReadHeader (const platform::HandOverFiles& files, Header& header)
{
    const auto cannotOpen = [] (const juce::File& f)
    {
        return juce::Result::fail ("started by the filter plug-in, but its hand-over file \"" + f.getFullPathName()
                                   + "\" cannot be opened for reading and writing");
    };
    if (! opensForUpdate (files.flag))
        return cannotOpen (files.flag);
    if (! opensForUpdate (files.image))
        return cannotOpen (files.image);

    juce::FileInputStream in (files.image);
    if (! in.openedOk())
        return cannotOpen (files.image);
    // Read into a local first, so a damaged file leaves the caller's header unchanged.
    Header read;
    if (auto result = platform::HandOverCodec::readRequestHeader (in, read.name, read.actionLength); ! result)
        return juce::Result::fail ("started by the filter plug-in, but its hand-over file \"" + files.image.getFullPathName()
                                   + "\" is damaged: " + result.getErrorMessage());
    header = std::move (read);
    return juce::Result::ok();
}
