/*
 * Checks the table that maps folder ids to folders: filling it from pathconfig.xml, setting single
 * entries, reading them back joined to a relative path, rewriting them and clearing them. The
 * table is reached without an object, so what one test stores would be seen by the next; the tests
 * therefore start and end with it cleared. Tests that need a configuration write pathconfig.xml
 * into a scratch folder first and then pass that folder to populate as the root. Expected folders
 * use forward slashes and end in a single one.
 */
#include "sysutil/kvzPath.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

const char kNamedPathConfig[] = R"(<?xml version="1.0"?>
<paths>
  <path_not name="Gui" location="before the first path"/>
  <path name="Settings" location="config"/>
  <path name="Maps" location="/data/maps"/>
  <path name="Logs"/>
  <path name="NoSuchFolder" location="nowhere"/>
  <folder name="Icons" location="icons\small"/>
  <path name="Imaging" location="first"/>
  <path name="Imaging" location="second"/>
  <path name="3dPresets" location="presets\3d"/>
  <path name="Temp" location="..\outside"/>
  <path name="Dump" location="sub/../dump"/>
  <path name="settings" location="lower case names nothing"/>
</paths>
)";

class NamedFolderTest : public ::testing::Test {
protected:
    NamedFolderTest() { kvzPath::clear(); }
    ~NamedFolderTest() override { kvzPath::clear(); }

    std::wstring root() const { return scratch.path().wstring(); }

    ScratchFolder scratch;
};

TEST_F(NamedFolderTest, PopulateReadsEveryEntryFromTheFirstPathOn)
{
    scratch.write("pathconfig.xml", kNamedPathConfig);
    // Videos has no entry in the configuration and the entry for Temp is refused, so both values
    // must survive: populate does not clear the table first.
    kvzPath::setPath(kvzPath::Videos, L"/kept/videos");
    kvzPath::setPath(kvzPath::Temp, L"/kept/temp");
    kvzPath::populate(root());
    const std::wstring r = root() + L"/";

    EXPECT_EQ(kvzPath::getPath(kvzPath::Settings, L"probes.xml"), r + L"config/probes.xml");
    EXPECT_EQ(kvzPath::getPath(kvzPath::Maps, L""), L"/data/maps/");
    // An entry without a location stands for the root itself.
    EXPECT_EQ(kvzPath::getPath(kvzPath::Logs, L""), r);
    EXPECT_EQ(kvzPath::getPath(kvzPath::Icons, L"a.png"), r + L"icons/small/a.png");
    // Of two entries with the same name the later one wins.
    EXPECT_EQ(kvzPath::getPath(kvzPath::Imaging, L""), r + L"second/");
    EXPECT_EQ(kvzPath::getPath(kvzPath::Presets3d, L""), r + L"presets/3d/");
    // The Gui entry comes ahead of the first path element and is skipped, while the folder element
    // for Icons comes after it and counts. Gui stays unset, so only the relative path comes back.
    EXPECT_EQ(kvzPath::getPath(kvzPath::Gui, L"x.xml"), L"x.xml");
    EXPECT_EQ(kvzPath::getPath(kvzPath::Videos, L""), L"/kept/videos/");
    EXPECT_EQ(kvzPath::getPath(kvzPath::Temp, L""), L"/kept/temp/"); // ".." out of the root is refused
    EXPECT_EQ(kvzPath::getPath(kvzPath::Dump, L""), r + L"dump/");
    // NoSuchFolder and settings match no known name and both land on id -1, where the later one
    // remains. Names are case sensitive, which is why Settings above still reads config.
    EXPECT_EQ(kvzPath::getPath(-1, L""), r + L"lower case names nothing/");
}

TEST_F(NamedFolderTest, MissingFileOrEmptyRootChangesNothing)
{
    kvzPath::setPath(kvzPath::Settings, L"/s");
    kvzPath::populate(root());
    kvzPath::populate(L"");
    // This file is well formed but has no path element, so no entry is taken from it and Settings
    // keeps its folder.
    scratch.write("pathconfig.xml", "<paths><other name=\"Settings\" location=\"x\"/></paths>");
    kvzPath::populate(root());
    scratch.write("pathconfig.xml", "not xml");
    kvzPath::populate(root());
    EXPECT_EQ(kvzPath::getPath(kvzPath::Settings, L""), L"/s/");
}

TEST_F(NamedFolderTest, FoldersAreCleanedAndUnsetIdsGiveTheRelativePath)
{
    kvzPath::setPath(kvzPath::PresetRoot, L"D:\\data");
    EXPECT_EQ(kvzPath::getPath(kvzPath::PresetRoot, L""), L"D:/data/");
    kvzPath::setPath(kvzPath::PresetRoot, L"/a//b\\");
    EXPECT_EQ(kvzPath::getPath(kvzPath::PresetRoot, L"c\\d.xml"), L"/a/b/c/d.xml");
    EXPECT_EQ(kvzPath::getPath(kvzPath::UserGuide, L"sub\\guide.pdf"), L"sub/guide.pdf");
    EXPECT_EQ(kvzPath::getPath(kvzPath::UserGuide, L"x"), L"");
    // An empty folder counts as unset: no slash is put in front of the relative path.
    kvzPath::setPath(kvzPath::UserGuide, L"");
    EXPECT_EQ(kvzPath::getPath(kvzPath::UserGuide, L"sub\\guide.pdf"), L"sub/guide.pdf");
    EXPECT_EQ(kvzPath::cleanPath(L""), L"");
    EXPECT_EQ(kvzPath::cleanPath(L"/x/"), L"/x/");
}

