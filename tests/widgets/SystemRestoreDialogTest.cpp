/*
 * Drives the system restore dialog through its real buttons, with a simulated write filter and a
 * restart that is only counted. Each test sets up the volumes, queues its actions with
 * duringRestoreModal and then calls DoModal, which blocks until one of those actions closes the
 * dialog. Message boxes are answered from m_answers and kept in m_asked, so what was asked, what
 * was scheduled on the filter and whether a restart was requested can be checked afterwards.
 */
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/LocalizedText.h"
#include "platform/SimulatedWriteFilter.h"
#include "platform/SystemRestart.h"
#include "platform/gui/MessageBox.h"
#include "widgets/CSystemRestoreDlg.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;

namespace {

// Records restart requests; never restarts.
class RecordedRestart : public ISystemRestart {
public:
    // Reports success and leaves the error text untouched, so the dialog proceeds as if the
    // restart had begun.
    bool Reboot(std::wstring&) override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

// Runs act on the GUI thread once the modal loop runs.
void duringRestoreModal(std::function<void()> act)
{
    // The zero timer fires only when an event loop runs, so this has to be called before DoModal.
    // The action must end by closing the dialog, or DoModal does not return.
    QTimer::singleShot(0, [act = std::move(act)] { act(); });
}

void clickRestoreButton(CSystemRestoreDlg& dialog, UINT id)
{
    // click() runs the connected handler before it returns, so the next line of a test already
    // sees the result. The id has to be that of a push button, as the cast is not checked.
    qobject_cast<QPushButton*>(dialog.GetDlgItem(id)->widget())->click();
}

std::wstring restoreText(CSystemRestoreDlg& dialog, UINT id)
{
    return dialog.GetDlgItem(id)->GetWindowText();
}

// A simulated filter and a recording restart for one test, with every
// message box answered from a list and recorded.
class SystemRestoreDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so it is made before anything else.
        qtTestApp();
        SetWriteFilter(m_filter);
        SetSystemRestart(m_restart);
        gui::setMessageBoxAnswerer([this](const gui::MessageBoxRequest& request) {
            m_asked.push_back(request);
            // With no answer left the box is answered OK, so only tests that need another answer
            // fill the list.
            if (m_answers.empty())
                return IDOK;
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture and must not outlive it.
        gui::setMessageBoxAnswerer({});
        SetWriteFilter(nullptr);
        SetSystemRestart(nullptr);
    }
    void addVolume(int32_t command, int32_t type = EWF_RAM)
    {
        // The volume is enabled and has the given command already pending. Volumes are numbered in
        // the order they are added, so the first is Config(0).
        SimulatedWriteFilter::Volume volume;
        volume.name = {L'C', L"Harddisk0"};
        volume.config.Type = type;
        volume.config.State = EWF_ENABLED;
        volume.config.BootCommand.Command = command;
        m_filter->AddVolume(volume);
    }

    std::shared_ptr<SimulatedWriteFilter> m_filter = std::make_shared<SimulatedWriteFilter>();
    std::shared_ptr<RecordedRestart> m_restart = std::make_shared<RecordedRestart>();
    std::vector<gui::MessageBoxRequest> m_asked;
    std::vector<int> m_answers;
};

} // namespace

TEST_F(SystemRestoreDialogTest, WithoutProtectedVolumeNothingIsShownOrAsked)
{
    CSystemRestoreDlg dialog;
    duringRestoreModal([&] {
        for (UINT id : {CSystemRestoreDlg::kTypeId, CSystemRestoreDlg::kStatusId, CSystemRestoreDlg::kBootCommandId})
            EXPECT_EQ(restoreText(dialog, id), L"");
        for (UINT id : {CSystemRestoreDlg::kEnableId, CSystemRestoreDlg::kDisableId, CSystemRestoreDlg::kRestoreId}) {
            // Having no volume is not an error: the buttons stay enabled, and pressing them
            // changes nothing.
            EXPECT_TRUE(dialog.GetDlgItem(id)->IsWindowEnabled());
            clickRestoreButton(dialog, id);
        }
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kBootCommandId), L"");
        clickRestoreButton(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(m_restart->requests, 0);
}

TEST_F(SystemRestoreDialogTest, PendingRestoreAsksBeforeRestartingAndNoKeepsTheDialog)
{
    addVolume(EWF_RESTORE);
    m_filter->SetOverlayStore(EWF_OVERLAY_STORE_CONFIG{100, 25});
    // Used from the front: the first OK press is answered No and the second Yes.
    m_answers = {IDNO, IDYES};
    CSystemRestoreDlg dialog;
    // Starts as false so that the test also fails if the queued action never runs.
    bool stayed = false;
    duringRestoreModal([&] {
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kTypeId), L"RAM");
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kStatusId), L"Enabled");
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kBootCommandId), L"Restore");
        auto* bar = qobject_cast<QProgressBar*>(dialog.m_freeSpace.widget());
        EXPECT_EQ(bar->value(), 25);
        EXPECT_EQ(bar->maximum(), 100);
        clickRestoreButton(dialog, IDOK); // answered No
        // Taken between the two presses, the only moment that shows No neither closed the dialog
        // nor restarted; after DoModal the difference is gone.
        stayed = dialog.IsModal() && m_restart->requests == 0;
        // No declines the restart only; the scheduled restore stays on the volume.
        EXPECT_EQ(m_filter->Config(0).BootCommand.Command, EWF_RESTORE);
        clickRestoreButton(dialog, IDOK); // answered Yes
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[0].text, GetStr("systemrestoredlg.restore").str());
    // The type also carries flags such as the icon, so only the part for the buttons is compared.
    EXPECT_EQ(m_asked[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(m_restart->requests, 1);
    EXPECT_EQ(m_filter->OpenHandleCount(), 0u); // the manager is gone
}

TEST_F(SystemRestoreDialogTest, ButtonsScheduleAndCancelWithdraws)
{
    addVolume(EWF_NO_CMD, EWF_DISK);
    CSystemRestoreDlg dialog;
    duringRestoreModal([&] {
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kTypeId), L"Disk");
        EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kBootCommandId), L"No Command");
        // No overlay store: position -1, an empty bar.
        EXPECT_LE(qobject_cast<QProgressBar*>(dialog.m_freeSpace.widget())->value(), 0);
        const std::vector<std::pair<UINT, std::wstring>> presses = {
            {CSystemRestoreDlg::kEnableId, L"Enable"},
            {CSystemRestoreDlg::kDisableId, L"Disable"},
            {CSystemRestoreDlg::kRestoreId, L"Restore"},
        };
        // Each press replaces the command of the one before, and the text follows at once, without
        // a confirmation.
        for (const auto& [id, shown] : presses) {
            clickRestoreButton(dialog, id);
            EXPECT_EQ(restoreText(dialog, CSystemRestoreDlg::kBootCommandId), shown);
        }
        clickRestoreButton(dialog, CSystemRestoreDlg::kAdvancedId);
        clickRestoreButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The only box is that of the advanced button: Cancel asks nothing, even with a restore
    // scheduled.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, L"coming soon...");
    EXPECT_EQ(m_asked[0].type & MB_TYPEMASK, MB_OK);
    // The last press had scheduled a restore, so this shows that Cancel took it back on the filter
    // and not only in the display.
    EXPECT_EQ(m_filter->Config(0).BootCommand.Command, EWF_NO_CMD);
    EXPECT_EQ(m_restart->requests, 0);
}

