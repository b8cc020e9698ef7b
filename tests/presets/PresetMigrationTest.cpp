/*
 * Runs CPresetUpdate over old preset files with numbered variables and checks what it leaves on
 * disk. SetUp writes the variable lists, the defaults, the number map, the action names and one
 * factory master; a test adds old files to UserSettings and calls UpdatePresets. It then looks at
 * the result, the names from GetUpdated, the new files in UserImaging and the version stamped on
 * the old ones. Converted presets are read back through load(), so the expected values are mostly
 * those a variable collection yields, not raw XML. The same call also converts the hot key file,
 * independently of the presets.
 */
#include "ModeFolders.h"
#include "sysutil/LogLineCapture.h"

#include "Presets/CPresetUpdate.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

// Old numbers: 1 gain, 2 depth, 3 mode id, 4 the optimization "optimize",
// 5 focus (set by "optimize"), 6 gray map (set by the map source's "map
// optimize"). 1 is listed twice (the first wins); two entries are invalid.
constexpr const char* kVariableMap = R"(<map><variables>
  <variable id="1" newID="gain"/>
  <variable id="1" newID="depth"/>
  <variable id="2" newID="depth"/>
  <variable id="3" newID="mode id"/>
  <variable id="4" newID="optimize"/>
  <variable id="5" newID="focus"/>
  <variable id="6" newID="gray map"/>
  <variable newID="frame rate"/>
  <variable id="8" newID=""/>
</variables></map>)";

// "gray map" is missing here because it belongs to the map source. "focus" is listed, but the
// defaults give it a value only inside the optimizations, so what it reads depends on the option
// chosen for "optimize".
constexpr const char* kImagingList = R"(<list><variables>
  <variable id="gain" type="integer"/>
  <variable id="depth" type="integer"/>
  <variable id="mode id" type="string"/>
  <variable id="optimize" type="string"/>
  <variable id="focus" type="integer"/>
  <variable id="frame rate" type="integer"/>
</variables></list>)";

// "optimize" can be General, Penetration or Resolution, each with its focus,
// or Har-Res or Har-Pen, which set only the frame rate.
constexpr const char* kImagingDefaults = R"(<values><variables>
  <variable id="gain" value="5"/>
  <variable id="depth" value="40"/>
  <variable id="mode id" value="B"><range start="B"/><range start="M"/><range start="Color Doppler"/></variable>
  <variable id="optimize" value="General"><range start="General"/><range start="Penetration"/><range start="Resolution"/><range start="Har-Res"/><range start="Har-Pen"/></variable>
  <variable id="frame rate" value="25"/>
</variables><optimizations>
  <optimization id="optimize" value="General"><variable id="focus" value="20"/></optimization>
  <optimization id="optimize" value="Penetration"><variable id="focus" value="40"/></optimization>
  <optimization id="optimize" value="Resolution"><variable id="focus" value="10"/></optimization>
  <optimization id="optimize" value="Har-Res"><variable id="frame rate" value="30"/></optimization>
  <optimization id="optimize" value="Har-Pen"><variable id="frame rate" value="35"/></optimization>
</optimizations></values>)";

// Ties "gray map" to the optimization "map optimize"; the entry carries no value of its own.
constexpr const char* kMapDefaults = R"(<values><variables/><optimizations>
  <optimization id="map optimize" value="Map 1"><variable id="gray map"/></optimization>
</optimizations></values>)";

// The one factory preset that SetUp writes, for probes 3 and 5 and application 3. Old presets of
// application 1 are converted over it all the same, which is where their depth of 50 comes from.
constexpr const char* kMaster = "GEN-General (AB 12mm)";

// Application 0 has three actions, 3 listed twice; type 2 has none.
constexpr const char* kActions = R"(<actions>
  <types><type integer="0" string="Application"/><type integer="1" string="Imaging"/><type integer="2" string="Empty"/></types>
  <group type="0"><action integer="18" string="Screen: Archive"/><action integer="3" string="Old"/><action integer="3" string="Freeze"/></group>
  <group type="1"><action integer="5" string="Gain Up"/></group>
</actions>)";