TEST_F(NamedFolderTest, BufferFormIsCutToTheCapacity)
{
    kvzPath::setPath(kvzPath::Luts, L"/luts");
    // Eight wide characters hold seven of text and the terminator, so /luts/gray.lut is cut to
    // /luts/g.
    wchar_t buffer[8];
    kvzPath::getPath(kvzPath::Luts, buffer, 8, L"gray.lut");
    EXPECT_EQ(std::wstring(buffer), L"/luts/g");
    wchar_t large[64];
    kvzPath::getPath(kvzPath::Luts, large, 64, L"gray.lut");
    EXPECT_EQ(std::wstring(large), L"/luts/gray.lut");
    kvzPath::getPath(kvzPath::Luts, large, 64, nullptr);
    EXPECT_EQ(std::wstring(large), L"/luts/");
}

TEST_F(NamedFolderTest, RemapReplacesTheOldTextInEveryFolder)
{
    kvzPath::setPath(kvzPath::PresetRoot, L"C:\\old\\presets");
    kvzPath::setPath(kvzPath::Maps, L"E:\\maps");
    kvzPath::remap(L"C:\\\\old", L"C:/old");
    EXPECT_EQ(kvzPath::getPath(kvzPath::PresetRoot, L""), L"C:/old/presets/");
    // The folder reads C:/old/presets/ by now, so old text given with backslashes must still match
    // it. Maps does not contain that text and stays as it is.
    kvzPath::remap(L"C:\\old", L"D:\\new");
    EXPECT_EQ(kvzPath::getPath(kvzPath::PresetRoot, L""), L"D:/new/presets/");
    EXPECT_EQ(kvzPath::getPath(kvzPath::Maps, L""), L"E:/maps/");
}

TEST_F(NamedFolderTest, ClearKeepsTheNames)
{
    kvzPath::setPath(kvzPath::Settings, L"/s");
    kvzPath::clear();
    EXPECT_EQ(kvzPath::getPath(kvzPath::Settings, L"probes.xml"), L"probes.xml");
    scratch.write("pathconfig.xml", "<paths><path name=\"CommonBaseProtocol\" location=\"cbp\"/></paths>");
    kvzPath::populate(root());
    EXPECT_EQ(kvzPath::getPath(kvzPath::CommonBaseProtocol, L""), root() + L"/cbp/");
}

} // namespace

namespace {

TEST(NamedFolderNamesTest, EveryFolderNameOfPathconfigReachesItsId)
{
    const std::pair<int, const char*> names[] = {
        {0, "DefaultRoot"}, {1, "Settings"}, {2, "Icons"}, {3, "Firmware"}, {4, "ConsoleFirmware"},
        {5, "PresetRoot"}, {6, "Imaging"}, {7, "Gui"}, {8, "3dPresets"}, {9, "Protocols"}, {10, "Pictograms"},
        {12, "Dicom"}, {13, "ReportTemplates"}, {14, "ReportTemplatesZeptal"}, {15, "Ads"}, {16, "Translations"},
        {17, "3dMaps"}, {18, "Maps"}, {19, "ObTables"}, {20, "TovixGps"}, {21, "VLCPlugins"}, {22, "Samples"},
        {23, "SamplesAutoFollicle"}, {24, "AutoFollicleLUT"}, {25, "DAQFirmware"}, {26, "UserSettingsRoot"},
        {27, "UserSettings"}, {28, "UserProtocols"}, {29, "UserImaging"}, {30, "UserGui"}, {31, "User3d"},
        {32, "UserObTables"}, {33, "Luts"}, {34, "Logs"}, {35, "Dump"}, {36, "Update"}, {37, "Videos"},
        {38, "Panoramic"}, {39, "FollicleAutoTraceLoadTest"}, {40, "PatientInfo"}, {41, "UserGuide"},
        {42, "Temp"}, {43, "ActiveProtocol"}, {44, "BaseProtocol"}, {45, "CommonBaseProtocol"},
    };
    ScratchFolder scratch;
    std::string xml = "<paths>";
    for (const auto& [id, name] : names)
        xml += std::string("<path name=\"") + name + "\" location=\"f" + std::to_string(id) + "\"/>";
    // Id 11 has no name, so an entry called Unused11 must not reach it.
    scratch.write("pathconfig.xml", xml + "<path name=\"Unused11\" location=\"f11\"/></paths>");
    kvzPath::clear();
    kvzPath::populate(scratch.path().wstring());
    // Each location carries its own id, so two swapped names would show up: 3dPresets must give f8
    // under the root. The loop runs one past the last named id, and 46 must read as unset like 11.
    for (int id = 0; id <= 46; ++id) {
        const bool named = id != 11 && id != 46;
        const std::wstring expected = named ? scratch.path().wstring() + L"/f" + std::to_wstring(id) + L"/" : L"";
        EXPECT_EQ(kvzPath::getPath(id, L""), expected) << id;
    }
    kvzPath::clear();
}

} // namespace
