/*
 * Runs the patient store through start, second start, backup, repair and stop, and checks what is
 * alive after each step. The tests set profile values first, since Create and the worklist
 * functions choose their work by them, then look at singletons, the index file and counters.
 * Closed tables are recognised by weak pointers that expire, and worklist sources by the shared
 * counts of StoreStartSource. Registered sources, dialog forms and the dialog handle outlive a
 * test, so a test that replaces one puts it back before it ends.
 */
#include "LifeCycleFixture.h"
#include "../platformdicom/DicomToolFixture.h"

#include "Patient/CPatientApp.h"
#include "Patient/PatientExports.h"
#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/CZentroaProvider.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/PatientIndexTables.h"
#include "dicom/CDicomWorklist.h"
#include "platform/gui/DialogTemplate.h"

namespace {

// A worklist source of type 1 or 2 that counts how often it was had,
// queried again and let go.
struct StoreStartSourceCounts {
    int releases = 0;
    int refreshes = 0;
};

// One shared set of counts, because the registered functions are free functions and a source is
// made anew on each request. A test sets it to {} before the calls it wants to measure.
StoreStartSourceCounts& storeStartCounts()
{
    static StoreStartSourceCounts counts;
    return counts;
}

// Answers as an empty list throughout; its type and the counted Refresh are what the tests use.
class StoreStartSource : public IWorklistProvider {
public:
    explicit StoreStartSource(int type) : m_type(type) {}
    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return 0; }
    IndexValue GetValue(int, const IndexValue&) const override { return {}; }
    int IsProcessing() const override { return 0; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return -1; }
    int Query(const CEntity&) override { return 0; }
    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    void Refresh() override { ++storeStartCounts().refreshes; }
    std::wstring GetName() override { return L"Test"; }
    int GetType() override { return m_type; }

private:
    int m_type;
};

std::shared_ptr<IWorklistProvider> storeStartZentroa()
{
    return std::make_shared<StoreStartSource>(1);
}
std::shared_ptr<IWorklistProvider> storeStartSharing()
{
    return std::make_shared<StoreStartSource>(2);
}
// Registered as the release function; there is no kept source to drop, so it just counts the call.
void storeStartRelease()
{
    ++storeStartCounts().releases;
}

// The patient dialog window: notes the commands posted to it.
class StoreStartDialog : public CWnd {
public:
    std::vector<LPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PATIENT_DLG_COMMAND)
            commands.push_back(lParam);
        // The command is noted and still passed on, so the window behaves as any other CWnd.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class StoreStartTest : public LifeCycleTest {
protected:
    void SetUp() override
    {
        LifeCycleTest::SetUp();
        // Without a collection at the start, the one found after Create must have been made by it.
        Patient::SetCollection(nullptr);
        sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"AETitle", L"WLSCP");
        sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"Host", L"127.0.0.1");
        // The port is asked for each time, since a fixed number might be in use on the machine.
        sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"Port", dicomFreePort());
    }
    void TearDown() override
    {
        // Stops a store that the test left running, before the fixture's own clean-up. Some tests
        // have already called Destroy, so it must bear a second call.
        Destroy();
        LifeCycleTest::TearDown();
    }
};

} // namespace

TEST_F(StoreStartTest, CreateStartsTheStoreOnceAndDestroyStopsIt)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"StudyCounter", 12);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PandavoEnabled", 1);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"FileNameFormat", 5);
    EXPECT_EQ(1, Create()) << "the copy thread runs at the lowest priority";
    // The default of -1 comes back, so the old entry is gone. The new section reads 1 and not the
    // 5 written above: the old number is not carried over as it stands.
    EXPECT_EQ(-1, sysutil::GetProfileIntW(Patient::kSettingsSection, L"FileNameFormat", -1)) << "migrated";
    EXPECT_EQ(1, sysutil::GetProfileIntW(L"Settings\\Capture", L"FileNameFormat", -1));
    // Both pointers are kept to compare them after the second Create.
    CPatientVariableCollection* collection = Patient::GetCollection();
    CPandavoStore* copyThread = CPatientApp::instance().PandavoStore();
    ASSERT_NE(nullptr, collection);
    ASSERT_NE(nullptr, copyThread);
    EXPECT_NE(nullptr, CDicomWorklist::m_worklist);
    EXPECT_EQ(12, CPatientApp::instance().StudyCounter());
    // With the DICOM worklist service the worklist source is its table.
    EXPECT_EQ("Patient_Index\nStudy_Index\nTable_Created\nWorklist_Index\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));

    // A second Create reads the settings again, hence 13, but keeps the running collection and
    // copy thread instead of making new ones.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"StudyCounter", 13);
    EXPECT_EQ(1, Create());
    EXPECT_EQ(13, CPatientApp::instance().StudyCounter());
    EXPECT_EQ(collection, Patient::GetCollection());
    EXPECT_EQ(copyThread, CPatientApp::instance().PandavoStore());

    Destroy();
    EXPECT_EQ(nullptr, Patient::GetCollection());
    EXPECT_EQ(nullptr, CPatientApp::instance().PandavoStore());
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist);
}