// F1, F2 and F6 can be translated. F2 uses action 3, which is listed twice: here the last name,
// Freeze, wins, unlike in the variable map. F3 names an unknown action, F4 an unknown type and F5
// a type without actions, so these three are dropped.
constexpr const char* kKeymap = R"(<keymap>
  <key code="F1" commandType="0" command="18">Archive</key>
  <key code="F2" commandType="0" command="3"/>
  <key code="F3" commandType="0" command="99"/>
  <key code="F4" commandType="7" command="1"/>
  <key code="F5" commandType="2" command="1"/>
  <key code="F6" commandType="1" command="5"/>
</keymap>)";

class PresetMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.presetRoot("imaging.lst.xml", kImagingList);
        mode.presetRoot("imaging.set.xml", kImagingDefaults);
        mode.presetRoot("map.set.xml", kMapDefaults);
        mode.presetRoot("variables.map.xml", kVariableMap);
        mode.folders.settings("actions.xml", kActions);
        // The master's values differ from the defaults (gain 10 against 5, depth 50 against 40,
        // mode M against B), so a test can tell from a value alone whether it came from the master
        // or from the defaults.
        mode.setup("Imaging", kMaster, R"(probe="3,5" app="3" master="1" factory="1")",
                   ModeFolders::value("gain", "10") + ModeFolders::value("depth", "50") +
                       ModeFolders::value("mode id", "M"));
    }

    // An old preset in UserSettings.
    std::wstring old(const std::string& name, const std::string& attributes, const std::string& values) const
    {
        return old("UserSettings", name, attributes, values);
    }
    // Returns the path of the written file, which a test needs to find the file's name in a log
    // line.
    std::wstring old(const std::string& folder, const std::string& name, const std::string& attributes,
                     const std::string& values) const
    {
        return mode.folders.root.write(folder + "/" + name + ".set.xml",
                                       "<set " + attributes + "><variables>" + values + "</variables></set>");
    }
    // The optid says under which option of an optimization the value was stored: value(5, "33",
    // "0") is a focus of 33 under option 0. Without it the attribute is left out, and the value
    // belongs to no option.
    static std::string value(int id, const std::string& text, const std::string& optid = "")
    {
        return "<v id=\"" + std::to_string(id) + "\" value=\"" + text + "\"" +
               (optid.empty() ? "" : " optid=\"" + optid + "\"") + "/>";
    }
    std::wstring folder(const std::string& name) const { return mode.folders.path(name) + L"/"; }

    // The converted preset as the system loads it.
    std::unique_ptr<CModeVariableCollection> load(const wchar_t* name, int probeId) const
    {
        auto modes = std::make_unique<CModeVariableCollection>(false);
        // EXPECT is used because the ASSERT macros work only in functions that return void.
        EXPECT_TRUE(modes->LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        EXPECT_TRUE(modes->LoadSetup(CString(name), probeId, 1)) << name;
        return modes;
    }
    // Selects the option and reads the focus that goes with it, or -1 if there is none. The option
    // stays selected in the collection although the reference is const, so check the preset's own
    // "optimize" and "focus" before calling this.
    static int focusUnder(const CModeVariableCollection& modes, const wchar_t* option)
    {
        modes.SetVariable("optimize", std::wstring(option), nullptr, CVariableCollection::UPDATE_NONE);
        return modes.GetIntVariable("focus", -1);
    }
    CEntity root(const std::string& relative) const { return CEntity(mode.folders.path(relative).c_str(), 0); }

    ModeFolders mode;
    CPresetUpdate update;
};

using Names = std::vector<std::wstring>;

} // namespace

TEST_F(PresetMigrationTest, WithoutUserSettingsOfItsOwnNothingIsRead)
{
    // The user's folder is the factory's: its files are the factory's own.
    kvzPath::setPath(kvzPath::UserSettings, mode.folders.path("Settings"));
    const std::wstring settingsOld = old("Settings", "Liver", R"(probe="3" app="1" master="0" factory="0")",
                                         value(1, "20"));
    mode.folders.settings("keymap_rel.xml", kKeymap);

    // Passing everything over is a success, not a failure, and it reports no names.
    EXPECT_TRUE(update.UpdatePresets(1, L""));
    EXPECT_EQ(Names{}, update.GetUpdated());
    EXPECT_FALSE(mode.exists("UserImaging/Liver.xml"));
    EXPECT_EQ(kKeymap, mode.read("Settings/keymap_rel.xml"));
}

