#include "PresetFolders.h"

#include "Presets/CPreset.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusBitmap.h"

#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFactory = R"(probe="1,2" app="1" master="1" factory="1")";

class PresetFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring table = folders.root.write("strings.txt",
                                                      "variables.settings.missingpresetmsg=Preset file missing\n"
                                                      "variables.settings.invalidpresetmsg=Preset invalid\n"
                                                      "variables.settings.presetmissingprobemsg=Preset lacks probe %d\n"
                                                      "variables.settings.missingprobemsg=Unknown probe %d\n"
                                                      "variables.settings.validpresetmsg=Preset valid\n"
                                                      "variables.settings.usermasterpreset=User master preset\n");
        ASSERT_TRUE(KvzTString::loadStringTable(table));
        CPreset::m_iconMap.clear();
    }
    void TearDown() override { KvzTString::unloadStringTable(); }

    PresetFolders folders;
};

TEST_F(PresetFileTest, ResolvesInTheScopesFolders)
{
    const std::wstring factory = folders.factoryPreset("APP-Liver", kFactory);
    const std::wstring user = folders.userPreset("APP-Liver", R"(probe="1" app="1" master="0" factory="0")");
    folders.factoryPreset("APP-Kidney", kFactory);

    const struct {
        std::wstring argument;
        CPreset::SourceType scope;
        std::wstring path;
        CPreset::SourceType found;
    } cases[] = {
        {L"APP-Liver", CPreset::Any, user, CPreset::User},
        {L"APP-Liver", CPreset::Factory, factory, CPreset::User}, // the name lies in the user folder too
        {factory, CPreset::User, factory, CPreset::User},
        {L"APP-Kidney", CPreset::Any, folders.path("Imaging/APP-Kidney.xml"), CPreset::Factory},
        {L"APP-Kidney", CPreset::User, L"", CPreset::Any},
        {L"APP-Missing", CPreset::Any, L"", CPreset::Any},
    };
    for (const auto& c : cases) {
        const CPreset preset(CString(c.argument), c.scope);
        EXPECT_EQ(preset.getPath(true).str(), c.path) << c.argument;
        EXPECT_EQ(preset.getType(), c.found) << c.argument;
        EXPECT_EQ(preset.exists(), !c.path.empty()) << c.argument;
    }
}

TEST_F(PresetFileTest, AnExtensionInAnyCaseIsNotAddedAgain)
{
    folders.root.write("Imaging/APP-Kidney.XML", "<preset probe=\"1\"/>");
    const CPreset preset(CString(L"APP-Kidney.XML"), CPreset::Factory);
    EXPECT_EQ(preset.getPath(true).str(), folders.path("Imaging/APP-Kidney.XML"));
    EXPECT_EQ(preset.getLongName().str(), L"APP-Kidney");
}

TEST_F(PresetFileTest, ReadsTheRootAttributes)
{
    folders.factoryPreset("APP-Two", R"(probe="3,5" app="12" master="1" factory="1" lookup="Two Lookup")");
    folders.factoryPreset("APP-NoProbe", R"(app="1" master="1" factory="1")");
    folders.factoryPreset("APP-Research", R"(probe="1" app="1" master="0" factory="1" research="1")");
    folders.root.write("Imaging/APP-Broken.xml", "<preset probe=");

    const CPreset two(CString(L"APP-Two"), CPreset::Any);
    EXPECT_EQ(two.getProbeIDs(), (std::set<std::int32_t>{3, 5}));
    EXPECT_EQ(two.getApplicationId(), 12);
    EXPECT_TRUE(two.isMaster() && two.isFactory() && !two.isResearch());
    EXPECT_EQ(two.getPresetType(), PRESET_FACTORY);
    EXPECT_EQ(two.getLookupName().str(), L"Two Lookup");

    const CPreset noProbe(CString(L"APP-NoProbe"), CPreset::Any);
    EXPECT_EQ(noProbe.getProbeIDs(), (std::set<std::int32_t>{0}));
    EXPECT_EQ(noProbe.getLookupName().str(), L"APP-NoProbe");
    CString message;
    EXPECT_FALSE(noProbe.isValid(-1, 0, message));
    EXPECT_EQ(message.str(), L"Preset invalid");

    EXPECT_EQ(CPreset(CString(L"APP-Research"), CPreset::Any).getPresetType(), PRESET_RESEARCH);

    // A file that does not parse keeps its names but a zeroed set-up.
    const CPreset broken(CString(L"APP-Broken"), CPreset::Any);
    EXPECT_EQ(broken.getLongName().str(), L"APP-Broken");
    EXPECT_EQ(broken.getApplicationId(), 0);
    EXPECT_TRUE(broken.getProbeIDs().empty());
}

