/*
 * Tests the collection that presents the current patient and study records as variables. The
 * fixture writes a variable list and defaults into a scratch preset folder, construct() builds the
 * collection from them, and SetPatientStudy then feeds it records whose fields the lookups turn
 * into text. Profile settings read during construction have to be written before construct() is
 * called. A receiver created after the collection records which variable names are posted as
 * changed.
 */
#include "PatientStoreFixture.h"
#include "../presets/ChangeSetReceiver.h"

#include "Patient/CPatientVariableCollection.h"
#include "platform/UserLocale.h"
#include "sysutil/sysutil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

// The variable list and defaults of source 2 that the installation would
// hold: lookups of both records and each format, an ordinary variable, a
// lookup declared with another type and one refused by its range, and the
// two display switches (their defaults the opposite of the settings').
constexpr const char* kPatientList = R"(<?xml version="1.0" encoding="UTF-8"?>
<list><variables>
  <variable id="patient name" type="string" lookup="Name"/>
  <variable id="patient id" type="string" lookup="ID"/>
  <variable id="patient sex" type="string" lookup="Sex"/>
  <variable id="age" type="string" lookup="ob_info/ga" source="study" extype="WeeksDays"/>
  <variable id="exam time" type="string" lookup="time" source="study" extype="DateTime"/>
  <variable id="source case" type="string" lookup="Name" source="Study"/>
  <variable id="name as number" type="integer" lookup="Name"/>
  <variable id="plain" type="integer"/>
  <variable id="show patient id" type="boolean"/>
  <variable id="show patient info" type="boolean"/>
</variables></list>
)";
// The ranges F and M are why a record with sex X is refused later. The switches start as false and
// true, so a test that finds the reverse knows the settings have overridden them.
constexpr const char* kPatientDefaults = R"(<?xml version="1.0" encoding="UTF-8"?>
<values><variables>
  <variable id="patient sex" value="F"><range start="F"/><range start="M"/></variable>
  <variable id="plain" value="4"/>
  <variable id="show patient id" value="false"/>
  <variable id="show patient info" value="true"/>
</variables></values>
)";

class PatientVariablesTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        scratch.write("presets/patient.lst.xml", kPatientList);
        scratch.write("presets/patient.set.xml", kPatientDefaults);
        kvzPath::setPath(kvzPath::PresetRoot, scratch.wide(L"/presets/"));
        // A fixed locale makes the date text comparable: month first, two-digit year and AM or PM.
        UserLocale::SetLocale("en_US");
    }
    void TearDown() override
    {
        // The receiver and the collection go before the preset path and the patient root they were
        // working with are reset.
        receiver.reset();
        collection.reset();
        UserLocale::SetLocale("");
        kvzPath::setPath(kvzPath::PresetRoot, L"");
        PatientStoreTest::TearDown();
    }

    // The collection as the store makes it, then a window that takes the
    // change sets posted from there on.
    void construct()
    {
        // The old pair is released before a new collection is made, so a test can change the
        // profile and call this again to see what construction makes of it.
        receiver.reset();
        collection.reset();
        collection = std::make_unique<CPatientVariableCollection>();
        receiver = std::make_unique<ChangeSetReceiver>();
    }
    std::wstring text(const char* id) const { return collection->GetStringVariable(id, L"<none>"); }

    // MasterID names the patient's folder, while ID feeds the "patient id" lookup; both get the
    // same value here.
    static CEntity patientRecord(const std::wstring& masterId, const std::wstring& name, const std::wstring& sex)
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        patient.SetValue(L"ID", CEntityValue(masterId));
        patient.SetValue(L"Name", CEntityValue(name));
        patient.SetValue(L"Sex", CEntityValue(sex));
        return patient;
    }
    // Time and exam type lead to the folder name 03-15-2014-OB. The age is a number of days kept
    // as text below ob_info, and setting it through ob changes study itself.
    static CEntity studyRecord(const std::wstring& age)
    {
        CEntity study(L"study");
        study.SetValueDateTime(L"time", COleDateTime(2014, 3, 15, 10, 20, 30), 1, 1, 0);
        study.SetValue(L"exam_type", CEntityValue(L"OB"));
        CEntity ob = study.GetValueEntity(L"ob_info", true);
        ob.SetValue(L"ga", CEntityValue(age));
        return study;
    }

    std::unique_ptr<CPatientVariableCollection> collection;
    std::unique_ptr<ChangeSetReceiver> receiver;
};