TEST_F(PresetMigrationTest, AFolderWithNothingOldNeedsNoMapFile)
{
    // The map file is needed only once an old preset turns up, so its absence does no harm here.
    std::filesystem::remove(mode.folders.path("PresetRoot/variables.map.xml"));
    EXPECT_TRUE(update.UpdatePresets(1, L""));
    EXPECT_EQ(Names{}, update.GetUpdated());
}

TEST_F(PresetMigrationTest, AMissingMapFileFailsThePresetsButNotTheHotKeys)
{
    std::filesystem::remove(mode.folders.path("PresetRoot/variables.map.xml"));
    old("Liver", R"(probe="3" app="1" master="0" factory="0")", value(1, "20"));
    mode.folders.root.write("UserSettings/keymap_rel.xml", kKeymap);

    EXPECT_FALSE(update.UpdatePresets(1, L""));
    EXPECT_FALSE(mode.exists("UserImaging/Liver.xml"));
    // The hot keys do not depend on the variable map: they reach their version 2 although the
    // presets failed.
    EXPECT_EQ(2, root("UserSettings/keymap_rel.xml").GetAttributeInt(L"version", 0));
    // A failed preset keeps no version, so the next run tries it again, as the second call below
    // does.
    EXPECT_EQ(0, root("UserSettings/Liver.set.xml").GetAttributeInt(L"version", 0)) << "not stamped";

    // A map source without optimizations fails the step the same way.
    mode.presetRoot("variables.map.xml", kVariableMap);
    mode.presetRoot("map.set.xml", "<values><variables/></values>");
    // The hot key file is already converted by now, so this failure comes from the preset alone.
    EXPECT_FALSE(update.UpdatePresets(1, L""));
    EXPECT_FALSE(mode.exists("UserImaging/Liver.xml"));
}

TEST_F(PresetMigrationTest, APresetIsSavedOverItsMasterUnderItsNewIdsAndTheOldFileStamped)
{
    // Gain becomes 20, mode number 2 is Color Doppler and option 2 is Resolution. Option 0, under
    // which the focus of 33 is stored, is Penetration, although the defaults list General first:
    // the old option numbers do not follow the order of the ranges. Number 77 is not in the map;
    // it is logged and skipped without stopping the preset.
    const std::wstring path = old("Liver", R"(probe="5,3" app="1" master="0" factory="0" extra="kept")",
                                  value(1, "20") + value(3, "2") + value(4, "2") + value(5, "33", "0") +
                                      value(77, "1") + value(6, "7", "8"));
    // A file that cannot be parsed makes the result false but does not keep Liver from being
    // converted.
    mode.folders.root.write("UserSettings/Broken.set.xml", "<set><variables>");
    // The name lacks the .set.xml ending, so the file is passed over despite its probe attribute.
    mode.folders.root.write("UserSettings/notes.xml", "<set probe=\"3\"/>");

    // Converting loads the master for probe 3, and that must not overwrite the stored choice.
    sysutil::WriteProfileStringW(L"Settings", L"LastUsedPreset_3", L"Kidney");
    bool result = true;
    const auto lines = LogLineCapture::during([&] { result = update.UpdatePresets(1, L""); });
    EXPECT_FALSE(result) << "the file that does not parse is a failure";
    EXPECT_EQ(Names{L"Liver"}, update.GetUpdated());
    EXPECT_EQ(1u, linesWith(lines, L"Found unknown variable with ID 77 in user preset " + path).size());
    EXPECT_EQ(L"Kidney", sysutil::GetProfileStringW(L"Settings", L"LastUsedPreset_3", L""))
        << "the operator's choice is not the master the conversion loaded";

    const auto liver = load(L"Liver", 3);
    EXPECT_EQ(L"Liver", liver->GetCurrentSetup().str()) << "not the master";
    EXPECT_EQ(20, liver->GetIntVariable("gain", -1));
    EXPECT_EQ(50, liver->GetIntVariable("depth", -1)) << "the master's value";
    EXPECT_EQ(L"Color Doppler", liver->GetVariableValue("mode id"));
    EXPECT_EQ(L"Resolution", liver->GetVariableValue("optimize"));
    // The old file's 33 belongs to Penetration, so under Resolution the default of 10 remains.
    EXPECT_EQ(10, liver->GetIntVariable("focus", -1)) << "Resolution's focus";
    // This switches the option, so it has to come after the two checks on Resolution.
    EXPECT_EQ(33, focusUnder(*liver, L"Penetration"));
    EXPECT_EQ(1, root("UserImaging/Liver.xml").GetAttributeInt(L"app", 0));
    EXPECT_EQ(0, root("UserImaging/Liver.xml").GetAttributeInt(L"master", -1));

    const CEntity stamped = root("UserSettings/Liver.set.xml");
    // Stamping rewrites the probe list in ascending order, "5,3" becoming "3,5", and adds the
    // version. The unknown attribute and the numbered values stay, so the old file can still be
    // compared later.
    EXPECT_EQ(L"3,5", stamped.GetAttribute(L"probe"));
    EXPECT_EQ(L"1", stamped.GetAttribute(L"version"));
    EXPECT_EQ(L"kept", stamped.GetAttribute(L"extra"));
    EXPECT_EQ(L"20", stamped.Query(L"variables/v[@id='1']").GetAttribute(L"value"));
    EXPECT_EQ(0, root("UserSettings/notes.xml").GetAttributeInt(L"version", 0)) << "not an old preset";

    // A second run passes the stamped file over.
    const std::string converted = mode.read("UserImaging/Liver.xml");
    std::filesystem::remove(mode.folders.path("UserSettings/Broken.set.xml"));
    EXPECT_TRUE(update.UpdatePresets(1, L""));
    EXPECT_EQ(Names{}, update.GetUpdated());
    EXPECT_EQ(converted, mode.read("UserImaging/Liver.xml"));
}

