/*
 * Drives the saving and opening of patient and study pairs through the Patient functions, then
 * checks what they leave behind: XML records under the patient root, rows in the SQLite index,
 * profile settings and calls to the host. CreatePatientStudy tells the outcome by its result: 0
 * for saved, 1 when the study folder cannot be used, 2 when the operator rule refuses. Tests that
 * edit a pair set the fixture's form handler before the call, because that handler plays the user
 * inside the dialog.
 */
#include "LifeCycleFixture.h"
#include "../platformdicom/MppsPeer.h"

#include "Patient/CPatientApp.h"
#include "Patient/PatientExports.h"
#include "platform/Utf8.h"
#include "sysutil/kvzPath.h"

#include <set>

namespace {

// A new record as the patient dialog hands it over.
CEntity studySaveNewStudy(const wchar_t* examType)
{
    // Folder names are built from this fixed time with the month first, so exam type OB gives
    // 03-07-2013-OB.
    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2013, 3, 7, 9, 8, 5), 1, 1, 0);
    study.SetValue(L"exam_type", CEntityValue(examType));
    return study;
}

class StudySaveTest : public LifeCycleTest {};

} // namespace

// Saving fills in the caller's own records as well as the files, so patient can be asked for its
// new IDs after the call.
TEST_F(StudySaveTest, ANewPatientAndStudyAreSavedWithTheirIdsAndIndexed)
{
    // A left-over counter of 5 makes the reset visible: a new study has no images, so the setting
    // and the saved imagecount must both read 0.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ImageCounter", 5);
    CEntity patient(L"patient");
    patient.SetAttribute(L"can_edit_pid", 1);
    patient.SetValue(L"LastName", CEntityValue(L"Doe"));
    patient.SetValue(L"FirstName", CEntityValue(L"Jane"));
    CEntity study = studySaveNewStudy(L"OB");
    study.SetValue(L"WLInstanceID", CEntityValue(L"1.2.826.7"));
    study.SetValue(L"InstanceID", CEntityValue(L"9.9.9"));
    study.SetValue(L"ExamPath", CEntityValue(L"//share/exam"));
    CEntity(L"dicomstoragehistory", study);

    ASSERT_EQ(0, Patient::CreatePatientStudy(patient, study));
    // The patient ID puts the day first, 07-03-2013, while the study folder puts the month first,
    // 03-07-2013. Both stand for 7 March.
    const std::wstring masterId = L"PID_07-03-2013_09-08-05-042";
    EXPECT_EQ(masterId, patient.GetValueString(L"MasterID"));
    EXPECT_EQ(masterId, patient.GetValueString(L"ID"));
    // The blank at the end belongs to the composed name: it precedes the middle name, which is
    // empty here.
    EXPECT_EQ(L"Doe, Jane ", patient.GetValueString(L"Name"));
    EXPECT_EQ(0, patient.GetAttributeInt(L"can_edit_pid", 1));

    const CEntity saved((root() + masterId + L"/03-07-2013-OB/study.xml").c_str(), 0);
    ASSERT_TRUE(saved.IsValid());
    EXPECT_EQ(L"1.2.826.7", saved.GetValueString(L"InstanceID", L""));
    for (const wchar_t* gone : {L"WLInstanceID", L"ExamPath", L"dicomstoragehistory"})
        EXPECT_FALSE(saved.Query(gone).IsValid()) << gone;
    EXPECT_EQ(L"03-07-2013-OB", saved.GetValueString(L"ID", L""));
    EXPECT_EQ(0, saved.GetValueInt(L"imagecount", -1));
    EXPECT_EQ(CPatientApp::instance().StudyCounter(), saved.GetValueInt(L"studycount", -1));
    EXPECT_FALSE(saved.GetValueString(L"Model", L"").empty());
    EXPECT_EQ(0, sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", -1));
    EXPECT_TRUE(exists(root() + masterId + L"/patient.xml"));

    EXPECT_EQ("PID_07-03-2013_09-08-05-042|Doe|Jane|OB\n", sqlite("SELECT pid,lname,fname,lastexamtype FROM Patient_Index"));
    EXPECT_EQ("03-07-2013-OB|PID_07-03-2013_09-08-05-042|OB|2013-03-07\n",
              sqlite("SELECT sid,pid,exam_type,studytime FROM Study_Index"));
    EXPECT_TRUE(lifeCycleCalls().empty()) << "no measurements to restore for a new study";
}

// Separators stay when a part is missing, so a first name alone gives ", Jo " with comma and final
// blank. With all three parts empty the name is empty, not bare punctuation.
TEST_F(StudySaveTest, NamesAreComposedOrLeftEmpty)
{
    const struct {
        const wchar_t *last, *first, *middle, *name;
    } cases[] = {{L"Doe", L"Jane", L"Q", L"Doe, Jane Q"}, {L"", L"", L"", L""}, {L"", L"Jo", L"", L", Jo "}};
    for (const auto& c : cases) {
        CEntity patient(L"patient");
        patient.SetValue(L"LastName", CEntityValue(c.last));
        patient.SetValue(L"FirstName", CEntityValue(c.first));
        patient.SetValue(L"MiddleName", CEntityValue(c.middle));
        EXPECT_EQ(c.name, Patient::ComposeName(patient)) << c.last << c.first << c.middle;
    }
}

// A second save must not treat the record as new. The ID, count and UIDs in the file stay,
// although a first save generates an ID and a count.
TEST_F(StudySaveTest, ASecondSaveKeepsTheStudysIdsCountAndStorageHistory)
{
    // Both callbacks are set before the first save, yet the list checked at the end holds one pair
    // of calls, so a first save calls neither. On the second, restoring comes before storing.
    SetRestoreMMTsCallback(&lifeCycleRestore);
    SetStoreMMTsCallback(&lifeCycleStore);
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P7"));
    CEntity study = studySaveNewStudy(L"Generic");
    ASSERT_EQ(0, Patient::CreatePatientStudy(patient, study));
    const std::wstring file = root() + L"P7/03-07-2013-Generic/study.xml";
    {
        CEntity onDisk(file.c_str(), 0);
        // This ID differs from the folder name on purpose: one rebuilt from time and exam type
        // would read 03-07-2013-Generic.
        onDisk.SetValue(L"ID", CEntityValue(L"kept-id"));
        onDisk.SetValue(L"studycount", 41);
        onDisk.SetValue(L"InstanceID", CEntityValue(L"1.2.3"));
        onDisk.SetValue(L"SeriesInstanceID", CEntityValue(L"1.2.3.1"));
        CEntity history(L"dicomstoragehistory", onDisk);
        CEntity(L"stored", history).SetAttribute(L"peer", L"PACS");
        onDisk.Save();
    }
    CEntity again(file.c_str(), 0);
    // An emptied UID is filled again from the file, so the study keeps 1.2.3 as its DICOM
    // identity.
    again.SetValue(L"InstanceID", CEntityValue(L""));
    ASSERT_EQ(0, Patient::CreatePatientStudy(patient, again));

    const CEntity saved(file.c_str(), 0);
    EXPECT_EQ(L"kept-id", saved.GetValueString(L"ID", L""));
    EXPECT_EQ(41, saved.GetValueInt(L"studycount", 0));
    EXPECT_EQ(L"1.2.3", saved.GetValueString(L"InstanceID", L""));
    EXPECT_EQ(L"1.2.3.1", saved.GetValueString(L"SeriesInstanceID", L""));
    std::vector<CEntity> histories;
    saved.Query(histories, L"/study/dicomstoragehistory");
    ASSERT_EQ(1u, histories.size()) << "the history is kept once, not appended to itself";
    EXPECT_EQ(L"PACS", histories[0].Query(L"stored").GetAttribute(L"peer", L""));
    EXPECT_EQ((std::vector<std::wstring>{L"RestoreMMTs " + file, L"StoreMMTs " + file}), lifeCycleCalls());
    EXPECT_EQ("1\n", sqlite("SELECT count(*) FROM Study_Index"));
}

// With ForceOperator on, a save without an operator gives 2 and writes no patient record, and so
// does one for bob, whose entry has no email. With it off, bob is accepted. ann is accepted even
// when forced, and the host is told Women, the last part of her protocolPath, while the active
// protocol is Abdomen.
TEST_F(StudySaveTest, TheOperatorRuleRefusesOrTellsTheHostTheOperatorsProtocol)
{
    scratch.write("user/operators.xml", R"(<operators>
  <operator id="ann" email="ann@clinic" protocolPath="/suites/Women/"/>
  <operator id="bob" protocolPath="/suites/Abdomen"/>
</operators>)");
    kvzPath::setPath(kvzPath::ActiveProtocol, scratch.wide(L"/suites/Abdomen/"));
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 1);
    const struct {
        const wchar_t* operatorId;
        int force, result;
        const wchar_t* protocol; // told to the host, or null
    } cases[] = {
        {L"", 1, 2, nullptr}, {L"bob", 1, 2, nullptr}, {L"bob", 0, 0, nullptr}, {L"ann", 1, 0, L"Women"}};
    // The order of the cases matters: bob is refused first and accepted next under the same ID
    // P-bob. The other way round, patient.xml would already exist when the refused case checks
    // that it does not.
    for (const auto& c : cases) {
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"ForceOperator", c.force);
        main.protocols.clear();
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(std::wstring(L"P-") + c.operatorId));
        CEntity study = studySaveNewStudy(L"Generic");
        study.SetValue(L"operator_id", CEntityValue(c.operatorId));
        EXPECT_EQ(c.result, Patient::CreatePatientStudy(patient, study)) << c.operatorId << c.force;
        EXPECT_EQ(c.result == 0, exists(root() + L"P-" + c.operatorId + L"/patient.xml")) << c.operatorId;
        EXPECT_EQ(c.protocol ? std::vector<std::wstring>{c.protocol} : std::vector<std::wstring>{}, main.protocols);
        if (c.protocol) {
            EXPECT_EQ(L"ann@clinic", study.GetValueString(L"operator_email", L""));
        }
    }
    // The path is set through a call on no object, so it does not end with the fixture; clearing
    // it keeps Abdomen out of later tests.
    kvzPath::setPath(kvzPath::ActiveProtocol, L"");
}

