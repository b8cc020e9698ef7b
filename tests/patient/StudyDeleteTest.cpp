/*
 * Deletes studies and patients by path and changes study status, then compares folders on disk
 * with the rows of the index. savePatientWithStudies builds the records through the normal
 * creation call, so folders and rows exist together before a deletion. The tests cover the row a
 * patient is left with, the ending of a current study, paths that must be refused and the required
 * status of a change.
 */
#include "LifeCycleFixture.h"

namespace {

class StudyDeleteTest : public LifeCycleTest {
protected:
    // An indexed patient with a study of each of the given days.
    std::vector<std::wstring> savePatientWithStudies(const std::wstring& masterId, const std::vector<int>& days)
    {
        std::vector<std::wstring> folders;
        for (const int day : days) {
            // The patient is built anew for every study; the same MasterID is what gathers the
            // studies under one patient.
            CEntity patient(L"patient");
            patient.SetValue(L"MasterID", CEntityValue(masterId));
            patient.SetValue(L"LastName", CEntityValue(L"Kept"));
            CEntity study(L"study");
            study.SetValueDateTime(L"time", COleDateTime(2013, 3, day, 10, 0, 0), 1, 1, 0);
            // Odd days give OB and even days Generic, so the exam type in the patient row tells
            // which study it came from.
            study.SetValue(L"exam_type", CEntityValue(day % 2 ? L"OB" : L"Generic"));
            EXPECT_EQ(0, Patient::CreatePatientStudy(patient, study));
            // The study's ID is read after the creation, because it is not set here but filled in
            // by that call.
            folders.push_back(Patient::GetPatientLocation(patient) + L"/" + study.GetValueString(L"ID", L""));
        }
        return folders;
    }
};

} // namespace

TEST_F(StudyDeleteTest, ThePatientRowTakesTheLatestStudyLeftOrDayZero)
{
    // The days are out of order, so the latest is neither the first nor the last saved. Without
    // day 5 the row must fall back to day 4, a Generic study.
    const std::vector<std::wstring> folders = savePatientWithStudies(L"P1", {3, 5, 4});
    EXPECT_TRUE(Patient::DeleteStudy(folders[1]));
    EXPECT_FALSE(exists(folders[1]));
    EXPECT_EQ("2013-03-04|Generic\n", sqlite("SELECT studydate,lastexamtype FROM Patient_Index"));
    // The path of the record file serves as well as that of its folder.
    EXPECT_TRUE(Patient::DeleteStudy(folders[0] + L"/study.xml")) << "an older one leaves the latest";
    EXPECT_EQ("2013-03-04|Generic\n", sqlite("SELECT studydate,lastexamtype FROM Patient_Index"));
    EXPECT_TRUE(Patient::DeleteStudy(folders[2]));
    // With no study left the date is day zero of COleDateTime, 1899-12-30, and the exam type is
    // empty.
    EXPECT_EQ("1899-12-30|\n", sqlite("SELECT studydate,lastexamtype FROM Patient_Index"));
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Study_Index"));
    EXPECT_TRUE(exists(root() + L"P1/patient.xml"));
    EXPECT_FALSE(Patient::DeleteStudy(folders[2])) << "its records are gone";
}

TEST_F(StudyDeleteTest, TheCurrentStudyIsEndedBeforeItGoes)
{
    const std::vector<std::wstring> folders = savePatientWithStudies(L"P2", {7});
    CEntity patient((root() + L"P2/patient.xml").c_str(), 0);
    CEntity study((folders[0] + L"/study.xml").c_str(), 0);
    Patient::SetPatientStudy(patient, study, false);
    // A picture keeps the study from being an empty one, which would be removed by the ending
    // itself.
    addFile(folders[0], L"09-08-05.jpg");
    // Forgets the calls made so far, so that the first one noted comes from the deletion.
    lifeCycleCalls().clear();
    EXPECT_TRUE(Patient::DeleteStudy(folders[0]));
    EXPECT_EQ(L"EndStudy", lifeCycleCalls().front());
    EXPECT_FALSE(Patient::IsExamValid());
    EXPECT_FALSE(exists(folders[0]));
}

TEST_F(StudyDeleteTest, NoRecordPathRemovesTheRootItsParentOrAnythingOutside)
{
    const auto write = [this](const std::string& name) { scratch.write(name, "<x/>"); };
    savePatient(L"", L"rootless");
    // Record files are laid in the root, its parent and an outside folder, so that a refusal
    // cannot come from a missing record.
    write("patients/study.xml");
    write("study.xml");
    write("patient.xml");
    write("outside/patient.xml");
    write("outside/exam/study.xml");
    // The last path begins with the root but leads out of it by "..", so comparing beginnings
    // would not be enough.
    for (const std::wstring& path : {root(), root() + L"study.xml", scratch.wide(L"/outside/exam"),
                                     root() + L"../outside/exam/study.xml"})
        EXPECT_FALSE(Patient::DeleteStudy(path)) << path;
    for (const std::wstring& path : {root(), root() + L"..", scratch.wide(L"/outside"), root() + L"../outside"})
        Patient::DeletePatients(std::set<std::wstring>{path});
    // The deletion of patients is judged by these files, as its answer is not looked at.
    EXPECT_TRUE(exists(root() + L"study.xml"));
    EXPECT_TRUE(exists(scratch.wide(L"/study.xml")));
    EXPECT_TRUE(exists(scratch.wide(L"/outside/exam/study.xml")));
}

TEST_F(StudyDeleteTest, DeletingPatientsRemovesTheirFoldersAndRows)
{
    savePatientWithStudies(L"P3", {1, 2});
    savePatientWithStudies(L"P4", {1});
    // One patient is given by folder and one by record file. The answer is 1 for two patients, so
    // it is no count.
    EXPECT_EQ(1, Patient::DeletePatients(std::set<std::wstring>{root() + L"P3", root() + L"P4/patient.xml"}));
    EXPECT_FALSE(exists(root() + L"P3"));
    EXPECT_FALSE(exists(root() + L"P4"));
    EXPECT_EQ("0|0\n", sqlite("SELECT (SELECT count(*) FROM Patient_Index),(SELECT count(*) FROM Study_Index)"));
}

TEST_F(StudyDeleteTest, StatusChangesOnlyFromTheRequiredOne)
{
    savePatientWithStudies(L"P5", {9});
    // The rows build on each other and their order matters: the first turns the empty status into
    // Unreviewed, the second asks for another status and changes nothing, and the third finds the
    // Unreviewed it requires.
    const struct {
        const wchar_t *required, *status;
        const char* expected;
    } cases[] = {{L"", L"Unreviewed", "Unreviewed\n"},
                 {L"Sent For Review", L"Pending Review", "Unreviewed\n"},
                 {L"Unreviewed", L"Pending Review", "Pending Review\n"}};
    for (const auto& c : cases) {
        // The ID is month, day, year and exam type: day 9 is odd, so 03-09-2013-OB.
        Patient::SetStudyStatus(L"03-09-2013-OB", L"P5", L"OB", c.required, c.status);
        EXPECT_EQ(c.expected, sqlite("SELECT status FROM Study_Index")) << c.required;
    }
}