TEST_F(PresetMigrationTest, ValuesThatCannotBeCarriedOverLeaveTheMastersValues)
{
    // Mode 99 names no mode; option 5 ("FrRate Med") is not a value of
    // "optimize", so neither the focus stored under it nor the index as
    // optimize's own value is taken.
    old("Liver", R"(probe="3" app="1" master="0" factory="0")",
        value(3, "99") + value(5, "33", "5") + value(5, "34") + value(1, "21"));

    // Values that cannot be carried over are no failure: the call succeeds and the gain of 21 from
    // the same file still arrives.
    EXPECT_TRUE(update.UpdatePresets(1, folder("UserSettings")));
    const auto liver = load(L"Liver", 3);
    EXPECT_EQ(L"M", liver->GetVariableValue("mode id"));
    EXPECT_EQ(21, liver->GetIntVariable("gain", -1));
    // Neither focus may turn up under any of the five options: 33 had an option that "optimize"
    // does not know, 34 had none at all.
    for (const wchar_t* option : {L"General", L"Penetration", L"Resolution", L"Har-Res", L"Har-Pen"}) {
        const int focus = focusUnder(*liver, option);
        EXPECT_TRUE(focus != 33 && focus != 34) << option;
    }
    // The option's name must not get into the file either, which reading the values back would not
    // reveal.
    EXPECT_EQ(std::string::npos, mode.read("UserImaging/Liver.xml").find("FrRate"));
}

TEST_F(PresetMigrationTest, AnAliasWithoutProbesCountsAsConvertedWithoutASave)
{
    // Alias has a parent but no probes, so it is stamped and reported although no preset file is
    // made for it. Orphan has neither, which makes the result false and leaves its file unstamped,
    // so that a later run would take it up again.
    old("Alias", R"(parent="Liver" app="1")", value(1, "20"));
    old("Orphan", R"(app="1" master="0" factory="0")", value(1, "20"));

    // A folder given without its separator is the same folder.
    EXPECT_FALSE(update.UpdatePresets(1, mode.folders.path("UserSettings"))) << "no probes and no parent";
    EXPECT_EQ(Names{L"Alias"}, update.GetUpdated());
    EXPECT_FALSE(mode.exists("UserImaging/Alias.xml"));
    const CEntity stamped = root("UserSettings/Alias.set.xml");
    EXPECT_EQ(L"1", stamped.GetAttribute(L"version"));
    EXPECT_EQ(L"-1", stamped.GetAttribute(L"master")) << "absent attributes are written as -1";
    EXPECT_EQ(L"", stamped.GetAttribute(L"probe"));
    EXPECT_EQ(0, root("UserSettings/Orphan.set.xml").GetAttributeInt(L"version", 0));
}

