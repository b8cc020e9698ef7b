/*
 * Runs the real import dialog against a prepared device folder and checks its error list, the
 * copied folders and the patient index. Each test arranges the device and the local patients
 * first, then calls importLines(), which opens the dialog, starts the import and returns the lines
 * reported.
 */
#include "ExamTransferFixture.h"

#include "Patient/CImportDlg.h"

#include <QTimer>
#include <QWidget>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class PatientImportDialog : public ExamTransferTest {
protected:
    // Runs the import once and answers the error list's lines.
    std::vector<std::wstring> importLines(bool* devicesEnabled = nullptr)
    {
        CImportDlg dialog;
        std::vector<std::wstring> lines;
        // DoModal blocks until the dialog ends, so the work is queued beforehand and runs inside
        // the dialog's own event loop. EndDialog has to be the last step, otherwise DoModal would
        // not return.
        QTimer::singleShot(0, [&] {
            if (devicesEnabled)
                *devicesEnabled = dialog.m_devices.widget()->isEnabled();
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            for (int i = 0; i < dialog.m_errors.GetItemCount(); ++i)
                lines.push_back(dialog.m_errors.GetItemText(i, 0));
            EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog stays open";
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        return lines;
    }
    // The folder and the MasterID are separate, so a record can disagree with its folder. The note
    // file shows whether a folder's other contents were copied too.
    void devicePatient(const std::wstring& folder, const std::wstring& masterId)
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        patient.Save((stick() + L"PatientInfo/" + folder + L"/patient.xml").c_str());
        std::ofstream(platform::toPath(stick() + L"PatientInfo/" + folder + L"/note.txt")) << "data";
    }
};

TEST_F(PatientImportDialog, DeviceWithoutPatientFolderGivesTheClosingLine)
{
    setMounts(true, false);
    EXPECT_EQ((std::vector<std::wstring>{L"Import done."}), importLines());
}

TEST_F(PatientImportDialog, WithoutDeviceTheListIsDisabled)
{
    bool enabled = true;
    EXPECT_EQ((std::vector<std::wstring>{L"No device."}), importLines(&enabled));
    EXPECT_FALSE(enabled);
}

TEST_F(PatientImportDialog, CopiesNewPatientsAndReportsTheOthers)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {});
    devicePatient(L"P1", L"P1");
    devicePatient(L"P2", L"P2");
    // A record naming another patient's folder is not taken.
    devicePatient(L"P3", L"P1");
    // A folder without patient.xml, reported as invalid just like the mismatched P3.
    fs::create_directories(platform::toPath(stick() + L"PatientInfo/P4"));
    std::vector<std::wstring> lines = importLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(L"Import done.", lines.back());
    lines.pop_back();
    // The closing line must come last and is taken off first. The others are sorted because the
    // order in which folders are read is not fixed.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Duplicate: P1", L"Invalid: P3", L"Invalid: P4"}), lines);
    // P1 already exists locally, so the absent note shows that the duplicate was left untouched.
    EXPECT_FALSE(fs::exists(platform::toPath(root() + L"P1/note.txt")));
    EXPECT_TRUE(fs::exists(platform::toPath(root() + L"P2/note.txt")));
    EXPECT_FALSE(fs::exists(platform::toPath(root() + L"P3")));

    // The copied patient must also have reached the shared index, so the row is looked up there
    // once the open has finished.
    auto shared = CPatientLUT::getInstance();
    shared->Open(IndexStatement{L"Select * from Patient_Index WHERE pid='P2'", {}}, CPatientLUT::kAsyncOptions);
    while (shared->IsProcessing())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(1, shared->GetCount());
}

} // namespace
