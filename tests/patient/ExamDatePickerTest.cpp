/*
 * Opens the modal exam date picker with a fixed clock, acts on it while it is open and checks the
 * date it returns. Because DoModal blocks, run queues the steps and the closing click on a timer
 * first, and they execute inside the dialog's own event loop.
 */
#include "PatientStoreFixture.h"

#include "Patient/CFetalTrendExamDateDlg.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platformgui/QtTestApp.h"

#include <QTimer>

#include <functional>

namespace {

// The picker opened with the clock at 7 March 2013, steps run while it is
// open, then closed with the button.
class ExamDatePicker : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        COleDateTime::SetClock(fixedNow);
    }
    int run(CFetalTrendExamDateDlg& dialog, UINT close, const std::function<void()>& steps = {})
    {
        QTimer::singleShot(0, [&] {
            if (steps)
                steps();
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        });
        return dialog.DoModal();
    }
};

TEST_F(ExamDatePicker, ItOpensOnTodayAndAnyDayPickedComesBackAtMidnight)
{
    const COleDateTime picks[] = {COleDateTime(2101, 7, 4, 0, 0, 0), COleDateTime(1850, 1, 1, 0, 0, 0)};
    for (const COleDateTime& pick : picks) {
        CFetalTrendExamDateDlg dialog;
        SYSTEMTIME opened{};
        std::wstring title;
        bool picked = false;
        EXPECT_EQ(IDOK, run(dialog, IDOK, [&] {
            // Read before SetCurSel, so this is the day shown at opening.
            dialog.m_calendar.GetCurSel(&opened);
            title = dialog.m_titleLabel.GetWindowText();
            // A quarter day puts the pick at 06:00; GetDate must still equal midnight, so the time
            // is dropped.
            picked = dialog.m_calendar.SetCurSel(pick + 0.25) != 0;
        }));
        EXPECT_EQ(COleDateTime(opened), COleDateTime(2013, 3, 7, 0, 0, 0));
        EXPECT_EQ(L"EXAM DATE", title);
        EXPECT_TRUE(picked);
        EXPECT_EQ(dialog.GetDate(), pick);
        EXPECT_EQ(dialog.GetDate().GetStatus(), COleDateTime::valid);
    }
}

TEST_F(ExamDatePicker, CancelLeavesTheDateAtItsStart)
{
    CFetalTrendExamDateDlg dialog;
    EXPECT_EQ(IDCANCEL, run(dialog, IDCANCEL, [&] { dialog.m_calendar.SetCurSel(COleDateTime(2014, 3, 15, 0, 0, 0)); }));
    // The day chosen before Cancel is discarded; GetDate still equals a default-constructed date,
    // whose status is valid.
    EXPECT_EQ(dialog.GetDate(), COleDateTime());
    EXPECT_EQ(dialog.GetDate().GetStatus(), COleDateTime::valid);
}

} // namespace
