#include "foundation/CEntity.h"
#include "foundation/KvzTString.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"

#include "platform/CapturedStdout.h"
#include "platform/LargestAllocation.h"
#include "platform/MutatedInputs.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "TestData.h"
#include "XmlTestFiles.h"

// Damaged forms of valid files, loaded through each reader of this library:
// every one must be refused (leaving an empty object) or read into a
// structure that can be walked, without a sanitizer report and without any
// heap block beyond kLargestBlock.
namespace {

constexpr std::size_t kLargestBlock = 4u * 1024 * 1024;
constexpr unsigned kMutants = 120;

std::filesystem::path data(const std::string& name)
{
    return kvztest::dataFolder() / "foundation" / name;
}

struct Seed {
    std::string text;
    unsigned mutants;
};

// Entities nested levels deep, ten to a level: 10^9 expansions for ten
// levels if nothing capped them.
std::string nestedEntities(int levels = 10)
{
    std::string text = "<?xml version='1.0'?>\n<!DOCTYPE r [\n<!ENTITY a0 'lol'>\n";
    for (int level = 1; level < levels; ++level) {
        text += "<!ENTITY a" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            text += "&a" + std::to_string(level - 1) + ";";
        text += "'>\n";
    }
    return text + "]>\n<r>&a" + std::to_string(levels - 1) + ";</r>\n";
}

// Valid XML texts to damage: the fixtures and the nested entities (fewer of
// those: each mutant that still declares them runs up to the cap).
std::vector<Seed> xmlSeeds()
{
    return {{readBytes(data("indented.xml")), kMutants},
            {readBytes(data("latin1.xml")), kMutants},
            {readBytes(data("entity/patients.xml")), kMutants},
            {readBytes(data("entity/merge/base.xml")), kMutants},
            {nestedEntities(), 5}};
}

int countCursorElements(const kvzXMLNode& node)
{
    int count = 1;
    (void)node.getAttribute(L"id", L"");
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child)
        count += countCursorElements(child);
    return count;
}

int countEntityElements(const CEntity& element)
{
    int count = 1;
    CEntity::AttributeMap attributes;
    element.GetAttributes(attributes, true);
    (void)element.GetText();
    for (CEntity child = element.GetFirstChildEntity(); child.IsValid(); ++child)
        count += countEntityElements(child);
    return count;
}

template <typename Load>
void loadEveryMutant(const std::vector<Seed>& seeds, unsigned seed, Load load)
{
    ScratchFolder folder;
    for (const Seed& valid : seeds) {
        for (const std::string& mutant : mutatedInputs(valid.text, valid.mutants, seed++)) {
            const std::wstring path = folder.write("damaged.xml", mutant);
            LargestAllocation largest;
            capturedStdout([&] { load(path); });
            if (LargestAllocation::available()) {
                ASSERT_LE(largest.bytes(), kLargestBlock) << mutant;
            }
        }
    }
}

} // namespace

TEST(DamagedFileLoading, XmlFilesAreRefusedOrReadWhole)
{
    loadEveryMutant(xmlSeeds(), 100, [](const std::wstring& path) {
        kvzXMLFile file;
        if (file.open(path, false)) {
            EXPECT_GE(countCursorElements(file.getRootElement()), 1);
        } else {
            EXPECT_FALSE(file.getRootElement().isValid());
        }
    });
}

TEST(DamagedFileLoading, EntitiesAreRefusedOrReadWhole)
{
    loadEveryMutant(xmlSeeds(), 200, [](const std::wstring& path) {
        CEntity entity;
        if (entity.Load(path.c_str(), 0)) {
            EXPECT_GE(countEntityElements(entity), 1);
        } else {
            EXPECT_FALSE(entity.IsValid());
        }
        // The three-argument form starts a fresh document for a damaged file.
        CEntity fresh;
        fresh.Load(path.c_str(), L"fresh", 0);
        EXPECT_TRUE(fresh.IsValid());
    });
}

TEST(DamagedFileLoading, StringTablesLoadWhatTheyCanRead)
{
    const std::string valid = "; texts\nok=OK\ncancel = Cancel\nmulti=first\\nsecond\\r\\q\r\n"
                              "latin=\xE9t\xE9\n=empty key\nempty=\n" +
                              std::string(300, 'k') + "=" + std::string(3000, 'v') + "\n";
    loadEveryMutant({{valid, kMutants}}, 300, [](const std::wstring& path) {
        KvzTString::loadStringTable(path);
        std::vector<const TableEntry*> entries;
        KvzTString::getTableEntries(entries);
        for (const TableEntry* entry : entries) {
            if (entry->key.find('\0') == std::string::npos) {
                EXPECT_EQ(KvzTString::get(entry->key.c_str(), false), std::wstring(entry->text)) << entry->key;
            }
        }
        EXPECT_STREQ(KvzTString::get("\x01no such key", false), L"[!\x01no such key!]");
    });
    KvzTString::unloadStringTable();
}

TEST(DamagedFileLoading, NestedEntitiesStopAtTheExpansionCap)
{
    ScratchFolder folder;
    const std::wstring path = folder.write("entities.xml", nestedEntities());
    LargestAllocation largest;
    kvzXMLFile file;
    EXPECT_FALSE(file.open(path, false));
    // Some 11,000 expansions are past the cap as well.
    EXPECT_FALSE(file.open(folder.write("four.xml", nestedEntities(5)), false));
    // The entity layer keeps references unexpanded; reading the text must
    // not expand them either.
    CEntity entity;
    capturedStdout([&] {
        if (entity.Load(path.c_str(), 0)) {
            EXPECT_LE(entity.GetText().size(), 1000u);
        }
    });
    if (LargestAllocation::available()) {
        EXPECT_LE(largest.bytes(), kLargestBlock);
    }

    // The cap leaves the predefined entities and character references
    // alone, and a declared entity used a few hundred times still loads.
    std::string escaped = "<r a='&lt;&#65;'>";
    for (int i = 0; i < 3000; ++i)
        escaped += "&amp;&lt;&#x263A;";
    escaped += "</r>";
    EXPECT_TRUE(file.open(folder.write("escaped.xml", escaped), false));
    std::string declared = "<!DOCTYPE r [<!ENTITY probe 'L12-5'>]><r>";
    for (int i = 0; i < 500; ++i)
        declared += "<p>&probe;</p>";
    declared += "</r>";
    ASSERT_TRUE(file.open(folder.write("declared.xml", declared), false));
    EXPECT_EQ(file.getRootElement().getLastChild().getName(), L"p");
}
