/*
 * Checks how commands for the patient dialog find their target, using two plain windows that stand
 * in for the dialog and a popup over it. An enabled dialog gets the command as a message, a
 * disabled one has commit and cancel turned into keys for its popup, and without a dialog just a
 * return value comes back. Messages arrive once the event loop runs, so settle() waits before they
 * are counted.
 */
#include "Patient/PatientDlgControl.h"
#include "actions/IActionHandler.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A window that notes the messages it is given.
class RecordingWnd : public CWnd {
public:
    std::vector<MSG> received;

protected:
    // Notes four kinds of message and hands each on to CWnd, so the window behaves as usual; other
    // messages pass without a note.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PATIENT_DLG_COMMAND || message == WM_KEYDOWN || message == WM_KEYUP ||
            message == WM_SETFOCUS)
            received.push_back(MSG{GetSafeHwnd(), message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PatientDialogControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        pump = std::make_unique<GuiMessagePump>();
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"Patient", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    }
    // The dialog handle and the popup entry are kept outside the fixture, so both are cleared
    // while the windows still exist.
    void TearDown() override
    {
        SetPatientDlgHwnd(nullptr);
        platform::gui::clearEnabledPopup(dialog.GetSafeHwnd(), popup.GetSafeHwnd());
        popup.DestroyWindow();
        dialog.DestroyWindow();
        pump.reset();
    }
    // The messages of kind in the order they came, once the loop ran.
    static std::vector<MSG> settle(RecordingWnd& window, std::size_t count)
    {
        // Gives back what came even when the wait runs out, so callers check the count before they
        // index.
        runQtUntil([&] { return window.received.size() >= count; }, 2000);
        return window.received;
    }

    std::unique_ptr<GuiMessagePump> pump;
    RecordingWnd dialog;
    RecordingWnd popup;
};

TEST_F(PatientDialogControlTest, PatientActionsReachAnEnabledDialog)
{
    SetPatientDlgHwnd(dialog.GetSafeHwnd());
    EXPECT_TRUE(IsPatientDlgActive());
    EXPECT_EQ(GetPatientDlgHwnd(), dialog.GetSafeHwnd());
    // Of the three numbers only the first travels on: 4 arrives as lParam, while 11 and 12 do not
    // show in the message.
    IActionHandler::HandleAction(static_cast<ActionType>(5), 4, 11, 12);
    EXPECT_EQ(PatientDlgController(7), 1);
    const auto messages = settle(dialog, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_PATIENT_DLG_COMMAND);
    EXPECT_EQ(messages[0].wParam, 0u);
    EXPECT_EQ(messages[0].lParam, 4);
    EXPECT_EQ(messages[1].lParam, 7);
}

TEST_F(PatientDialogControlTest, WithoutADialogOnlyOtherCommandsAnswerTheirValue)
{
    EXPECT_FALSE(IsPatientDlgActive());
    EXPECT_EQ(PatientDlgController(2), 0) << "Cancel";
    EXPECT_EQ(PatientDlgController(0), 0) << "Commit";
    EXPECT_EQ(PatientDlgController(1), 1) << "End Exam";
    EXPECT_EQ(PatientDlgController(6), 6);
    // A handle kept from a destroyed window counts as no dialog.
    const HWND gone = dialog.GetSafeHwnd();
    dialog.DestroyWindow();
    SetPatientDlgHwnd(gone);
    EXPECT_FALSE(IsPatientDlgActive());
    EXPECT_EQ(PatientDlgController(0), 0);
}

TEST_F(PatientDialogControlTest, CommitAndCancelAnswerThePopupOverADisabledDialog)
{
    SetPatientDlgHwnd(dialog.GetSafeHwnd());
    dialog.EnableWindow(false);
    EXPECT_EQ(PatientDlgController(0), 0) << "no popup";
    EXPECT_EQ(PatientDlgController(1), 1) << "End Exam under a message box does nothing";

    ASSERT_TRUE(popup.CreateEx(0, nullptr, L"Question", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    platform::gui::setEnabledPopup(dialog.GetSafeHwnd(), {popup.GetSafeHwnd(), L"Dialog", false});
    EXPECT_EQ(PatientDlgController(0), 1);
    EXPECT_EQ(PatientDlgController(2), 1);
    const auto messages = settle(popup, 6);
    ASSERT_EQ(messages.size(), 6u);
    // Each answer first gives the popup the focus and then sends one key down and up: Return for
    // commit, Escape for cancel.
    const UINT expected[] = {WM_SETFOCUS, WM_KEYDOWN, WM_KEYUP, WM_SETFOCUS, WM_KEYDOWN, WM_KEYUP};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(messages[i].message, expected[i]) << i;
    EXPECT_EQ(messages[1].wParam, VK_RETURN);
    EXPECT_EQ(messages[2].wParam, VK_RETURN);
    EXPECT_EQ(messages[4].wParam, VK_ESCAPE);
    EXPECT_EQ(messages[5].wParam, VK_ESCAPE);
    EXPECT_TRUE(dialog.received.empty());
}

} // namespace
