#include "XmlEntityText.h"
#include "XmlTestFiles.h"

#include "foundation/XmlBlockTable.h"
#include "foundation/XmlEntityDoc.h"
#include "foundation/XmlParseMemory.h"
#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLParseBudget.h"
#include "platform/CapturedStdout.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Elements written inside an entity, each with an attribute: the check
// counts them by their characters, some ten a node, while the tree takes
// some hundred bytes a node. A file of 2 KB that the check admits, whose
// tree takes more than the budget of a file its size.
std::string elementsInAnEntity()
{
    return "<!DOCTYPE r [" + entity("e", repeated("<a b=''/>", 100)) + "]><r>" + repeated("&e;", 999) + "</r>";
}

} // namespace

TEST(XmlParseMemoryTest, TheBudgetIsTheFloorAndAMultipleOfTheFile)
{
    EXPECT_EQ(kvzxml::parseMemoryBudget(0), kvzxml::kParseMemoryFloor);
    EXPECT_EQ(kvzxml::parseMemoryBudget(1000), kvzxml::kParseMemoryFloor + 1000 * kvzxml::kParseMemoryFactor);
    EXPECT_EQ(kvzxml::parseMemoryBudget(SIZE_MAX), SIZE_MAX / 4);
}

// The backstop holds where the counting is short of what the parse builds:
// the file is refused with why, nothing of it is kept, and the next file
// opens as ever.
TEST(XmlParseMemoryTest, AFileWhoseTreeTakesMoreThanItsBudgetIsRefused)
{
    const std::string bytes = elementsInAnEntity();
    ASSERT_EQ(kvzxml::expansionRefusal(bytes), L"");
    XmlTempDir dir;
    const std::wstring path = dir.file("elements.xml");
    writeBytes(path, bytes);
    kvzXMLFile file;
    const std::string printed = capturedStdout([&] { EXPECT_FALSE(file.open(path, false)); });
    const std::wstring why = kvzxml::parseMemoryRefusal(kvzxml::parseMemoryBudget(bytes.size()));
    EXPECT_EQ(file.openError(), L"refused: " + why);
    EXPECT_EQ(printed, "File " + platform::toUtf8(path) + " is refused: " + platform::toUtf8(why) + "\n");
    EXPECT_FALSE(file.isDocumentOpen());
    EXPECT_FALSE(file.getRootElement().isValid());
    EXPECT_FALSE(capturedStdout([&] { EXPECT_FALSE(file.checkDocument(path)); }).empty());

    writeBytes(path, "<r><a b='1'/></r>");
    ASSERT_TRUE(file.open(path, false)) << platform::toUtf8(file.openError());
    EXPECT_EQ(file.getRootElement().getName(), L"r");
    EXPECT_EQ(file.openError(), L"");
}

// libxml2 is held on the thread of the scope only, and the document it
// parses past the budget is refused by the entity documents with why.
TEST(XmlParseMemoryTest, LibxmlIsHeldToTheBudgetOnTheScopesThreadOnly)
{
    // Many small elements: a node for every four bytes, some hundred bytes a
    // node, against the budget of a file said to be empty.
    const std::string bytes = "<r>" + repeated("<a/>", 250000) + "</r>";
    {
        XmlParseMemory memory(0);
        std::thread([&] {
            xmlDocPtr other = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, 0);
            EXPECT_NE(other, nullptr);
            xmlFreeDoc(other);
        }).join();
        EXPECT_FALSE(memory.exceeded());
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_EQ(doc, nullptr);
        xmlFreeDoc(doc);
        EXPECT_TRUE(memory.exceeded());
        EXPECT_EQ(memory.refusal(), kvzxml::parseMemoryRefusal(kvzxml::kParseMemoryFloor));
    }
    // Out of the scope nothing is counted.
    void* block = xmlMalloc(kvzxml::kParseMemoryFloor + 1);
    EXPECT_NE(block, nullptr);
    xmlFree(block);

    std::wstring error;
    xmlDocPtr doc = xmlentity::parseText(bytes, &error);
    EXPECT_NE(doc, nullptr) << platform::toUtf8(error);
    xmlFreeDoc(doc);
}

