#include "HostileXml.h"

namespace testsupport
{
const std::vector<HostileXml>& hostileXmlInputs()
{
    static const std::vector<HostileXml> inputs {
        // The framework's entity expansion never ends; its memory climbs.
        { "xml-entity-loop.xml", R"(<!DOCTYPE r [<!ENTITY e "ab;c&d">]><r>&e;</r>)", 0 },
        // Expanding this recurses until the stack overflows.
        { "xml-entity-recursion.xml", R"(<!DOCTYPE r [<!ENTITY a "1"> <!ENTITY e "&xxxxe;">]><r>&e;</r>)", 0 },
        // Markup and a processing instruction arriving through an entity.
        { "xml-entity-markup-instruction.xml",
          R"(<!DOCTYPE r [<!ENTITY a "1"> <!ENTITY b "2"> <!ENTITY e "<a>x&<zzlt;?p?>y</a>">]><r>&e;</r>)", 0 },
        // The framework reads past the end of the text.
        { "xml-truncated-char-ref.xml", "<a><b>&#x", 2 },
        // The framework reads the named file to its end, which never comes.
        { "settings-doctype-system-dev-zero.xml", R"(<!DOCTYPE r SYSTEM "/dev/zero"><PROPERTIES>&e;</PROPERTIES>)", 0 },
        // A stored value the framework's settings file re-parsed on every save.
        { "settings-value-entity-loop.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
          "  <VALUE name=\"hostile\" val=\"&lt;!DOCTYPE r [&lt;!ENTITY e &quot;ab;c&amp;d&quot;&gt;]&gt;&lt;r&gt;&amp;e;&lt;/r&gt;\"/>\n"
          "</PROPERTIES>\n", 4 },
        // Numeric references to what is not a character.
        { "xml-char-ref-surrogate.xml", "<r>&#xD800;</r>", 1 },
        { "xml-char-ref-out-of-range.xml", "<r v=\"&#x110000;\">&#12a;</r>", 0 },
    };
    return inputs;
}

juce::File fuzzRegressionFolder()
{
    return juce::File (CORVELLA_TEST_DATA_FOLDER).getChildFile ("fuzz-regressions");
}
} // namespace testsupport
