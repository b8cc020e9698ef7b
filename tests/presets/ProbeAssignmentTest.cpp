/*
 * Checks how the presets map builds, merges, saves and restores the records that link presets to
 * their attachments. SetUp writes the preset files and a factory assignments.xml; a test may add a
 * user copy before load() builds the map from both. Tests then reach a record by probe,
 * application and name and read or change its XML element, which the record shares instead of
 * copying, so that Save() sees the change. Save() writes the user copy. The maps are global and
 * are emptied in TearDown.
 */
#include "CanonicalXml.h"
#include "PresetFolders.h"
#include "sysutil/LogLineCapture.h"

#include "Presets/PresetGroups.h"
#include "Presets/ProbesMap.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace PresetUtility;
namespace fs = std::filesystem;

// GEN-Deep has a preset file but no element here, so loading has to make one for its record.
// ABD-O'Neil 100% and the application GEN start hidden with a state of 0.
constexpr const char* kFactoryCopy = R"(<assignments>
  <preset name="ABD-Liver" state="1">
    <annotations name="Liver"><annotation name="Lobe"/></annotations>
    <pictograms name="Body"><pictogram source="liver.bmp"/></pictograms>
    <threedpresets preset3d="Vol" preset4d="Live"/>
    <measurements name="Abdomen"/>
  </preset>
  <preset name="ABD-General" state="1"><annotations name="G"><annotation name="Gall"/></annotations></preset>
  <preset name="ABD-O'Neil 100%" state="0"><annotations name="N"><annotation name="Quoted"/></annotations></preset>
  <application name="ABD" state="1"><measurements name="Abd"><package_default app="1" mode="0" package="x"/></measurements></application>
  <application name="GEN" state="0"/>
</assignments>)";

class ProbeAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Probes 2 and 3 have the same name, so this preset tests that they are merged. Of the
        // others, ABD-General lists a probe 9 that does not exist, OB-Fetal belongs to an
        // application that is not available, and GEN-Deep to probe 4, which is hidden.
        folders.factoryPreset("ABD-Liver", R"(probe="1,2,3" app="1" master="1" factory="1")");
        folders.factoryPreset("ABD-General", R"(probe="1,9" app="1" master="1" factory="1")");
        folders.factoryPreset("ABD-O'Neil 100%", R"(probe="1" app="1" master="1" factory="1")");
        folders.factoryPreset("OB-Fetal", R"(probe="1" app="5" master="1" factory="1")");
        folders.factoryPreset("GEN-Deep", R"(probe="4" app="3" master="1" factory="1")");
        folders.settings("assignments.xml", kFactoryCopy);
    }
    void TearDown() override
    {
        map().Unload();
        GetApplicationsMap().clear();
    }

    static ProbesMap& map() { return GetPresetsMap(); }
    static void load() { map().Load(CProbeCollection::getInstance()); }
    static const KvzProbe* probe(int id) { return CProbeCollection::getInstance().FindProbe(id); }
    // Returns a reference, so tests change the map's own records and not copies.
    static std::vector<PresetAssignment>& records(int probeId, int application)
    {
        return map()[probe(probeId)][ApplicationAssignment(static_cast<clinicalApps>(application))];
    }
    // Throws when nothing matches, because a reference cannot say "not found"; the test then fails
    // at that point. Do not keep the result across a call that rebuilds the records.
    static PresetAssignment& record(int probeId, int application, const wchar_t* longName)
    {
        for (PresetAssignment& record : records(probeId, application))
            if (record.getPreset().getLongName() == longName)
                return record;
        throw std::runtime_error("no such record");
    }
    static std::vector<std::wstring> names(const std::vector<PresetAssignment>& records)
    {
        std::vector<std::wstring> names;
        for (const PresetAssignment& record : records)
            names.push_back(record.getPreset().getLongName().str());
        return names;
    }
    static std::vector<std::wstring> childTags(const CEntity& element)
    {
        std::vector<std::wstring> tags;
        // GetNextSiblingEntity moves the entity itself along. The tags come in document order,
        // which several tests rely on to see which element was replaced.
        for (CEntity child = element.GetFirstChildEntity(); child.IsValid(); child.GetNextSiblingEntity())
            tags.push_back(child.GetNodeName());
        return tags;
    }
    std::wstring userCopy() const { return folders.path("UserProtocols/Suite/assignments.xml"); }
    // canonicalXml is given a path, so the expected text is written to a file first.
    std::wstring expected(const std::string& text) const { return folders.root.write("expected.xml", text); }

    PresetFolders folders;
};

