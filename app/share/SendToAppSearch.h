#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where "Send To..." looks for the maker's other programs, and which of them
    it may offer.

    A program is offered only when all of these hold, because starting it runs
    whatever the file holds with the user's rights:
    - its file name is on the allow-list (exact, case and all);
    - it lies directly in the folder (no sub-folders), is a plain file (not a
      link) and executable;
    - neither the folder nor the file can be changed by other users: each
      belongs to root or to the user running us, and neither is group- or
      world-writable;
    - it is not this running program (compared by device and inode, so another
      path to the same file does not slip through). */
struct SendToAppSearch
{
    juce::File folder;
    juce::StringArray allowedNames;
    juce::File ownExecutable;

    /** The program-files folder's "Vantoro Software" folder, the product's
        allow-list and the running executable. */
    static SendToAppSearch standard();

    /** The programs to offer, sorted by path (the listing's order is the file
        system's, which differs between machines). */
    std::vector<juce::File> run() const;

    /** The icon kept beside a program: "<file name>.png" in its folder, decoded
        through the image formats' pixel limit and no larger than maxIconBytes;
        a null image when there is none (Linux programs carry no icon of their own). */
    static juce::Image iconFor (const juce::File& program);

    /** True when the path belongs to root or to us and is neither group- nor
        world-writable; a folder must be a folder, anything else a plain file
        (a link is refused, not followed). */
    static bool isSafeFromOthers (const juce::File& path, bool folder);

    static constexpr juce::int64 maxIconBytes = 1 << 20;
};
