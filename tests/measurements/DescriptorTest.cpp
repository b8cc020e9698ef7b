/*
 * Reads measurement tools from XML nodes and from records, and checks the rules applied to what
 * was read: types, defaults, visibility, repetition, copying, merging and the choice of method.
 * Most tests go through the fixture, which turns attribute text into a descriptor; the others use
 * the constructor directly. Two kinds of state outlive a descriptor: profile values, and the
 * methods chosen by tool id.
 */
#include "MeasurementScratch.h"

#include "Measurements/CMeasurementDescriptor.h"
#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DescriptorReading : public ::testing::Test {
protected:
    // The fixture keeps the document so that it outlives the returned node. The next call replaces
    // it, so use a node before asking for another.
    kvzXMLNode element(const std::string& attributes, const std::string& items = "")
    {
        document = std::make_unique<XmlText>("<measurement " + attributes + ">" + items + "</measurement>",
                                             scratch.folder);
        return document->root();
    }
    CMeasurementDescriptor fromFile(const std::string& attributes, const std::string& items = "")
    {
        return CMeasurementDescriptor(element(attributes, items));
    }

    MeasurementScratch scratch;
    std::unique_ptr<XmlText> document;
};

TEST_F(DescriptorReading, TypeTextsListMethods)
{
    struct Case {
        const char* type;
        std::vector<unsigned int> methods;
        eMmtType current;
    };
    // A comma and a blank both separate methods, and the first one listed becomes the current
    // type. The minus in "-3" is not taken as a sign, so it gives 3. Text without a number leaves
    // the list empty and the tool invalid.
    const Case cases[] = {
        {"12,13", {12, 13}, static_cast<eMmtType>(12)},
        {"12 13", {12, 13}, static_cast<eMmtType>(12)},
        {"-3", {3}, static_cast<eMmtType>(3)},
        {"x", {}, MMT_NONE},
        {"", {}, MMT_NONE},
    };
    for (const Case& c : cases) {
        const CMeasurementDescriptor tool = fromFile(std::string(R"(id="T" type=")") + c.type + "\"");
        EXPECT_EQ(tool.getSubTypes(), c.methods) << c.type;
        EXPECT_EQ(tool.getType(), c.current) << c.type;
        EXPECT_EQ(tool.isValid(false), !c.methods.empty()) << c.type;
    }
}

TEST_F(DescriptorReading, FileAndRecordReadersDifferInTheirDefaults)
{
    CEntity record(L"measurement");
    record.SetAttribute(L"id", L"T");
    const CMeasurementDescriptor fromRecord(record);
    const CMeasurementDescriptor fromNode = fromFile(R"(id="T")");
    struct Case {
        const CMeasurementDescriptor& tool;
        bool showHeading, newRow, numberItems;
    };
    // With the same single attribute, the node reader switches all three flags off and the record
    // reader switches them on. Both take the id as the name when none is given, and -1 means no
    // repetition was set.
    for (const Case& c : {Case{fromNode, false, false, false}, Case{fromRecord, true, true, true}}) {
        EXPECT_EQ(c.tool.getShowHeading(), c.showHeading);
        EXPECT_EQ(c.tool.getNewRow(), c.newRow);
        EXPECT_EQ(c.tool.getNumberItems(), c.numberItems);
        EXPECT_EQ(c.tool.getName(), L"T");
        EXPECT_EQ(c.tool.getAutoNum(), -1);
    }

    // A record keeps the common title it held when the element has none.
    CMeasurementDescriptor reread = fromFile(R"(id="T" commonTitle="Biometry")");
    reread.Load(record);
    EXPECT_EQ(reread.getCommonTitle(), L"Biometry");
    // The node reader, unlike the record reader, clears the title when the attribute is absent.
    reread.Load(element(R"(id="T")"));
    EXPECT_EQ(reread.getCommonTitle(), L"");
}

TEST_F(DescriptorReading, RepetitionCountsFromNumbersOrProfileValues)
{
    EXPECT_EQ(fromFile(R"(id="F" autoNum="3")").getAutoNum(), 3);
    // Unreadable text counts as 0, which differs from the -1 of an absent attribute.
    EXPECT_EQ(fromFile(R"(id="F" autoNum="x")").getAutoNum(), 0);
    EXPECT_EQ(fromFile(R"(id="F")").getAutoNum(), -1);
    // The raw string needs its own delimiter because the text itself contains a bracket followed
    // by a quote, which would end a plain one.
    const CMeasurementDescriptor follicles = fromFile(R"x(id="F" autoNum="($FollicleCount)")x");
    EXPECT_EQ(follicles.getAutoNum(), 2);
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"FollicleCount", 7);
    // The profile is read at each call, not when the tool is loaded: the same descriptor gives 2
    // before the value is written and 7 after it.
    EXPECT_EQ(follicles.getAutoNum(), 7);
}

