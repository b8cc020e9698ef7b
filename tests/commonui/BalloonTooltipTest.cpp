#include "platformgui/QtTestApp.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/CMainThreadWnd.h"
#include "commonui/CToolTipProvider.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/LogLineCapture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

void pumpFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    runQtUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
}

} // namespace

TEST(ToolTip, ShowsTextTitleIconAtTheAnchor)
{
    qtTestApp();
    CToolTipProvider provider;
    provider.SetToolTip(L"Gain at maximum", L"Gain", POINT{300, 200}, CToolTipProvider::eIconWarning, 4000);
    const BalloonTipWindow* tip = provider.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isActive());
    EXPECT_TRUE(tip->widget()->isVisible());
    EXPECT_TRUE(tip->widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tip->text(), L"Gain at maximum");
    EXPECT_EQ(tip->title(), L"Gain");
    EXPECT_EQ(tip->icon(), CToolTipProvider::eIconWarning);
    EXPECT_EQ(tip->stemPoint().x, 300);
    EXPECT_EQ(tip->stemPoint().y, 200);
    EXPECT_TRUE(provider.IsTimerRunning());
    provider.CancelToolTip();
    EXPECT_FALSE(tip->isActive());
    EXPECT_FALSE(provider.IsTimerRunning());
}

TEST(ToolTip, SecondCallReplacesTheFirstAndRestartsTheTimer)
{
    qtTestApp();
    CToolTipProvider provider;
    constexpr int kDuration = 400;
    provider.SetToolTip(L"first", L"", POINT{10, 10}, CToolTipProvider::eIconInfo, kDuration);
    pumpFor(100);
    provider.SetToolTip(L"second", L"", POINT{50, 60}, CToolTipProvider::eIconError, kDuration);
    const BalloonTipWindow* tip = provider.GetToolTipWindow();
    EXPECT_EQ(tip->text(), L"second");
    EXPECT_EQ(tip->stemPoint().y, 60);
    // A precise timer due after the first tip's time is up but before the
    // second's: Qt fires due timers in the order of their times, and the hide
    // timer (coarse, so up to 5 % early) is due at 380 ms at the soonest. The
    // order of the two events shows the restart, however loaded the machine.
    bool checked = false;
    bool activeAtCheck = false;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setSingleShot(true);
    QObject::connect(&check, &QTimer::timeout, [&] {
        checked = true;
        activeAtCheck = tip->isActive();
    });
    check.start(kDuration - 50);
    ASSERT_TRUE(runQtUntil([&] { return checked && !tip->isActive(); }, 5000));
    EXPECT_TRUE(activeAtCheck) << "the first tip's timer hid the second";
    EXPECT_FALSE(tip->widget()->isVisible());
}

TEST(ToolTip, EmptyTextHidesAndStartsNoTimer)
{
    qtTestApp();
    CToolTipProvider provider;
    provider.SetToolTip(L"shown", L"t", POINT{10, 10}, CToolTipProvider::eIconInfo, 4000);
    provider.SetToolTip(L"", L"t", POINT{10, 10}, CToolTipProvider::eIconInfo, 4000);
    EXPECT_FALSE(provider.GetToolTipWindow()->isActive());
    EXPECT_FALSE(provider.IsTimerRunning());
}

TEST(ToolTip, WindowFormAnchorsAtTheLowerRightCorner)
{
    qtTestApp();
    CToolTipProvider provider;
    provider.SetToolTip(L"text", L"t", static_cast<CWnd*>(nullptr), CToolTipProvider::eIconInfo, 4000);
    EXPECT_EQ(provider.GetToolTipWindow(), nullptr);

    CWnd window;
    window.CreateEx(0, nullptr, L"w", 0, CRect(40, 30, 140, 90), nullptr, 0);
    provider.SetToolTip(L"text", L"t", &window, CToolTipProvider::eIconInfo, 4000);
    ASSERT_NE(provider.GetToolTipWindow(), nullptr);
    EXPECT_EQ(provider.GetToolTipWindow()->stemPoint().x, 140);
    EXPECT_EQ(provider.GetToolTipWindow()->stemPoint().y, 90);
}