TEST_F(StudySaveTest, AStudyFolderThatCannotBeMadeSavesNothingAndIsNoSuccess)
{
    const CEntity current = makeCurrent(L"P1", L"One", false);
    // A plain file where the patient folder belongs.
    std::ofstream(scratch.path() / "patients/P9") << "in the way";
    // P9 meets the plain file. As a folder name, ".." would lead above the patient root, and "."
    // and "///" to the root itself; the two patient.xml checks below look in just those places.
    for (const wchar_t* masterId : {L"P9", L"..", L"///", L"."}) {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        CEntity study = studySaveNewStudy(L"Generic");
        EXPECT_EQ(1, Patient::CreatePatientStudy(patient, study)) << masterId;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() / "patients/P9"));
    EXPECT_FALSE(exists(root() + L"patient.xml"));
    EXPECT_FALSE(exists(scratch.wide(L"/patient.xml")));
    EXPECT_EQ("", sqlite("SELECT pid FROM Patient_Index"));
    EXPECT_EQ(current.GetPath(), Patient::GetCurrentStudy().GetPath());
}

// No other pair was made current before, so the previous pair is the default patient with its
// unassigned study. The host receives both paths in a single call.
TEST_F(StudySaveTest, MakingAPairCurrentHandsTheHostThePreviousPairAndDropsTheScratchRecords)
{
    SetCreateStudyCallback(&lifeCycleCreated);
    // Asking for the temporary records creates their files, so the later checks see them deleted
    // and not merely absent.
    const std::wstring scratchPatient = Patient::GetTempPatient().GetPath();
    const std::wstring scratchStudy = Patient::GetTempStudy().GetPath();
    ASSERT_TRUE(exists(scratchPatient) && exists(scratchStudy));
    CEntity patient = savePatient(L"P2", L"P2");
    CEntity study((saveStudy(root() + L"P2", COleDateTime(2013, 3, 1, 8, 0, 0), L"OB") + L"/study.xml").c_str(), 0);
    // Set in memory without a save: the ImageCounter setting is taken from the record handed over
    // and becomes 7.
    study.SetValue(L"imagecount", 7);

    Patient::SetPatientStudy(patient, study, true);
    EXPECT_EQ(patient.GetPath(), Patient::GetCurrentPatient().GetPath());
    EXPECT_EQ(7, sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", 0));
    EXPECT_EQ((std::vector<std::wstring>{L"CreateStudy " + Patient::GetDefaultPatientPath() + L"/patient.xml | " +
                                         unassignedStudy() + L"/study.xml | 1"}),
              lifeCycleCalls());
    EXPECT_FALSE(exists(scratchPatient));
    EXPECT_FALSE(exists(scratchStudy));
    EXPECT_EQ(1, ReloadCollection());
}

// The handler first checks what the dialog was given, with the stored exam type " OB" trimmed to
// OB, and then edits dialog.m_patient. After IDOK that edit is found in the caller's patient.
TEST_F(StudySaveTest, AnAcceptedDialogMakesTheEditedPairCurrent)
{
    CEntity study = makeCurrent(L"P3", L"Three", false, L" OB");
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ImageCounter", 4);
    form = [](CPatientCreateDlg& dialog) {
        EXPECT_EQ(L"OB", dialog.m_examType);
        EXPECT_TRUE(dialog.m_assign);
        EXPECT_EQ(L"typed", dialog.m_pidText);
        EXPECT_EQ(L"Three", dialog.m_patient.GetValueString(L"LastName", L""));
        dialog.m_patient.SetValue(L"LastName", CEntityValue(L"Changed"));
        return IDOK;
    };
    CEntity patient = Patient::GetCurrentPatient();
    EXPECT_EQ(IDOK, Patient::EditPatientStudy(patient, study, L"typed", true));
    EXPECT_EQ(L"Changed", patient.GetValueString(L"LastName", L""));
    EXPECT_EQ(4, CEntity(study.GetPath().c_str(), 0).GetValueInt(L"imagecount", 0)) << "saved before the dialog";
    EXPECT_EQ(L"P3", sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastPatientID", L""));
    EXPECT_EQ(study.GetValueString(L"ID", L""),
              sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastStudyID", L"none"));
    EXPECT_EQ((std::vector<std::wstring>{L"OpenPatientWnd", L"PostClosePatientWnd"}), lifeCycleCalls());
}

// A plain cancel passes IDCANCEL through. With m_endExam set the result is 10 although the dialog
// still returns IDCANCEL, so a caller can tell the two apart. The current study stays in both
// cases.
TEST_F(StudySaveTest, ACancelledDialogChangesNothingAndEndExamGivesTen)
{
    const CEntity current = makeCurrent(L"P4", L"Four", false);
    for (const bool endExam : {false, true}) {
        form = [endExam](CPatientCreateDlg& dialog) {
            dialog.m_endExam = endExam;
            return IDCANCEL;
        };
        CEntity patient(L"patient");
        CEntity study(L"study");
        EXPECT_EQ(endExam ? 10 : IDCANCEL, Patient::EditPatientStudy(patient, study, L"", false));
        EXPECT_EQ(current.GetPath(), Patient::GetCurrentStudy().GetPath());
    }
    EXPECT_EQ(L"PostClosePatientWnd", lifeCycleCalls().back());
}

// This overload takes a master ID alone. When the index has no such patient the dialog still
// opens, with invalid records and the ID in its text field.
TEST_F(StudySaveTest, EditingAnUnindexedMasterIdEditsAnEmptyRecord)
{
    bool empty = false;
    form = [&empty](CPatientCreateDlg& dialog) {
        empty = !dialog.m_patient.IsValid() && !dialog.m_study.IsValid() && dialog.m_pidText == L"NOBODY";
        return IDCANCEL;
    };
    EXPECT_EQ(IDCANCEL, EditPatientStudy(L"NOBODY"));
    EXPECT_TRUE(empty);
}

TEST_F(StudySaveTest, ASavedStudyHasItsProcedureStepInProgress)
{
    MppsPeer peer;
    // The save connects to this peer, so the peer has to be listening first; otherwise the
    // connection could be refused and no step recorded.
    ASSERT_TRUE(kvztest::waitForLoopbackListener(peer.port()));
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\MPPS", L"AETitle", L"MPPSSCP");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\MPPS", L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(L"Settings\\DICOM\\MPPS", L"Port", peer.port());
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P8"));
    CEntity study = studySaveNewStudy(L"Generic");
    study.SetValue(L"WLInstanceID", CEntityValue(L"1.2.826.8"));
    ASSERT_EQ(0, Patient::CreatePatientStudy(patient, study));
    const auto created = peer.created();
    ASSERT_EQ(1u, created.size());
    EXPECT_EQ("IN PROGRESS", created[0].status);
    EXPECT_EQ("P8", created[0].patientId);
    EXPECT_EQ("1.2.826.8", created[0].studyUid);
}

namespace {

// Every study.xml under the scratch folder but the unassigned patient's,
// relative to the patient root.
std::set<std::string> studySaveRecords(const std::filesystem::path& scratch)
{
    std::set<std::string> records;
    // The walk starts at the scratch folder and not at the patient root, so a record that landed
    // outside is found too: scratch/escape/study.xml would be listed as ../escape/study.xml and
    // break the comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch)) {
        const std::string relative = entry.path().lexically_relative(scratch / "patients").generic_string();
        if (entry.path().filename() == "study.xml" && relative.rfind(".~default/", 0) != 0)
            records.insert(relative);
    }
    return records;
}

// Exam types as worklists, the PACS and imports may hand them over, and the
// study folder each names (none: refused).
const struct {
    // Separators inside the text become underscores and leading ones are dropped, so /abs gives
    // abs and OB\GYN gives OB_GYN. Text that comes down to one or two dots is refused, while dots
    // within a longer name stay.
    const wchar_t* examType;
    const char* folder;
} studySaveExamTypes[] = {
    {L"../../../escape", "03-07-2013-.._.._.._escape"},
    {L"../../../../escape", "03-07-2013-.._.._.._.._escape"},
    {L"a/../../b", "03-07-2013-a_.._.._b"},
    {L"/abs", "03-07-2013-abs"},
    {L"OB\\GYN", "03-07-2013-OB_GYN"},
    {L"..", nullptr},
    {L".", nullptr},
    {L"/../", nullptr},
};

} // namespace

// Runs the exam types through both ways of making a study: a full save for P1 to P8 and
// CreateStudy for SP1 to SP8. Comparing whole sets catches a stray folder as well as a missing
// one.
TEST_F(StudySaveTest, ExamTypesFromOutsideNameOneStudyFolderInThePatientFolder)
{
    std::set<std::string> expected;
    int n = 0;
    for (const auto& c : studySaveExamTypes) {
        const std::wstring masterId = L"P" + std::to_wstring(++n);
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        CEntity study = studySaveNewStudy(c.examType);
        EXPECT_EQ(c.folder ? 0 : 1, Patient::CreatePatientStudy(patient, study)) << c.examType;
        EXPECT_EQ(c.folder != nullptr, exists(root() + masterId + L"/patient.xml")) << c.examType;
        const std::string patientFolder(masterId.begin(), masterId.end());
        if (c.folder) {
            expected.insert(patientFolder + "/" + c.folder + "/study.xml");
            EXPECT_EQ(platform::fromUtf8(c.folder), study.GetValueString(L"ID", L"")) << c.examType;
            EXPECT_EQ(c.examType, study.GetValueString(L"exam_type", L"")) << "the record keeps the exam type";
        }

        // A new study for a patient in the store follows the same rule.
        const CEntity stored = savePatient(L"S" + masterId, L"S");
        const CEntity created = Patient::CreateStudy(stored, COleDateTime(2013, 3, 7, 9, 8, 5), c.examType);
        EXPECT_EQ(c.folder != nullptr, created.IsValid()) << c.examType;
        if (c.folder)
            expected.insert("S" + patientFolder + "/" + c.folder + "/study.xml");
    }
    EXPECT_EQ(expected, studySaveRecords(scratch.path()));
    // Eight types less the three refused leave 5 rows, although 10 records are on disk:
    // CreateStudy adds no index row.
    EXPECT_EQ(std::to_string(n - 3) + "\n", sqlite("SELECT count(*) FROM Study_Index"));
}

// The folder name is an ordinary one; it is the link already standing there that leads out of P1.
// A check of the name alone would let study.xml land in elsewhere.
TEST_F(StudySaveTest, AStudyFolderLinkedOutOfItsPatientFolderIsRefused)
{
    std::filesystem::create_directories(scratch.path() / "elsewhere");
    std::filesystem::create_directories(scratch.path() / "patients/P1");
    std::filesystem::create_directory_symlink(scratch.path() / "elsewhere",
                                              scratch.path() / "patients/P1/03-07-2013-Generic");
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P1"));
    CEntity study = studySaveNewStudy(L"Generic");
    EXPECT_EQ(1, Patient::CreatePatientStudy(patient, study));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "elsewhere"));
    EXPECT_EQ("", sqlite("SELECT sid FROM Study_Index"));

    CEntity unsaved(L"patient");
    EXPECT_FALSE(Patient::CreateStudy(unsaved, COleDateTime(2013, 3, 7, 9, 8, 5), L"OB").IsValid())
        << "a patient without a folder has no study folder";
    EXPECT_EQ(std::set<std::string>{}, studySaveRecords(scratch.path()));
}
