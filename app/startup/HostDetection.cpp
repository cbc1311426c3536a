/*
 * Works out which host started the program by matching words in a text, either the plug-in's start
 * text or the parent process's executable path. detect() picks the text, kindOfHostText() turns it
 * into a number, and isHostMode() tests that number against a single kind or a group.
 */
#include "app/startup/HostDetection.h"

#include "platform/Processes.h"

juce::String HostDetection::parentExecutableFromProc()
{
    const auto parent = platform::Processes::parentOf (platform::Processes::currentId());
    if (parent <= 0)
        return {};
    return platform::Processes::executableOf (parent).getFullPathName();
}

int HostDetection::detect (const juce::String& commandLine, const ParentLookup& parent)
{
    if (commandLine == "photoshop ")
        return kindOfHostText (commandLine);
    return kindOfHostText (parent ? parent() : juce::String());
}

int HostDetection::kindOfHostText (const juce::String& hostText)
{
    if (hostText.isEmpty())
        return standalone;

    // The file name without its extension; a backslash is an ordinary character in a Linux name.
    auto baseName = hostText.fromLastOccurrenceOf ("/", false, false);
    if (baseName.containsChar ('.'))
        baseName = baseName.upToLastOccurrenceOf (".", false, false);

    // The order decides when a path holds several names: one with both "lightroom" and "photoshop"
    // counts as lightroom.
    if (hostText.containsIgnoreCase ("lightroom"))
        return lightroom;
    if (hostText.containsIgnoreCase ("photoshop"))
        return handOverPhotoshop;
    if (hostText.containsIgnoreCase ("paintShop"))
        return paintShop;
    // Exact and case-sensitive on the file name alone, so /opt/Photo.bin matches but
    // /home/Photos/viewer does not.
    if (baseName == "Photo")
        return photo;
    if (hostText.containsIgnoreCase ("Affinity"))
        return photo;
    return standalone;
}

bool HostDetection::isHostMode (int hostKind, int kind)
{
    switch (kind)
    {
        case 1:
            return hostKind == 2 || hostKind == 3 || hostKind == 4 || hostKind == 8 || hostKind == 9 || hostKind == 10;
        case 7:
            return hostKind == 5 || hostKind == 6;
        default:
            return hostKind == kind;
    }
}
