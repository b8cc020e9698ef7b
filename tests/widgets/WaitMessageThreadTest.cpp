#include "platformgui/QtTestApp.h"

#include "commonui/utilsOrvena.h"
#include "platform/ResourceModules.h"
#include "platform/ResourceStrings.h"
#include "platform/Thread.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorClip.h"
#include "widgets/CMessageBoxThread.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

QWidget* waitWindow(const std::wstring& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == QString::fromStdWString(title))
            return widget;
    return nullptr;
}

QImage frameOf(CWnd& surface)
{
    std::lock_guard lock(surface.bufferMutex());
    return surface.backBuffer().copy();
}

// The bar's gradient offset in a frame: the light end (t = 0) of the
// gradient lies at x = offset + 10 on the bar's top row, the dark end
// (t = 1) about 401.6 pixels further right; one of them is inside the bar.
int barOffset(const QImage& frame)
{
    const int y = frame.height() - 34;
    int brightest = 11;
    int darkest = 11;
    for (int x = 11; x <= 408; ++x) {
        if (qRed(frame.pixel(x, y)) > qRed(frame.pixel(brightest, y)))
            brightest = x;
        if (qRed(frame.pixel(x, y)) < qRed(frame.pixel(darkest, y)))
            darkest = x;
    }
    const double offset = qRed(frame.pixel(brightest, y)) >= 198 ? brightest - 10 : darkest - 411.6;
    return static_cast<int>(std::lround(offset / 10.0)) * 10;
}

// The visible top-most frameless window, whatever its title.
QWidget* shownWaitWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && (widget->windowFlags() & Qt::WindowStaysOnTopHint) &&
            (widget->windowFlags() & Qt::FramelessWindowHint))
            return widget;
    return nullptr;
}

class WaitMessageThreadTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

TEST_F(WaitMessageThreadTest, QuitWithinTheDelayNeverShowsTheWindow)
{
    const std::wstring message = L"Flashing the touch screen, first attempt.";
    platform::resources::registerString(platform::resources::mainModule(), 61234, message);
    CMessageBoxThread* thread = BeginSuspendedThread<CMessageBoxThread>();
    ASSERT_NE(nullptr, thread);
    thread->SetMessage(61234u);
    thread->SetTimeout(2000);
    const unsigned long handle = thread->m_hThread;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(thread->ResumeThread());

    // The window exists, hidden, with the message as its text.
    bool everShown = false;
    const auto watch = [&] {
        everShown |= waitWindow(message) && waitWindow(message)->isVisible();
        return false;
    };
    EXPECT_TRUE(runQtUntil([&] { return watch() || waitWindow(message) != nullptr; }));
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(platform::joinThread(handle));
    ASSERT_LT(clock.elapsed(), 2000) << "quit too late for this check";
    runQtUntil(watch, 2500 - static_cast<int>(clock.elapsed()));
    EXPECT_FALSE(everShown);
    EXPECT_EQ(nullptr, waitWindow(message));
}

TEST_F(WaitMessageThreadTest, WrappedTextSizesTheWindowAndTheBarMovesEveryTenthOfASecond)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont(8, 0, L"Arial");
    dc.SelectObject(&font);
    // Sentences until the text wraps at 400 pixels to three lines.
    std::wstring message = L"Flashing the Touch Screen.";
    while (utilsOrvena::WrapStr(&dc, CString(message), 400).size() < 3)
        message += L"  Please wait.";
    ASSERT_EQ(3u, utilsOrvena::WrapStr(&dc, CString(message), 400).size());
    const int lineHeight = dc.GetTextExtent(L"Flashing").cy;
    dc.SelectObject(static_cast<CFont*>(nullptr));

    CMessageBoxThread* thread = BeginSuspendedThread<CMessageBoxThread>();
    ASSERT_NE(nullptr, thread);
    thread->SetMessage(message.c_str());
    thread->SetTimeout(100);
    const unsigned long handle = thread->m_hThread;
    ASSERT_TRUE(thread->ResumeThread());
    ASSERT_TRUE(runQtUntil([&] { return waitWindow(message) && waitWindow(message)->isVisible(); }));

    QWidget* window = waitWindow(message);
    const int height = 55 + 3 * (lineHeight + 10);
    const CSize screen = platform::gui::primaryScreenSize();
    EXPECT_EQ(QRect((screen.cx - 420) / 2, (screen.cy - height) / 2, 420, height), window->geometry());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);

    // Frames straight from the back buffer the thread paints into.
    CWnd* surface = CWnd::FromWidget(window);
    ASSERT_NE(nullptr, surface);
    struct Seen {
        int offset;
        qint64 at;
    };
    std::vector<Seen> seen;
    const QImage first = frameOf(*surface);
    // The wrapped text stands in the area above the bar.
    int textPixels = 0;
    for (int y = 10; y < height - 45; ++y)
        for (int x = 10; x < 410; ++x)
            textPixels += qGray(first.pixel(x, y)) < 64;
    EXPECT_GT(textPixels, 100);
    QElapsedTimer clock;
    clock.start();
    // Watched until the bar has wrapped once and moved at least 30 times,
    // however long a busy machine makes that take.
    bool wrapped = false;
    runQtUntil(
        [&] {
            const int offset = barOffset(frameOf(*surface));
            if (seen.empty() || seen.back().offset != offset) {
                wrapped = wrapped || (!seen.empty() && offset < seen.back().offset);
                seen.push_back({offset, clock.elapsed()});
            }
            return wrapped && seen.size() >= 31;
        },
        30000);
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(platform::joinThread(handle));

    ASSERT_GE(seen.size(), 30u);
    int wraps = 0;
    int travelled = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const int step = seen[i].offset - seen[i - 1].offset;
        if (step < 0) {
            ++wraps;
            EXPECT_GE(seen[i - 1].offset, 390);
            EXPECT_LE(seen[i].offset, -380);
            travelled += 10;
            continue;
        }
        travelled += step;
        EXPECT_TRUE(step == 10 || step == 20) << seen[i - 1].offset << " -> " << seen[i].offset;
    }
    EXPECT_EQ(1, wraps);
    // Ten pixels per 100 ms at most, wrap included: the bar's timer sets the
    // pace, and a busy machine can only hold a tick back, never bring one
    // early (the wait above bounds how slow it may get).
    const double perTenth = travelled / ((seen.back().at - seen.front().at) / 100.0);
    EXPECT_LT(perTenth, 13.0);

    // Quitting hides and destroys the window.
    EXPECT_TRUE(runQtUntil([&] { return waitWindow(message) == nullptr; }));
}

TEST_F(WaitMessageThreadTest, MessageWithoutTextGivesTheBareFrame)
{
    CMessageBoxThread* thread = BeginSuspendedThread<CMessageBoxThread>();
    ASSERT_NE(nullptr, thread);
    thread->SetMessage(L"");
    thread->SetTimeout(0);
    const unsigned long handle = thread->m_hThread;
    ASSERT_TRUE(thread->ResumeThread());
    ASSERT_TRUE(runQtUntil([] { return shownWaitWindow() != nullptr; }));
    EXPECT_EQ(QSize(420, 55), shownWaitWindow()->size());
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(platform::joinThread(handle));
    EXPECT_TRUE(runQtUntil([] { return shownWaitWindow() == nullptr; }));
}

} // namespace
