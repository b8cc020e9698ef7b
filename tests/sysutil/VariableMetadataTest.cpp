/*
 * Checks how variable, range and preset setup records are read from XML elements and written back,
 * and how their enumerations map to text. The plain tests cover the text tables; one fixture loads
 * records from a data file, the other stores them into an element of a new document. Loading and
 * storing follow different rules: a load replaces old values with defaults for absent items and
 * reports false when a required one is missing, while a store may remove, update or deliberately
 * leave what the element already holds. Several tests therefore run two loads or stores in a row,
 * and the second expectation depends on the first.
 */
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/RangeInfo.h"
#include "sysutil/SetupInfo.h"
#include "sysutil/VarInfo.h"
#include "sysutil/VariableUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "TestData.h"

namespace {

std::wstring dataFile(const char* name)
{
    return (kvztest::dataFolder() / "sysutil" / name).wstring();
}

// Opens the data file anew for each test, so a test that stores into its nodes does not affect
// another. A failed ASSERT in SetUp keeps the test body from running on an unopened document.
class VariableFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_file.open(dataFile("variables.xml"), true)); }

    // Finds the var element whose attribute has the given value. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value; on a miss the
    // invalid node is still returned, and loading from it then fails as well.
    kvzXMLNode var(const wchar_t* attribute, const wchar_t* value)
    {
        kvzXMLNode node = m_file.findElementByAttribute(L"var", attribute, value);
        EXPECT_TRUE(node.isValid());
        return node;
    }

    kvzXMLFile m_file;
};

// An empty element of a fresh document to store into.
class StoreTarget : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.newDocument(L"variables", false));
        m_element = m_doc.getRootElement().createElement(L"var", nullptr);
        ASSERT_TRUE(m_element.isValid());
    }

    bool hasChild(const wchar_t* name) const { return m_element.getChildByName(name, false).isValid(); }

    kvzXMLFile m_doc;
    kvzXMLNode m_element;
};

} // namespace

TEST(VariableNames, TypeTexts)
{
    // The position in this table is the numeric value of the type, so its order must match
    // EVariableType from 0 to 10.
    const wchar_t* const names[] = {L"integer", L"float", L"string",  L"gaincurve", L"rectangle",  L"curve",
                                    L"color",   L"boolean", L"array", L"point",     L"scanconvert"};
    for (int type = 0; type < 11; ++type) {
        EXPECT_EQ(VarInfo::TypeToString(static_cast<EVariableType>(type)), names[type]);
        EXPECT_EQ(VarInfo::StringToType(names[type]), type);
    }
    // The end marker has no text, and a text that matches no name exactly, case included, gives
    // -1.
    EXPECT_EQ(VarInfo::TypeToString(VARTYPE_END), L"");
    EXPECT_EQ(VarInfo::StringToType(L"Integer"), -1);
    EXPECT_EQ(VarInfo::StringToType(L""), -1);

    EXPECT_EQ(VarInfo::CreateTypeString(VARTYPE_GAINCURVE, true), L"gaincurve.alias");
    EXPECT_EQ(VarInfo::CreateTypeString(VARTYPE_SCANCONVERT, false), L"scanconvert");

    struct Case {
        const wchar_t* text;
        int type;
        bool alias;
    };
    // The type name is what stands before ".alias", and what follows is ignored: "point.alias.x"
    // gives type 9 with the alias flag set. The flag does not depend on a known type, as ".alias"
    // alone shows. In other letter case the suffix is not recognised, so the whole text is looked
    // up and gives -1.
    const Case cases[] = {
        {L"float.alias", 1, true}, {L"float", 1, false},  {L"floaty", -1, false},
        {L"point.alias.x", 9, true}, {L".alias", -1, true}, {L"float.ALIAS", -1, false},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no case expects, so a call that left either of them
        // unset would fail.
        EVariableType type = VARTYPE_STRING;
        bool alias = !c.alias;
        VarInfo::LoadTypeString(c.text, type, alias);
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(alias, c.alias) << c.text;
    }
}