TEST(ToolTip, LongTextWraps)
{
    qtTestApp();
    CToolTipProvider provider;
    provider.SetToolTip(L"short", L"t", POINT{0, 0}, CToolTipProvider::eIconNone, 4000);
    EXPECT_EQ(provider.GetToolTipWindow()->lineCount(), 1);
    std::wstring text;
    for (int i = 0; i < 60; ++i)
        text += L"measurement ";
    provider.SetToolTip(text.c_str(), L"t", POINT{0, 0}, CToolTipProvider::eIconNone, 4000);
    EXPECT_GT(provider.GetToolTipWindow()->lineCount(), 1);
    EXPECT_LE(provider.GetToolTipWindow()->widget()->width(), CToolTipProvider::kMaxTipWidth + 100);
}

namespace {

class Balloons : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
    void TearDown() override
    {
        CMainThreadWnd::Destroy();
        utilsOrvena::SetConsoleType(eConsoleUnknown);
        AfxSetMainWnd(nullptr);
    }
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }

    GuiMessagePump pump;
};

} // namespace

TEST_F(Balloons, PostsFromSeveralThreadsAreAllShownAndTheLastStays)
{
    constexpr int kThreads = 3;
    constexpr int kEach = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                BalloonMessageService(__FILE__, "worker", __LINE__, false, BalloonMessageService::eInformation)(
                    50u, L"T", L"thread %d message %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::thread([] {
        BalloonMessageService(__FILE__, "worker", __LINE__, false, BalloonMessageService::eInformation)(
            600u, L"T", L"last");
    }).join();
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->shownCount() == kThreads * kEach + 1; }));
    EXPECT_EQ(tip()->text(), L"last");
    pumpFor(300);
    EXPECT_TRUE(tip()->isActive());
    EXPECT_TRUE(runQtUntil([] { return !tip()->isActive(); }, 3000));
}

TEST_F(Balloons, TypeChoosesIconAndLogLevel)
{
    struct Case {
        int type;
        int icon;
        const wchar_t* level;
    };
    const Case cases[] = {
        {0, CToolTipProvider::eIconInfo, L"|LOG_INFO|"},
        {1, CToolTipProvider::eIconWarning, L"|LOG_WARN|"},
        {2, CToolTipProvider::eIconError, L"|LOG_ERROR|"},
        {7, CToolTipProvider::eIconInfo, L"|LOG_INFO|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto lines = LogLineCapture::during([&] {
            BalloonMessageService("src/zones/Caliper", "CCaliper::Move", 42, true,
                                  static_cast<BalloonMessageService::MsgType>(c.type))(L"Depth", L"%d mm", 120);
        });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.level), std::wstring::npos) << lines[0];
        EXPECT_NE(lines[0].find(L"|zones/caliper.Move[42]|Depth - 120 mm"), std::wstring::npos) << lines[0];
        ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
        EXPECT_EQ(tip()->icon(), c.icon);
        EXPECT_EQ(tip()->title(), L"Depth");
        EXPECT_EQ(tip()->text(), L"120 mm");
        CMainThreadWnd::Destroy();
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
}

TEST_F(Balloons, WithoutLogFlagNothingIsLoggedAndNoTitleShowsTheProduct)
{
    const auto lines = LogLineCapture::during([] {
        BalloonMessageService(__FILE__, "f", 1, false, BalloonMessageService::eError)(L"", L"plain %s", L"text");
    });
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    EXPECT_EQ(tip()->text(), L"plain text");
    EXPECT_EQ(tip()->title(), std::wstring(utilsOrvena::GetProductName()));
}