// PandavoEnabled is not set here. The 0 speaks of the copy thread and is no failure of the start,
// as the collection exists all the same.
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

    // Everything that holds the index file open has to go before the file is copied and replaced.
    EXPECT_EQ(1, ReleaseFilesForBackup());
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist);
    EXPECT_EQ(nullptr, CPatientApp::instance().PandavoStore());
    EXPECT_NE(nullptr, Patient::GetCollection()) << "the collection stays";
    std::filesystem::copy_file(index, copy);
    // The row goes into the copy alone, so finding it later proves which file is being read. The
    // shell waits up to 10 seconds for a lock, within the 20 seconds given to the process.
    const auto inserted = platform::runForOutput(
        "/usr/bin/sqlite3",
        {"-cmd", ".timeout 10000", copy.string(),
         "INSERT INTO Study_Index (sid,pid,exam_type,status) VALUES ('S1','COPY1','Generic','')"},
        1 << 16, std::chrono::seconds(20));
    ASSERT_EQ(0, inserted.exitCode);
    // The rename puts the copy in the place of the index. A connection still open on the old file
    // would go on reading that one, without the new row.
    std::filesystem::rename(copy, index);

    EXPECT_EQ(1, ReconnectPostBackup());
    EXPECT_NE(nullptr, CPatientApp::instance().PandavoStore());
    // The inserted row has an empty status, which is the required status given here; the change
    // succeeds only if the row is found.
    EXPECT_TRUE(CStudyLUT::getInstance()->SetStatus(L"S1", L"COPY1", L"Generic", L"", L"Unreviewed"));
}

TEST_F(StoreStartTest, TheDisplaySettingsReloadWithTheCollection)
{
    // SetUp left no collection, so there is nothing to reload until Create has run.
    EXPECT_EQ(0, ReloadCollection());
    Create();
    EXPECT_EQ(1, ReloadCollection());
}

TEST_F(StoreStartTest, ThePatientControlDialogRunsItsForm)
{
    std::vector<std::wstring> shown;
    // The library's own control dialog is given back for the tests after this one.
    const PatientDialogRun own = SetPatientDialogForm(PatientDialogForm::Control, [&shown] {
        shown.push_back(L"control");
        return IDOK;
    });
    ShowPatientControl();
    // Without a form the second call shows nothing, so the list keeps its single entry. Removing
    // the lambda also matters because it refers to the local list.
    SetPatientDialogForm(PatientDialogForm::Control, nullptr);
    ShowPatientControl();
    SetPatientDialogForm(PatientDialogForm::Control, own);
    EXPECT_EQ((std::vector<std::wstring>{L"control"}), shown);
}

TEST_F(StoreStartTest, DestroyAsksAnOpenPatientDialogToClose)
{
    StoreStartDialog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"Patient", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    SetPatientDlgHwnd(dialog.GetSafeHwnd());
    Create();
    Destroy();
    // The command arrives through the message queue, so the event loop has to run before it can be
    // seen.
    EXPECT_TRUE(runQtUntil([&] { return !dialog.commands.empty(); }));
    EXPECT_EQ(std::vector<LPARAM>{2}, dialog.commands);
    EXPECT_EQ(nullptr, Patient::GetCollection());
    // The handle is cleared while the window still exists: TearDown calls Destroy again, when this
    // dialog is gone.
    SetPatientDlgHwnd(nullptr);
    dialog.DestroyWindow();
}

