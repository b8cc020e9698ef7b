/*
 * Checks how the store counts a study's items, detects duplicates, supplies the unassigned patient
 * and resolves the current records, using real files below a scratch patient root. The fixture
 * lays out patient and study folders and afterwards drops the shared tables, the collection and
 * the clock, so one test's state does not reach the next. Inside a test the order of steps
 * matters: a state is asserted, one file, setting or value is changed, and the same question is
 * asked again.
 */
#include "PatientStoreFixture.h"

#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using PatientRecordsTest = PatientStoreTest;

TEST_F(PatientRecordsTest, ReportsAndTheRecordAloneAreNoItems)
{
    const std::wstring folder = saveStudy(root() + L"P1", COleDateTime(2014, 5, 1, 8, 0, 0), L"OB");
    scratch.write("patients/P1/05-01-2014-OB/summary.rpt.xml", "<report/>");
    CEntity study((folder + L"/study.xml").c_str(), 0);
    EXPECT_EQ(Patient::GetItemCount(study), 0);

    // Working on clones keeps the additions out of study, so the last count of 1 below comes from
    // the png alone and not from a measurement or worksheet.
    CEntity measured = study.Clone(true);
    measured.GetValueEntity(L"measurements", true).CreateChild(L"mv", L"packageName", CEntityValue(L"OB"));
    EXPECT_EQ(Patient::GetItemCount(measured, folder + L"/study.xml"), 1);
    CEntity worksheet = study.Clone(true);
    worksheet.GetValueEntity(L"Worksheet", true).GetValueEntity(L"ExamTemplate", true);
    EXPECT_EQ(Patient::GetItemCount(worksheet, folder + L"/study.xml"), 1);

    // The study entity is unchanged since it counted 0, so the new count shows that the folder is
    // looked at again on each call.
    scratch.write("patients/P1/05-01-2014-OB/09-00-00.png", "png");
    EXPECT_EQ(Patient::GetItemCount(study), 1);
}

TEST_F(PatientRecordsTest, DuplicatesAreFoundOnlyForNewRecords)
{
    // P1 exists on disk from here on. The copy loaded from its own file must not be reported as a
    // duplicate of itself.
    const CEntity saved = savePatient(L"P1", L"P1");
    const CEntity loaded((root() + L"P1/patient.xml").c_str(), 0);
    // The marker text shows that a false answer leaves the output parameter alone.
    std::wstring folder = L"untouched";
    EXPECT_FALSE(Patient::IsDuplicatePatient(loaded, folder));
    EXPECT_EQ(folder, L"untouched");

    // This record has the same MasterID but was neither saved nor loaded, so it collides with the
    // P1 folder and receives that folder's path.
    CEntity fresh(L"patient");
    fresh.SetValue(L"MasterID", CEntityValue(L"P1"));
    EXPECT_TRUE(Patient::IsDuplicatePatient(fresh, folder));
    EXPECT_EQ(folder, root() + L"P1");

    std::wstring patientFolder = L"p", studyFolder = L"s";
    EXPECT_FALSE(Patient::IsDuplicateExam(L"", CEntity(), L"OB", patientFolder, studyFolder));
    EXPECT_EQ(patientFolder, L"p");
    EXPECT_EQ(studyFolder, L"s");

    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2014, 5, 1, 8, 0, 0), 1, 1, 0);
    const std::wstring existing = saveStudy(root() + L"P1", COleDateTime(2014, 5, 1, 8, 0, 0), L"OB");
    // The study folder is reported although the answer is false: time and type lead to
    // 05-01-2014-OB, but with only study.xml inside it is no duplicate until cine.avi gives it an
    // item.
    EXPECT_FALSE(Patient::IsDuplicateExam(fresh, study, L"OB", patientFolder, studyFolder)) << "no items yet";
    EXPECT_EQ(studyFolder, existing);
    scratch.write("patients/P1/05-01-2014-OB/cine.avi", "avi");
    EXPECT_TRUE(Patient::IsDuplicateExam(fresh, study, L"OB"));
    // The exam type is part of the folder name, so the same time with another type does not match
    // the OB study.
    EXPECT_FALSE(Patient::IsDuplicateExam(fresh, study, L"Abdomen"));
}

