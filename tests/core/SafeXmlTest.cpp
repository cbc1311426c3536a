#include "TestSupport.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

// Each of these would hang JUCE's parser or must still parse; none may hang.
TEST (SafeXml, ProcessingInstructionsAfterTheDeclarationAreRefused)
{
    struct Case { const char* text; bool parses; };
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b=\"1\"/>", true },
        { "  <a><b>text</b></a>", true },
        { "<a>t<?x?>u</a>", false },
        { "<?xml version=\"1.0\"?><a>t<?x?>u</a>", false },
        { "<?xml version=\"1.0\"", false },
        { "<a>", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseXmlText (c.text) != nullptr, c.parses) << c.text;
}

TEST (SafeXml, AChildSetHoldingAProcessingInstructionReadsAsEmpty)
{
    SxPropertySet parent;
    parent.setValue ("child", "<plist><dict><key>k</key><string>v</string></dict>x<?y?>z</plist>");
    EXPECT_TRUE (getChildSetProperty (parent, "child").getAllProperties().size() == 0);
}

TEST (SafeXml, FilesAreReadAndMissingFilesGiveNull)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("a.xml");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<root x=\"2\"/>"));
    const auto xml = parseXmlFile (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("x"), 2);
    EXPECT_EQ (parseXmlFile (folder.file ("missing.xml")), nullptr);
}
