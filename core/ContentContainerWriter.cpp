/*
 * Collects named groups of items and option text in memory, then lays them out as one container
 * file. Items are written first, so that their places are known when the index listing them
 * follows, and the index offset at byte 0 is filled in last. build() leaves the writer unchanged
 * and returns an empty block when the size limit is reached, which writeTo() turns into a failure
 * before it touches the target.
 */
#include "core/ContentContainerWriter.h"
#include "platform/FileReplace.h"

#include "core/ContentContainer.h"
#include "core/SxPropertySet.h"

#include <limits>

namespace
{
constexpr juce::int64 headerSize = 8; // the int64 index offset that opens the file
} // namespace

// The reference points into the vector, so use it before another group is added, which may move
// them all.
ContentContainerWriter::Group& ContentContainerWriter::groupNamed (const juce::String& name)
{
    for (auto& group : groups)
        if (group.name == name)
            return group;
    groups.push_back ({ name, {}, {}, false });
    return groups.back();
}

void ContentContainerWriter::addItem (const juce::String& group, const juce::String& storedName, const juce::MemoryBlock& bytes)
{
    auto& g = groupNamed (group);
    g.hasItems = true;
    g.items.push_back ({ storedName, bytes });
}

void ContentContainerWriter::setOptions (const juce::String& group, const juce::String& optionText)
{
    // hasItems is left as it is, so a group with options alone gets no item table in the index.
    groupNamed (group).options = optionText;
}

juce::MemoryBlock ContentContainerWriter::build() const
{
    constexpr juce::int64 limit = std::numeric_limits<juce::int32>::max();

    juce::MemoryOutputStream body;
    body.writeInt64 (0); // patched with the index offset below

    struct Placed { juce::int64 location; size_t size; };
    // Runs parallel to groups: placements[g][i] is where groups[g].items[i] was written.
    std::vector<std::vector<Placed>> placements;

    for (auto& group : groups)
    {
        auto& placed = placements.emplace_back();
        for (auto& item : group.items)
        {
            auto location = (juce::int64) body.getPosition();
            // Scrambling works in place, so it is done on a copy; otherwise a second build() would
            // undo the first one's pass.
            juce::MemoryBlock bytes (item.bytes);
            if (version > 0)
                xorBytes (contentScrambleKey, bytes.getData(), bytes.getSize());
            body.write (bytes.getData(), bytes.getSize());
            placed.push_back ({ location, item.bytes.getSize() });
            if ((juce::int64) body.getPosition() >= limit)
                return {};
        }
    }

    // Index pairs: the version, then each group with items, then its options.
    SxPropertySet index;
    setIntProperty (index, "binaryFileVersion", version);
    for (size_t g = 0; g < groups.size(); ++g)
    {
        auto& group = groups[g];
        if (group.hasItems)
        {
            SxPropertySet table;
            setIntProperty (table, "Count", (int) group.items.size());
            for (size_t i = 0; i < group.items.size(); ++i)
            {
                auto n = juce::String ((int) i);
                setStringProperty (table, "Name" + n, group.items[i].name);
                setStringProperty (table, "Location" + n, juce::String (placements[g][i].location));
                setStringProperty (table, "Size" + n, juce::String ((juce::int64) placements[g][i].size));
            }
            setChildSetProperty (index, group.name, table);
        }
        if (group.options.isNotEmpty())
            setStringProperty (index, group.name + "_optionData", group.options);
    }
    const auto indexBytes = index.writeToMemory();

    // Items of 10 and 20 bytes put the index at 8 + 10 + 20 = 38.
    const auto indexOffset = (juce::int64) body.getPosition();
    body.writeInt64 ((juce::int64) indexBytes.getSize());
    body.write (indexBytes.getData(), indexBytes.getSize());
    if ((juce::int64) body.getPosition() >= limit)
        return {};

    juce::MemoryBlock result (body.getData(), body.getDataSize());
    // An offset of 300 becomes the bytes 44 and 1, then six zeros.
    auto* header = static_cast<char*> (result.getData());
    for (int i = 0; i < (int) headerSize; ++i) // little-endian, like every integer of the file
        header[i] = (char) ((juce::uint64) indexOffset >> (8 * i));
    return result;
}

juce::Result ContentContainerWriter::writeTo (const juce::File& target) const
{
    auto bytes = build();
    // Even without groups a container has its header and index, so an empty block can only mean
    // the limit.
    if (bytes.isEmpty())
        return juce::Result::fail ("The content would reach 2 GiB, more than a container can address");

    return platform::replaceFileWithData (target, bytes.getData(), bytes.getSize());
}
