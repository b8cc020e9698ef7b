/*
 * Drives the review window by numbered commands, key presses and button messages, and checks the
 * lists, the queue and the messages that reach the main window. The fixture opens the window,
 * turns commands on and adds two patients without selecting either, so tests usually begin with
 * command 6 to select the first. Commands travel through the static IActionHandler::HandleAction
 * and take effect only while the window's command flag is 1; keys are sent straight to the window
 * and ignore that flag. The last test does without the fixture in order to see the flag as a newly
 * opened window has it.
 */
#include "ReviewRig.h"

#include "Reporting/CImageViewWnd.h"
#include "actions/IActionHandler.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/TopLevelWindows.h"
#include "studyreview/CBurnDlg.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr auto kReviewActions = static_cast<ActionType>(3);

class ReviewCommands : public ::testing::Test {
protected:
    ReviewCommands()
    {
        rig.open();
        // A newly opened window ignores commands until the flag is set, so without this line act()
        // would do nothing.
        rig.review->EnableCommands(1);
        first = rig.patient("p1", ReviewRig::person("First", "P1"));
        // The studies hold 2, 3 and 1 pictures, so the picture count alone tells which one is
        // loaded.
        ReviewRig::study(first, "old", ReviewRig::studyRecord("old", {2026, 3, 1}), 2);
        ReviewRig::study(first, "new", ReviewRig::studyRecord("new", {2026, 3, 2}), 3);
        second = rig.patient("p2", ReviewRig::person("Second", "P2"));
        ReviewRig::study(second, "only", ReviewRig::studyRecord("only", {2026, 3, 3}), 1);
        rig.review->AddPatient(ReviewRig::folderText(first).c_str());
        rig.review->AddPatient(ReviewRig::folderText(second).c_str());
    }
    // The answerer is shared by the whole process and would otherwise stay in place for later
    // tests.
    ~ReviewCommands() override { platform::gui::setMessageBoxAnswerer({}); }

    // As used here: 0 next image, 4 and 5 larger and smaller layout, 6 and 7 next and previous
    // patient, 8 and 9 next and previous exam, 13, 14 and 15 check the patient, exam or image, 17
    // exit, 18 check all patients.
    static void act(int command) { IActionHandler::HandleAction(kReviewActions, command, 0, 0); }
    int selectedPatient() const { return rig.review->PatientList().GetNextItem(-1, LVNI_SELECTED); }
    std::wstring shownLayout() const
    {
        const int selected = rig.review->LayoutCombo().GetCurSel();
        // With nothing selected the index is negative and must not be used to fetch a text.
        return selected < 0 ? L"" : rig.review->LayoutCombo().GetLBText(selected);
    }

    ReviewRig rig;
    std::filesystem::path first;
    std::filesystem::path second;
};

TEST_F(ReviewCommands, TheLayoutStepsStopAtTheEndsOfTheBox)
{
    // 6 x 6 is the last entry and Single the first; a step beyond either end leaves the box as it
    // is.
    rig.review->SetComboLayout(6);
    act(4);
    EXPECT_EQ(shownLayout(), L"6 x 6");
    act(5);
    EXPECT_EQ(shownLayout(), L"5 x 5");
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 5);
    rig.review->SetComboLayout(1);
    act(5);
    EXPECT_EQ(shownLayout(), L"Single");
    act(4);
    EXPECT_EQ(shownLayout(), L"2 x 2");
}

TEST_F(ReviewCommands, PatientNextStartsAtTheFirstRowAndStopsAtTheLast)
{
    act(6);
    EXPECT_EQ(selectedPatient(), 0);
    // The window reports the folder with a final slash, although it was added without one.
    EXPECT_EQ(rig.review->GetSelectedPatientPath(), CString((first.wstring() + L"/").c_str()));
    act(6);
    EXPECT_EQ(selectedPatient(), 1);
    act(6);
    EXPECT_EQ(selectedPatient(), 1);
    // Selecting the second patient has also replaced the study list with that patient's single
    // study.
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"only"}));
    act(7);
    EXPECT_EQ(selectedPatient(), 0);
}

TEST_F(ReviewCommands, ExamPrevWithoutSelectionTakesTheOldestStudy)
{
    act(6);
    // Selecting a patient also selects its top study; this takes that selection away again.
    rig.review->StudyList().SetItemState(0, 0, LVIS_SELECTED);
    ASSERT_EQ(rig.selectedStudy(), -1);
    act(9);
    // Newer studies stand higher in the list, so row 1 is "old" with 2 pictures and row 0 is "new"
    // with 3. From no selection the command starts at the bottom row and then moves up.
    EXPECT_EQ(rig.selectedStudy(), 1);
    EXPECT_EQ(rig.review->Images().GetCount(), 2);
    act(9);
    EXPECT_EQ(rig.selectedStudy(), 0);
    EXPECT_EQ(rig.review->Images().GetCount(), 3);
    act(8);
    EXPECT_EQ(rig.selectedStudy(), 1);
}

