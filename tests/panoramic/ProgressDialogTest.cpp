/*
 * Posts messages to a progress thread and waits, by running the Qt loop, until the dialog on the
 * GUI thread shows the same text, range, position and visibility.
 */
#include "Panoramic/ProgressDialog.h"
#include "Panoramic/ProgressThread.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

TEST(ProgressDialog, MirrorsTheThreadsStateOnTheGuiThread)
{
    qtTestApp();
    CProgressDialog dialog;
    {
        // The thread lives in an inner scope and holds the dialog's observer, so it ends while the
        // dialog still exists.
        CProgressThread thread(dialog.Observer());
        thread.PostText(L"Matching images");
        thread.Post(CProgressThread::kSetRange, 4, 9);
        thread.Post(CProgressThread::kSetPosition, 5);
        thread.Post(CProgressThread::kStep);
        thread.Post(CProgressThread::kShow);
        ASSERT_TRUE(runQtUntil([&] { return dialog.isVisible(); }));
        EXPECT_EQ(dialog.Text(), QString("Matching images"));
        EXPECT_EQ(dialog.Minimum(), 4);
        EXPECT_EQ(dialog.Maximum(), 9);
        // Position 5 plus one kStep gives 6, inside the range 4 to 9.
        EXPECT_EQ(dialog.Value(), 6);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        thread.PostText(nullptr);
        thread.Post(CProgressThread::kHide);
        ASSERT_TRUE(runQtUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.Text(), QString());
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    // Calls queued before the thread ended arrive harmlessly.
    runQtUntil([] { return false; }, 50);
}
