/*
 * Checks what ClearPatientStudy removes from the current study's folder and what it leaves, and
 * that an exam type change reaches study.xml. Each test starts from the collection and the folder
 * that SetUp builds, then changes the current study or calls straight away, and judges the result
 * by the files on disk.
 */
#include "PatientStoreFixture.h"

#include "Patient/PatientClearStudy.h"
#include "platform/FileName.h"

#include <fstream>

namespace {

// A current study with two pictures, a side record each, and one loose
// record of its own.
class ClearStudyTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        // SetCollection takes ownership; the raw pointer is kept only to set the patient and study
        // below, which is valid while this collection stays installed.
        auto* collection = new CPatientVariableCollection();
        Patient::SetCollection(std::unique_ptr<CPatientVariableCollection>(collection));
        folder = platform::toPath(saveStudy(root() + L"P7", COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic"));
        CEntity study;
        study.Load(platform::fromPath(folder / "study.xml").c_str(), 0);
        collection->SetPatientStudy(savePatient(L"P7", L"P7"), study);
        for (const char* name : {"09-08-05.jpg", "09-08-05.jpg.xml", "09-09-10.avi", "09-09-10.avi.xml", "notes.xml"})
            std::ofstream(folder / name) << "x";
        std::filesystem::create_directories(folder / "thumbs");
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(ClearStudyTest, ItemsGoWithTheirSideRecordsAndTheStudyRecordsStay)
{
    ASSERT_EQ(platform::fromPath(folder), Patient::GetCollection()->GetStudyFolder().substr(0, folder.wstring().size()));
    ClearPatientStudy();
    for (const char* gone : {"09-08-05.jpg", "09-08-05.jpg.xml", "09-09-10.avi", "09-09-10.avi.xml"})
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
    for (const char* kept : {"study.xml", "notes.xml", "thumbs"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(folder.parent_path() / "patient.xml"));
}

TEST_F(ClearStudyTest, WithoutACurrentStudyNothingIsTouched)
{
    // Two separate cases: first a collection whose study is empty, then no collection at all. Both
    // calls must return without deleting.
    Patient::GetCollection()->SetPatientStudy(Patient::GetCurrentPatient(), CEntity());
    ClearPatientStudy();
    Patient::SetCollection(nullptr);
    ClearPatientStudy();
    EXPECT_TRUE(std::filesystem::exists(folder / "09-08-05.jpg"));
}

TEST_F(ClearStudyTest, AnExamTypeChangeIsSavedWithTheStudy)
{
    Patient::UpdateApp(L"Obstetrics");
    // The empty name must not wipe the type just set: both values are still Obstetrics in the file
    // read back from disk.
    Patient::UpdateApp(L"");
    CEntity saved;
    saved.Load(platform::fromPath(folder / "study.xml").c_str(), 0);
    EXPECT_EQ(L"Obstetrics", saved.GetValueString(L"exam_type"));
    EXPECT_EQ(L"Obstetrics", saved.GetValueString(L"selected_application"));
}

TEST_F(ClearStudyTest, TheStudyFolderIsNamedFromTheMasterIdAsEverywhereElse)
{
    // The patient of MasterID "P:7" lives in the folder "P_7".
    const std::filesystem::path named =
        platform::toPath(saveStudy(root() + L"P_7", COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic"));
    std::ofstream(named / "09-08-05.jpg") << "x";
    CEntity study;
    study.Load(platform::fromPath(named / "study.xml").c_str(), 0);
    // The record lies in P_7 while its MasterID is P:7, so the study is found only if the folder
    // name is derived from the MasterID with the colon replaced.
    Patient::GetCollection()->SetPatientStudy(savePatient(L"P_7", L"P:7"), study);
    EXPECT_EQ(Patient::GetCollection()->GetStudyFolder(), platform::fromPath(named));
    ClearPatientStudy();
    EXPECT_FALSE(std::filesystem::exists(named / "09-08-05.jpg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "09-08-05.jpg"));

    // One that names no folder clears nothing.
    std::ofstream(named / "09-08-06.jpg") << "x";
    // A MasterID of .. gives an empty study folder, and the new picture must survive the call.
    Patient::GetCollection()->SetPatientStudy(savePatient(L"P_7", L".."), study);
    EXPECT_EQ(Patient::GetCollection()->GetStudyFolder(), L"");
    ClearPatientStudy();
    EXPECT_TRUE(std::filesystem::exists(named / "09-08-06.jpg"));
}