TEST(VariableNames, PermissionsSourcesAndAccess)
{
    // Empty text is a valid permission, the one with value 0, whereas an unknown text or a null
    // pointer gives -1.
    EXPECT_EQ(VarInfo::StringToTypeP(L""), 0);
    EXPECT_EQ(VarInfo::StringToTypeP(L"never"), 1);
    EXPECT_EQ(VarInfo::StringToTypeP(L"not on user"), 2);
    EXPECT_EQ(VarInfo::StringToTypeP(L"only on user"), 3);
    EXPECT_EQ(VarInfo::StringToTypeP(L"sometimes"), -1);
    EXPECT_EQ(VarInfo::StringToTypeP(nullptr), -1);
    EXPECT_EQ(VarInfo::TypeToString(PERMISSION_ALWAYS), L"");
    EXPECT_EQ(VarInfo::TypeToString(PERMISSION_ONLY_ON_USER), L"only on user");
    // The unknown value also turns into empty text, so it would read back as 0 and not as -1.
    EXPECT_EQ(VarInfo::TypeToString(static_cast<EPermissions>(-1)), L"");

    // As with the types, the position here must equal the ESource value.
    const wchar_t* const sources[] = {L"system", L"imaging", L"patient", L"gui", L"map"};
    for (int source = 0; source < 5; ++source) {
        EXPECT_EQ(VariableUtility::SourceToString(static_cast<ESource>(source)), sources[source]);
        EXPECT_EQ(VariableUtility::StringToSource(sources[source]), source);
    }
    EXPECT_EQ(VariableUtility::SourceToString(SOURCE_END), L"");
    EXPECT_EQ(VariableUtility::StringToSource(L""), -1);
    EXPECT_EQ(VariableUtility::StringToSource(L"System"), -1);

    EXPECT_EQ(VariableUtility::AccessToString(ACCESS_READ), L"read");
    EXPECT_EQ(VariableUtility::AccessToString(ACCESS_WRITE), L"write");
    EXPECT_EQ(VariableUtility::StringToAccess(L"write"), 1);
    EXPECT_EQ(VariableUtility::StringToAccess(L"readwrite"), -1);

    std::vector<varAssignments> list;
    static const char depth[] = "Depth";
    VariableUtility::AddAssignment(list, depth, VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Gain", VARTYPE_FLOAT, ACCESS_WRITE);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, depth);
    EXPECT_EQ(list[1].type, VARTYPE_FLOAT);
    EXPECT_EQ(list[1].access, ACCESS_WRITE);
}

TEST_F(VariableFile, LoadsEveryItem)
{
    VarInfo info;
    ASSERT_TRUE(info.Load(var(L"id", L"Depth")));
    EXPECT_EQ(info.m_ID, "Depth");
    EXPECT_EQ(info.m_name, L"Depth");
    EXPECT_EQ(info.m_type, VARTYPE_INTEGER);
    EXPECT_FALSE(info.m_isAlias);
    EXPECT_EQ(info.m_unit, CValue::UNIT_MM);
    EXPECT_EQ(info.m_displayUnit, CValue::UNIT_CM);
    EXPECT_EQ(info.m_category, "Imaging");
    EXPECT_EQ(info.m_subCategory, "BMode");
    EXPECT_EQ(info.m_description, L"Imaging depth");
    EXPECT_EQ(info.m_write, PERMISSION_NOT_ON_USER);
    EXPECT_EQ(info.m_read, PERMISSION_ONLY_ON_USER);
    EXPECT_TRUE(info.m_fastUpdate);
    EXPECT_TRUE(info.m_preserveCine);
}

TEST_F(VariableFile, ReadsAbsentAndUnknownItemsAsTheirDefaults)
{
    // A reload overwrites every member, so nothing of Depth survives.
    VarInfo info;
    ASSERT_TRUE(info.Load(var(L"id", L"Depth")));
    ASSERT_TRUE(info.Load(var(L"id", L"GainAlias")));
    EXPECT_EQ(info.m_type, VARTYPE_FLOAT);
    EXPECT_TRUE(info.m_isAlias);
    EXPECT_EQ(info.m_unit, CValue::UNIT_UNKNOWN);
    EXPECT_EQ(info.m_displayUnit, CValue::UNIT_UNKNOWN);
    EXPECT_EQ(info.m_write, PERMISSION_ALWAYS);
    EXPECT_EQ(info.m_read, PERMISSION_ALWAYS);
    EXPECT_TRUE(info.m_category.empty());
    EXPECT_TRUE(info.m_subCategory.empty());
    EXPECT_TRUE(info.m_description.empty());
    EXPECT_FALSE(info.m_fastUpdate);
    EXPECT_FALSE(info.m_preserveCine);

    // Unknown texts do not make the load fail, since the id is present. Type and write permission
    // become -1, while an unknown unit becomes UNIT_UNKNOWN.
    ASSERT_TRUE(info.Load(var(L"id", L"Odd")));
    EXPECT_TRUE(info.m_name.empty());
    EXPECT_EQ(info.m_type, -1);
    EXPECT_EQ(info.m_unit, CValue::UNIT_UNKNOWN);
    EXPECT_EQ(info.m_write, -1);
    EXPECT_EQ(info.m_read, PERMISSION_ALWAYS);  // an empty text
    EXPECT_FALSE(info.m_fastUpdate);            // "true" is not "1"
    EXPECT_FALSE(info.m_preserveCine);          // nor is " 1"

    // Without an id the element still loads, but reports false.
    EXPECT_FALSE(info.Load(var(L"name", L"Nameless")));
    EXPECT_TRUE(info.m_ID.empty());
    EXPECT_EQ(info.m_type, VARTYPE_GAINCURVE);
    EXPECT_TRUE(info.m_isAlias);
    EXPECT_EQ(info.m_unit, CValue::UNIT_UNKNOWN);
    EXPECT_EQ(info.m_displayUnit, CValue::UNIT_KHZ);
}

TEST_F(VariableFile, InvalidNodeChangesNothing)
{
    VarInfo info;
    ASSERT_TRUE(info.Load(var(L"id", L"Depth")));
    // The record already holds loaded values, so a reset before the node is checked would show up
    // in the next two expectations.
    EXPECT_FALSE(info.Load(kvzXMLNode()));
    EXPECT_EQ(info.m_ID, "Depth");
    EXPECT_EQ(info.m_unit, CValue::UNIT_MM);

    RangeInfo range{L"1", L"2", L"3"};
    EXPECT_FALSE(range.Load(kvzXMLNode()));
    EXPECT_EQ(range, (RangeInfo{L"1", L"2", L"3"}));

    SetupInfo setup;
    // Set to a recognisable value to show that the failed load does not touch it.
    setup.m_app = 8;
    EXPECT_FALSE(setup.Load(kvzXMLNode()));
    EXPECT_EQ(setup.m_app, 8);

    EXPECT_FALSE(info.Store(kvzXMLNode()));
    EXPECT_FALSE(range.Store(kvzXMLNode()));
    EXPECT_FALSE(setup.Store(kvzXMLNode(), 1));
}

TEST_F(StoreTarget, StoresAndReloadsTheSameRecord)
{
    VarInfo info;
    info.m_ID = "Depth";
    // The name includes a letter outside ASCII, to show that it survives the trip through the
    // document.
    info.m_name = L"Tiefe \u00e4";
    info.m_type = VARTYPE_RECTANGLE;
    info.m_isAlias = true;
    info.m_write = PERMISSION_NEVER;
    info.m_read = PERMISSION_NOT_ON_USER;
    info.m_unit = CValue::UNIT_MM;
    info.m_displayUnit = CValue::UNIT_CM;
    info.m_description = L"Imaging depth";
    info.m_category = "Imaging";
    info.m_subCategory = "BMode";
    info.m_fastUpdate = true;
    info.m_preserveCine = true;
    ASSERT_TRUE(info.Store(m_element));

    // Type and alias flag share one attribute. The unit is the text of its child element, and the
    // display unit is an attribute on that same child.
    EXPECT_EQ(m_element.getAttribute(L"type", L""), L"rectangle.alias");
    const kvzXMLNode unit = m_element.getChildByName(L"unit", false);
    EXPECT_EQ(unit.getValue(), L"mm");
    EXPECT_EQ(unit.getAttribute(L"disp", L""), L"cm");
    EXPECT_EQ(m_element.getChildByName(L"permissions", false).getValueByName(L"write", L""), L"never");
    EXPECT_EQ(m_element.getValueByName(L"fastupdate", L""), L"1");

    // Loading into a new record means that the values compared below come from the element and not
    // from the record that was stored.
    VarInfo loaded;
    ASSERT_TRUE(loaded.Load(m_element));
    EXPECT_EQ(loaded.m_ID, info.m_ID);
    EXPECT_EQ(loaded.m_name, info.m_name);
    EXPECT_EQ(loaded.m_type, info.m_type);
    EXPECT_EQ(loaded.m_isAlias, info.m_isAlias);
    EXPECT_EQ(loaded.m_write, info.m_write);
    EXPECT_EQ(loaded.m_read, info.m_read);
    EXPECT_EQ(loaded.m_unit, info.m_unit);
    EXPECT_EQ(loaded.m_displayUnit, info.m_displayUnit);
    EXPECT_EQ(loaded.m_description, info.m_description);
    EXPECT_EQ(loaded.m_category, info.m_category);
    EXPECT_EQ(loaded.m_subCategory, info.m_subCategory);
    EXPECT_TRUE(loaded.m_fastUpdate);
    EXPECT_TRUE(loaded.m_preserveCine);

    // Storing again updates the children in place instead of adding more.
    ASSERT_TRUE(info.Store(m_element));
    std::vector<kvzXMLNode> units;
    EXPECT_EQ(m_element.getChildrenByName(units, L"unit", false), 1);
}

TEST_F(StoreTarget, EmptyItemsRemoveTheirChildren)
{
    // Fills the optional children first, so that their absence after the second store shows
    // removal and not just that nothing was written.
    VarInfo full;
    full.m_ID = "Gain";
    full.m_unit = CValue::UNIT_DB;
    full.m_description = L"Gain";
    full.m_category = "Imaging";
    full.m_write = PERMISSION_NEVER;
    full.m_fastUpdate = true;
    full.m_preserveCine = true;
    ASSERT_TRUE(full.Store(m_element));

    VarInfo bare;
    bare.m_ID = "Gain";
    bare.m_unit = CValue::UNIT_UNKNOWN;  // no unit either way
    // This value has no text of its own, and with no read permission set either, the whole
    // permissions child goes.
    bare.m_write = static_cast<EPermissions>(-1);
    ASSERT_TRUE(bare.Store(m_element));
    for (const wchar_t* child : {L"unit", L"desc", L"category", L"permissions", L"fastupdate", L"preservecine"})
        EXPECT_FALSE(hasChild(child)) << child;
    // Id and type are attributes of the element itself and stay. The type was never set on this
    // record, so "integer" is its default.
    EXPECT_EQ(m_element.getAttribute(L"id", L""), L"Gain");
    EXPECT_EQ(m_element.getAttribute(L"type", L""), L"integer");
}

TEST_F(StoreTarget, PartialItemsKeepOrDropTheirParts)
{
    VarInfo info;
    // The first store writes both parts of the unit child's neighbours, category and permissions.
    // The second then clears one part of each, to show which parts are dropped and which stay.
    info.m_ID = "Width";
    info.m_unit = CValue::UNIT_MM;
    info.m_category = "Imaging";
    info.m_subCategory = "BMode";
    info.m_write = PERMISSION_NEVER;
    info.m_read = PERMISSION_ONLY_ON_USER;
    ASSERT_TRUE(info.Store(m_element));

    // A display unit alone keeps the child, without text.
    info.m_unit = CValue::UNIT_NONE;
    info.m_displayUnit = CValue::UNIT_MM;
    // An empty root drops its attribute only.
    info.m_category.clear();
    // A read permission of 0 leaves the stored read child as it was.
    info.m_read = PERMISSION_ALWAYS;
    ASSERT_TRUE(info.Store(m_element));

    const kvzXMLNode unit = m_element.getChildByName(L"unit", false);
    ASSERT_TRUE(unit.isValid());
    EXPECT_EQ(unit.getValue(), L"");
    EXPECT_EQ(unit.getAttribute(L"disp", L""), L"mm");
    const kvzXMLNode category = m_element.getChildByName(L"category", false);
    EXPECT_FALSE(category.hasAttribute(L"root"));
    EXPECT_EQ(category.getAttribute(L"sub", L""), L"BMode");
    const kvzXMLNode permissions = m_element.getChildByName(L"permissions", false);
    EXPECT_EQ(permissions.getValueByName(L"write", L""), L"never");
    // The record now says PERMISSION_ALWAYS, yet the element keeps the older text, so a store
    // alone cannot reset a read permission to 0 while a write permission is stored with it.
    EXPECT_EQ(permissions.getValueByName(L"read", L""), L"only on user");

    // Both units gone: the child goes too.
    info.m_displayUnit = CValue::UNIT_UNKNOWN;
    ASSERT_TRUE(info.Store(m_element));
    EXPECT_FALSE(hasChild(L"unit"));
}

TEST_F(VariableFile, RangeAttributes)
{
    std::vector<kvzXMLNode> ranges;
    // The test relies on the file's order: the first range is complete and the second has no
    // start.
    ASSERT_EQ(m_file.getRootElement().getChildrenByName(ranges, L"range", false), 2);
    RangeInfo range;
    ASSERT_TRUE(range.Load(ranges[0]));
    // The members are listed as start, stop, step, so this is 1 to 10 in steps of 2.
    EXPECT_EQ(range, (RangeInfo{L"1", L"10", L"2"}));

    // Without a start the load fails, but step and stop are read.
    EXPECT_FALSE(range.Load(ranges[1]));
    // The start is empty and not the "1" of the previous load, so a failed load on a valid node
    // still replaces the old values.
    EXPECT_EQ(range, (RangeInfo{L"", L"50", L"5"}));
    EXPECT_NE(range, (RangeInfo{L"", L"50", L"6"}));

    // Empty step and stop remove the attributes; start is always written.
    const RangeInfo open{L"0", L"", L""};
    ASSERT_TRUE(open.Store(ranges[0]));
    EXPECT_EQ(ranges[0].getAttribute(L"start", L"x"), L"0");
    EXPECT_FALSE(ranges[0].hasAttribute(L"step"));
    EXPECT_FALSE(ranges[0].hasAttribute(L"stop"));
    ASSERT_TRUE(open.Store(ranges[0]));  // removing what is not there is no failure
    const RangeInfo full{L"", L"9", L"3"};
    ASSERT_TRUE(full.Store(ranges[0]));
    // The fallback "x" tells an empty attribute from a missing one: a missing start would return
    // "x" here.
    EXPECT_EQ(ranges[0].getAttribute(L"start", L"x"), L"");
    EXPECT_EQ(ranges[0].getAttribute(L"step", L""), L"3");
    EXPECT_EQ(ranges[0].getAttribute(L"stop", L""), L"9");
}

TEST(PresetSetup, LoadsTheRootOfAPresetFileAndStoresItBack)
{
    SetupInfo setup;
    // A marker value that must survive the load, because the research level does not come from the
    // file.
    setup.m_research = 42;
    ASSERT_TRUE(setup.Load(dataFile("preset-setup.xml").c_str()));
    // The probes are kept in a set, so they are sorted and unique; storing therefore writes them
    // in ascending order as "7,12".
    EXPECT_EQ(setup.m_probes, (std::set<std::int32_t>{7, 12}));
    EXPECT_EQ(setup.m_app, 3);
    EXPECT_EQ(setup.m_master, 4);
    EXPECT_EQ(setup.m_factory, 5);
    EXPECT_EQ(setup.m_version, 7);
    EXPECT_EQ(setup.m_research, 42);  // never read from the file

    kvzXMLFile doc;
    ASSERT_TRUE(doc.newDocument(L"preset", false));
    kvzXMLNode root = doc.getRootElement();
    // The research attribute is governed by the second argument of Store and not by the member: -1
    // leaves the "6" in place and 11 replaces it, while the member's 42 is not written in either
    // case.
    root.setAttribute(L"research", L"6");
    ASSERT_TRUE(setup.Store(root, -1));
    EXPECT_EQ(root.getAttribute(L"probe", L""), L"7,12");
    EXPECT_EQ(root.getAttribute(L"app", L""), L"3");
    EXPECT_EQ(root.getAttribute(L"master", L""), L"4");
    EXPECT_EQ(root.getAttribute(L"factory", L""), L"5");
    EXPECT_EQ(root.getAttribute(L"version", L""), L"7");
    EXPECT_EQ(root.getAttribute(L"research", L""), L"6");
    ASSERT_TRUE(setup.Store(root, 11));
    EXPECT_EQ(root.getAttribute(L"research", L""), L"11");

    EXPECT_FALSE(setup.Load((dataFile("preset-setup.xml") + L".missing").c_str()));
}

TEST(PresetSetup, ProbeListsAndMissingAttributes)
{
    kvzXMLFile doc;
    ASSERT_TRUE(doc.newDocument(L"preset", false));
    kvzXMLNode root = doc.getRootElement();
    // The list splits into four items. The empty one and "x" both read as 0 and merge in the set,
    // which leaves -3, 0 and 5.
    root.setAttribute(L"probe", L"5,,-3,x");
    root.setAttribute(L"app", L"1");
    root.setAttribute(L"master", L"2");

    SetupInfo setup;
    // Set beforehand to show that an absent version is reset to 0 and does not keep its old value.
    // A missing version is not what fails the load; the missing factory is, and it reads as -1.
    setup.m_version = 9;
    EXPECT_FALSE(setup.Load(root));  // no factory
    EXPECT_EQ(setup.m_probes, (std::set<std::int32_t>{-3, 0, 5}));
    EXPECT_EQ(setup.m_factory, -1);
    EXPECT_EQ(setup.m_version, 0);

    // A factory of 0 is enough for success, because the attribute only has to be there.
    root.setAttribute(L"factory", L"0");
    EXPECT_TRUE(setup.Load(root));
    // An empty probe list makes the load fail even though the attribute exists, and it clears the
    // probes read before.
    root.setAttribute(L"probe", L"");
    EXPECT_FALSE(setup.Load(root));
    EXPECT_TRUE(setup.m_probes.empty());
    ASSERT_TRUE(setup.Store(root, -1));
    // An empty set is written as an empty attribute and not removed; the fallback "x" below would
    // reveal a missing one.
    EXPECT_TRUE(root.hasAttribute(L"probe"));
    EXPECT_EQ(root.getAttribute(L"probe", L"x"), L"");
}

TEST(PresetSetup, Type)
{
    struct Case {
        int research;
        int factory;
        PresetType type;
    };
    // Research is looked at before factory, so {3, 5} is a research preset. Both 0 and -1 mean
    // that a level is not set: {0, 1} falls through to factory and {0, 0} to user.
    const Case cases[] = {{3, 5, PRESET_RESEARCH}, {-1, 5, PRESET_FACTORY}, {-1, -1, PRESET_USER},
                          {0, 0, PRESET_USER},     {0, 1, PRESET_FACTORY}};
    for (const Case& c : cases) {
        SetupInfo setup;
        setup.m_research = c.research;
        setup.m_factory = c.factory;
        EXPECT_EQ(setup.GetType(), c.type) << c.research << "," << c.factory;
    }
}