// Only what the scope allocated comes back to it when freed: blocks taken
// before it and freed inside it leave its budget as stated, and one taken
// before and grown inside counts whole.
TEST(XmlParseMemoryTest, BlocksFreedInAScopeCountOnlyWhenItAllocatedThem)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    constexpr std::size_t kBudgetBlocks = kvzxml::kParseMemoryFloor / kBlock;
    std::vector<void*> before;
    for (std::size_t i = 0; i < 2 * kBudgetBlocks; ++i)
        before.push_back(xmlMalloc(kBlock));
    void* grown = xmlMalloc(16);
    std::vector<void*> taken;
    {
        XmlParseMemory memory(0);
        taken.push_back(xmlMalloc(kBlock));
        for (void* block : before)
            xmlFree(block);
        grown = xmlRealloc(grown, kBlock);
        ASSERT_NE(grown, nullptr);
        while (void* block = xmlMalloc(kBlock)) {
            taken.push_back(block);
            ASSERT_LE(taken.size(), kBudgetBlocks);
        }
        EXPECT_TRUE(memory.exceeded());
        // With what the allocator rounds them up to and their records, the
        // scope's blocks fill the budget less one block.
        EXPECT_EQ(taken.size() + 1, kBudgetBlocks - 1);
        // Freed, a block of its own makes room for another.
        xmlFree(taken.back());
        taken.back() = xmlMalloc(kBlock);
        EXPECT_NE(taken.back(), nullptr);
    }
    xmlFree(grown);
    for (void* block : taken)
        xmlFree(block);
}

// A scope within another gives back to the outer one what it frees or moves
// of the outer one's blocks; what it allocated itself, freed once it has
// ended, gives the outer one nothing.
TEST(XmlParseMemoryTest, BlocksOfAnOuterScopeComeBackToItFromWithin)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    XmlParseMemory outer(0);
    std::vector<void*> taken;
    while (void* block = xmlMalloc(kBlock)) {
        taken.push_back(block);
        ASSERT_LE(taken.size(), kvzxml::kParseMemoryFloor / kBlock);
    }
    ASSERT_GE(taken.size(), 2u);
    void* own = nullptr;
    {
        XmlParseMemory inner(0);
        xmlFree(taken.back());
        taken.pop_back();
        taken.back() = xmlRealloc(taken.back(), 2 * kBlock);
        ASSERT_NE(taken.back(), nullptr);
        own = xmlMalloc(kBlock);
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(inner.exceeded());
    }
    xmlFree(own);
    for (int room = 0; room < 2; ++room) {
        taken.push_back(xmlMalloc(kBlock));
        EXPECT_NE(taken.back(), nullptr) << room;
    }
    EXPECT_EQ(xmlMalloc(kBlock), nullptr);
    for (void* block : taken)
        xmlFree(block);
}

// The table of a scope's blocks holds each address once, wherever it lies,
// and says which it does not hold.
TEST(XmlParseMemoryTest, TheBlockTableHoldsEachAddressOnce)
{
    constexpr std::uintptr_t kGigabyte = std::uintptr_t{1} << 30;
    struct Case {
        const char* name;
        std::vector<std::uintptr_t> blocks;
        std::size_t held;
    };
    const Case cases[] = {
        {"side by side", {0x10000, 0x10010, 0x10020, 0x10030}, 4},
        {"a gigabyte and more apart", {0x10000, 0x10000 + kGigabyte, 0x7ff000000000, 0x10000 + 64 * kGigabyte}, 4},
        {"one given twice", {0x10000, 0x10000, 0x10010}, 2},
        {"off the places blocks start on", {0x10008, 0x10001}, 0},
        {"past the address space", {std::uintptr_t{1} << 48, UINTPTR_MAX & ~std::uintptr_t{15}}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        XmlBlockTable table;
        for (const std::uintptr_t block : test.blocks)
            table.insert(block);
        EXPECT_EQ(table.size(), test.held);
        EXPECT_FALSE(table.erase(0x20000));
        std::size_t erased = 0;
        for (const std::uintptr_t block : test.blocks)
            erased += table.erase(block) ? 1 : 0;
        EXPECT_EQ(erased, test.held);
        EXPECT_EQ(table.size(), 0u);
        EXPECT_FALSE(table.erase(test.blocks.front()));
    }
}
