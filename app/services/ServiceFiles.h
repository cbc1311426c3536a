#pragma once

#include "core/SxPropertyValues.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

/** What the news and the notifications share: the rules for names a server
    hands us, their small property-set files and their pictures. */
namespace servicefiles
{
/** Whether a server-given name or identifier may become part of a file name:
    1 to 100 characters from [0-9A-Za-z_-]. Anything else (a '/', "..", a
    blank, a letter outside ASCII) is refused, so no server text can name a
    file outside the service's own folder. */
bool isSafeName (const juce::String& name);

/** The lines of a server's list, split at LF, CR LF or CR; empty lines skipped. */
juce::StringArray splitListLines (const juce::String& text);

/** The text after an address's last '/', up to its last '.' (the whole last
    segment when it has none): "https://host/n/12.news" gives "12". */
juce::String nameFromUrl (const juce::String& url);

/** The decimal number a name starts with (0 when it starts otherwise). */
int leadingNumber (const juce::String& name);

/** A comma-separated list split into trimmed entries (empty entries kept). */
juce::StringArray splitEntries (const juce::String& list);

/** Whether the product identifier (lower-cased, trimmed) contains any entry
    (lower-cased, trimmed); an empty entry is contained in every identifier. */
bool containsAnyEntry (const juce::String& productId, const juce::StringArray& entries);

/** Server text as a string: only valid UTF-8 is taken (other bytes give empty). */
juce::String textFromBody (const std::string& body);

/** A property set from the XML text of a server or a file (through the
    hostile-input parser); false, leaving `set` empty, when it doesn't parse. */
bool readPropertySet (const juce::String& xmlText, SxPropertyValues& set);
bool readPropertySetFile (const juce::File& file, SxPropertyValues& set);

/** Writes the set's XML form (UTF-8, lines wrapped at 60) through a temporary
    file and a rename; the folder is created when missing. */
juce::Result writePropertySetFile (const juce::File& file, const SxPropertyValues& set);

/** A picture as stored under "image": JPEG at quality 0.8 in JUCE's
    memory-block base-64 text. Empty for an empty picture. */
juce::String encodePicture (const juce::Image& picture);
/** The counterpart; the null image when the text or the picture is bad. */
juce::Image decodePicture (const juce::String& text);
/** Decodes downloaded bytes through the program's own decoders (which refuse
    pictures beyond their pixel limit); the null image on failure. */
juce::Image decodePictureBytes (const std::string& bytes);

/** The plain files directly in folder whose names match the wildcard, sorted by name. */
std::vector<juce::File> listFilesSorted (const juce::File& folder, const juce::String& wildcard);
} // namespace servicefiles