TEST_F(PatientVariablesTest, LookupsFormatWhatTheRecordsHold)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    construct();
    // The text is read as days and shown as weeks and days: 75 is 10 * 7 + 5, so 10w5d, and 7
    // gives 01w0d with the weeks padded to two digits. Zero, negative and empty values show
    // nothing, and "9 days" counts by its leading number, giving 01w2d.
    const struct {
        const wchar_t* days;
        const wchar_t* shown;
    } ages[] = {{L"75", L"10w5d"}, {L"7", L"01w0d"}, {L"0", L""}, {L"", L""}, {L"-5", L""}, {L"9 days", L"01w2d"}};
    for (const auto& age : ages) {
        collection->SetPatientStudy(patientRecord(L"P1", L"Doe, Jane", L"F"), studyRecord(age.days));
        EXPECT_EQ(text("age"), age.shown) << age.days;
    }
    // Only the start and the end are compared, which leaves open what separates the seconds from
    // AM.
    const std::wstring time = text("exam time");
    EXPECT_EQ(time.rfind(L"3/15/14 10:20:30", 0), 0u) << time;
    EXPECT_EQ(time.substr(time.size() - 2), L"AM") << time;
    EXPECT_EQ(text("patient name"), L"Doe, Jane");
    EXPECT_EQ(text("source case"), L"Doe, Jane") << "only \"study\" reads the study";
    // The list declares this one as an integer, but a lookup is made a string variable whatever
    // its declared type.
    ASSERT_NE(nullptr, collection->FindStringVariable("name as number"));
    EXPECT_EQ(text("name as number"), L"Doe, Jane");
    EXPECT_EQ(collection->GetIntVariable("plain", 0), 4) << "an ordinary variable of the list";
}

TEST_F(PatientVariablesTest, ConstructionLoadsTheLastPatientAndStudy)
{
    CEntity patient = patientRecord(L"P1", L"Doe, Jane", L"M");
    patient.Save((root() + L"P1/patient.xml").c_str());
    studyRecord(L"75").Save((root() + L"P1/03-15-2014-OB/study.xml").c_str());
    // The profile keeps the MasterID and the study's folder name; construction joins them below
    // the root to find both records.
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastPatientID", L"P1");
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastStudyID", L"03-15-2014-OB");
    construct();
    EXPECT_EQ(text("patient name"), L"Doe, Jane");
    EXPECT_EQ(text("patient sex"), L"M");
    EXPECT_EQ(text("age"), L"10w5d");
    EXPECT_EQ(collection->GetPatientFolder(), root() + L"P1");
    EXPECT_EQ(collection->GetStudyFolder(), root() + L"P1/03-15-2014-OB");

    // A last MasterID that names no patient folder loads nothing, not even
    // the records of the root or its parent.
    scratch.write("patient.xml", "<patient><Name>Outside</Name></patient>");
    scratch.write("patients/patient.xml", "<patient><Name>Root</Name></patient>");
    // Used unchecked as folder names, ".." would reach the record named Outside and "." or "///"
    // the one named Root. The last study ID is still set, and it must not load a study on its own
    // either.
    for (const wchar_t* masterId : {L"..", L"///", L"."}) {
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastPatientID", masterId);
        construct();
        EXPECT_FALSE(collection->CurrentPatient().IsValid()) << masterId;
        EXPECT_FALSE(collection->CurrentStudy().IsValid()) << masterId;
        EXPECT_EQ(text("patient name"), L"") << masterId;
    }
}

TEST_F(PatientVariablesTest, WithoutALastPatientTheDefaultSettingDecides)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    construct();
    EXPECT_FALSE(collection->CurrentPatient().IsValid());
    EXPECT_FALSE(collection->CurrentStudy().IsValid());
    for (const char* id : {"patient name", "patient id", "age", "exam time", "name as number"})
        EXPECT_EQ(text(id), L"") << id;
    // With the setting off, construction must not create the unassigned folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "patients/.~default"));

    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 1);
    COleDateTime::SetClock(fixedNow);
    construct();
    // With the setting on, only a study is made, below the unassigned patient's folder; the
    // current patient stays empty.
    EXPECT_FALSE(collection->CurrentPatient().IsValid());
    EXPECT_EQ(collection->CurrentStudy().GetPath(), root() + L".~default/03-07-2013-Generic/study.xml");
}

TEST_F(PatientVariablesTest, TheDisplaySwitchesFollowTheSettings)
{
    // This setting is the inverse of its variable: 1 turns "show patient info" off. An absent
    // ShowPatientID counts as shown, against the default of false in the preset.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"HidePatientInfo", 1);
    construct();
    EXPECT_TRUE(collection->GetBooleanVariable("show patient id", false)) << "ShowPatientID absent";
    EXPECT_FALSE(collection->GetBooleanVariable("show patient info", true));

    // Both settings are turned round, so both variables must change, and the single expected set
    // shows that they are posted together.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ShowPatientID", 0);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"HidePatientInfo", 0);
    EXPECT_TRUE(collection->LoadDisplaySettings());
    receiver->drain();
    EXPECT_FALSE(collection->GetBooleanVariable("show patient id", true));
    EXPECT_TRUE(collection->GetBooleanVariable("show patient info", false));
    EXPECT_EQ((std::vector<std::set<std::string>>{{"show patient id", "show patient info"}}), receiver->sets());
}

