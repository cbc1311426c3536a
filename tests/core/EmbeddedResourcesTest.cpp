/*
 * Tests three ways of finding data compiled into the program: resource tables searched by name, a
 * registry that joins several tables, and a named table searched by hash. Small generated test
 * tables supply known entries, among them one that is not a picture. The tables and the registry
 * ignore case in names, while the hashed table demands an exact match. Images are decoded anew for
 * each request, so a caller may change what it receives.
 */
#include "core/resources/EmbeddedResources.h"

#include "testUiTable.h"

#include <gtest/gtest.h>

#include <cstring>

// The definitions are linked in from elsewhere. Without extern a const object at namespace scope
// would be local to this file.
extern const ResourceTable testUiTable;
extern const ResourceTable testWizardTable;
extern const ResourceTable testGrainTable;
extern const ResourceTable testPaletteTable;
extern const ResourceTable testNamedTable;

TEST (ResourceTables, GeneratedInListOrderWithNamedConstants)
{
    ASSERT_EQ (testUiTable.numEntries, 3);
    EXPECT_STREQ (testUiTable.entries[0].name, "ui_arrow-right");
    EXPECT_STREQ (testUiTable.entries[1].name, "ImageListBorder");
    // The pointers themselves are compared: the named constant and the table entry must refer to
    // the same bytes. The hyphen of the entry's name becomes an underscore in the constant, since
    // an identifier cannot contain one.
    EXPECT_EQ (testUiTable.entries[0].data, testUiTableData::ui_arrow_right);
    EXPECT_EQ (testUiTable.entries[0].size, testUiTableData::ui_arrow_rightSize);
    EXPECT_EQ (std::memcmp (testUiTableData::ui_arrow_right, "\x89PNG", 4), 0);

    ASSERT_EQ (testPaletteTable.numEntries, 2);
    EXPECT_STREQ (testPaletteTable.entries[0].name, "Skin Tone Olive.cvz"); // a folder is taken in name order
    EXPECT_STREQ (testPaletteTable.entries[1].name, "Skin Tone Olive.jpg");
}

TEST (ResourceTables, LookupsIgnoreCaseAndCompareWholeNames)
{
    struct Case { const char* name; const ResourceTable* table; int expectedIndex; };
    // An expectedIndex of -1 stands for a miss. The misses include a name with an added extension,
    // a mere beginning of a name and an empty name, so neither prefixes nor stems may match.
    for (auto c : { Case { "UI_ARROW-RIGHT", &testUiTable, 0 }, Case { "imagelistborder", &testUiTable, 1 },
                    Case { "ui_arrow-right.png", &testUiTable, -1 }, Case { "ui_arrow", &testUiTable, -1 },
                    Case { "Skin Tone Olive.jpg", &testPaletteTable, 1 }, Case { "Skin Tone Olive", &testPaletteTable, -1 },
                    Case { "", &testUiTable, -1 } })
    {
        // Neither start value is a possible result of a miss, so the checks prove that a failed
        // lookup writes both outputs. The pointer is only compared, never read through.
        const void* data = reinterpret_cast<const void*> (1);
        int size = -1;
        resourcetables::getResource (*c.table, c.name, data, size);
        if (c.expectedIndex < 0)
        {
            EXPECT_EQ (data, nullptr) << c.name;
            EXPECT_EQ (size, 0) << c.name;
        }
        else
        {
            EXPECT_EQ (data, c.table->entries[c.expectedIndex].data) << c.name;
            EXPECT_EQ (size, c.table->entries[c.expectedIndex].size) << c.name;
        }
    }
}

TEST (ResourceTables, EveryImageLookupReturnsAFreshImage)
{
    auto a = resourcetables::getImage (testUiTable, "ui_arrow-right");
    auto b = resourcetables::getImage (testUiTable, "Ui_Arrow-Right");
    ASSERT_TRUE (a && b);
    EXPECT_NE (a.get(), b.get());
    EXPECT_EQ (a->getReferenceCount(), 1);
    EXPECT_EQ (a->width, 3);
    EXPECT_EQ (a->height, 2);
    // Clearing a pixel in one image must not show in the other, which proves that they share no
    // pixels as well as being different objects.
    a->setPixel (0, 0, 0);
    EXPECT_NE (b->getPixel (0, 0), 0u);

    auto grey = resourcetables::getAlphaImage (testUiTable, "ImageListBorder");
    ASSERT_TRUE (grey);
    EXPECT_EQ (grey->width, 2);
    // "broken" is an entry whose data cannot be decoded and "absent" is no entry at all. Both give
    // a null image.
    EXPECT_FALSE (resourcetables::getImage (testUiTable, "broken"));
    EXPECT_FALSE (resourcetables::getImage (testUiTable, "absent"));
}