TEST_F(PresetFileTest, NamesFromThePath)
{
    const struct {
        const wchar_t* path;
        const wchar_t* normalised;
        const wchar_t* longName;
        const wchar_t* shortName;
    } cases[] = {
        {L"/p/APP-Liver.xml", L"/p/APP-Liver.xml", L"APP-Liver", L"Liver"},
        {L"\\p\\\\GEN-General (Suffix).xml", L"/p/GEN-General (Suffix).xml", L"GEN-General (Suffix)", L"General"},
        {L"//server//APP-General(2).xml", L"//server/APP-General(2).xml", L"APP-General(2)", L"General"},
        {L"/p/My Liver.xml", L"/p/My Liver.xml", L"My Liver", L"My Liver"},
        {L"/p/A-B-C", L"/p/A-B-C", L"A-B-C", L"B-C"},
    };
    for (const auto& c : cases) {
        CPreset preset;
        preset.setPath(CString(c.path));
        EXPECT_EQ(preset.getPath(true).str(), c.normalised) << c.path;
        EXPECT_EQ(preset.getLongName().str(), c.longName) << c.path;
        EXPECT_EQ(preset.getShortName().str(), c.shortName) << c.path;
    }
}

TEST_F(PresetFileTest, ParentChain)
{
    folders.factoryPreset("APP-Base", kFactory);
    folders.factoryPreset("APP-Middle", R"(probe="1" app="1" master="1" factory="1" parent="APP-Base")");
    folders.userPreset("APP-Child", R"(probe="1" app="1" master="0" factory="0" parent="APP-Middle")");

    const CPreset child(CString(L"APP-Child"), CPreset::Any);
    EXPECT_TRUE(child.isAlias());
    EXPECT_EQ(child.getParentPresetName().str(), L"APP-Middle");
    EXPECT_EQ(child.getPath(true).str(), folders.path("UserImaging/APP-Child.xml"));
    EXPECT_EQ(child.getPath(false).str(), folders.path("Imaging/APP-Base.xml"));
    EXPECT_TRUE(child.exists());

    // Copies own a chain of their own.
    CPreset copy(child);
    CPreset assigned;
    assigned = child;
    EXPECT_EQ(copy.getPath(false), child.getPath(false));
    EXPECT_EQ(assigned.getPath(false), child.getPath(false));
    EXPECT_TRUE(assigned.isAlias());

    fs::remove(folders.path("Imaging/APP-Base.xml"));
    EXPECT_FALSE(CPreset(CString(L"APP-Child"), CPreset::Any).exists());
    EXPECT_FALSE(child.exists());
}

TEST_F(PresetFileTest, ParentChainThatComesBackStops)
{
    folders.factoryPreset("APP-A", R"(probe="1" app="1" master="1" factory="1" parent="APP-B")");
    folders.factoryPreset("APP-B", R"(probe="1" app="1" master="1" factory="1" parent="APP-A")");
    folders.factoryPreset("APP-Self", R"(probe="1" app="1" master="1" factory="1" parent="APP-Self")");

    const CPreset a(CString(L"APP-A"), CPreset::Any);
    EXPECT_EQ(a.getPath(false).str(), folders.path("Imaging/APP-B.xml"));
    EXPECT_TRUE(a.exists());
    const CPreset self(CString(L"APP-Self"), CPreset::Any);
    EXPECT_FALSE(self.isAlias());
    EXPECT_EQ(self.getPath(false), self.getPath(true));
}

TEST_F(PresetFileTest, Validation)
{
    folders.factoryPreset("APP-Good", kFactory);
    folders.factoryPreset("APP-Unknown", R"(probe="1,9" app="1" master="1" factory="1")");
    folders.userPreset("APP-UserMaster", R"(probe="1" app="1" master="1" factory="0")");
    folders.root.write("Imaging/APP-Broken.xml", "<preset");

    const struct {
        std::wstring path;
        int probe;
        bool valid;
        const wchar_t* text;
    } cases[] = {
        {folders.path("Imaging/APP-Good.xml"), 1, true, L"Preset valid"},
        {folders.path("Imaging/APP-Good.xml"), -1, true, L"Preset valid"},
        {folders.path("Imaging/APP-Good.xml"), 4, false, L"Preset lacks probe 4"},
        {folders.path("Imaging/APP-Unknown.xml"), -1, false, L"Unknown probe -1"}, // 9 is in no probes.xml
        {folders.path("Imaging/APP-Unknown.xml"), 9, false, L"Unknown probe 9"},
        {folders.path("Imaging/APP-Missing.xml"), 1, false, L"Preset file missing"},
        {folders.path("Imaging/APP-Broken.xml"), 1, false, L"Set file invalid"},
    };
    for (const auto& c : cases) {
        const auto [valid, text] = CPreset::IsPresetValid(c.probe, 0, CString(c.path));
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(text.str(), c.text);
    }

    // A user master preset is refused before its file is read.
    const CPreset userMaster(CString(L"APP-UserMaster"), CPreset::Any);
    fs::remove(folders.path("UserImaging/APP-UserMaster.xml"));
    CString message;
    EXPECT_FALSE(userMaster.isValid(1, 0, message));
    EXPECT_EQ(message.str(), L"User master preset");
}

