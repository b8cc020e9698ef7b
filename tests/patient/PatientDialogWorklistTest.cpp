/*
 * Runs the patient dialog against DICOM peers on loopback: a worklist server, a storescp and a
 * printer port where nobody answers. The tests put files and profile settings in place first, then
 * create the DICOM service, then open the dialog through run(). The callback given to run() works
 * the dialog and copies what it sees into locals, which are mostly checked after the dialog has
 * closed. Network answers come later than the button press, so the callbacks keep Qt running until
 * a condition holds or 20 seconds pass. Message boxes are answered from answers, and their texts
 * collect in questions.
 */
#include "WorklistServer.h"
#include "PatientCreateDialogFixture.h"

#include "Patient/CDicomWorklistProvider.h"
#include "Patient/WorklistSearchKeys.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "dicom/CDicomWorklist.h"
#include "dicom/DicomQueueFile.h"
#include "platform/ChildOutput.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/AsyncKeyState.h"
#include "sysutil/sysutil.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using CreateDlg = CPatientCreateDlg;

// The base entry: the limit test copies it and changes only the patient id, accession and study
// UID.
const WorklistTestEntry kScheduledJane{"PID-17", "Doe^Jane", "19800214", "ACC1", "1.2.826.0.1.3680043.2.1.1",
                                       "20130307", "091500"};

// The patient dialog over the DICOM worklist served by wlmscpfs on
// loopback; the worklist folder holds what a test writes into it.
class PatientDialogWorklistTest : public PatientCreateDialogTest {
protected:
    void SetUp() override
    {
        PatientCreateDialogTest::SetUp();
        // Real texts are loaded so that the tests can tell the three messages apart. The %d takes
        // the count of entries shown, so a limit of 2 reads "Only 2 shown".
        loadStrings("patient.createpatientdlg.dicomnorecords=No entries\n"
                    "patient.createpatientdlg.dicomconnectionerror=No connection\n"
                    "patient.createpatientdlg.dicomcancelexcesserror=Only %d shown\n");
        std::filesystem::create_directories(folder());
        // wlmscpfs needs a file named lockfile in the folder it serves. The folder must exist
        // first, because ofstream does not create directories.
        std::ofstream(folder() / "lockfile").put('\n');
    }
    void TearDown() override
    {
        // The client side goes before the server it talks to, and the base fixture goes last. A
        // test may have stopped the server already; reset() on the empty pointer then does
        // nothing.
        CDicomWorklist::Destroy();
        ReleaseDicomWorklistProvider();
        server.reset();
        ClearWorklistSearchKeys();
        PatientCreateDialogTest::TearDown();
    }
    // wlmscpfs is started on the parent folder and takes the subfolder's name as the called AE
    // title, so entries have to lie in this subfolder.
    std::filesystem::path folder() const { return scratch.path() / "worklists" / "WLSCP"; }
    // Call this after the entries and settings are written. It returns void because the ASSERT
    // macros leave the function they stand in with a plain return.
    void startWorklist()
    {
        server = startWorklistServer(scratch.path() / "worklists");
        ASSERT_TRUE(server->ready());
        ASSERT_NE(nullptr, CDicomWorklist::Create(nullptr));
    }
    // Presses "Update Worklist" and waits until the answer is there.
    static bool updateWorklist(CreateDlg& dialog, const std::function<bool()>& answered)
    {
        press(dialog, CreateDlg::kUpdateWorklist);
        // Both conditions are needed: the expected answer may show while the button is still
        // disabled, and a following press would then be lost. The result is false when 20 seconds
        // pass without both.
        return runQtUntil([&] { return answered() && enabled(dialog, CreateDlg::kUpdateWorklist); }, 20000);
    }

    // Null until startWorklist(). Resetting it in the middle of a test stands for a server that
    // went away.
    std::unique_ptr<DicomTool> server;
};

