#include "HostileXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// The framework's XML parser hangs, overflows its stack or reads past the end
// on hostile text, and its settings class re-parses every value when it
// saves: the program's own code reaches neither (tests and benchmarks
// compare against them, fuzz targets may too).
TEST (XmlReaderRules, NoCodeOutsideSafeXmlUsesTheFrameworksParserOrSettingsClass)
{
    namespace fs = std::filesystem;
    const fs::path root = testsupport::fuzzRegressionFolder().getParentDirectory().getParentDirectory()
                              .getParentDirectory().getFullPathName().toStdString();
    const char* areas[] = { "platform", "core", "imaging", "kit", "layers", "workspace", "app",
                            "filters", "drawing", "plugin", "tools", "resources" };
    // The framework's property set searches its keys one by one: a file of n keys
    // costs n² to read into it. Keyed values live in SxPropertyValues.
    const char* forbidden[] = { "parseXML", "XmlDocument", "PropertiesFile", "getXmlValue", "juce::PropertySet" };
    int filesRead = 0;
    for (const auto* area : areas)
    {
        if (! fs::exists (root / area))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator (root / area))
        {
            const auto extension = entry.path().extension().string();
            if (! entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            const auto relative = fs::relative (entry.path(), root).generic_string();
            if (relative == "core/SafeXml.cpp" || relative == "core/SafeXml.h")
                continue;
            std::ifstream in (entry.path());
            std::stringstream text;
            text << in.rdbuf();
            ++filesRead;
            for (const auto* word : forbidden)
                EXPECT_EQ (text.str().find (word), std::string::npos) << relative << " uses " << word;
        }
    }
    EXPECT_GT (filesRead, 100);
}