TEST_F(PresetMigrationTest, AMasterPresetKeepsItsOwnNameWhateverWasLoadedBefore)
{
    old("Liver", R"(probe="3" app="1" master="0" factory="0")", value(1, "20"));
    // This old file is a master itself, so it is not laid over the factory master. If the name of
    // the setup loaded for Liver were carried along, it would be saved as the factory master's
    // name, which the check on kMaster below rules out.
    old("Own Master", R"(probe="3,5" app="3" master="1" factory="0")", value(2, "60") + value(3, "2"));

    EXPECT_TRUE(update.UpdatePresets(1, folder("UserSettings")));
    // The names come in the order the files were visited, which is not fixed, so they are sorted
    // before comparing.
    Names updated = update.GetUpdated();
    std::sort(updated.begin(), updated.end());
    EXPECT_EQ((Names{L"Liver", L"Own Master"}), updated);
    EXPECT_FALSE(mode.exists(std::string("UserImaging/") + kMaster + ".xml"));
    EXPECT_TRUE(mode.exists("UserImaging/Liver.xml"));

    const CEntity saved = root("UserImaging/Own Master.xml");
    EXPECT_EQ(L"3,5", saved.GetAttribute(L"probe"));
    EXPECT_EQ(L"3", saved.GetAttribute(L"app"));
    EXPECT_EQ(L"0", saved.GetAttribute(L"master")) << "a master in the user folder would never load";
    const auto own = load(L"Own Master", 5);
    // Depth 60 comes from the old file. Gain is not in it and reads 5, the default, where a preset
    // laid over the factory master would read 10.
    EXPECT_EQ(60, own->GetIntVariable("depth", -1));
    EXPECT_EQ(5, own->GetIntVariable("gain", -1)) << "a master starts from the defaults";
    EXPECT_EQ(L"Color Doppler", own->GetVariableValue("mode id"));
}

TEST_F(PresetMigrationTest, OnePresetsOptimizedValuesDoNotReachTheNext)
{
    // Har-Res and Har-Pen have no focus of their own until a preset gives
    // them one; whichever file comes second must not take the first's.
    old("Liver", R"(probe="3" app="1" master="0" factory="0")", value(5, "33", "3"));
    // Option 3 is Har-Res and option 4 is Har-Pen, so the two presets give a focus to different
    // options.
    old("Kidney", R"(probe="3" app="1" master="0" factory="0")", value(5, "44", "4"));

    ASSERT_TRUE(update.UpdatePresets(1, L""));
    const auto liver = load(L"Liver", 3);
    const auto kidney = load(L"Kidney", 3);
    EXPECT_EQ(33, focusUnder(*liver, L"Har-Res"));
    EXPECT_EQ(44, focusUnder(*kidney, L"Har-Pen"));
    // These check only that the other preset's number is absent; what an option without a focus of
    // its own reads is left open. Both directions are needed because the order of the files is not
    // fixed.
    EXPECT_NE(44, focusUnder(*liver, L"Har-Pen"));
    EXPECT_NE(33, focusUnder(*kidney, L"Har-Res"));
}

TEST_F(PresetMigrationTest, ComparingListsWhatTheConvertedPresetHoldsOtherwise)
{
    // Option 0 is Penetration and option 2 Resolution, so the preset holds two focus values, 33
    // under its chosen option and 44 under another. Only the gain and the 44 are edited below;
    // depth, "optimize" and the 33 stay equal and must not be reported.
    old("Liver", R"(probe="3" app="1" master="0" factory="0")",
        value(1, "20") + value(2, "60") + value(4, "0") + value(5, "33", "0") + value(5, "44", "2"));
    ASSERT_TRUE(update.UpdatePresets(1, L""));
    // The operator changed the converted preset since.
    std::string converted = mode.read("UserImaging/Liver.xml");
    const auto gain = converted.find("value=\"20\"");
    ASSERT_NE(std::string::npos, gain);
    // The searched text and its replacement are both ten characters long, so only the number
    // changes.
    converted.replace(gain, 10, "value=\"25\"");
    const auto focus = converted.find("value=\"44\"");
    ASSERT_NE(std::string::npos, focus);
    converted.replace(focus, 10, "value=\"45\"");
    mode.folders.root.write("UserImaging/Liver.xml", converted);

    kvzXMLFile report;
    ASSERT_TRUE(report.newDocument(L"comparison", false));
    // A fresh object, so the names it reports cannot be left over from the conversion.
    CPresetUpdate comparing;
    EXPECT_TRUE(comparing.ComparePresets(1, folder("UserSettings"), report.getRootElement()));
    EXPECT_EQ(Names{L"Liver"}, comparing.GetUpdated()) << "a stamped file is compared";

    const kvzXMLNode preset = report.getRootElement().getFirstChild();
    ASSERT_TRUE(preset.isValid());
    EXPECT_EQ(L"preset", preset.getName());
    EXPECT_EQ(mode.folders.path("UserSettings/Liver.set.xml"), preset.getAttribute(L"file", L""));
    std::vector<std::wstring> differences;
    // Incrementing the node moves it to its next sibling, and the loop ends when there is none.
    for (kvzXMLNode difference = preset.getFirstChild(); difference.isValid(); ++difference) {
        std::wstring text = difference.getName() + L":";
        // A dash stands for an absent attribute. The gain depends on no option and so has neither
        // optID nor optValue; the focus names its option as Resolution, not by the old number 2,
        // even though that option is not the chosen one.
        for (const wchar_t* name : {L"oldID", L"newID", L"oldValue", L"newValue", L"optID", L"optValue"})
            text += L" " + difference.getAttribute(name, L"-");
        differences.push_back(text);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"difference: 1 gain 20 25 - -",
                                         L"difference: 5 focus 44 45 optimize Resolution"}),
              differences);

    // Without a node to write into, nothing is compared.
    EXPECT_FALSE(comparing.ComparePresets(1, folder("UserSettings"), kvzXMLNode()));
    // The refused call also clears the names of the comparison before it, so Liver is gone.
    EXPECT_EQ(Names{}, comparing.GetUpdated());
}