TEST_F(PatientDialogWorklistTest, OneScheduledPatientIsLoadedIntoTheFormAtOnce)
{
    ASSERT_TRUE(writeWorklistEntry(folder(), kScheduledJane));
    startWorklist();
    std::wstring id, last;
    int tab = -1;
    run([&](CreateDlg& dialog) {
        EXPECT_TRUE(updateWorklist(dialog, [&] { return text(dialog, CreateDlg::kPatientId) == L"PID-17"; }));
        id = text(dialog, CreateDlg::kPatientId);
        last = text(dialog, CreateDlg::kLastName);
        // Index 1 is the second tab; the start value of -1 cannot pass the check by accident.
        tab = dialog.m_tabs.GetCurSel();
        return IDCANCEL;
    });
    EXPECT_EQ(L"PID-17", id);
    EXPECT_EQ(L"Doe", last);
    EXPECT_EQ(1, tab);
    EXPECT_TRUE(questions.empty());
}

TEST_F(PatientDialogWorklistTest, AnEmptyWorklistAndAStoppedServerAreReported)
{
    ASSERT_TRUE(writeWorklistEntry(folder(), kScheduledJane));
    startWorklist();
    int rowsBefore = 0, rowsAfterEmpty = 0, rowsAfterFailure = 0;
    bool enabledAgain = false;
    // One answer for each of the two messages expected below; the first update, which finds Jane,
    // must not ask anything.
    answers = {IDOK, IDOK};
    run([&](CreateDlg& dialog) {
        EXPECT_TRUE(updateWorklist(dialog, [&] { return dialog.m_list.GetItemCount() == 1; }));
        rowsBefore = dialog.m_list.GetItemCount();
        // Only the .wl entries go. The lockfile stays, so the server still answers, but with no
        // match, which is a different case from no connection.
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            if (entry.path().extension() == ".wl")
                std::filesystem::remove(entry.path());
        // questions keeps growing during the test, so this waits for the first message and the
        // update after the server's end waits for the second.
        EXPECT_TRUE(updateWorklist(dialog, [&] { return questions.size() == 1; }));
        rowsAfterEmpty = dialog.m_list.GetItemCount();
        server.reset();
        EXPECT_TRUE(updateWorklist(dialog, [&] { return questions.size() == 2; }));
        enabledAgain = enabled(dialog, CreateDlg::kUpdateWorklist);
        rowsAfterFailure = dialog.m_list.GetItemCount();
        return IDCANCEL;
    });
    EXPECT_EQ(1, rowsBefore);
    EXPECT_EQ((std::vector<std::wstring>{L"No entries", L"No connection"}), questions);
    EXPECT_EQ(1, rowsAfterEmpty) << "the previous worklist stays";
    EXPECT_EQ(1, rowsAfterFailure);
    EXPECT_TRUE(enabledAgain);
}