TEST_F(ProbeAssignmentTest, RecordsAdoptOrMakeTheirElement)
{
    const CPreset preset(CString(L"/x/ABD-Liver.xml"), SetupInfo(), CPreset::Factory);
    const PresetAssignment made(preset, CEntity());
    EXPECT_TRUE(made.getState());
    // An invalid entity makes the record create its own element, named after the file without its
    // folder and extension, and shown.
    EXPECT_EQ(made.getSource().ToString(false), L"<preset name=\"ABD-Liver\" state=\"1\"/>");

    // Only a state of exactly 1 shows the record.
    for (const auto& [state, shown] : {std::pair{L"1", true}, {L"2", false}, {L"", false}}) {
        CEntity element(L"preset");
        element.SetAttribute(L"state", state);
        PresetAssignment adopted(preset, element);
        EXPECT_EQ(adopted.getState(), shown) << state;
        // setState changes only the record. The element keeps its old text until getSource() is
        // called, which writes the state and returns the same element, not a copy.
        adopted.setState(true);
        EXPECT_EQ(element.GetAttribute(L"state"), std::wstring(state)) << "written only when the element is asked for";
        EXPECT_TRUE(adopted.getSource().IsSame(element));
        EXPECT_EQ(element.GetAttribute(L"state"), L"1");
    }

    // Application records compare by number alone.
    ApplicationAssignment abdomen(firstClinicalApp);
    abdomen.setState(false);
    // One side is hidden and the other is not, yet they are equal.
    EXPECT_TRUE(abdomen == ApplicationAssignment(CApplication(CString(L"ABD"))));
    EXPECT_TRUE(abdomen < ApplicationAssignment(static_cast<clinicalApps>(3)));
    EXPECT_EQ(abdomen.getLookupName().str(), L"ABD");
    EXPECT_STREQ(abdomen.getLongname(), L"Abdomen");
}

TEST_F(ProbeAssignmentTest, LoadBuildsProbesApplicationsAndPresets)
{
    const auto lines = LogLineCapture::during(load);
    // The message concerns probe 9 only: the preset is still listed under probe 1 below.
    EXPECT_EQ(linesWith(lines, L"The \"ABD-General\" preset was not loaded.  A probe with an id of 9 does not exist.")
                  .size(),
              1u);

    // Probes 2 and 3 share the name L14: one key, the preset listed once.
    ASSERT_EQ(map().size(), 3u);
    EXPECT_EQ(names(records(1, 1)), (std::vector<std::wstring>{L"ABD-General", L"ABD-Liver", L"ABD-O'Neil 100%"}));
    EXPECT_EQ(names(records(3, 1)), (std::vector<std::wstring>{L"ABD-Liver"}));
    EXPECT_EQ(names(records(4, 3)), (std::vector<std::wstring>{L"GEN-Deep"}));

    // OB is not available: its preset is nowhere, its application has a record.
    for (const auto& [probe, applications] : map()) {
        EXPECT_EQ(applications.count(ApplicationAssignment(static_cast<clinicalApps>(5))), 0u);
        for (const auto& [application, list] : applications) {
            // The application keys inside the map carry no element and read as shown, even GEN,
            // which is hidden. The true state and element of an application are in the
            // applications map, checked below.
            EXPECT_TRUE(application.getState());
            EXPECT_FALSE(application.getSource().IsValid());
            for (const PresetAssignment& record : list)
                EXPECT_TRUE(record.getSource().IsValid());
        }
    }
    auto& applications = GetApplicationsMap();
    ASSERT_EQ(applications.size(), 42u);
    // The factory copy has no element for OB, so this one was made while loading.
    EXPECT_TRUE(applications.at(static_cast<clinicalApps>(5)).getSource().IsValid());
    EXPECT_TRUE(applications.at(firstClinicalApp).getState());
    EXPECT_FALSE(applications.at(static_cast<clinicalApps>(3)).getState());
    EXPECT_EQ(childTags(applications.at(firstClinicalApp).getSource()), (std::vector<std::wstring>{L"measurements"}));

    // A name holding an apostrophe and a "%" still finds its record.
    EXPECT_FALSE(record(1, 1, L"ABD-O'Neil 100%").getState());
    EXPECT_EQ(childTags(record(1, 1, L"ABD-O'Neil 100%").getSource()), (std::vector<std::wstring>{L"annotations"}));
}

