/*
 * Checks how a display's description is translated between its kind texts, its enum values and XML
 * attributes. Load() fills an existing object from an element and Store() writes one back, and
 * both use the same text mapping. The mapping is static and has to be ready before the first test
 * runs.
 */
#include "imgchain/DisplayInfo.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ScratchFolder.h"
#include "sysutil/StringEnumHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DisplayDescription, KindTextsBothWays)
{
    // The position of each text is its enum value, so the order of this list is part of the check.
    const wchar_t* texts[] = {L"B",          L"M",         L"Compound",         L"Spectrum",         L"B with Color",
                              L"Live 3D",    L"Panoramic", L"Elasto Overlayed", L"Color M",          L"Elasto",
                              L"Vector Doppler", L"Fibro", L"Reslice3D",        L"OA",               L"Contrast",
                              L"Hex OA",     L"Quad OA"};
    // Checked before anything here calls StaticInit(), so the tables must have been set up on
    // their own.
    ASSERT_TRUE(DisplayInfo::g_initalized());
    for (int value = 0; value < 17; ++value) {
        EXPECT_EQ(DisplayInfo::StringToType(texts[value]), value) << value;
        EXPECT_EQ(DisplayInfo::TypeToString(EDisplayType(value)), texts[value]) << value;
    }
    // Matching is exact: a different case, a blank at either end or an empty text all give the
    // unknown kind.
    for (const wchar_t* unknown : {L"b", L"B ", L" B", L"Doppler", L""})
        EXPECT_EQ(DisplayInfo::StringToType(unknown), DISPLAY_UNKNOWN) << unknown;
    // Values without a text, the end marker included, give an empty string.
    EXPECT_EQ(DisplayInfo::TypeToString(DISPLAY_TYPE_END), L"");
    EXPECT_EQ(DisplayInfo::TypeToString(DISPLAY_UNKNOWN), L"");

    // Running the set-up again changes nothing.
    EXPECT_TRUE(DisplayInfo::StaticInit());
    EXPECT_EQ(DisplayInfo::g_helper().MapName(L"Quad OA"), 16);
    EXPECT_EQ(DisplayInfo::StringToType(L"Hex OA"), DISPLAY_HEX_OA);
}

TEST(DisplayDescription, LoadsEveryChildOfAnyRoot)
{
    ScratchFolder folder;
    const std::wstring path = folder.write("displays.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Layout>
  <Display id="main" name="Main view" type="B with Color"><Var name="Depth"/></Display>
  <Strip name="Spectrum strip" type="Spectrum"/>
  <Other id="x" name="Caf&#233;" type="b"/>
</Layout>)");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(path, false));
    // The three children have different tag names, so Load() can depend only on their attributes.
    kvzXMLNode node = file.getRootElement().getFirstChild();

    struct Expected
    {
        bool loaded;
        std::string id;
        std::wstring name;
        EDisplayType type;
    };
    // A missing id makes Load() return false, yet name and type are still filled in. An unknown
    // type, such as the lower-case b, does not make it fail.
    const Expected expected[] = {{true, "main", L"Main view", DISPLAY_B_COLOR},
                                 {false, "", L"Spectrum strip", DISPLAY_SPECTRUM},
                                 {true, "x", L"Caf\u00e9", DISPLAY_UNKNOWN}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(node.isValid());
        DisplayInfo info;
        // A leftover id must be replaced even when the element has none; otherwise an object used
        // again would keep the id of the previous display.
        info.m_id = "stale";
        EXPECT_EQ(info.Load(node), e.loaded) << e.id;
        EXPECT_EQ(info.m_id, e.id);
        EXPECT_EQ(info.m_name, e.name);
        EXPECT_EQ(info.m_type, e.type);
        // Moves on to the next sibling, so the Var element nested in the first display is never
        // loaded. After the third child the node becomes invalid.
        node.switchToNextElement();
    }
    EXPECT_FALSE(node.isValid());
}

TEST(DisplayDescription, StoreThenLoadGivesTheDescriptionBack)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"displays", false));
    kvzXMLNode root = file.getRootElement();
    kvzXMLNode element = root.createElement(L"display", nullptr);

    DisplayInfo info;
    info.m_id = "oa-2";
    // A letter outside ASCII shows that the name survives both directions.
    info.m_name = L"Hexa \u00fcbersicht";
    info.m_type = DISPLAY_HEX_OA;
    ASSERT_TRUE(info.Store(element));
    // The kind is stored as its text, not as a number.
    EXPECT_EQ(element.getAttribute(L"type", L""), L"Hex OA");

    DisplayInfo back;
    EXPECT_TRUE(back.Load(element));
    EXPECT_EQ(back.m_id, info.m_id);
    EXPECT_EQ(back.m_name, info.m_name);
    EXPECT_EQ(back.m_type, info.m_type);
}

TEST(DisplayDescription, InvalidNodeIsRefusedUntouched)
{
    // A default-constructed node refers to no element. Unlike an element without an id, it must
    // leave all three fields as they were.
    kvzXMLNode invalid;
    DisplayInfo info;
    info.m_id = "keep";
    info.m_name = L"Kept";
    info.m_type = DISPLAY_M;
    EXPECT_FALSE(info.Load(invalid));
    EXPECT_EQ(info.m_id, "keep");
    EXPECT_EQ(info.m_name, L"Kept");
    EXPECT_EQ(info.m_type, DISPLAY_M);
    EXPECT_FALSE(info.Store(invalid));
}
