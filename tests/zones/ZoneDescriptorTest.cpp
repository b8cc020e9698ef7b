/*
 * Checks how zone descriptors are read from XML, written back and turned into zone objects. The
 * descriptor tests put small XML files in a scratch folder, walk the nodes with ZoneInfo::Load and
 * Store, and compare fields or saved text. The type name table is tested as a two-way mapping,
 * because Load depends on it to turn the type attribute into a number that the factory then
 * switches on. Only the factory test uses the shared window fixture.
 */
#include "ZoneFixture.h"

#include "Zones/CZoneDateTime.h"
#include "Zones/CZoneMessage.h"
#include "Zones/CZoneOBData.h"
#include "Zones/CZoneSampleVolume.h"
#include "Zones/CZoneString.h"
#include "Zones/CZoneText.h"
#include "Zones/CZonesApp.h"
#include "platform/gui/GdiplusStartup.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

using zones_test::ZoneTest;


TEST(ZoneDescriptor, DefaultsAndTheEntriesOfTheFile)
{
    const ZoneInfo none;
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.name, L"");
    EXPECT_EQ(none.type, ZONE_TEXT);
    EXPECT_EQ(none.container, -1);
    EXPECT_EQ(none.lockOrder, 10);
    EXPECT_FALSE(none.popup);

    ScratchFolder folder;
    kvzXMLFile file;
    // The root and one entry have made-up element names: Load goes by the attributes and ignores
    // what the element is called.
    ASSERT_TRUE(file.open(folder.write("zones.xml", R"(<anything>
  <zone type="Zone Container"/>
  <whatever id="a" type="text"/>
  <zone id="b" name="Depth" type="Text" container="3" lockOrder="4" popup="2"/>
</anything>)"),
                          true));
    kvzXMLNode node = file.getRootElement().getFirstChild();
    ZoneInfo container;
    // The result only tells whether an id was present. The fields are filled either way, and
    // absent attributes end up at their defaults.
    EXPECT_FALSE(container.Load(node)); // no id, read all the same
    EXPECT_EQ(container.type, ZONE_CONTAINER);
    EXPECT_EQ(container.container, -1);
    EXPECT_EQ(container.lockOrder, 10);
    EXPECT_FALSE(container.popup);

    ++node;
    ZoneInfo lowerCase;
    EXPECT_TRUE(lowerCase.Load(node));
    // Type names are case-sensitive, so "text" is unknown and gives -1. Load still succeeds
    // because the id is there, so a caller has to expect a type outside the enum.
    EXPECT_EQ(lowerCase.type, -1);

    ++node;
    ZoneInfo full;
    ASSERT_TRUE(full.Load(node));
    EXPECT_EQ(full.id, "b");
    EXPECT_EQ(full.name, L"Depth");
    EXPECT_EQ(full.type, ZONE_TEXT);
    EXPECT_EQ(full.container, 3);
    EXPECT_EQ(full.lockOrder, 4);
    // The 2 in the file counts as true; a flag does not keep its number.
    EXPECT_TRUE(full.popup);

    EXPECT_FALSE(ZoneInfo().Load(kvzXMLNode()));
}

TEST(ZoneDescriptor, StoreWritesTheAttributesInTheirOrderWithPopupAsOne)
{
    ScratchFolder folder;
    kvzXMLFile file;
    ASSERT_TRUE(file.open(folder.write("zones.xml", R"(<zones><zone id="b" name="Depth" type="Message" container="3" lockOrder="4" popup="2"/><zone/></zones>)"),
                          true));
    ZoneInfo info;
    ASSERT_TRUE(info.Load(file.getRootElement().getFirstChild()));
    // The second, empty zone element receives the attributes, so everything found in it later was
    // put there by Store.
    kvzXMLNode target = file.getRootElement().getFirstChild();
    ++target;
    ASSERT_TRUE(info.Store(target));
    const std::wstring saved = folder.path().wstring() + L"/saved.xml";
    ASSERT_TRUE(file.save(saved.c_str()));
    std::ifstream in{std::filesystem::path(saved)};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The writer orders the attributes by name.
    EXPECT_NE(text.find(R"(<zone container="3" id="b" lockOrder="4" name="Depth" popup="1" type="Message"/>)"),
              std::string::npos)
        << text;
    EXPECT_FALSE(info.Store(kvzXMLNode()));
}