TEST_F(StoreStartTest, TheIndexTablesCloseOpenAndReopen)
{
    // Makes the source of type 2 the chosen one, so that its releases are counted.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
    RegisterWorklistSource(2, &storeStartSharing, &storeStartRelease);
    storeStartCounts() = {};
    EXPECT_EQ(0, OpenIndexTables(1));
    EXPECT_EQ("Patient_Index\nStudy_Index\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%_Index' ORDER BY name"));
    // Weak pointers watch the tables without keeping them alive; a shared pointer held here would
    // prevent the closing that is to be checked.
    std::weak_ptr<CPatientLUT> patients = CPatientLUT::getInstance();
    std::weak_ptr<CStudyLUT> studies = CStudyLUT::getInstance();
    EXPECT_EQ(0, OpenIndexTables(2));
    EXPECT_TRUE(patients.expired() && studies.expired());
    EXPECT_EQ(1, storeStartCounts().releases);
    // The old table has expired, so the new one is taken for the next step.
    patients = CPatientLUT::getInstance();
    EXPECT_EQ(0, OpenIndexTables(0));
    EXPECT_TRUE(patients.expired());
    EXPECT_EQ(2, storeStartCounts().releases);
    // The answer is 0 for this mode as for the others, so the unchanged count is what shows that
    // nothing was done.
    EXPECT_EQ(0, OpenIndexTables(7)) << "no such mode: nothing";
    EXPECT_EQ(2, storeStartCounts().releases);

    // Puts the usual provider back, or later tests would get the counting source.
    RegisterWorklistSource(2, []() -> std::shared_ptr<IWorklistProvider> { return GetTolvaneWorklistProvider(); },
                           &ReleaseTolvaneWorklistProvider);
}

TEST_F(StoreStartTest, TheRepairClosesTheTablesRepairsAndOpensThemAgain)
{
    Create();
    // Written by the sqlite tool and not through the table, so the row is in the file itself
    // before the repair.
    sqlite("INSERT INTO Patient_Index (pid,source,lastexamtype) VALUES ('KEPT','/k','')");
    ASSERT_EQ("KEPT\n", sqlite("SELECT pid FROM Patient_Index"));
    std::weak_ptr<CPatientLUT> patients = CPatientLUT::getInstance();
    EXPECT_EQ(1, RepairPatientDatabase());
    EXPECT_TRUE(patients.expired()) << "the table was closed for the repair";
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "patients/~index.tmp"));
    EXPECT_EQ("KEPT\n", sqlite("SELECT pid FROM Patient_Index"));
    // The table opened again writes to the repaired file.
    EXPECT_NE(0, CPatientLUT::getInstance()->SQL(IndexStatement{L"DELETE FROM Patient_Index", {}}));
    EXPECT_EQ("", sqlite("SELECT pid FROM Patient_Index"));
}

TEST_F(StoreStartTest, TheWorklistSourceIsResetWhenTheChoiceChanged)
{
    RegisterWorklistSource(1, &storeStartZentroa, &storeStartRelease);
    RegisterWorklistSource(2, &storeStartSharing, &storeStartRelease);
    // The previous type 3 means that no source was in use. EnableZentroa chooses type 1 and
    // EnableExamSharing type 2; with both set type 1 wins, which is why {2, 1, 1} is a change.
    const struct {
        int previous;
        int zentroa;
        int sharing;
        bool reset;
    } cases[] = {
        {3, 0, 0, false}, // none before, none now
        {3, 0, 1, true},  // a source enabled
        {2, 0, 1, false}, // the same source
        {2, 1, 1, true},  // another source chosen
        {1, 1, 0, false},
        {2, 0, 0, true}, // no source any more: the old one goes
    };
    for (const auto& c : cases) {
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableZentroa", c.zentroa);
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", c.sharing);
        // The counts start at zero for each row, so a row sees just its own reset.
        storeStartCounts() = {};
        ResetWorklistProvider(c.previous);
        // Both types share one release function and one counter, so a reset shows as 2 and not 1.
        EXPECT_EQ(c.reset ? 2 : 0, storeStartCounts().releases) << c.previous << " " << c.zentroa << c.sharing;
        // A refresh needs a source to go to: {3, 0, 1} gives one, while {2, 0, 0} releases the old
        // source and refreshes nothing.
        EXPECT_EQ(c.reset && (c.zentroa || c.sharing) ? 1 : 0, storeStartCounts().refreshes)
            << c.previous << " " << c.zentroa << c.sharing;
    }
    RegisterWorklistSource(1, []() -> std::shared_ptr<IWorklistProvider> { return CZentroaProvider::getInstance(); },
                           &CZentroaProvider::destroyInstance);
    RegisterWorklistSource(2, []() -> std::shared_ptr<IWorklistProvider> { return GetTolvaneWorklistProvider(); },
                           &ReleaseTolvaneWorklistProvider);
}