TEST_F(PresetFileTest, DisplayOrderPutsGeneralFirst)
{
    std::vector<CPreset> presets;
    for (const wchar_t* path : {L"/p/APP-Liver.xml", L"/p/APP-General.xml", L"/p/APP-Aorta.xml", L"/p/app-bladder.xml"})
        presets.emplace_back(CString(path), SetupInfo(), CPreset::Factory);
    std::sort(presets.begin(), presets.end(), std::greater<CPreset>());
    std::vector<std::wstring> names;
    for (const CPreset& preset : presets)
        names.push_back(preset.getLongName().str());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"APP-General", L"APP-Aorta", L"app-bladder", L"APP-Liver"}));

    const CPreset liver(CString(L"/p/APP-liver.xml"), SetupInfo(), CPreset::Factory);
    const CPreset other(CString(L"/q/app-Liver.xml"), SetupInfo(), CPreset::User);
    EXPECT_TRUE(liver == other);
    EXPECT_FALSE(liver != other);
    EXPECT_TRUE(presets[0] > presets[1] && presets[1] < presets[0] && presets[0] >= presets[1]);
    EXPECT_TRUE(liver <= other && liver >= other);
}

TEST_F(PresetFileTest, RenameMovesIntoTheUserFolder)
{
    folders.factoryPreset("APP-Liver", kFactory);
    folders.userPreset("Taken", kFactory);
    CPreset preset(CString(L"APP-Liver"), CPreset::Any);

    // Refused: a name that climbs out of the user folder, and one that would
    // replace another preset.
    for (const wchar_t* name : {L"../Imaging/Escaped", L"sub/../../x", L"Taken"}) {
        EXPECT_FALSE(preset.rename(CString(name))) << name;
        EXPECT_TRUE(fs::exists(folders.path("Imaging/APP-Liver.xml"))) << name;
    }

    ASSERT_TRUE(preset.rename(CString(L"My Liver")));
    EXPECT_FALSE(fs::exists(folders.path("Imaging/APP-Liver.xml")));
    EXPECT_EQ(preset.getPath(true).str(), folders.path("UserImaging/My Liver.xml"));
    EXPECT_TRUE(fs::exists(folders.path("UserImaging/My Liver.xml")));
    EXPECT_EQ(preset.getShortName().str(), L"My Liver");

    const std::wstring absolute = folders.path("Imaging/Back.xml");
    ASSERT_TRUE(preset.rename(CString(absolute)));
    EXPECT_EQ(preset.getPath(true).str(), absolute);

    fs::permissions(absolute, fs::perms::owner_read);
    EXPECT_TRUE(preset.deleteFile());
    EXPECT_FALSE(preset.exists());
    EXPECT_FALSE(preset.deleteFile());
}

TEST_F(PresetFileTest, IconsByKeyWord)
{
    folders.settings("presets.xml", R"(<icons>
  <i keyname="Liver" icon="upper.bmp"/>
  <i keyname="liver" icon="liver.png"/>
  <i keyname="aorta" icon="broken.png"/>
</icons>)");
    fs::create_directories(folders.path("Icons/applications"));
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdWString(folders.path("Icons/applications/liver.png"))));
    folders.root.write("Icons/applications/broken.png", "not a picture");

    EXPECT_EQ(CPreset::getPresetIconPath(CString(L"APP-Liver 2")).str(), folders.path("Icons/applications/liver.png"));
    EXPECT_EQ(CPreset::getPresetIconPath(CString(L"APP-Kidney")).str(), L"");
    EXPECT_EQ(CPreset::m_iconMap.size(), 3u);

    const auto icon = CPreset::getPresetIcon(CString(L"APP-Liver 2"));
    ASSERT_NE(icon, nullptr);
    BITMAP info{};
    ASSERT_NE(icon->GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(CPreset::getPresetIcon(CString(L"APP-Kidney")), nullptr);
    const auto broken = CPreset::getPresetIcon(CString(L"Aorta"));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetSafeHandle(), nullptr);
}

} // namespace