TEST(ZoneDescriptor, TypeNamesBothWays)
{
    EXPECT_TRUE(ZoneInfo::g_initalized);
    // The round trip holds only while the table rows stand in enum order and no two types share a
    // name.
    for (int type = 0; type < ZONE_TYPE_COUNT; ++type) {
        const wchar_t* name = ZoneInfo::TypeToString(static_cast<EZoneType>(type));
        ASSERT_NE(std::wcslen(name), 0u) << type;
        EXPECT_STREQ(name, ZoneInfo::g_enumInfo[type].name);
        EXPECT_EQ(ZoneInfo::StringToType(name), type);
    }
    // One row follows the last type, with an empty name. Values outside the enum also give an
    // empty string rather than null.
    EXPECT_STREQ(ZoneInfo::g_enumInfo[ZONE_TYPE_COUNT].name, L"");
    EXPECT_STREQ(ZoneInfo::TypeToString(ZONE_TYPE_COUNT), L"");
    EXPECT_STREQ(ZoneInfo::TypeToString(static_cast<EZoneType>(-1)), L"");
    EXPECT_EQ(ZoneInfo::StringToType(L""), -1);
    EXPECT_EQ(ZoneInfo::StringToType(L"text"), -1);
    // Some names are written without spaces and others with them, so a name has to match the table
    // exactly.
    EXPECT_EQ(ZoneInfo::StringToType(L"SpeedOfSound"), ZONE_SPEED_OF_SOUND);
    EXPECT_EQ(ZoneInfo::StringToType(L"Sample Volume M"), ZONE_SAMPLE_VOLUME_M);
}

TEST(ZoneLibrary, ApplicationHoldsADrawingLayerStartFromInitToExit)
{
    EXPECT_GE(Gdiplus::GdiplusStartedCount(), 1); // the library's own, since it loaded
    // Counts are compared with this value, since the library already holds a start of its own.
    const int before = Gdiplus::GdiplusStartedCount();
    CZonesApp app;
    EXPECT_EQ(app.GdiplusToken(), 0u);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_NE(app.GdiplusToken(), 0u);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before + 1);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GdiplusToken(), 0u);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before);
}

TEST_F(ZoneTest, FactoryMakesTheTypesWithAClassAndNothingElse)
{
    struct Case {
        EZoneType type;
        bool made;
    };
    // The last two cases lie just outside the enum on either side; -1 is also what Load leaves for
    // an unknown name.
    const Case cases[] = {{ZONE_TEXT, true},       {ZONE_STRING, true},  {ZONE_DATE_TIME, true},
                          {ZONE_MESSAGE, true},    {ZONE_OB_DATA, true}, {ZONE_GPS, true},
                          {ZONE_THUMBNAIL, true}, {static_cast<EZoneType>(-1), false},
                          {ZONE_TYPE_COUNT, false}};
    for (const Case& c : cases) {
        ZoneInfo info;
        info.id = "z";
        info.type = c.type;
        ZoneFactory::ZonePtr zone = ZoneFactory::CreateZoneObject(info);
        EXPECT_EQ(zone != nullptr, c.made) << c.type;
        if (!zone)
            continue;
        EXPECT_EQ(zone->GetType(), c.type);
        EXPECT_EQ(zone->GetID(), "z");
        // The factory only builds the object. Its window comes later, from Create.
        EXPECT_EQ(zone->GetSafeHwnd(), nullptr);
    }
    ZoneInfo info;
    info.type = ZONE_STRING;
    // The temporary owner lives until the end of the full expression, so the raw pointer is still
    // valid during the cast.
    EXPECT_NE(dynamic_cast<CZoneString*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_DATE_TIME;
    EXPECT_NE(dynamic_cast<CZoneDateTime*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_MESSAGE;
    EXPECT_NE(dynamic_cast<CZoneMessage*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_OB_DATA;
    EXPECT_NE(dynamic_cast<CZoneOBData*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    // The Doppler and the M line share one class.
    for (const EZoneType line : {ZONE_SAMPLE_VOLUME_DOPPLER, ZONE_SAMPLE_VOLUME_M}) {
        info.type = line;
        EXPECT_NE(dynamic_cast<CZoneSampleVolume*>(ZoneFactory::CreateZoneObject(info).get()), nullptr) << line;
    }
}
