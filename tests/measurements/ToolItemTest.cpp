/*
 * Checks how a tool item is read from XML, written back and copied. The fixture parses one item
 * element from an attribute string, and the tests build items from it or send one item through
 * both the node and the entity writer and read it back. The index stands apart from the other
 * fields: it is not stored, copied or assigned.
 */
#include "MeasurementScratch.h"

#include "Measurements/CToolItem.h"
#include "foundation/CEntity.h"

#include <gtest/gtest.h>

namespace {

class ToolItemReading : public ::testing::Test {
protected:
    // Each call replaces the fixture's document, so finish with one node before asking for the
    // next.
    kvzXMLNode element(const std::string& attributes)
    {
        document = std::make_unique<XmlText>("<item " + attributes + "/>", scratch.folder);
        return document->root();
    }

    MeasurementScratch scratch;
    std::unique_ptr<XmlText> document;
};

TEST_F(ToolItemReading, FlagsAndDefaults)
{
    // The two flags read numbers differently: 2 leaves visible off, while 5 turns trend on. With
    // no repName given, the report name falls back to the name.
    const CToolItem item(element(R"(id="DST" name="Distance" visible="2" trend="5" unit="cm" precision="1")"));
    EXPECT_FALSE(item.isVisible());
    EXPECT_TRUE(item.isTrendable());
    EXPECT_EQ(item.getReportName(), L"Distance");
    EXPECT_EQ(item.getUnit(), CValue::UNIT_CM);
    EXPECT_EQ(item.getPrecision(), 1);
    EXPECT_TRUE(item.isVisibleInReport());
    EXPECT_TRUE(item.isVisibleInWorksheet());

    // With nothing but an id, the item is visible, has no known unit and shows two decimals.
    const CToolItem bare(element(R"(id="X")"));
    EXPECT_TRUE(bare.isVisible());
    EXPECT_EQ(bare.getUnit(), CValue::UNIT_UNKNOWN);
    EXPECT_EQ(bare.getPrecision(), 2);
    EXPECT_FALSE(bare.isSetByUser());
    EXPECT_FALSE(bare.isCalc());
}

TEST_F(ToolItemReading, TheUsersFetalWeightTakesTheReportWeightUnit)
{
    // This id ignores its own unit attribute: mm becomes grams by default and kilograms once the
    // profile says so. The match is exact, so the id with a trailing X keeps mm.
    EXPECT_EQ(CToolItem(element(R"(id="OB_EFW__USER" unit="mm")")).getUnit(), CValue::UNIT_G);
    sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"kg");
    EXPECT_EQ(CToolItem(element(R"(id="OB_EFW__USER" unit="mm")")).getUnit(), CValue::UNIT_KG);
    EXPECT_EQ(CToolItem(element(R"(id="OB_EFW__USERX" unit="mm")")).getUnit(), CValue::UNIT_MM);
}

TEST_F(ToolItemReading, BothWritersStoreEveryFieldButTheIndex)
{
    // No report name is set here, and both writers then store the id V as repName, not the name
    // Volume.
    CToolItem item(L"V", L"Volume", CValue::UNIT_ML, true);
    item.setIndex(L"2 ");
    item.setTrendable(true);
    item.setCalc(true);
    item.setPrecision(4);

    // The cursor's document keeps its attributes in name order, so only the
    // entity shows the writing order.
    kvzXMLNode node = element("");
    item.store(node);
    EXPECT_EQ(node.toString(),
              L"\n" LR"(<item calc="1" id="V" mapid="" name="Volume" precision="4" repName="V" setByUser="0" trend="1" )"
              LR"(unit="ml" visible="1" visibleInReport="1" visibleInWorksheet="1"/>)");

    CEntity entity(L"item");
    item.store(entity);
    EXPECT_EQ(entity.ToString(false),
              LR"(<item id="V" mapid="" name="Volume" visible="1" visibleInReport="1" visibleInWorksheet="1" )"
              LR"(unit="ml" precision="4" repName="V" trend="1" setByUser="0" calc="1"/>)");

    const CToolItem fromNode(node);
    const CToolItem fromEntity(entity);
    for (const CToolItem* read : {&fromNode, &fromEntity}) {
        // Equality holds although item still has index "2 " and the read copies have none, so the
        // index takes no part in the comparison.
        EXPECT_EQ(*read, item);
        EXPECT_EQ(read->getPrecision(), 4);
        EXPECT_TRUE(read->isTrendable());
        EXPECT_EQ(read->getIndex(), L"");
    }
}

TEST(ToolItem, CopiesLeaveTheIndexBehind)
{
    CToolItem item(L"D", true);
    item.setIndex(L"1 ");
    const CToolItem copy(item);
    EXPECT_EQ(copy.getIndex(), L"");
    CToolItem target(L"E", false);
    target.setIndex(L"3 ");
    // Assignment takes over the id but keeps the target's own index, unlike the copy constructor,
    // which starts with an empty one.
    target = item;
    EXPECT_EQ(target.getIndex(), L"3 ");
    EXPECT_EQ(target.getId(), L"D");

    // An entity without an element is neither read nor written.
    CEntity empty;
    item.store(empty);
    CToolItem unread(L"keep", true);
    unread.restore(empty);
    EXPECT_EQ(unread.getName(), L"keep");
}

} // namespace
