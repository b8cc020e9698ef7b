#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/LocalizedText.h"
#include "widgets/ProgressDlg.h"
#include "widgets/WidgetsDialogTemplates.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A worker that runs body against the dialog once the dialog resumes it.
std::unique_ptr<platform::WorkerThread> workerFor(std::function<void()> body)
{
    return std::make_unique<platform::WorkerThread>(
        [body = std::move(body)] {
            body();
            return 0u;
        },
        platform::WorkerThread::kPriorityNormal);
}

// Runs check on the GUI thread while the modal loop runs, once ready says so
// (asked every 10 ms from the loop itself, so posted updates keep flowing).
void whileModal(std::function<void()> check, std::function<bool()> ready = [] { return true; })
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, check = std::move(check), ready = std::move(ready)] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        check();
    });
    timer->start(10);
}

// Columns of the bar's middle row that differ from its empty right end.
int filledColumns(CProgressCtrl& bar)
{
    const QImage shot = bar.widget()->grab().toImage();
    const QRgb empty = shot.pixel(shot.width() - 4, shot.height() / 2);
    int filled = 0;
    for (int x = 0; x < shot.width(); ++x)
        filled += shot.pixel(x, shot.height() / 2) != empty;
    return filled;
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

TEST_F(ProgressDialogTest, UpdatesWithoutWindowChangeOnlyMembersAndLineThreeIsIgnored)
{
    ProgressDlg dialog(nullptr);
    dialog.SetText(3, L"three");
    dialog.SetText(1, L"one");
    dialog.SetText(2, L"two");
    dialog.SetProgress(5, 10);
    dialog.SetTitle(L"title");
    QCoreApplication::processEvents();
    EXPECT_EQ(CString(L"one"), dialog.m_line1);
    EXPECT_EQ(CString(L"two"), dialog.m_line2);
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
    EXPECT_EQ(&dialog, dialog.GetDialog());
}

TEST_F(ProgressDialogTest, WorkerReportsReachTheWindowAndCancelWaitsForDone)
{
    ProgressDlg dialog(nullptr);
    std::atomic<bool> reported{false};
    std::thread::id finishThread;
    dialog.SetThread(workerFor([&] {
        IProgressDlg& progress = dialog;
        progress.SetTitle(L"Burning");
        progress.SetProgress(50, 200);
        progress.SetText(2, L"disc 1");
        progress.SetText(3, L"ignored");
        reported = true;
        while (!progress.IsCancelled())
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(100ms);
        progress.Done(false, [&] { finishThread = std::this_thread::get_id(); });
    }));
    bool checked = false;
    whileModal([&] {
        EXPECT_EQ(50, dialog.m_progress.GetPos());
        EXPECT_EQ(L"Burning", dialog.GetWindowText());
        EXPECT_EQ(L"disc 1", dialog.GetDlgItem(IDC_PROGRESS_LINE2)->GetWindowText());
        EXPECT_NEAR(dialog.m_progress.widget()->width() / 4, filledColumns(dialog.m_progress), 4);

        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL)->widget())->click();
        EXPECT_TRUE(dialog.IsCancelled());
        EXPECT_NE(nullptr, dialog.GetSafeHwnd());
        EXPECT_FALSE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_EQ(GetStr("widgets.burn.canceldmsg").str(), dialog.GetDlgItem(IDC_PROGRESS_LINE1)->GetWindowText());
        checked = true;
    }, [&] { return reported && dialog.m_line2 == CString(L"disc 1"); });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(checked);
    EXPECT_EQ(std::this_thread::get_id(), finishThread);
}

TEST_F(ProgressDialogTest, DoneDecidesTheResult)
{
    for (bool success : {true, false}) {
        ProgressDlg dialog(nullptr);
        dialog.SetThread(workerFor([&] { dialog.Done(success, {}); }));
        EXPECT_EQ(success ? IDOK : IDCANCEL, dialog.DoModal()) << success;
    }
}

TEST_F(ProgressDialogTest, CancelWithoutWorkerEndsAtOnce)
{
    ProgressDlg dialog(nullptr);
    whileModal([&] { QTest::keyClick(dialog.widget(), Qt::Key_Escape); });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(dialog.IsCancelled());
}

TEST_F(ProgressDialogTest, LingeringWorkerIsLoggedAndJoinedNeverKilled)
{
    // The worker lingers until the dialog has ended (or far longer than the
    // dialog may wait), so a slow machine cannot end it first.
    std::atomic<bool> workerFinished{false};
    std::atomic<bool> dialogEnded{false};
    int result = 0;
    qint64 modalMs = 0;
    bool finishedWhenDialogEnded = true;
    const auto lines = LogLineCapture::during([&] {
        auto dialog = std::make_unique<ProgressDlg>(nullptr);
        dialog->SetThread(workerFor([&] {
            dialog->Done(true, {});
            QElapsedTimer lingering;
            lingering.start();
            while (!dialogEnded && lingering.elapsed() < 10 * ProgressDlg::kWorkerEndTimeout)
                std::this_thread::sleep_for(10ms);
            workerFinished = true;
        }));
        QElapsedTimer clock;
        clock.start();
        result = dialog->DoModal();
        modalMs = clock.elapsed();
        finishedWhenDialogEnded = workerFinished;
        dialogEnded = true;
        dialog.reset();
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_GE(modalMs, ProgressDlg::kWorkerEndTimeout - 100);
    EXPECT_FALSE(finishedWhenDialogEnded);
    EXPECT_TRUE(workerFinished);
    EXPECT_EQ(1u, linesWith(lines, L"Timeout waiting for transfer thread").size());
}

} // namespace