TEST_F(ReviewCommands, SelectImageTogglesTheItemAndTheQueueText)
{
    act(6);
    CImageCollection& images = rig.review->Images();
    images.m_selected = 1;
    const CString before = rig.review->ImageGroup().m_line2;
    act(15);
    EXPECT_TRUE(images.GetImageCheck(1));
    // FileExists gives a position in the queue, and a negative number when the path is not queued.
    EXPECT_GE(rig.review->FileQueue().FileExists(images.GetPath(1)), 0);
    EXPECT_NE(rig.review->ImageGroup().m_line2, before);
    act(15);
    EXPECT_FALSE(images.GetImageCheck(1));
    EXPECT_LT(rig.review->FileQueue().FileExists(images.GetPath(1)), 0);
}

TEST_F(ReviewCommands, SelectPatientAndSelectAllQueueThroughTheCheckTransitions)
{
    act(6);
    act(13);
    EXPECT_TRUE(rig.review->PatientList().GetCheck(0));
    EXPECT_EQ(rig.review->FileQueue().GetPatientsName().size(), 1u);
    // Both studies of the first patient count, not just the one on show.
    EXPECT_EQ(rig.review->FileQueue().GetStudiesName().size(), 2u);
    act(18);
    EXPECT_TRUE(rig.review->PatientList().GetCheck(1));
    EXPECT_EQ(rig.review->FileQueue().GetPatientsName().size(), 2u);
    // Checking the other, unselected patient queues that patient only.
    EXPECT_EQ(rig.review->FileQueue().GetStudiesName().size(), 2u);
}

TEST_F(ReviewCommands, SelectExamChecksTheStudyAndItsItems)
{
    act(6);
    act(14);
    // The newest study, in row 0, is the selected one, and its three pictures get their check
    // marks with it.
    EXPECT_TRUE(rig.review->StudyList().GetCheck(0));
    EXPECT_EQ(rig.review->FileQueue().GetStudiesName().size(), 1u);
    for (int i = 0; i < rig.review->Images().GetCount(); ++i)
        EXPECT_TRUE(rig.review->Images().GetImageCheck(i)) << i;
}

TEST_F(ReviewCommands, ImageNextWhileFullScreenMovesOnlyThatView)
{
    act(6);
    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kFullScreenButtonId, BN_CLICKED), 0);
    ASSERT_NE(rig.review->FullScreenView(), nullptr);
    // The selection is set directly, so the strip is refreshed by hand before the command moves on
    // to picture 1.
    rig.review->Images().m_selected = 0;
    rig.review->Thumbnails()->Refresh();
    act(0);
    EXPECT_EQ(rig.review->Images().m_selected, 1);
    // The strip was not asked to follow.
    EXPECT_EQ(rig.review->Thumbnails()->ScrollToSelection(), 0);
}

TEST_F(ReviewCommands, CommandsWaitForTheFlagButKeysDoNot)
{
    act(6);
    rig.review->EnableCommands(0);
    act(6);
    // The first command selected row 0; the second came while the flag was 0 and left it there.
    EXPECT_EQ(selectedPatient(), 0);
    // Escape leads to the exit path, which tells the main window.
    rig.review->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    const auto exits = rig.main->sentOf(WM_APP + 2);
    // back() needs at least one element, so the test has to stop here if no message came.
    ASSERT_FALSE(exits.empty());
    EXPECT_EQ(exits.back().wParam, 1032u);
    rig.review->EnableCommands(1);
    act(6);
    EXPECT_EQ(selectedPatient(), 1);
}

TEST_F(ReviewCommands, CommandsAreIgnoredWhileTheExportDialogRuns)
{
    act(6);
    rig.review->Images().ToggleImageCheck(0);
    // -1 already means that no row is selected, so -2 shows that the timer's function never ran.
    int selectedMeanwhile = -2;
    int enabledMeanwhile = -1;
    // SendMessage below returns only after the dialog has ended. The timer set beforehand fires
    // inside the dialog's own event loop, which is the one moment at which the blocked commands
    // can be tried.
    QTimer::singleShot(0, [&] {
        enabledMeanwhile = rig.review->CommandsEnabled();
        // From row 0 a step back would stay and a step forward would reach row 1. Finding row 0
        // afterwards means that the second command was ignored.
        act(7);
        act(6);
        selectedMeanwhile = selectedPatient();
        for (CWnd* window : TopLevelWindows())
            if (auto* dialog = dynamic_cast<CBurnDlg*>(window))
                dialog->EndDialog(IDCANCEL);
    });
    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kTransferButtonId, BN_CLICKED), 0);
    EXPECT_EQ(enabledMeanwhile, 0);
    EXPECT_EQ(selectedMeanwhile, 0);
    // The flag is back at 1 once the dialog is gone, and the next command works again.
    EXPECT_EQ(rig.review->CommandsEnabled(), 1);
    act(6);
    EXPECT_EQ(selectedPatient(), 1);
}

