#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** What a crash report says about the machine it came from.

    The operating-system queries name the system the program really runs on:
    the type code is the framework's (juce::SystemStats::OperatingSystemType),
    and the name of a Linux system comes from /etc/os-release and uname. */
struct SystemDescription
{
    /** The framework's code of the running system. */
    static int getOperatingSystemTypeCode();

    /** The name of the running system (operatingSystemNameFor of its code). */
    static juce::String getOperatingSystemDisplayName();

    /** The name for a type code: the framework's Windows codes by their
        product names, a Linux code by the running system's own name
        (runningLinuxName), anything else "Unknown OS". */
    static juce::String operatingSystemNameFor (int typeCode);

    /** "<PRETTY_NAME of /etc/os-release>, <uname system> <release>", for
        example "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"; either
        half alone when the other cannot be read. */
    static juce::String runningLinuxName();

    /** The PRETTY_NAME of an os-release text (shell-style quoting and escapes
        removed); NAME and VERSION joined when PRETTY_NAME is missing; empty
        when neither is there. Lines that are not valid UTF-8 are skipped. */
    static juce::String prettyNameFromOsRelease (const juce::MemoryBlock& osReleaseText);

    /** The architecture names used in reports: "x64" for x86_64, "arm64" for
        aarch64, any other machine name as it stands. */
    static juce::String architectureName (const juce::String& machine);

    /** The eight lines, separated by "\r\n" (none after the last): the
        program's and the system's architecture, the processor's vendor, speed
        and logical processors, the memory size, the system's name and code. */
    static juce::String describe();
};
} // namespace platform