TEST_F(ProbeAssignmentTest, LaterCopiesReplaceAttachmentsAndDecideTheState)
{
    folders.root.write("UserProtocols/Suite/assignments.xml", R"(<assignments>
  <preset name="ABD-Liver" state="1"><pictograms name="Mine"><pictogram source="mine.bmp"/></pictograms></preset>
  <preset name="ABD-General"><extra/></preset>
</assignments>)");
    load();
    const CEntity& liver = record(1, 1, L"ABD-Liver").getSource();
    // The user's pictograms replace the factory's as a whole and go to the end; attachments that
    // the user copy does not mention keep their order.
    EXPECT_EQ(childTags(liver),
              (std::vector<std::wstring>{L"annotations", L"threedpresets", L"measurements", L"pictograms"}));
    EXPECT_EQ(liver.GetValueEntity(L"pictograms", false).GetAttribute(L"name"), L"Mine");
    EXPECT_FALSE(record(1, 1, L"ABD-General").getState()) << "no state in the last copy: hidden";
    // An attachment the factory lacks is added beside the factory's.
    EXPECT_EQ(childTags(record(1, 1, L"ABD-General").getSource()), (std::vector<std::wstring>{L"annotations", L"extra"}));
}

TEST_F(ProbeAssignmentTest, SaveKeepsOnlyWhatDiffersFromTheFactory)
{
    load();
    // Changes: a further annotation, another 4-D preset, and a quoted name's
    // attachment. ABD-Liver is offered by both probes: the record written
    // last, L14's, is the one stored.
    CEntity general = record(1, 1, L"ABD-General").getSource().GetValueEntity(L"annotations", false);
    // Constructing an entity with a parent adds it to that parent, so the temporary leaves a new
    // annotation in the record's element.
    CEntity(L"annotation", general).SetAttribute(L"name", L"Duct");
    record(1, 1, L"ABD-Liver").getSource().GetValueEntity(L"threedpresets", false).SetAttribute(L"preset4d", L"Lost");
    record(3, 1, L"ABD-Liver").getSource().GetValueEntity(L"threedpresets", false).SetAttribute(L"preset4d", L"Slow");
    CEntity quoted = record(1, 1, L"ABD-O'Neil 100%").getSource();
    const CEntity pictograms(L"pictograms", quoted);
    pictograms.SetAttribute(L"name", L"P");
    CEntity(L"pictogram", pictograms).SetAttribute(L"source", L"p.bmp");
    record(1, 1, L"ABD-O'Neil 100%").setState(true);
    map().Save();

    // A changed attachment is written whole, so "Gall" is stored next to the new "Duct". An
    // attachment equal to the factory's is left out: Liver keeps only threedpresets, and the
    // quoted name loses its annotations. Applications are not reduced this way, as ABD keeps its
    // unchanged measurements. GEN-Deep is absent because its probe is hidden.
    EXPECT_EQ(canonicalXml(userCopy()), canonicalXml(expected(R"(<assignments>
  <preset name="ABD-General" state="1"><annotations name="G"><annotation name="Gall"/><annotation name="Duct"/></annotations></preset>
  <preset name="ABD-O'Neil 100%" state="1"><pictograms name="P"><pictogram source="p.bmp"/></pictograms></preset>
  <preset name="ABD-Liver" state="1"><threedpresets preset3d="Vol" preset4d="Slow"/></preset>
  <application name="ABD" state="1"><measurements name="Abd"><package_default app="1" mode="0" package="x"/></measurements></application>
  <application name="CAR" state="1"/>
  <application name="GEN" state="0"/>
  <application name="DUP" state="1"/>
  <application name="OB" state="1"/>
  <application name="VAS" state="1"/>
  <application name="WH" state="1"/>
  <application name="" state="1"/>
</assignments>)")));

    // Reloading brings the factory's attachments back beside the user's.
    map().ReloadAssignments(CProbeCollection::getInstance());
    EXPECT_EQ(childTags(record(1, 1, L"ABD-Liver").getSource()),
              (std::vector<std::wstring>{L"annotations", L"pictograms", L"measurements", L"threedpresets"}));
    CAnnotationGroup annotations;
    annotations.load(record(1, 1, L"ABD-General").getSource().GetValueEntity(L"annotations", false));
    // The user's group replaces the factory's instead of being added to it; otherwise "Gall" would
    // count twice and the size would be 3.
    EXPECT_EQ(annotations.size(), 2u);
    EXPECT_TRUE(record(1, 1, L"ABD-O'Neil 100%").getState());
}

TEST_F(ProbeAssignmentTest, SaveOverTheFactoryCopyWritesEverything)
{
    // The two paths make the user's copy and the factory copy one file. Leaving out what equals
    // the factory would then erase the factory's own attachments, so the four of ABD-Liver must
    // still be there.
    kvzPath::setPath(kvzPath::UserProtocols, folders.root.path().wstring());
    kvzPath::setPath(kvzPath::ActiveProtocol, folders.path("Settings"));
    load();
    map().Save();
    const CEntity saved = CEntity::QueryDoc(folders.path("Settings/assignments.xml").c_str(), L"preset[@name='ABD-Liver']");
    EXPECT_EQ(childTags(saved),
              (std::vector<std::wstring>{L"annotations", L"pictograms", L"threedpresets", L"measurements"}));
}

TEST_F(ProbeAssignmentTest, SaveRebuildsHiddenProbesFromTheFiles)
{
    load();
    // Both changes, the state and the new attachment, are to be lost: Save does not store hidden
    // probes and builds their records again from the files.
    PresetAssignment& deep = record(4, 3, L"GEN-Deep");
    deep.setState(false);
    CEntity(L"annotations", deep.getSource());
    map().Save();
    // Shows that a file was written, so the missing preset below is not just a missing file.
    EXPECT_TRUE(fs::exists(userCopy()));
    EXPECT_FALSE(CEntity::QueryDoc(userCopy().c_str(), L"preset[@name='GEN-Deep']").IsValid())
        << "hidden probes are not written";
    // Fetched again because Save rebuilt the records, and the earlier reference may point to one
    // that is gone.
    const PresetAssignment& rebuilt = record(4, 3, L"GEN-Deep");
    EXPECT_TRUE(rebuilt.getState());
    EXPECT_TRUE(childTags(rebuilt.getSource()).empty());
}

TEST_F(ProbeAssignmentTest, GetAssignment)
{
    folders.root.write("UserProtocols/Suite/assignments.xml",
                       R"(<assignments><preset name="OB-Fetal" state="0"/></assignments>)");
    load();
    // Records of the map share their element.
    PresetAssignment liver = map().GetAssignment(CPreset(CString(L"abd-liver"), SetupInfo(), CPreset::Factory));
    liver.getSource().SetAttribute(L"marked", 1);
    EXPECT_EQ(record(1, 1, L"ABD-Liver").getSource().GetAttribute(L"marked"), L"1");

    // Presets no probe offers are answered from the files.
    EXPECT_TRUE(map().GetAssignment(CPreset(CString(L"ABD-Nowhere"), SetupInfo(), CPreset::Factory)).getState());
    EXPECT_FALSE(map().GetAssignment(CPreset(CString(L"OB-Fetal"), CPreset::Any)).getState());
}

TEST_F(ProbeAssignmentTest, DuplicateAssignment)
{
    load();
    const CPreset liver(CString(L"ABD-Liver"), CPreset::Any);
    // The target's name differs only in case, so it is the same preset and no fourth record
    // appears.
    map().DuplicateAssignment(liver, CPreset(CString(L"/x/abd-LIVER.xml"), SetupInfo(), CPreset::User));
    EXPECT_EQ(records(1, 1).size(), 3u) << "onto itself: nothing";

    folders.userPreset("ABD-Liver Copy", R"(probe="1" app="1" master="0" factory="0")");
    const CPreset copy(CString(L"ABD-Liver Copy"), CPreset::Any);
    map().DuplicateAssignment(liver, copy);
    // The new record is put at the end, not in name order, which would place it before ABD-O'Neil
    // 100%.
    ASSERT_EQ(names(records(1, 1)).back(), L"ABD-Liver Copy");
    const PresetAssignment& duplicated = records(1, 1).back();
    EXPECT_TRUE(duplicated.getState());
    EXPECT_EQ(duplicated.getSource().GetAttribute(L"name"), L"ABD-Liver Copy");
    EXPECT_EQ(childTags(duplicated.getSource()),
              (std::vector<std::wstring>{L"annotations", L"pictograms", L"threedpresets", L"measurements"}));
    EXPECT_EQ(records(3, 1).size(), 1u) << "the copy lists probe 1 only";
    // The copy has an element of its own, so later changes to one preset do not reach the other.
    EXPECT_FALSE(duplicated.getSource().IsSame(record(1, 1, L"ABD-Liver").getSource()));
}

TEST_F(ProbeAssignmentTest, RestoreDeletesTheUserCopy)
{
    folders.root.write("UserProtocols/Suite/assignments.xml",
                       R"(<assignments><preset name="ABD-General" state="0"/></assignments>)");
    load();
    EXPECT_FALSE(record(1, 1, L"ABD-General").getState());
    // The copy is made read-only because restoring has to delete it even so; Windows refuses to
    // delete such a file until the attribute is cleared.
    fs::permissions(userCopy(), fs::perms::owner_read);
    map().RestoreFactoryAssignments(CProbeCollection::getInstance());
    EXPECT_FALSE(fs::exists(userCopy()));
    // The records are rebuilt too: the user's state of 0 gives way to the factory's 1 without
    // another load().
    EXPECT_TRUE(record(1, 1, L"ABD-General").getState());
}

} // namespace