TEST_F(Balloons, EmptyTextHidesTheBalloon)
{
    BalloonMessageService(__FILE__, "f", 1, false, BalloonMessageService::eInformation)(L"T", L"shown");
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    BalloonMessageService(__FILE__, "f", 1, false, BalloonMessageService::eInformation)(L"T", L"%s", L"");
    EXPECT_TRUE(runQtUntil([] { return !tip()->isActive(); }));
}

TEST_F(Balloons, FailuresAreLoggedAndShowNothing)
{
    const std::wstring wide(9000, L'x');
    const BalloonMessageService quiet(__FILE__, "f", 1, false, BalloonMessageService::eInformation);
    const auto lines = LogLineCapture::during([&] {
        quiet(L"T", L"%s", wide.c_str());
        quiet(static_cast<const wchar_t*>(nullptr));
        quiet(L"T", L"%d", L"not a number");
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(L"|LOG_WARN|commonui/kvqerrimpl.HandleMessage["), std::wstring::npos) << lines[0];
    EXPECT_NE(lines[0].find(L"Unable to Create Balloon message: StringCchVPrintfEx() returned 0x8007007a"),
              std::wstring::npos);
    EXPECT_NE(lines[1].find(L"|LOG_WARN|"), std::wstring::npos);
    EXPECT_NE(lines[1].find(L"Skipping CreateBalloon since a NULL msg was provided."), std::wstring::npos);
    EXPECT_NE(lines[2].find(L"returned 0x80070057"), std::wstring::npos);
    pumpFor(50);
    EXPECT_TRUE(!tip() || tip()->shownCount() == 0);
}

TEST_F(Balloons, StemPointFollowsTheConsole)
{
    CWnd main;
    main.CreateEx(0, nullptr, L"main", 0, CRect(0, 0, 1280, 1024), nullptr, 0);
    AfxSetMainWnd(&main);
    struct Case {
        EConsoleType console;
        POINT expected;
    };
    // Type 4 and 5 put the imaging area (800 by 600) at (224, 0) of the
    // 1024 by 768 screen centred in the client area, here at (128, 128).
    const Case cases[] = {
        {eConsoleUnknown, {1152, 896}},
        {eConsoleStelvo, {128 + 224 + 68, 128 + 50}},
        {eConsoleTellun, {128 + 224 + 68, 128 + 50}},
    };
    for (const Case& c : cases) {
        utilsOrvena::SetConsoleType(c.console);
        BalloonMessageService(__FILE__, "f", 1, false, BalloonMessageService::eInformation)(L"T", L"where");
        ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
        EXPECT_EQ(tip()->stemPoint().x, c.expected.x) << c.console;
        EXPECT_EQ(tip()->stemPoint().y, c.expected.y) << c.console;
        CMainThreadWnd::Destroy();
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
}

TEST(BalloonsWithoutWindow, AreFormattedAndLoggedOnly)
{
    const auto lines = LogLineCapture::during([] {
        BalloonMessageService("src/x/y", "Y::z", 3, true, BalloonMessageService::eWarning)(500u, L"", L"%s %d",
                                                                                           L"count", 2);
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"|LOG_WARN|x/y.z[3]|count 2"), std::wstring::npos) << lines[0];
    EXPECT_EQ(CMainThreadWnd::Instance(), nullptr);
}

TEST(BalloonsWithoutWindow, PendingRequestsAreFreedWhenTheWindowGoesFirst)
{
    qtTestApp();
    ASSERT_TRUE(CMainThreadWnd::Create());
    for (int i = 0; i < 3; ++i)
        BalloonMessageService(__FILE__, "f", 1, false, BalloonMessageService::eInformation)(L"pending %d", i);
    // Destroyed before its queue ran: the leak checker sees whether the
    // requests were freed.
    CMainThreadWnd::Destroy();
    EXPECT_EQ(CMainThreadWnd::Instance(), nullptr);
}
