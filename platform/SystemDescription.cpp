/*
 * Builds a plain-text summary of the machine from the framework's statistics, uname and the
 * os-release files. The system's name is found by turning the framework's type code into text; for
 * Linux that leads on to the distribution's name and the kernel's release. Nothing is cached, so
 * each request for the Linux name reads the files again. A source that can't be read shortens the
 * text or leaves it empty instead of raising an error.
 */
#include "platform/SystemDescription.h"

#include "platform/StrictUtf8.h"

#include <sys/utsname.h>

namespace platform
{
namespace
{
// Far beyond any os-release file; a larger one is not read.
constexpr juce::int64 largestOsRelease = 64 * 1024;

// On the two named targets the answer is fixed when the program is built, so it tells what the
// program was compiled for, not what the kernel reports. Other targets fall back to uname, and to
// an empty string when that fails.
juce::String programMachine()
{
   #if defined(__x86_64__)
    return "x86_64";
   #elif defined(__aarch64__)
    return "aarch64";
   #else
    utsname names {};
    return ::uname (&names) == 0 ? stringFromUtf8OrLatin1 (names.machine) : juce::String();
   #endif
}

/** An os-release value: unquoted, with the backslash escapes of its
    shell-like syntax resolved. */
juce::String unquote (const juce::String& raw)
{
    auto value = raw.trim();
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one. Quotes are removed only as a matching pair.
    if (value.length() >= 2 && (value.startsWithChar ('"') || value.startsWithChar ('\''))
        && value.getLastCharacter() == value[0])
        value = value.substring (1, value.length() - 1);

    juce::String result;
    for (int i = 0; i < value.length(); ++i)
    {
        // Skips the backslash so that the character after it is copied as it stands: a\"b becomes
        // a"b. A backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.length())
            ++i;
        result += juce::String::charToString (value[i]);
    }
    return result.trim();
}
} // namespace

int SystemDescription::getOperatingSystemTypeCode()
{
    return (int) juce::SystemStats::getOperatingSystemType();
}

juce::String SystemDescription::getOperatingSystemDisplayName()
{
    return operatingSystemNameFor (getOperatingSystemTypeCode());
}

juce::String SystemDescription::operatingSystemNameFor (int typeCode)
{
    using Os = juce::SystemStats::OperatingSystemType;
    switch (typeCode)
    {
        case Os::Windows10:    return "Windows 10";
        case Os::Windows8_1:   return "Windows 8.1";
        case Os::Windows8_0:   return "Windows 8";
        case Os::Windows7:     return "Windows 7";
        case Os::WinVista:     return "Windows Vista";
        case Os::WinXP:        return "Windows XP";
        case Os::Win2000:      return "Windows 2000";
        case Os::Linux:
        {
            // This name is empty only when neither an os-release file nor uname gave anything.
            const auto name = runningLinuxName();
            return name.isNotEmpty() ? name : juce::String ("Linux");
        }
        default:               return "Unknown OS";
    }
}

juce::String SystemDescription::runningLinuxName()
{
    juce::String distribution;
    const juce::File osRelease ("/etc/os-release");
    const juce::File fallback ("/usr/lib/os-release");
    // The order matters: the second file is tried only when the first is missing, too large,
    // unreadable or holds no usable name.
    for (const auto& file : { osRelease, fallback })
    {
        // The size is checked before loading, so an oversized file never gets into memory.
        if (! file.existsAsFile() || file.getSize() > largestOsRelease)
            continue;
        juce::MemoryBlock text;
        if (file.loadFileAsData (text))
            distribution = prettyNameFromOsRelease (text);
        if (distribution.isNotEmpty())
            break;
    }

    juce::String kernel;
    utsname names {};
    if (::uname (&names) == 0)
        kernel = (stringFromUtf8OrLatin1 (names.sysname) + " " + stringFromUtf8OrLatin1 (names.release)).trim();

    if (distribution.isEmpty())
        return kernel;
    // With both halves present they are joined by a comma; without a kernel name the distribution
    // stands alone, with no trailing comma.
    return kernel.isEmpty() ? distribution : distribution + ", " + kernel;
}

juce::String SystemDescription::prettyNameFromOsRelease (const juce::MemoryBlock& osReleaseText)
{
    juce::StringPairArray values;
    const auto* bytes = static_cast<const char*> (osReleaseText.getData());
    const auto size = osReleaseText.getSize();
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && bytes[end] != '\n')
            ++end;
        // Each line is decoded by itself, so one with malformed bytes is lost without taking the
        // rest of the file with it.
        if (const auto line = strictUtf8Text (bytes + start, end - start))
        {
            const auto trimmed = line->trim();
            const int equals = trimmed.indexOfChar ('=');
            // indexOfChar gives -1 for a line without '=' and 0 for one with no key before it;
            // both are skipped, as are comment lines.
            if (! trimmed.startsWithChar ('#') && equals > 0)
            {
                const auto key = trimmed.substring (0, equals).trim();
                if (! values.containsKey (key))
                    values.set (key, unquote (trimmed.substring (equals + 1)));
            }
        }
        // Steps over the newline. When the last line has none, end equals size and start becomes
        // size + 1, which still ends the loop.
        start = end + 1;
    }

    const auto pretty = values["PRETTY_NAME"];
    if (pretty.isNotEmpty())
        return pretty;
    // A missing key reads as an empty string, and trim removes the joining space left beside it.
    // With both missing the result is empty, which makes runningLinuxName go on to its next file.
    return (values["NAME"] + " " + values["VERSION"]).trim();
}

juce::String SystemDescription::architectureName (const juce::String& machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return "x64";
    if (machine == "aarch64" || machine == "arm64")
        return "arm64";
    return machine;
}

juce::String SystemDescription::describe()
{
    utsname names {};
    // This is the kernel's machine name, asked for separately from programMachine, so the two
    // architecture lines of the report can differ.
    const auto systemMachine = ::uname (&names) == 0 ? stringFromUtf8OrLatin1 (names.machine) : juce::String();

    juce::StringArray lines;
    lines.add ("App Architecture : " + architectureName (programMachine()));
    lines.add ("CPU Vendor : " + juce::SystemStats::getCpuVendor());
    lines.add ("CPU Speed : " + juce::String (juce::SystemStats::getCpuSpeedInMegahertz()) + " mhz");
    lines.add ("CPU Num of Cores/Threads : " + juce::String (juce::SystemStats::getNumCpus()));
    lines.add ("Memory Size : " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " mbs");
    lines.add ("OS Name : " + getOperatingSystemDisplayName());
    lines.add ("OS Architecture : " + architectureName (systemMachine));
    lines.add ("OS Type : " + juce::String (getOperatingSystemTypeCode()));
    return lines.joinIntoString ("\r\n");
}
} // namespace platform
