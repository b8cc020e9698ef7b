/*
 * Runs the message box modally and checks it from inside its own event loop. Each test queues a
 * zero-delay timer before calling DoModal, which blocks, so the checks run once the box is up. The
 * same callback must also end the dialog, or DoModal would not return to the test.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/CEdit.h"
#include "widgets/CCustomMessageBox.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/WidgetsDialogTemplates.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CalibrationMessageTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

TEST_F(CalibrationMessageTest, FixedTitleMessageTextAndOkAfterTheTimeout)
{
    for (int timeout : {300, 0}) {
        CCustomMessageBox box;
        box.m_title = L"SOMETHING ELSE";
        box.SetMessage(L"Touch the cross.");
        box.SetOKTimeout(timeout);
        // Set by the timer callback and read after DoModal returns, so it has to outlive the
        // callback.
        qint64 enabledAfter = -1;
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(L"CALIBRATE TOUCH SCREEN", box.m_titleLabel.GetWindowText());
            EXPECT_EQ(L"Touch the cross.", box.GetDlgItem(IDC_TXTMESSAGE)->GetWindowText());
            CWnd* ok = box.GetDlgItem(IDOK);
            QElapsedTimer clock;
            clock.start();
            runQtUntil([&] { return ok->IsWindowEnabled() != 0; }, 2000);
            enabledAfter = clock.elapsed();
            QTest::keyClick(box.widget(), Qt::Key_Escape);
        });
        CManageDllResourceState resources;
        EXPECT_EQ(IDCANCEL, box.DoModal());
        if (timeout == 0) {
            EXPECT_LT(enabledAfter, 50);
        } else {
            // The clock starts in the callback rather than at DoModal, so the lower bound leaves
            // 50 ms of slack under the 300 ms timeout.
            EXPECT_GE(enabledAfter, 250);
            EXPECT_LT(enabledAfter, 1000);
        }
    }
}

TEST_F(CalibrationMessageTest, FocusInTheTextLeavesNothingSelected)
{
    CCustomMessageBox box;
    box.SetMessage(L"Flashing the touch screen firmware.");
    CManageDllResourceState resources;
    QTimer::singleShot(0, [&] {
        auto* field = static_cast<CEdit*>(box.GetDlgItem(IDC_TXTMESSAGE));
        // Selects everything, then moves focus away and back, so the selection has to be dropped
        // by gaining focus.
        field->SetSel(0, -1);
        box.GetDlgItem(IDOK)->SetFocus();
        field->SetFocus();
        QCoreApplication::processEvents();
        // Unequal starting values make the comparison fail if GetSel writes nothing.
        int start = -1;
        int end = -2;
        field->GetSel(start, end);
        EXPECT_EQ(start, end);
        EXPECT_EQ(static_cast<int>(field->GetWindowText().size()), end);
        box.EndDialog(IDOK);
    });
    EXPECT_EQ(IDOK, box.DoModal());
}

} // namespace
