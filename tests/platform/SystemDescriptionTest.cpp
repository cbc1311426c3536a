/*
 * Compares the machine description with what JUCE, uname() and /etc/os-release report on the
 * running system, so most values are worked out at run time. The architecture is expected as x64
 * outright, which ties those checks to such a build. The helpers behind the text, which name
 * system types and architectures and parse os-release, are tested apart with fixed input.
 */
#include "platform/SystemDescription.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

using platform::SystemDescription;

namespace
{
juce::String prettyName (const char* text)
{
    // The block leaves out the closing zero, so the parser has to stop at the block's size.
    return SystemDescription::prettyNameFromOsRelease (juce::MemoryBlock (text, std::strlen (text)));
}
} // namespace

TEST (SystemDescription, EightLinesInOrderWithoutAFinalBreak)
{
    const auto text = SystemDescription::describe();
    EXPECT_FALSE (text.endsWith ("\r\n"));
    // Split on the pair: no line holds a lone CR or LF.
    juce::StringArray byPair;
    // addTokens() splits at single characters, so each pair first becomes one \x01. A lone CR or
    // LF then stays inside its line, where the loop below finds it.
    byPair.addTokens (text.replace ("\r\n", "\x01"), "\x01", {});
    ASSERT_EQ (byPair.size(), 8) << text;
    EXPECT_EQ (byPair[0], "App Architecture : x64");
    EXPECT_TRUE (byPair[1].startsWith ("CPU Vendor : "));
    EXPECT_TRUE (byPair[2].startsWith ("CPU Speed : ") && byPair[2].endsWith (" mhz"));
    EXPECT_EQ (byPair[3], "CPU Num of Cores/Threads : " + juce::String (juce::SystemStats::getNumCpus()));
    EXPECT_EQ (byPair[4], "Memory Size : " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " mbs");
    // Entries 5 and 7, the system's name and type, are checked in NamesTheRealSystem.
    EXPECT_EQ (byPair[6], "OS Architecture : x64");
    for (const auto& line : byPair)
        EXPECT_FALSE (line.containsAnyOf ("\r\n")) << line;
}

TEST (SystemDescription, NamesTheRealSystem)
{
    const auto text = SystemDescription::describe();
    // The running kernel, never a Windows name.
    utsname names {};
    ASSERT_EQ (uname (&names), 0);
    const auto name = SystemDescription::getOperatingSystemDisplayName();
    EXPECT_TRUE (name.contains ("Linux " + juce::String (names.release))) << name;
    EXPECT_FALSE (name.containsIgnoreCase ("windows")) << name;
    // The breaks on both sides make this match a whole line, not a part of one.
    EXPECT_TRUE (text.contains ("\r\nOS Name : " + name + "\r\n")) << text;
    EXPECT_EQ (SystemDescription::getOperatingSystemTypeCode(), (int) juce::SystemStats::Linux);
    EXPECT_TRUE (text.endsWith ("\r\nOS Type : " + juce::String ((int) juce::SystemStats::Linux))) << text;

    // The distribution's own name, as os-release gives it.
    juce::MemoryBlock osRelease;
    if (juce::File ("/etc/os-release").loadFileAsData (osRelease))
    {
        const auto pretty = SystemDescription::prettyNameFromOsRelease (osRelease);
        EXPECT_TRUE (pretty.isNotEmpty());
        // The distribution comes first and the kernel after it, as in "Debian GNU/Linux 12
        // (bookworm), Linux " and the release.
        EXPECT_TRUE (name.startsWith (pretty + ", ")) << name;
    }
}

TEST (SystemDescription, TypeCodesMapToNames)
{
    using Os = juce::SystemStats::OperatingSystemType;
    struct Case
    {
        int code;
        const char* name;
    };
    // Codes outside the named Windows versions, 0 among them, give "Unknown OS" and not an empty
    // name.
    const Case cases[] = {
        { Os::Windows10, "Windows 10" },  { Os::Windows8_1, "Windows 8.1" }, { Os::Windows8_0, "Windows 8" },
        { Os::Windows7, "Windows 7" },    { Os::WinVista, "Windows Vista" }, { Os::WinXP, "Windows XP" },
        { Os::Win2000, "Windows 2000" },  { Os::MacOS_13, "Unknown OS" },    { 0, "Unknown OS" },
        { 16657, "Unknown OS" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SystemDescription::operatingSystemNameFor (c.code), c.name) << c.code;
    // Linux has no fixed name: its code is answered with that of the running system.
    EXPECT_EQ (SystemDescription::operatingSystemNameFor (Os::Linux), SystemDescription::runningLinuxName());
}

TEST (SystemDescription, OsReleaseIsReadLikeTheShellReadsIt)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    // PRETTY_NAME wins over NAME, and the first of two counts. Without it, NAME and VERSION are
    // joined by a blank, as in "Alpine 3.19", or NAME stands alone; with neither, the result is
    // empty. Quotes, escapes and a final carriage return are taken off, and a commented line does
    // not count.
    const Case cases[] = {
        { "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "Debian GNU/Linux 12 (bookworm)" },
        { "PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39" },
        { "PRETTY_NAME=Arch\r\n", "Arch" },
        { "# PRETTY_NAME=commented\nNAME=Alpine\nVERSION=\"3.19\"\n", "Alpine 3.19" },
        { "PRETTY_NAME=\"say \\\"hi\\\"\"\n", "say \"hi\"" },
        { "PRETTY_NAME=first\nPRETTY_NAME=second\n", "first" },
        { "ID=none\n", "" },
        { "", "" },
        // A line that is not UTF-8 is skipped, never decoded.
        { "PRETTY_NAME=\"bad \xc0\xaf\"\nNAME=Good\n", "Good" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (prettyName (c.text), juce::String (juce::CharPointer_UTF8 (c.name))) << c.text;
}

TEST (SystemDescription, ArchitectureNames)
{
    EXPECT_EQ (SystemDescription::architectureName ("x86_64"), "x64");
    EXPECT_EQ (SystemDescription::architectureName ("aarch64"), "arm64");
    // A machine name without a translation is passed through unchanged.
    EXPECT_EQ (SystemDescription::architectureName ("riscv64"), "riscv64");
}