TEST_F(PatientVariablesTest, ARefreshPostsOnlyTheLookupsWhoseTextChanged)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    construct();
    // The same study is used in both rounds, so age and exam time cannot change in the second.
    const CEntity study = studyRecord(L"75");
    collection->SetPatientStudy(patientRecord(L"P1", L"Doe, Jane", L"M"), study);
    // Handing the collection its own records back changes no text and must not add a change set.
    collection->SetPatientStudy(collection->CurrentPatient(), collection->CurrentStudy());
    EXPECT_FALSE(collection->RefreshLookups()) << "nothing changed, nothing posted";
    // The refused sex leaves its variable as it was; the name still follows.
    collection->SetPatientStudy(patientRecord(L"P1", L"Roe, Ann", L"X"), study);
    receiver->drain();
    // Three calls and one refresh leave two sets. The first holds all seven lookups, since each
    // went from empty, or F for the sex, to a new text. In the second the ID is still P1 and X is
    // refused, which leaves the three variables that read Name.
    EXPECT_EQ((std::vector<std::set<std::string>>{
                  {"patient name", "patient id", "patient sex", "age", "exam time", "source case", "name as number"},
                  {"patient name", "source case", "name as number"}}),
              receiver->sets());
    EXPECT_EQ(text("patient sex"), L"M");
    EXPECT_EQ(text("patient name"), L"Roe, Ann");
}

TEST_F(PatientVariablesTest, SaveWritesBothRecordsWhereEveryOtherCallerLooks)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    construct();
    // Slash and colon cannot stay in a folder name and become underscores, giving a_b_c, and the
    // study is saved below that same folder.
    collection->SetPatientStudy(patientRecord(L"a/b:c", L"Doe, Jane", L"F"), studyRecord(L"75"));
    EXPECT_TRUE(collection->Save());
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "patients/a_b_c/patient.xml"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "patients/a_b_c/03-15-2014-OB/study.xml"));

    // A MasterID that climbs out of the store stays inside it.
    collection->SetPatientStudy(patientRecord(L"../x", L"Doe, Jane", L"F"), studyRecord(L"75"));
    // Replacing the slash is enough here: ".._x" is an ordinary name below the root, whereas
    // "../x" would have ended up beside the patients folder.
    EXPECT_EQ(collection->GetPatientFolder(), root() + L".._x");
    EXPECT_TRUE(collection->Save());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "x"));

    // One that names no folder writes nothing, and says so.
    collection->SetPatientStudy(patientRecord(L"..", L"Doe, Jane", L"F"), studyRecord(L"75"));
    // Here there is no character to replace, and ".." would still mean the parent folder, so the
    // path comes back empty and Save fails without writing.
    EXPECT_EQ(collection->GetStudyFolder(), L"");
    EXPECT_FALSE(collection->Save());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "patient.xml"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "03-15-2014-OB"));

    // A plain file in the patient folder's place.
    std::ofstream(scratch.path() / "patients/P9") << "in the way";
    collection->SetPatientStudy(patientRecord(L"P9", L"Doe, Jane", L"F"), studyRecord(L"75"));
    EXPECT_FALSE(collection->Save());
    // The superuser may write despite mode 0555, so this check would fail when run as root. The
    // write permission is given back before the test ends.
    if (geteuid() != 0) {
        std::filesystem::create_directories(scratch.path() / "patients/RO");
        chmod((scratch.path() / "patients/RO").c_str(), 0555);
        collection->SetPatientStudy(patientRecord(L"RO", L"Doe, Jane", L"F"), studyRecord(L"75"));
        EXPECT_FALSE(collection->Save()) << "a read-only folder";
        chmod((scratch.path() / "patients/RO").c_str(), 0755);
    }
}

TEST_F(PatientVariablesTest, TheCurrentStudyIsReadAgainOrMadeForTheUnassignedPatient)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    construct();
    // With no current study and the default patient switched off, an empty record is returned and
    // none is made up.
    EXPECT_FALSE(collection->GetStudy().IsValid());
    CEntity study = studyRecord(L"7");
    // Saving gives the entity the path from which the collection can read it again.
    study.Save((root() + L"P1/03-15-2014-OB/study.xml").c_str());
    collection->SetPatientStudy(patientRecord(L"P1", L"Doe, Jane", L"F"), study);
    // A second entity changes the file from 7 to 8 behind the collection's back. Getting 8 shows
    // that GetStudy reads the disk and does not return the copy it was handed.
    CEntity onDisk((root() + L"P1/03-15-2014-OB/study.xml").c_str(), 0);
    onDisk.GetValueEntity(L"ob_info", false).SetValue(L"ga", CEntityValue(L"8"));
    onDisk.Save();
    EXPECT_EQ(collection->GetStudy().GetValueString(L"ob_info/ga"), L"8");

    COleDateTime::SetClock(fixedNow);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 1);
    // P1 stays the current patient and only the study is emptied. The new study still goes below
    // .~default, not into P1's folder.
    collection->SetPatientStudy(collection->CurrentPatient(), CEntity());
    EXPECT_EQ(collection->GetStudy().GetPath(), root() + L".~default/03-07-2013-Generic/study.xml");
    // The study that was made has also become the current one, so later callers get the same
    // record.
    EXPECT_EQ(collection->CurrentStudy().GetPath(), root() + L".~default/03-07-2013-Generic/study.xml");
}

} // namespace
