// Saves a large project over the file named by its first argument, for a test
// that kills this process half-way through the write.
#include "app/document/ProjectFiles.h"

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    SxPropertySet set;
    const juce::String filler = juce::String::repeatedString ("0123456789abcdef", 1 << 16); // 1 MB
    for (int i = 0; i < 256; ++i)
        set.setValue ("filler" + juce::String (i), filler);

    return projectfiles::writeProjectFile (juce::File (juce::CharPointer_UTF8 (argv[1])), set).wasOk() ? 0 : 1;
}