TEST_F(ReviewCommands, TheArrowKeysScrollTheStripWhateverTheFlag)
{
    const auto many = rig.patient("p3", ReviewRig::person("Many", "P3"));
    // Fourteen pictures are more than the strip shows at once, so there is something to scroll.
    ReviewRig::study(many, "long", ReviewRig::studyRecord("long", {2026, 3, 4}), 14);
    rig.review->SetCurrentPatient(ReviewRig::folderText(many).c_str(), 0, 0);
    ASSERT_EQ(rig.review->Images().GetCount(), 14);
    rig.review->Images().m_selected = 0;
    rig.review->EnableCommands(0);
    CStudyreviewThumbnailWnd& strip = *rig.review->Thumbnails();
    rig.review->SendMessage(WM_KEYDOWN, VK_RIGHT);
    // The first item went out of view: bringing it back moves the strip.
    EXPECT_EQ(strip.ScrollToSelection(), 1);
    // Two steps forward and one back leave the first item out of view.
    rig.review->SendMessage(WM_KEYDOWN, VK_RIGHT);
    rig.review->SendMessage(WM_KEYDOWN, VK_RIGHT);
    rig.review->SendMessage(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(strip.ScrollToSelection(), 1);
    // ScrollToSelection gives 1 when it had to move the strip and 0 when the item was already in
    // view, as it is after the call before.
    EXPECT_EQ(strip.ScrollToSelection(), 0);
}

TEST_F(ReviewCommands, ExitAndTheCloseButtonsReachTheExitPath)
{
    // Counts only messages that carry 1032, so others under the same number do not disturb the
    // totals.
    const auto exits = [&] {
        const auto sent = rig.main->sentOf(WM_APP + 2);
        return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [](const HostMessage& m) { return m.wParam == 1032; }));
    };
    act(17);
    EXPECT_EQ(exits(), 1u);
    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kCloseButtonId, BN_CLICKED), 0);
    EXPECT_EQ(exits(), 2u);
    // The close button is a child of the patient panel, so its click arrives there and the panel
    // has to pass it on.
    rig.review->PatientInfo().SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kCloseButtonId, BN_CLICKED), 0);
    EXPECT_EQ(exits(), 3u);
    // Asking to exit only tells the main window, which merely records it here. The review window
    // counts as running until it is hidden.
    EXPECT_TRUE(rig.review->IsGUIRunning());
    rig.review->ShowWindow(SW_HIDE);
    EXPECT_FALSE(rig.review->IsGUIRunning());
}

TEST(ReviewCommandGate, WithoutABurnerCommandsWaitUntilADeleteHasRun)
{
    ReviewRig fresh;
    fresh.open();
    const auto patient = fresh.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s", ReviewRig::studyRecord("s", {2026, 3, 1}), 2);
    fresh.review->AddPatient(ReviewRig::folderText(patient).c_str());
    IActionHandler::HandleAction(kReviewActions, 6, 0, 0);
    // No selection: the command came while the flag still had its opening value.
    EXPECT_EQ(fresh.review->PatientList().GetNextItem(-1, LVNI_SELECTED), -1);
    fresh.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 1, 0);
    fresh.review->StudyList().SetItemState(0, 0, LVIS_SELECTED);
    fresh.review->Images().ToggleImageCheck(0);
    // Answers No to any question, so the delete runs its course but the checked picture stays on
    // disk.
    platform::gui::setMessageBoxAnswerer([](const platform::gui::MessageBoxRequest&) { return IDNO; });
    fresh.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kDeleteButtonId, BN_CLICKED), 0);
    // The flag is set even though the answer was No.
    EXPECT_EQ(fresh.review->CommandsEnabled(), 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fresh.review->Images().GetPath(0).str())));
    platform::gui::setMessageBoxAnswerer({});
    IActionHandler::HandleAction(kReviewActions, 9, 0, 0);
    // Starting from no selection, the command takes the oldest study, here the only one.
    EXPECT_EQ(fresh.review->StudyList().GetNextItem(-1, LVNI_SELECTED), 0);
}

} // namespace
