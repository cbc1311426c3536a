#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Builds a content container file: the read-only bundle of overlay, paper
    and thumbnail pictures delivered beside the application (read by
    ContentContainer.h). The packer tool and the tests use it.

    Layout, little-endian: int64 index offset O at byte 0; the items' bytes
    from byte 8; at O the int64 index length N and N bytes of index: the
    stream form of a property set whose keys are "binaryFileVersion", one key
    per group (its value the XML property list of "Count", "Name<i>",
    "Location<i>", "Size<i>") and "<group>_optionData" for groups with options.
    From version 1 on, every item byte is scrambled with contentScrambleKey.
*/
class ContentContainerWriter
{
public:
    ContentContainerWriter() = default;

    /** 0 stores items as they are; 1 (the default) scrambles them. */
    void setVersion (int newVersion) noexcept { version = newVersion; }

    /** Appends an item to the group (created on first use, groups keep their order).
        The stored name may carry a folder part separated by backslashes. */
    void addItem (const juce::String& group, const juce::String& storedName, const juce::MemoryBlock& bytes);

    /** Sets the group's option text (whitespace-separated key and value tokens). */
    void setOptions (const juce::String& group, const juce::String& optionText);

    /** Writes the container to a temporary file beside the target, then renames it
        over the target. Fails (leaving the target alone) when the container would
        reach 2 GiB, whose offsets the reader's 32-bit fields cannot hold. */
    juce::Result writeTo (const juce::File& target) const;

    /** The container's bytes, or an empty block when it would reach 2 GiB. */
    juce::MemoryBlock build() const;

private:
    struct Item { juce::String name; juce::MemoryBlock bytes; };
    struct Group { juce::String name; std::vector<Item> items; juce::String options; bool hasItems = false; };

    Group& groupNamed (const juce::String& name);

    std::vector<Group> groups;
    int version = 1;

    JUCE_DECLARE_NON_COPYABLE (ContentContainerWriter)
};