TEST_F(DescriptorReading, VisibilityNeedsExactlyOneAndAVisibleItem)
{
    // A is hidden, while B has no attribute and so counts as visible. One visible item is enough
    // for the tool.
    const std::string items = R"(<item id="A" visible="0"/><item id="B"/>)";
    EXPECT_TRUE(fromFile(R"(id="T")", items).isVisible());
    // Visibility accepts only 1, so "2" hides the tool, while showHeading further down takes "2"
    // as on.
    EXPECT_FALSE(fromFile(R"(id="T" visible="2")", items).isVisible());
    EXPECT_FALSE(fromFile(R"(id="T")", R"(<item id="A" visible="0"/>)").isVisible());
    // A tool without items is not visible, even though nothing hides it.
    EXPECT_FALSE(fromFile(R"(id="T")").isVisible());
    EXPECT_TRUE(fromFile(R"(id="T" showHeading="2")").getShowHeading());
    const CMeasurementDescriptor tool = fromFile(R"(id="T")", items);
    // Hidden items stay in the list; A still takes the first place.
    ASSERT_EQ(tool.getItems().size(), 2u);
    EXPECT_EQ(tool.getItems()[1].getId(), L"B");
}

TEST(Descriptor, ValidityNeedsAToolTypeAndNamesUnlessSkipped)
{
    const CMeasurementDescriptor nameless(L"ID", L"", static_cast<eMmtType>(48), false);
    EXPECT_FALSE(nameless.isValid(false));
    // The flag waives only the check of names. The next two tools have names and still fail,
    // because an unknown or missing type is never accepted here.
    EXPECT_TRUE(nameless.isValid(true));
    EXPECT_FALSE(CMeasurementDescriptor(L"ID", L"N", MMT_UNKNOWN, false).isValid(true));
    EXPECT_FALSE(CMeasurementDescriptor(L"ID", L"N", MMT_NONE, false).isValid(true));
    EXPECT_TRUE(CMeasurementDescriptor(L"ID", L"N", static_cast<eMmtType>(1), false).isValid(false));
}

TEST_F(DescriptorReading, CopiesKeepTheFlagsButNotTheIndex)
{
    CMeasurementDescriptor tool = fromFile(R"(id="T" obtable="1" fetus="1")", R"(<item id="A"/>)");
    tool.setIndex(L"2 ");
    // Setting the index on the tool passes it on to its items.
    EXPECT_EQ(tool.getItems()[0].getIndex(), L"2 ");
    const CMeasurementDescriptor copy(tool);
    EXPECT_TRUE(copy.supportsObTable());
    EXPECT_TRUE(copy.supportsFetus());
    // Copy construction drops the index from the tool and its items. Assignment instead leaves the
    // target's own "5 " in place while taking over the flags.
    EXPECT_EQ(copy.getIndex(), L"");
    EXPECT_EQ(copy.getItems()[0].getIndex(), L"");
    CMeasurementDescriptor target;
    target.setIndex(L"5 ");
    target = tool;
    EXPECT_EQ(target.getIndex(), L"5 ");
    EXPECT_TRUE(target.supportsObTable());
}

TEST_F(DescriptorReading, AutoTraceIndexFollowsTheNumberInTheName)
{
    // The index counts from zero, so "Follicle 3" gives 2. A missing number and a 0 both give 0
    // and not a negative index, because -1 is kept for tools without automatic tracing.
    EXPECT_EQ(fromFile(R"(id="F3" name="Follicle 3" autoFollicleTrace="1")").getAutoTraceIndex(), 2);
    EXPECT_EQ(fromFile(R"(id="F" name="Follicle" autoFollicleTrace="1")").getAutoTraceIndex(), 0);
    EXPECT_EQ(fromFile(R"(id="F" name="Follicle 0" autoFollicleTrace="1")").getAutoTraceIndex(), 0);
    EXPECT_EQ(fromFile(R"(id="F3" name="Follicle 3")").getAutoTraceIndex(), -1);
}