TEST_F(SystemRestoreDialogTest, FailedEnumerationShowsNotAvailableAndDisablesTheActions)
{
    // The first volume opens and has a command pending, so that its withdrawal at the end can be
    // seen; starting from no command, the last check would prove nothing.
    addVolume(EWF_ENABLE);
    SimulatedWriteFilter::Volume broken;
    broken.name = {L'D', L"Harddisk1"};
    broken.failOpen = true;
    m_filter->AddVolume(broken);
    // The error code the simulated filter reports for the failure; it has to appear in the log
    // line checked below.
    m_filter->SetFailureError(21);
    CSystemRestoreDlg dialog;
    // Encloses the whole modal run, so that the lines are caught whenever the dialog enumerates
    // the volumes.
    const auto lines = LogLineCapture::during([&] {
        duringRestoreModal([&] {
            for (UINT id :
                 {CSystemRestoreDlg::kTypeId, CSystemRestoreDlg::kStatusId, CSystemRestoreDlg::kBootCommandId})
                EXPECT_EQ(restoreText(dialog, id), L"N/A");
            for (UINT id :
                 {CSystemRestoreDlg::kEnableId, CSystemRestoreDlg::kDisableId, CSystemRestoreDlg::kRestoreId})
                EXPECT_FALSE(dialog.GetDlgItem(id)->IsWindowEnabled());
            EXPECT_TRUE(dialog.GetDlgItem(CSystemRestoreDlg::kAdvancedId)->IsWindowEnabled());
            // The volume opened before the failure is still held.
            EXPECT_EQ(m_filter->OpenHandleCount(), 1u);
            clickRestoreButton(dialog, IDCANCEL);
        });
        dialog.DoModal();
    });
    EXPECT_EQ(linesWith(lines, L"EwfMgrOpenProtected failed LE = 21").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Protected volume D: = Harddisk1").size(), 1u);
    // Cancel withdrew the command of the volume that was held.
    EXPECT_EQ(m_filter->Config(0).BootCommand.Command, EWF_NO_CMD);
    // Closing the dialog releases the handle that the failed enumeration had left open.
    EXPECT_EQ(m_filter->OpenHandleCount(), 0u);
}