TEST_F(PatientDialogWorklistTest, AQueryCutShortAtTheLimitWarnsWithTheCount)
{
    const char* const scheduled[][3] = {{"PID-21", "ACC21", "1.2.826.0.1.3680043.2.1.21"},
                                        {"PID-22", "ACC22", "1.2.826.0.1.3680043.2.1.22"},
                                        {"PID-23", "ACC23", "1.2.826.0.1.3680043.2.1.23"}};
    for (const auto& [id, accession, uid] : scheduled) {
        WorklistTestEntry entry = kScheduledJane;
        entry.patientId = id;
        entry.accession = accession;
        entry.studyUid = uid;
        ASSERT_TRUE(writeWorklistEntry(folder(), entry));
    }
    // Three entries against a limit of 2, so the answer has to be cut. The limit is written before
    // startWorklist() creates the service.
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"MaxResults", 2);
    startWorklist();
    int rows = 0;
    std::wstring id;
    answers = {IDOK};
    run([&](CreateDlg& dialog) {
        EXPECT_TRUE(updateWorklist(dialog, [&] { return questions.size() == 1; }));
        rows = dialog.m_list.GetItemCount();
        id = text(dialog, CreateDlg::kPatientId);
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Only 2 shown"}), questions);
    EXPECT_EQ(2, rows);
    EXPECT_EQ(L"", id) << "two items: none is loaded";
}

// The storage queue pushed from the dialog reaches storescp.
class PatientDialogQueueTest : public PatientCreateDialogTest {
protected:
    // Runs even when an ASSERT ends a test early, so the backspace recording switched on by both
    // tests does not reach the next one.
    void TearDown() override
    {
        CDicomStore::Destroy();
        platform::gui::recordBackspace(false);
        PatientCreateDialogTest::TearDown();
    }
};

TEST_F(PatientDialogQueueTest, ProcessQueueSendsTheQueuedPictureToTheStore)
{
    savePatient(L"QP-5", L"QP-5", L"Queue");
    const std::wstring study = saveStudy(root() + L"QP-5", COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic");
    const std::wstring picture = study + L"/09-08-05.png";
    // A real picture, since it has to arrive at the peer as a DICOM object that dcmdump can read.
    QImage image(16, 8, QImage::Format_RGB888);
    image.fill(QColor(10, 90, 200));
    ASSERT_TRUE(image.save(QString::fromStdWString(picture)));
    ASSERT_TRUE(DicomQueueFile::Storage(root()).Add({picture}));
    const auto received = scratch.path() / "received";
    std::filesystem::create_directories(received);
    // The peer listens only once the service runs: nothing is sent before
    // the button asks.
    const int port = dicomFreePort();
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Store", L"AETitle", L"STORESCP");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Store", L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Store", L"Port", port);
    ASSERT_NE(nullptr, CDicomStore::Create());
    DicomTool store(port, QStringList{"storescp", "-aet", "STORESCP", "-od", QString::fromStdString(received.string())},
                    true);
    ASSERT_TRUE(store.ready());
    platform::gui::recordBackspace(true);
    const auto arrived = [&] {
        return std::filesystem::exists(received) && !std::filesystem::is_empty(received);
    };
    bool sent = false;
    run([&](CreateDlg& dialog) {
        // Patients, Store queue, Failed items, Hide.
        dialog.m_tabs.SetCurSel(1);
        // SetCurSel on a tab control sends no change notification, so the handler is called by
        // hand to fill the list for the new tab.
        dialog.OnSelectTab();
        EXPECT_EQ(1, dialog.m_list.GetItemCount());
        press(dialog, CreateDlg::kProcessQueue);
        sent = runQtUntil(arrived, 20000);
        return IDCANCEL;
    });
    // This must be an ASSERT: the next line takes the first file of the folder, and there is none
    // to take if nothing arrived.
    ASSERT_TRUE(sent);
    const auto object = std::filesystem::directory_iterator(received)->path();
    const std::string dump =
        platform::runForOutput("/usr/bin/dcmdump", {"+P", "PatientID", object.string()}, 1 << 16, std::chrono::seconds(20))
            .output;
    // dcmdump prints text values in square brackets. With the brackets in the search, a longer id
    // such as QP-51 would not match.
    EXPECT_NE(std::string::npos, dump.find("[QP-5]")) << dump;
}

TEST_F(PatientDialogQueueTest, ProcessQueueOnThePrintTabHandsTheQueueToThePrintService)
{
    savePatient(L"QP-6", L"QP-6", L"Queue");
    const std::wstring study = saveStudy(root() + L"QP-6", COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic");
    const std::wstring picture = study + L"/09-08-05.png";
    addFile(study, L"09-08-05.png");
    ASSERT_TRUE(DicomQueueFile::Print(root()).Add({picture}));
    // No printer answers there: the attempt is counted on the queued entry.
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Print", L"AETitle", L"NOBODY");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Print", L"Host", L"127.0.0.1");
    // A port that was free a moment ago has no listener, so the connection fails.
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Print", L"Port", dicomFreePort());
    ASSERT_NE(nullptr, CDicomPrint::Create());
    platform::gui::recordBackspace(true);
    const std::filesystem::path queue = platform::toPath(DicomQueueFile::Print(root()).QueuePath());
    // Reads the queue file from disk each time it is called, so it sees what the print service has
    // written back since the last look.
    const auto attempted = [&] { return readFileBytes(queue).find("printattempts=\"1\"") != std::string::npos; };
    // Both start at the value that fails the checks, so a callback that never ran cannot pass.
    bool before = true, after = false;
    int queued = 0;
    run([&](CreateDlg& dialog) {
        // Patients, Print queue, Hide.
        dialog.m_tabs.SetCurSel(1);
        dialog.OnSelectTab();
        queued = dialog.m_list.GetItemCount();
        before = attempted();
        press(dialog, CreateDlg::kProcessQueue);
        after = runQtUntil(attempted, 20000);
        return IDCANCEL;
    });
    // TearDown() ends only the store service, so the print service is ended here.
    CDicomPrint::Destroy();
    EXPECT_EQ(1, queued);
    EXPECT_FALSE(before) << "nothing is printed before the button asks";
    EXPECT_TRUE(after);
}

} // namespace