TEST_F(DescriptorReading, MergeTakesTheOperatorsItemsOfTheSameTool)
{
    CMeasurementDescriptor ours = fromFile(R"(id="L" name="Length")", R"(<item id="L" name="Length" unit="mm"/>)");
    const CMeasurementDescriptor theirs =
        fromFile(R"(id="L" name="Length")",
                 R"(<item id="L" name="Length" unit="cm" setByUser="1"/><item id="X" setByUser="1"/>)");
    const CMeasurementDescriptor other = fromFile(R"(id="L" name="Other")", R"(<item id="L" setByUser="1"/>)");

    // The ids are equal but the names differ, so this is not the same tool. A refused merge leaves
    // the unit at mm.
    EXPECT_FALSE(ours.merge(&other));
    EXPECT_FALSE(ours.merge(nullptr));
    EXPECT_EQ(ours.getItems()[0].getUnit(), CValue::UNIT_MM);
    EXPECT_TRUE(ours.merge(theirs));
    // Only items that both tools have are taken over: L changes from mm to cm, while X is not
    // added although the operator set it.
    ASSERT_EQ(ours.getItems().size(), 1u);
    EXPECT_EQ(ours.getItems()[0].getUnit(), CValue::UNIT_CM);
    EXPECT_EQ(ours.getItems()[0].getReportName(), L"Length L");
}

TEST(Descriptor, ChosenMethodsAreSharedByToolId)
{
    // The chosen methods live as long as the process: every run needs an id
    // of its own.
    static int run = 0;
    const std::wstring id = L"SHARED_ID_" + std::to_wstring(++run);
    CMeasurementDescriptor first(id, L"A", static_cast<eMmtType>(12), false);
    CMeasurementDescriptor second(id, L"B", static_cast<eMmtType>(12), false);
    CMeasurementDescriptor unrelated(L"OTHER_ID", L"C", static_cast<eMmtType>(12), false);

    // Nothing has been chosen for this id yet, so the tool keeps its type 12.
    second.setToUserSelectedType();
    EXPECT_EQ(second.getType(), 12);
    // With false the new type applies to this object alone and is not recorded as a choice, so the
    // second tool stays at 12.
    first.setType(static_cast<eMmtType>(13), false);
    second.setToUserSelectedType();
    EXPECT_EQ(second.getType(), 12);

    // With true the type is recorded under the tool's id. The second tool picks up 13 despite its
    // different name, and the tool with another id does not.
    first.setType(static_cast<eMmtType>(13), true);
    second.setToUserSelectedType();
    unrelated.setToUserSelectedType();
    EXPECT_EQ(second.getType(), 13);
    EXPECT_EQ(unrelated.getType(), 12);
}

TEST_F(DescriptorReading, CyclingWithoutSupportedDisplaysKeepsTheStartingOrder)
{
    CMeasurementDescriptor tool = fromFile(R"(id="CYCLE" type="12,13,41")");
    // When no method fits the displays, the call returns false and must leave both the order and
    // the current type alone, in either direction.
    EXPECT_FALSE(tool.cycleTypes({DISPLAY_B}, false));
    EXPECT_EQ(tool.getSubTypes(), (std::vector<unsigned int>{12, 13, 41}));
    EXPECT_EQ(tool.getType(), 12);
    EXPECT_FALSE(tool.cycleTypes({DISPLAY_B}, true));
    EXPECT_EQ(tool.getSubTypes(), (std::vector<unsigned int>{12, 13, 41}));
    // A tool without any types must cope with being cycled too, and reports false.
    CMeasurementDescriptor none = fromFile(R"(id="NONE")");
    EXPECT_FALSE(none.cycleTypes({DISPLAY_B}, false));

    // The set starts with an entry to show that getDisplays replaces its content and does not add
    // to it.
    std::set<EDisplayType> displays{DISPLAY_M};
    tool.getDisplays(displays, false);
    EXPECT_TRUE(displays.empty());
    EXPECT_FALSE(tool.supportsDisplay(std::set<EDisplayType>{}, false));
}

TEST(Descriptor, DescribesItself)
{
    EXPECT_EQ(CMeasurementDescriptor(L"BPD", L"Biparietal", static_cast<eMmtType>(4), false).toString(),
              L"MeasurementDescriptor: name[Biparietal], id[BPD], type[4]");
}

} // namespace
