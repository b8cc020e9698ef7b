/*
 * Tests the functions that list preset files, applications and pictograms and that answer which
 * presets and applications are visible. A test writes its files through the fixture's folders,
 * calls a function and compares the list it fills or the answer it gives. Tests of visibility call
 * load() after writing their files, because the presets map takes its content from what is on disk
 * at that moment. That map and the applications map are global, so TearDown empties both before
 * the next test.
 */
#include "PresetFolders.h"

#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace PresetUtility;

class PresetListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GetPresetsMap().Unload();
        GetApplicationsMap().clear();
    }
    static void load() { GetPresetsMap().Load(CProbeCollection::getInstance()); }

    PresetFolders folders;
};

TEST_F(PresetListTest, PresetFileNames)
{
    folders.factoryPreset("B-Two", "");
    folders.factoryPreset("A-One", "");
    folders.userPreset("C-Mine", "");
    // A text file and a folder whose name ends in .xml lie among the presets; neither may show up
    // in a list.
    folders.root.write("Imaging/notes.txt", "");
    std::filesystem::create_directories(folders.path("Imaging/folder.xml"));

    // The list starts with a foreign entry and a path that the call will find again. New paths are
    // added behind them and A-One is not listed twice, so two entries become four.
    std::vector<std::wstring> names{L"/0/kept", folders.path("Imaging/A-One.xml")};
    GetPresetFileNames(names, PRESET_FACTORY);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"/0/kept", folders.path("Imaging/A-One.xml"),
                                                folders.path("Imaging/B-Two.xml"), folders.path("UserImaging/C-Mine.xml")}));

    // Research lists never hold user presets.
    names.clear();
    GetPresetFileNames(names, PRESET_RESEARCH);
    EXPECT_EQ(names.size(), 2u);

    // User settings that are the factory settings: no user presets either.
    kvzPath::setPath(kvzPath::UserSettings, folders.path("Settings"));
    for (const PresetType type : {PRESET_FACTORY, PRESET_USER}) {
        names.clear();
        GetPresetFileNames(names, type);
        EXPECT_EQ(names.size(), 2u) << type;
    }

    CPresetGroup presets;
    GetPresets(presets);
    ASSERT_EQ(presets.size(), 2u);
    // B-Two was written first but comes second, after A-One.
    EXPECT_EQ(presets[1].getLongName().str(), L"B-Two");
}

TEST_F(PresetListTest, FirstPresetAndVisibility)
{
    folders.factoryPreset("ABD-B", R"(probe="2" app="1" master="1" factory="1")");
    folders.factoryPreset("ABD-A", R"(probe="2" app="1" master="1" factory="1")");
    folders.factoryPreset("VAS-Only", R"(probe="1" app="12" master="1" factory="1")");
    folders.settings("assignments.xml", R"(<assignments>
  <preset name="ABD-A" state="0"/><preset name="VAS-Only" state="0"/>
</assignments>)");
    load();

    // Another object with the name of a probe in the map is that probe.
    KvzProbe sameName;
    sameName.setName(L"L14");
    const PresetAssignment* first = GetFirstPreset(&sameName, firstClinicalApp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPreset().getLongName().str(), L"ABD-B") << "ABD-A is hidden";
    EXPECT_TRUE(IsApplicationVisible(&sameName, firstClinicalApp));
    // Without a probe the whole map is asked: ABD is visible through L14 alone, as C5 has no ABD
    // preset.
    EXPECT_TRUE(IsApplicationVisible(firstClinicalApp));

    // Every record of VAS hidden: not visible, no first preset.
    const KvzProbe* c5 = CProbeCollection::getInstance().FindProbe(1);
    EXPECT_EQ(GetFirstPreset(c5, static_cast<clinicalApps>(12)), nullptr);
    EXPECT_FALSE(IsApplicationVisible(c5, static_cast<clinicalApps>(12)));
    EXPECT_FALSE(IsApplicationVisible(static_cast<clinicalApps>(12)));
    EXPECT_EQ(GetFirstPreset(c5, firstClinicalApp), nullptr) << "C5 offers no ABD preset";
    EXPECT_EQ(GetFirstPreset(nullptr, firstClinicalApp), nullptr);

    GetPresetsMap().Unload();
    EXPECT_FALSE(IsApplicationVisible(firstClinicalApp));
}

TEST_F(PresetListTest, NotApplicableAttachments)
{
    EXPECT_FALSE(IsPresetNA(CString(L"ABD-Liver"), CString(L"pictograms"))) << "no factory copy";
    folders.settings("assignments.xml", R"(<assignments>
  <preset name="ABD-Liver"><pictograms na="1"/><annotations na="0"/><measurements na=""/></preset>
  <preset name="O'Neil"><pictograms na="2"/></preset>
  <preset name="Say &quot;O'Neil&quot;"><pictograms na="1"/></preset>
</assignments>)");
    // An na of 1 or 2 gives true and 0 gives false. An attachment without an element is false too,
    // and the preset name must match in case. The last name holds both kinds of quotes, which a
    // single XPath 1.0 literal cannot hold.
    const struct {
        const wchar_t* preset;
        const wchar_t* attachment;
        bool na;
    } cases[] = {
        {L"ABD-Liver", L"pictograms", true},    {L"ABD-Liver", L"annotations", false},
        {L"ABD-Liver", L"measurements", false}, {L"ABD-Liver", L"threedpresets", false},
        {L"abd-liver", L"pictograms", false},   {L"O'Neil", L"pictograms", true},
        {L"Say \"O'Neil\"", L"pictograms", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPresetNA(CString(c.preset), CString(c.attachment)), c.na) << c.preset << " " << c.attachment;
}

TEST_F(PresetListTest, ApplicationShortNames)
{
    std::vector<std::wstring> names{L"kept"};
    GetApplicationsList(names);
    // The names go behind the existing entry and are not in alphabetical order: GEN stands before
    // DUP. No presets were loaded for this.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"ABD", L"CAR", L"GEN", L"DUP", L"OB", L"VAS", L"WH"}));
}

TEST_F(PresetListTest, PictogramPictures)
{
    // The two pictures differ in the case of their extension and both count. The .bak file, the
    // file without an extension and the folder named like a picture do not.
    folders.root.write("Pictograms/liver.bmp", "");
    folders.root.write("Pictograms/HEART.BMP", "");
    folders.root.write("Pictograms/x.bmp.bak", "");
    folders.root.write("Pictograms/readme", "");
    std::filesystem::create_directories(folders.path("Pictograms/dir.bmp"));

    CPictogramGroup pictograms(CString(L"Body"));
    LoadPictograms(pictograms);
    std::vector<std::wstring> names;
    for (const CPictogram& pictogram : pictograms)
        names.push_back(pictogram.getName().str());
    // Directory order is not fixed, so the names are sorted before comparing; capitals sort before
    // small letters, which puts HEART.BMP first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"HEART.BMP", L"liver.bmp"}));
    EXPECT_EQ(pictograms.getName().str(), L"Body");
}

} // namespace