TEST_F(PatientRecordsTest, TheUnassignedPatientIsMadeOnDemand)
{
    const CEntity patient = Patient::GetPatient();
    ASSERT_TRUE(patient.IsValid());
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/.~default/patient.xml"));
    EXPECT_TRUE(Patient::IsDefaultPatient(patient));
    EXPECT_EQ(Patient::GetPatientLocation(), root() + L".~default");

    // The clock must be fixed before a study is requested because the date goes into its ID. 7
    // March 2013 gives 7-3-2013 for the temporary study, day first and unpadded, but
    // 03-07-2013-Generic for the regular one.
    COleDateTime::SetClock(fixedNow);
    const CEntity temp = Patient::GetTempStudy();
    EXPECT_EQ(temp.GetValueString(L"ID"), L"7-3-2013");
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/.~default/study.xml"));

    const CEntity study = Patient::GetStudy();
    EXPECT_EQ(study.GetValueString(L"ID"), L"03-07-2013-Generic");
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/.~default/03-07-2013-Generic/study.xml"));

    // A current patient without a study: the new study is still the unassigned patient's.
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    Patient::GetCollection()->SetPatientStudy(savePatient(L"P1", L"P1"), CEntity());
    EXPECT_EQ(Patient::GetStudy(L"OB").GetPath(), root() + L".~default/03-07-2013-OB/study.xml");
    // P1 stops being the current patient here, so the last two answers depend on the setting
    // alone.
    Patient::SetCollection(nullptr);

    // With the setting at 0 the records are empty, even though .~default and its files are still
    // on disk from the calls above.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseDefaultPatient", 0);
    EXPECT_FALSE(Patient::GetPatient().IsValid());
    EXPECT_FALSE(Patient::GetStudy().IsValid());
}

TEST_F(PatientRecordsTest, AnUncreatableUnassignedFolderGivesAnEmptyRecordAndALogLine)
{
    // A plain file with the folder's name makes creating the directory fail.
    scratch.write("patients/.~default", "a file in the folder's place");
    CEntity patient, temp;
    const auto lines = LogLineCapture::during([&] {
        patient = Patient::GetPatient();
        temp = Patient::GetTempPatient();
    });
    EXPECT_FALSE(patient.IsValid());
    EXPECT_FALSE(temp.IsValid());
    const auto failures = linesWith(lines, L"Could not create directory " + root() + L".~default");
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(PatientRecordsTest, CurrentRecordsComeFromTheCollection)
{
    const CEntity patient = savePatient(L"P1", L"P1");
    const std::wstring folder = saveStudy(root() + L"P1", COleDateTime(2014, 5, 1, 8, 0, 0), L"OB");
    const CEntity study((folder + L"/study.xml").c_str(), 0);
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    EXPECT_FALSE(Patient::IsPatientValid());
    Patient::GetCollection()->SetPatientStudy(patient, study);
    EXPECT_TRUE(Patient::IsPatientValid());
    EXPECT_TRUE(Patient::IsExamValid());
    EXPECT_FALSE(Patient::IsDefaultPatient());
    // Index -1 and index 0 both lead to the current study, with a slash appended; index 1 has no
    // study and gives an empty string.
    EXPECT_EQ(Patient::GetStudyLocation(-1), folder + L"/");
    EXPECT_EQ(Patient::GetStudyLocation(0), folder + L"/");
    EXPECT_EQ(Patient::GetStudyLocation(1), L"");

    // No such image or record exists yet. The entity is made in memory with its ID, and only Save
    // puts the .png.xml file into the study folder.
    CEntity object = Patient::GetObject(L"09-00-00.png");
    EXPECT_EQ(object.GetValueString(L"ID"), L"09-00-00.png");
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/P1/05-01-2014-OB/09-00-00.png.xml"));
    object.Save();
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/P1/05-01-2014-OB/09-00-00.png.xml"));
    EXPECT_TRUE(Patient::DeleteObject(object));
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/P1/05-01-2014-OB/09-00-00.png.xml"));
    EXPECT_FALSE(Patient::DeleteObject(object));
}

TEST_F(PatientRecordsTest, PatientDataIsTheOrganRecord)
{
    savePatient(L"P1", L"P1");
    EXPECT_FALSE(PatientHasData(root() + L"P1"));
    scratch.write("patients/P1/organ.xml", "<organs/>");
    EXPECT_TRUE(PatientHasData(root() + L"P1"));
    // The path ends in a slash here and has none above; both forms must work. Only organ.xml goes,
    // and the patient's own record has to survive.
    DeletePatientData(root() + L"P1/");
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/P1/organ.xml"));
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/P1/patient.xml"));
}

} // namespace
