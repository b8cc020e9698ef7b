#include "LifeCycleFixture.h"
#include "../platformdicom/DicomToolFixture.h"

#include "Patient/CPatientApp.h"
#include "Patient/PatientExports.h"
#include "dicom/CDicomWorklist.h"

namespace {

class StoreStartTest : public LifeCycleTest {
protected:
    void SetUp() override
    {
        LifeCycleTest::SetUp();
        Patient::SetCollection(nullptr);
        sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"AETitle", L"WLSCP");
        sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"Host", L"127.0.0.1");
        sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"Port", dicomFreePort());
    }
    void TearDown() override
    {
        Destroy();
        LifeCycleTest::TearDown();
    }
};

} // namespace

TEST_F(StoreStartTest, CreateStartsTheStoreOnceAndDestroyStopsIt)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"StudyCounter", 12);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 1);
    EXPECT_NE(0, Create());
    CPatientVariableCollection* collection = Patient::GetCollection();
    CPandavoStore* copyThread = CPatientApp::instance().PandavoStore();
    ASSERT_NE(nullptr, collection);
    ASSERT_NE(nullptr, copyThread);
    EXPECT_NE(nullptr, CDicomWorklist::m_worklist);
    EXPECT_EQ(12, CPatientApp::instance().StudyCounter());
    // With the DICOM worklist service the worklist source is its table.
    EXPECT_EQ("Patient_Index\nStudy_Index\nTable_Created\nWorklist_Index\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));

    EXPECT_NE(0, Create());
    EXPECT_EQ(collection, Patient::GetCollection());
    EXPECT_EQ(copyThread, CPatientApp::instance().PandavoStore());

    Destroy();
    EXPECT_EQ(nullptr, Patient::GetCollection());
    EXPECT_EQ(nullptr, CPatientApp::instance().PandavoStore());
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist);
}

TEST_F(StoreStartTest, WithoutTheCopyThreadCreateAnswersZero)
{
    EXPECT_EQ(0, Create());
    EXPECT_NE(nullptr, Patient::GetCollection());
}

TEST_F(StoreStartTest, ABackupReleasesTheIndexFileAndTheReconnectionReadsTheCopy)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 1);
    Create();
    const std::filesystem::path index = scratch.path() / "patients/index.mdb";
    const std::filesystem::path copy = scratch.path() / "backup.mdb";

    EXPECT_EQ(1, ReleaseFilesForBackup());
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist);
    EXPECT_EQ(nullptr, CPatientApp::instance().PandavoStore());
    EXPECT_NE(nullptr, Patient::GetCollection()) << "the collection stays";
    std::filesystem::copy_file(index, copy);
    const auto inserted = platform::runForOutput(
        "/usr/bin/sqlite3",
        {copy.string(), "INSERT INTO Study_Index (sid,pid,exam_type,status) VALUES ('S1','COPY1','Generic','')"},
        1 << 16, std::chrono::seconds(20));
    ASSERT_EQ(0, inserted.exitCode);
    std::filesystem::rename(copy, index);

    EXPECT_EQ(1, ReconnectPostBackup());
    EXPECT_NE(nullptr, CPatientApp::instance().PandavoStore());
    EXPECT_TRUE(CStudyLUT::getInstance()->SetStatus(L"S1", L"COPY1", L"Generic", L"", L"Unreviewed"));
}

TEST_F(StoreStartTest, TheDisplaySettingsReloadWithTheCollection)
{
    EXPECT_EQ(0, ReloadCollection());
    Create();
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"HidePatientInfo", 1);
    EXPECT_EQ(1, ReloadCollection());
    EXPECT_TRUE(Patient::GetCollection()->ShowPatientId());
    EXPECT_FALSE(Patient::GetCollection()->ShowPatientInfo());
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ShowPatientID", 0);
    ReloadCollection();
    EXPECT_FALSE(Patient::GetCollection()->ShowPatientId());
}

TEST_F(StoreStartTest, ThePatientControlAndOptionsDialogsRunTheirForms)
{
    std::vector<std::wstring> shown;
    SetPatientDialogForm(PatientDialogForm::Control, [&shown] {
        shown.push_back(L"control");
        return IDOK;
    });
    SetPatientDialogForm(PatientDialogForm::Options, [&shown] {
        shown.push_back(L"options");
        return IDOK;
    });
    ShowPatientOptions();
    ShowPatientControl();
    SetPatientDialogForm(PatientDialogForm::Control, nullptr);
    SetPatientDialogForm(PatientDialogForm::Options, nullptr);
    ShowPatientControl();
    EXPECT_EQ((std::vector<std::wstring>{L"options", L"control"}), shown);
}