TEST_F(PresetMigrationTest, HotKeysGetTypeAndActionNames)
{
    mode.folders.root.write("UserSettings/keymap_rel.xml", kKeymap);
    EXPECT_TRUE(update.UpdatePresets(1, L""));

    const CEntity keymap = root("UserSettings/keymap_rel.xml");
    EXPECT_EQ(2, keymap.GetAttributeInt(L"version", 0));
    std::vector<CEntity> keys;
    keymap.Query(keys, L"*");
    std::vector<std::wstring> texts;
    // The key's text comes last. Nothing follows the final slash of F1, so its old text "Archive"
    // was removed along with the numbers.
    for (const CEntity& key : keys)
        texts.push_back(key.GetAttribute(L"code") + L" " + key.GetAttribute(L"commandType") + L"/" +
                        key.GetAttribute(L"command") + L"/" + key.GetText());
    EXPECT_EQ((std::vector<std::wstring>{L"F1 Application/Screen: Archive/", L"F2 Application/Freeze/",
                                         L"F6 Imaging/Gain Up/"}),
              texts);

    // Converted once, the file stays as it is.
    const std::string converted = mode.read("UserSettings/keymap_rel.xml");
    // Without the action names a conversion would fail, so the success below shows that a file at
    // version 2 is not converted again.
    std::filesystem::remove(mode.folders.path("Settings/actions.xml"));
    EXPECT_TRUE(update.UpdatePresets(1, L""));
    EXPECT_EQ(converted, mode.read("UserSettings/keymap_rel.xml"));
}

TEST_F(PresetMigrationTest, HotKeysStayAsTheyAreWithoutTheActionNames)
{
    mode.folders.root.write("UserSettings/keymap_rel.xml", kKeymap);
    std::filesystem::remove(mode.folders.path("Settings/actions.xml"));
    EXPECT_FALSE(update.UpdatePresets(1, L""));
    // The file is compared as text: a failed conversion must not write even part of it.
    EXPECT_EQ(kKeymap, mode.read("UserSettings/keymap_rel.xml"));

    mode.folders.root.write("UserSettings/keymap_rel.xml", "<keymap");
    // The action names are back, so the failure below can only come from the broken hot key file.
    mode.folders.settings("actions.xml", kActions);
    EXPECT_FALSE(update.UpdatePresets(1, L"")) << "a hot key file that does not parse";
}

TEST(PresetMigrationNameTest, AnOldFileNamesItsPresetWithoutTheSetExtension)
{
    // Only one .set goes with the extension, so Two.set.set.xml keeps its first, and dots inside a
    // name stay. A path may use slashes or backslashes.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/u/Liver.set.xml", L"Liver"},
        {L"C:\\u\\My.settings.set.xml", L"My.settings"},
        {L"/u/Two.set.set.xml", L"Two.set"},
        {L"/u/Plain.xml", L"Plain"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(name, CPresetUpdate::GetNewFileName(path)) << path;
}