TEST (ResourceRegistry, HoldsInterfaceImagesThenWizardPagesThenGrain)
{
    ResourceRegistry registry;
    registry.registerTable (testUiTable);
    registry.registerTable (testWizardTable);
    registry.registerTable (testGrainTable);
    // The order of registration decides the order of entries: three from the interface table, then
    // one wizard page, then one grain texture. Index 3 below is therefore the wizard page.
    EXPECT_EQ (registry.names, juce::StringArray ({ "ui_arrow-right", "ImageListBorder", "broken", "corvellaWizardPage_01", "VintageGrain" }));
    EXPECT_EQ (registry.sizes[3], testWizardTable.entries[0].size);

    auto grain = registry.getImage ("vintagegrain");
    ASSERT_TRUE (grain);
    EXPECT_EQ (grain->width, 2);
    // This name exists in the palette table, which was not registered, so the registry must not
    // find it.
    EXPECT_FALSE (registry.getImage ("Skin Tone Olive.jpg"));
    EXPECT_TRUE (registry.getAlphaImage ("CORVELLAWIZARDPAGE_01"));
}

TEST (ResourceRegistry, SharedRegistryIsFilledOnceFromTheProductTables)
{
    const auto& registry = getResourceRegistry();
    // This has to be an ASSERT, because the last entry is indexed below from the number of
    // entries.
    ASSERT_EQ (registry.getNumEntries(), uiResourceTable.numEntries + wizardResourceTable.numEntries + grainResourceTable.numEntries);
    // Interface images first, the grain texture last, each entry once.
    EXPECT_EQ (registry.names[0], juce::String (uiResourceTable.entries[0].name));
    EXPECT_EQ (registry.names[registry.getNumEntries() - 1], juce::String (grainResourceTable.entries[0].name));
    EXPECT_EQ (getResourceRegistry().getNumEntries(), registry.getNumEntries()) << "asked again, it is not filled twice";
}

TEST (NamedResources, HashSelectsAndTheNameMustMatch)
{
    // Each step multiplies by 31 and adds the next byte: 65 * 31 + 97 and 66 * 31 + 66 both give
    // 2112. Such collisions are why a lookup cannot rely on the hash alone.
    EXPECT_EQ (hashResourceName ("Aa"), hashResourceName ("BB"));
    EXPECT_EQ (hashResourceName ("ab"), 97 * 31 + 98);
    // As an unsigned byte this would give 255, and names with bytes above 127 would then hash
    // differently from the stored values.
    EXPECT_EQ (hashResourceName ("\xff"), -1) << "bytes count as signed";

    for (int i = 0; i < testNamedTable.numEntries; ++i)
    {
        int size = -1;
        EXPECT_EQ (findNamedResource (testNamedTable, testNamedTable.entries[i].name, size), testNamedTable.entries[i].data);
        EXPECT_EQ (size, testNamedTable.entries[i].size);
    }

    // "jDon_png" has the hash of "icon_png" ('i' + 1, 'c' - 31) but is another name.
    ASSERT_EQ (hashResourceName ("jDon_png"), hashResourceName ("icon_png"));
    // The first name gets past the hash and is refused by the name comparison. The last one shows
    // that case counts here, unlike in the resource tables.
    for (const char* name : { "jDon_png", "unknown", "", "ICON_PNG" })
    {
        int size = -1;
        EXPECT_EQ (findNamedResource (testNamedTable, name, size), nullptr) << name;
        EXPECT_EQ (size, 0);
    }
    // A null name must be refused before it is hashed, and the size is still set to 0.
    int size = -1;
    EXPECT_EQ (findNamedResource (testNamedTable, nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
